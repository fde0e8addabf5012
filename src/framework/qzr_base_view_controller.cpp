/*
 * Runs the common part of a page: a content view with a title bar on it, tool bars, pop-overs,
 * message boxes and the way back. viewDidLoad sets up content view and title bar; appearance,
 * rotation and theme changes then resize or recolour them. Both are held weakly and locked before
 * use, so the view tree must keep them alive. Tool-bar taps reach OnToolbarMenuClick, which passes
 * tags it does not handle to qzrPageHub. OnReturnBack chooses what to close from open detail, side
 * panel, page history and navigation stack. Pages share one area size and one set of hub handlers.
 */
#include "framework/qzr_base_view_controller.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/comm_log.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/image_ext.h"
#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace {

// ---- the title bar: every use goes through these few calls
std::shared_ptr<QZRUIBaseTitleView> newTitleBar() { return std::make_shared<QZRUIBaseTitleView>(); }
// A null bar gives a null pointer, so callers may pass the result of lock() straight in and test
// the answer. The setters below dereference the bar and need that test made first.
ui::View* barView(const std::shared_ptr<QZRUIBaseTitleView>& bar) { return bar.get(); }
void barSetDelegate(const std::shared_ptr<QZRUIBaseTitleView>& bar, std::weak_ptr<sys::Object> page) {
  bar->setPDelegate(std::move(page));
}
void barSetType(const std::shared_ptr<QZRUIBaseTitleView>& bar, int32_t type) { bar->setNType(type); }
void barSetTitle(const std::shared_ptr<QZRUIBaseTitleView>& bar, const std::string& text) { bar->setTitle(text); }
void barHideFourthButton(const std::shared_ptr<QZRUIBaseTitleView>& bar) {
  if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
}

}  // namespace

// Takes the top page from the current navigation controller, or from the "more" controller when
// the first has none. If the page the root reports as topmost has a pop-over, only the top page's
// pop-over is dismissed and the page stays. Otherwise the page is popped without animation, and
// the system navigation bar and the menu bar come back when the page now on top is not a base
// page, since such a page has no title bar from this class.
void QZRUIBaseViewController::closeTopPageFromTitleBar() {
  auto nav = qzrCurrentNavigationController();
  auto root = qzrRootTabBarController();
  ui::ViewController* top = nav ? nav->topViewController() : nullptr;
  if (!top && root) {
    if (auto* more = root->moreNavigationController()) top = more->topViewController();
  }
  if (auto* topPage = dynamic_cast<QZRUIBaseViewController*>(top)) {
    auto appTop = root ? root->GetTopViewController() : nullptr;
    auto* appTopPage = dynamic_cast<QZRUIBaseViewController*>(appTop.get());
    if (appTopPage && appTopPage->PopViewController()) {
      topPage->PopViewControllerDismiss();
      return;
    }
  }
  if (!nav) return;
  nav->popViewControllerAnimated(false);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (!dynamic_cast<QZRUIBaseViewController*>(nav->topViewController())) {
    nav->setNavigationBarHidden(false);
    qzrSetMenuBarHidden(false, true);
  }
}

namespace {

constexpr double kTitleBarHeight = 64;  // status bar included
// Title types: 1 the back button alone, 257 back and search (the ordinary page); the centre
// field 0x1000 asks for the centred title.
constexpr int32_t kQzrTitleTypeBack = 1;
constexpr int32_t kQzrTitleTypeNormal = 257;
constexpr int32_t kQzrTitleCentre = 0x1000;
constexpr double kStatusBar = 20;

// Shared by all pages: the two replaceable hub handlers, where an empty slot means the real hub,
// and the page area in whole points as the last layout or rotation recorded it.
struct PageGlobals {
  qzrPageHub::OnMsgFn onMsg;
  qzrPageHub::PopFn pop;
  int32_t areaWidth = 0;
  int32_t areaHeight = 0;
};

PageGlobals& globals() {
  // A reset empties the hub's slots too (back to the real hub): a handler a test filled them
  // with holds that test's objects, which a later test's pages would otherwise call into.
  static sys::SharedState<PageGlobals> g("qzr_base_view_controller.globals");
  return g.get();
}


bool isPortrait(ui::InterfaceOrientation o) {
  return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

QZRUIBaseViewController* asBasePage(ui::ViewController* page) { return dynamic_cast<QZRUIBaseViewController*>(page); }

std::vector<std::string>& leftListenerNames() {
  static sys::SharedState<std::vector<std::string>> names("qzr_base_view_controller.leftListeners");
  return names.get();
}

// Takes `view` and the views under it off every listener list, noting each one found there.
void leaveListenerLists(ui::View& view) {
  // The cross-cast finds views that also listen for socket data. Only a view actually found on a
  // list is logged and noted, so one that had already left its lists leaves no trace here. The
  // walk then goes on into its children either way.
  if (const auto* listener = dynamic_cast<const qzrSocketDataDelegate*>(&view);
      listener && qzrMoblieStockComm::removeFromEveryList(listener) > 0) {
    qzrCommLog(kQzrLogErrors, "页面关闭时视图仍在监听，已移除:" + view.className());
    leftListenerNames().push_back(view.className());
  }
  // A copy of the list, so the walk holds each child and does not depend on the view's own list
  // staying unchanged.
  const std::vector<std::shared_ptr<ui::View>> subviews = view.subviews();
  for (const auto& subview : subviews) leaveListenerLists(*subview);
}

}  // namespace

// ---- hub slots and shared values

void qzrPageHub::setOnMsg(OnMsgFn fn) { globals().onMsg = std::move(fn); }
// The handler is copied out of its slot before the call, so it may replace or clear the slot while
// it runs. Its own answer is returned; the real hub's path always answers true.
bool qzrPageHub::OnMsg(int64_t msgID, const sys::Param& wParam, const sys::Param& lParam) {
  if (auto fn = globals().onMsg) return fn(msgID, wParam, lParam);
  QZRUIBaseVCMsg::OnMsg(msgID, wParam, lParam);
  return true;
}
void qzrPageHub::setIPadPopViewController(PopFn fn) { globals().pop = std::move(fn); }
void qzrPageHub::IPadPopViewController(std::shared_ptr<ui::ViewController> navOrPage) {
  if (auto fn = globals().pop) fn(std::move(navOrPage));
  else QZRUIBaseVCMsg::IPadPopViewController(navOrPage);
}

int32_t qzrPageAreaWidth() { return globals().areaWidth; }
int32_t qzrPageAreaHeight() { return globals().areaHeight; }
// The casts drop fractions, so 691.5 is kept as 691. LoadLayoutViewEx builds its frames from these
// stored whole numbers and not from the values passed in.
void qzrSetPageAreaSize(double width, double height) {
  globals().areaWidth = static_cast<int32_t>(width);
  globals().areaHeight = static_cast<int32_t>(height);
}

// Empty when the configuration has not been created yet; OnShowPhoneList takes an empty number as
// a reason to show nothing.
std::string qzrServicePhoneNumber() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config ? sys::dictText(config->pDict(), "qzrServiceTel") : std::string();
}

// Tries the typed routes first: a base page, then a base view, whose own OnReturnBack may pass the
// call on to its delegate. Any other object is asked by method name.
void qzrCallOnReturnBack(sys::Object& target) {
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(&target)) {
    page->OnReturnBack();
  } else if (auto* view = dynamic_cast<QZRUIBaseView*>(&target)) {
    view->OnReturnBack();
  } else {
    sys::perform(target, "OnReturnBack");
  }
}

// ---- QZRUIBaseViewController

QZRUIBaseViewController::QZRUIBaseViewController() = default;

// Uses viewIfLoaded so that destroying a page whose view was never shown does not load it now.
// Listeners leave their lists before the content view is detached, because the walk starts at the
// root view and would no longer reach them afterwards.
QZRUIBaseViewController::~QZRUIBaseViewController() {
  if (ui::View* root = viewIfLoaded()) leaveListenerLists(*root);
  if (auto base = qzrBaseView_.lock(); base && base->superview()) base->removeFromSuperview();
  navigationItem().setTitleView(nullptr);
  themeObserver_.reset();
}

// Needs the page to be owned by a shared_ptr already, so it must not be called from the
// constructor or the destructor. viewDidLoad depends on it for the title bar's delegate and the
// theme observer.
std::shared_ptr<QZRUIBaseViewController> QZRUIBaseViewController::selfShared() {
  return std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
}

// Hands over the names and leaves the list empty, so each left-over listener is reported to one
// caller only.
std::vector<std::string> QZRUIBaseViewController::takeListenersLeftByClosedPages() {
  return std::exchange(leftListenerNames(), {});
}

// A configured height of 0 counts as not set; the fallback is then 56 on a tablet and 49 on a
// phone.
double QZRUIBaseViewController::toolBarHeight() {
  if (auto config = QZRCSystermConfig::existingShareClass(); config && config->nToolBarHeight() != 0) {
    return config->nToolBarHeight();
  }
  return ui::isPad() ? 56 : 49;
}

// qzrTitleView_ does not own the bar. It has to be added to the content view before this method
// ends, or the bar would die with the local pointer and every later lock() would give null.
void QZRUIBaseViewController::makeTitleView() {
  auto base = qzrBaseView_.lock();
  if (!base) return;
  auto title = newTitleBar();
  if (!title) return;
  barSetDelegate(title, std::static_pointer_cast<sys::Object>(selfShared()));
  if (ui::View* v = barView(title)) base->addSubview(v->sharedView());
  qzrTitleView_ = title;
}

// Records the rectangle the title bar is laid out in. A tablet pop-over page uses its own view,
// other pages the content view; with no content view the earlier values stay. Call it again after
// a change of frame or show kind.
void QZRUIBaseViewController::recordContentRect() {
  auto v = view();
  if (ui::isPad() && getVcShowKind(*this) == kQzrShowKindPopover) {
    qzrFrame_ = v->frame();
    qzrBounds_ = v->bounds();
  } else if (auto base = qzrBaseView_.lock()) {
    qzrBounds_ = base->bounds();
    qzrFrame_ = base->frame();
  }
}

void QZRUIBaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto v = view();
  v->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTitle());
  // Sets the page's frame first, because the bounds read a few lines below become the frame of the
  // content view.
  LoadLayoutViewEx();
  if (auto base = qzrBaseView_.lock()) base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());

  const gfx::Rect b = v->bounds();
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  // A content view may already be in place here, in which case it is kept and only resized.
  // Otherwise one is made and sent to the back, behind whatever the page's view already holds.
  auto base = qzrBaseView_.lock();
  if (!base) {
    base = std::make_shared<qzrBaseViewUIView>(b);
    base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
    v->addSubview(base);
    v->sendSubviewToBack(base.get());
    qzrBaseView_ = base;
  } else {
    base->setFrame(b);
  }

  // Added before the title bar that may be made below, so that bar lies above the picture. The
  // flexible mask lets the picture follow later size changes of the content view.
  if (auto image = imageQzrNamed("QZRMainPBack.png")) {
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto back = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, screen.size.width, screen.size.height));
    back->setImage(image);
    back->setTag(kQzrTagPageBackground);
    back->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    base->addSubview(back);
  }

  if (!qzrTitleView_.lock()) makeTitleView();
  recordContentRect();
  // Runs once the title bar exists, so that the bar gets its theme colour together with the two
  // views under it.
  reloadTheme();
  // The observer holds the page weakly: a strong pointer would keep a closed page alive for as
  // long as the observer is registered. The destructor drops the registration.
  std::weak_ptr<QZRUIBaseViewController> weak = selfShared();
  themeObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiChangeTheme, [weak](const sys::Notification&) {
    if (auto page = weak.lock()) page->OnChangeTheme();
  });
}

void QZRUIBaseViewController::reloadTheme() {
  if (auto* v = viewIfLoaded()) v->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTitle());
  if (auto base = qzrBaseView_.lock()) base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  if (ui::View* bar = barView(qzrTitleView_.lock())) bar->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTitle());
}

// Base colours are set first, then every view under the content view is refreshed, and the layout
// runs last. The children are walked from a copy, since refreshing may change the tree.
void QZRUIBaseViewController::OnChangeTheme() {
  reloadTheme();
  if (auto base = qzrBaseView_.lock()) {
    auto children = base->subviews();
    for (auto& child : children) ChangeSubView(*child);
  }
  LoadLayoutView();
}

void QZRUIBaseViewController::ChangeSubView(ui::View& v) {
  auto refresh = [](ui::View& view) {
    if (auto* table = dynamic_cast<ui::TableView*>(&view)) table->reloadData();
    view.layoutSubviews();
    view.setNeedsDisplay();
  };
  if (v.subviews().empty()) {
    refresh(v);
    return;
  }
  // Copied because refresh may reload a table and replace its rows; the copy keeps the children of
  // this pass alive until the loop has dealt with them.
  auto children = v.subviews();
  for (auto& child : children) {
    refresh(v);
    child->layoutSubviews();
    child->setNeedsDisplay();
    ChangeSubView(*child);
  }
}

// ---- title

void QZRUIBaseViewController::onSetQzrTitleView(std::optional<std::string> title, int32_t type) {
  if (!qzrBaseView_.lock()) return;
  if (!qzrTitleView_.lock()) makeTitleView();
  auto bar = qzrTitleView_.lock();
  if (!bar) return;
  // Only the two plain types are turned into the centred form on a tablet: 257 becomes 257 | 4096
  // = 4353 and 1 becomes 4097. A type with any other bits is used as passed.
  if (ui::isPad() && (type == kQzrTitleTypeNormal || type == kQzrTitleTypeBack)) type |= kQzrTitleCentre;
  // The tablet's trading tab shows no stock search on its pages, as its own page and its forms
  // show none: a search from a trading menu or form would open quotes in the middle of a
  // trading task.
  if (ui::isPad() && getVcShowKind(*this) == kQzrShowKindTrade) bar->setBShowSearchBar(false);
  barSetType(bar, type);
  // No title leaves the bar's present text alone, while an empty string clears it.
  if (title) barSetTitle(bar, *title);
  if (ui::View* v = barView(bar)) {
    // Placed from qzrBounds_, so recordContentRect must have run for the current layout before
    // this call.
    v->setFrame(gfx::Rect(qzrBounds_.origin.x, qzrBounds_.origin.y, qzrBounds_.size.width, kTitleBarHeight));
  }
}

// Where content below the title may start: 64 for a bar at the top of the page, and 0 when there
// is no bar.
double QZRUIBaseViewController::titleBarBottom() const {
  ui::View* bar = barView(qzrTitleView_.lock());
  return bar ? bar->frame().maxY() : 0;
}

// The rectangle passed in is not used. The bar always spans the width of the page's view at its
// present bounds, with the fixed height of 64.
void QZRUIBaseViewController::onSetQzrTitleViewFrame(gfx::Rect) {
  ui::View* bar = barView(qzrTitleView_.lock());
  if (!bar) return;
  const gfx::Rect b = view()->bounds();
  bar->setFrame(gfx::Rect(b.origin.x, b.origin.y, b.size.width, kTitleBarHeight));
}

// The platform's own title is kept empty and the text goes to nsTitle_ and the page's bar instead.
// showMessageBox relies on this: it reads the platform title when it is given none. With no bar
// yet, the text is only stored.
void QZRUIBaseViewController::setTitle(std::string title) {
  ui::ViewController::setTitle(std::string());
  nsTitle_ = title;
  if (auto bar = qzrTitleView_.lock()) barSetTitle(bar, nsTitle_);
}

// ---- message ID

void QZRUIBaseViewController::setNMsgType(int64_t msgType) {
  nMsgType_ = msgType;
  const auto type = getVcShowType(*this);
  // A show type whose number is not 0 stays untouched. Only a page without one gets a value by its
  // show kind: a trade page given message ID 4100 gets the text "4100", a current or info page
  // gets "-1", and other kinds get nothing. So the show kind has to be set before the message ID
  // for this to take effect.
  if (qzrShowTypeNumber(type ? std::optional<std::string_view>(*type) : std::nullopt) != 0) return;
  const int32_t kind = getVcShowKind(*this);
  if (kind == kQzrShowKindCurrent || kind == kQzrShowKindInfo) {
    setVcShowType(*this, "-1");
  } else if (kind == kQzrShowKindTrade) {
    setVcShowType(*this, std::to_string(msgType));
  }
}

// ---- layout and appearance

void QZRUIBaseViewController::LoadLayoutViewEx() {
  const gfx::Size S = ui::Device::current().screenBounds().size;
  const ui::InterfaceOrientation o = interfaceOrientation();
  // The area recorded below leaves out the status bar and, where one is shown, the tool bar; the
  // view is then made 20 taller to reach under the status bar. A 1024 x 768 tablet with a 56 tool
  // bar has H = 768 - 20 - 56 = 692 and a view 712 high.
  const double T = toolBarHeight();
  auto v = view();
  double H = 0, W = 0;
  if (!isPortrait(o)) {
    if (ui::isPad()) {
      H = S.height - kStatusBar - T;
      W = S.width;
    } else {
      H = S.width - kStatusBar;
      W = S.height;
    }
    qzrSetPageAreaSize(W, H);
    // The page's top band lies under the status bar. A tablet pop-over as wide as the screen
    // that starts at the status bar's foot (one as large as the screen lets it be) holds the
    // page that much higher, so the band lies behind the panel's top edge instead of showing
    // empty.
    double top = 0;
    if (ui::isPad()) {
      if (ui::PopoverController* popover = popoverController(); popover && popover->isPopoverVisible()) {
        const double statusFoot = ui::Application::shared().isStatusBarHidden() ? 0 : kStatusBar;
        const gfx::Rect panel = popover->panelFrame();
        // With the status bar showing, its foot is at 20. A panel starting at 20 and 1024 wide on
        // a 1024 screen gives top = -20; one 600 wide keeps 0. Half a point of tolerance absorbs
        // rounding, and a hidden status bar rules the shift out.
        if (std::fabs(panel.minY() - statusFoot) < 0.5 && statusFoot > 0 && panel.width() >= W - 0.5) top = -kStatusBar;
      }
    }
    v->setFrame(gfx::Rect(0, top, globals().areaWidth, globals().areaHeight + kStatusBar));
    return;
  }
  // An upright tablet only has its area recorded; the frame of the view is left as it is.
  if (ui::isPad()) {
    H = S.height - kStatusBar - T;
    W = S.width;
    qzrSetPageAreaSize(W, H);
    return;
  }
  // Pages without a tool bar at the foot get its height as well. On a 320 x 568 phone with a 49
  // tool bar such a page has 548 and an ordinary one 499, so the views are 568 and 519 high.
  if (hidesBottomBarWhenPushed() || getVcShowKind(*this) == kQzrShowKindPopover) {
    H = S.height - kStatusBar;
  } else {
    H = S.height - kStatusBar - T;
  }
  W = S.width;
  qzrSetPageAreaSize(W, H);
  v->setFrame(gfx::Rect(0, 0, globals().areaWidth, globals().areaHeight + kStatusBar));
}

void QZRUIBaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The page draws its own title bar, so the system bar must go. The hosting controller and the
  // current one can be different objects, hence both are told.
  if (auto host = qzrHostNavigationController()) host->setNavigationBarHidden(true);
  if (auto current = qzrCurrentNavigationController()) current->setNavigationBarHidden(true);
  // Only an animated appearance inside a navigation controller needs its slide corrected. The flag
  // is used up by the next viewWillLayoutSubviews.
  if (animated && navigationController()) shouldFixAnimation_ = true;
  recordContentRect();
}

void QZRUIBaseViewController::viewWillLayoutSubviews() {
  ui::ViewController::viewWillLayoutSubviews();
  if (!shouldFixAnimation_) return;
  // Cleared before anything else, so the correction is tried once per appearance and later layout
  // passes leave running animations alone.
  shouldFixAnimation_ = false;
  ui::View* parent = viewIfLoaded() ? viewIfLoaded()->superview() : nullptr;
  if (!parent) return;
  // A push slides in horizontally: restart a running position animation at the current
  // height so the page does not jump vertically.
  for (const std::string& key : parent->layer().animationKeys()) {
    auto running = std::dynamic_pointer_cast<ui::PropertyAnimation>(parent->layer().animationForKey(key));
    if (!running || running->keyPath() != "position") continue;
    const auto* from = std::get_if<gfx::Point>(&running->fromValue());
    if (!from) continue;
    // Only the starting height changes: a slide from (480, 300) in a parent centred at y = 284
    // restarts from (480, 284) with the same end point. Timing and name are copied, and adding it
    // under the same key replaces the running animation.
    auto fixed = std::make_shared<ui::PropertyAnimation>("position", gfx::Point(from->x, parent->center().y),
                                                         running->toValue());
    fixed->duration = running->duration;
    fixed->delay = running->delay;
    fixed->curve = running->curve;
    fixed->name = running->name;
    parent->layer().addAnimation(fixed, key);
  }
}

void QZRUIBaseViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // The frame is worked out again now that the page is on screen, and the content view follows it.
  // The tablet's tool bar comes after that, because CreateToolBar takes its place from the content
  // view and its subviews.
  LoadLayoutViewEx();
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  if (auto base = qzrBaseView_.lock()) base->setFrame(view()->bounds());
  if (ui::isPad()) CreateToolBar();
  auto* nav = dynamic_cast<qzrUINavigationController*>(navigationController());
  // The show kind follows the navigation controller the page now sits in, or is home outside one
  // of this program's controllers. It is set before recordContentRect, which reads it on a tablet.
  setVcShowKind(*this, nav ? nav->nPageID() : kQzrShowKindHome);
  recordContentRect();
}

// ---- orientation

unsigned QZRUIBaseViewController::supportedInterfaceOrientations() const {
  if (ui::isPad()) return ui::InterfaceOrientationMaskLandscape;
  return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown;
}

bool QZRUIBaseViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return ui::isLandscape(o);
  return o == ui::InterfaceOrientation::Portrait;
}

void QZRUIBaseViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
  qzrCommLog(kQzrLogDetails, "Base will");
  // The screen in its upright measures (the sums below turn them for a sideways screen);
  // the bounds of the screen as it is now would give a turned tablet its upright width.
  const gfx::Size S = ui::Device::current().nativeSize();
  double T = 49;
  if (auto config = QZRCSystermConfig::existingShareClass(); config && config->nToolBarHeight() != 0) {
    T = config->nToolBarHeight();
  }
  double H = 0, W = 0;
  // S is upright, so a sideways screen swaps its sides. For a 768 x 1024 tablet and a configured
  // tool bar of 56, landscape gives H = 768 - 20 - 56 = 692 and W = 1024. A sideways phone gives
  // up only the status bar.
  if (!isPortrait(o)) {
    H = ui::isPad() ? S.width - kStatusBar - T : S.width - kStatusBar;
    W = S.height;
  } else {
    if (ui::isPad()) H = S.height - kStatusBar - T;
    else H = hidesBottomBarWhenPushed() ? S.height - kStatusBar : S.height - kStatusBar - T;
    W = S.width;
  }
  qzrSetPageAreaSize(W, H);
  auto v = view();
  v->setFrame(gfx::Rect(0, 0, W, H));
  v->setBounds(gfx::Rect(0, 0, W, H));
  // Runs after the area size and the view's frame are set, so a layout that reads either one sees
  // the new orientation.
  LoadLayoutView();
  v->setNeedsDisplay();
}

// ---- tool bars

void QZRUIBaseViewController::CreateToolBar() {
  auto v = view();
  auto base = qzrBaseView_.lock();
  // The general place is a strip 44 high at the foot of the content view: with its lower edge at
  // 519 the bar starts at 475. Without a content view the page's own bounds serve.
  gfx::Rect frame(0, (base ? base->frame().maxY() : v->bounds().maxY()) - 44, v->frame().size.width, 44);
  // On a tablet the last subview decides. A tool bar there lends its frame; any other view gets
  // the bar right under it, so one at y = 64 and 600 high puts the bar at y = 664. An empty
  // content view gives a bar of no width.
  if (ui::isPad() && base) {
    const auto& subs = base->subviews();
    if (subs.empty()) {
      frame = gfx::Rect(0, 0, 0, 44);
    } else if (auto* bar = dynamic_cast<ui::Toolbar*>(subs.back().get())) {
      frame = bar->frame();
    } else {
      const gfx::Rect last = subs.back()->frame();
      frame = gfx::Rect(0, last.maxY(), last.size.width, 44);
    }
  }
  if (!toolBar_) {
    toolBar_ = std::make_shared<ui::Toolbar>(frame);
    toolBar_->setBarStyle(ui::BarStyle::Black);
    v->addSubview(toolBar_);
  } else {
    toolBar_->setFrame(frame);
  }
  // One bar is made and then reused. Views added since the last call may lie above it, so it is
  // raised each time.
  v->bringSubviewToFront(toolBar_.get());
}

bool QZRUIBaseViewController::toolBarItemForContainService() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return false;
  // A value of 1 answers true without adding any items here. Otherwise the configured texts are
  // turned into buttons for toolBar_, and an absent or empty list answers false.
  if (sys::intValue(config->hasServiceTool()) == 1) return true;
  const sys::Value& dict = config->pDict();
  if (dict.is_object() && dict.contains("QZRToolbarContainService")) {
    auto texts = qzrUIBarButtonItem::textsOf(dict.at("QZRToolbarContainService"));
    if (!texts.empty()) {
      std::weak_ptr<QZRUIBaseViewController> weak = selfShared();
      // Buttons hold the page weakly, so a tap that comes after the page is gone does nothing.
      qzrUIBarButtonItem::GetToolBarItemByArray(texts, weak, [weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
      }, toolBar_.get());
      return true;
    }
  }
  return false;
}

void QZRUIBaseViewController::onSetToolBarBtn(const std::vector<std::string>& entries, bool bDetail) {
  auto base = qzrBaseView_.lock();
  // Clears the bars listed on the content view first, so repeated calls do not stack them.
  // toolBar_ is not affected: CreateToolBar puts it on the page's own view and never lists it.
  if (base) base->removeAllToolBar();
  auto bar = qzrTitleView_.lock();
  // The entries are used for the detail form only, where they become buttons on the content view.
  // The other form ignores them, gives the title bar its ordinary type and places the page's own
  // tool bar.
  if (bDetail) {
    if (bar) barSetType(bar, 8465);
    onSetQzrTitleViewFrame();
    if (base) {
      std::weak_ptr<QZRUIBaseViewController> weak = selfShared();
      qzrUIBarButtonItem::getTradeBottomItemByArray(entries, weak, [weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
      }, *base);
    }
  } else {
    if (bar) barSetType(bar, 257);
    onSetQzrTitleViewFrame();
    CreateToolBar();
  }
  if (auto config = QZRCSystermConfig::existingShareClass(); config && config->bNSearchFuncJY() && bar) {
    barHideFourthButton(bar);
  }
}

bool QZRUIBaseViewController::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  switch (tag) {
    case kQzrToolbarTagCloseDetail:
      if (auto base = qzrBaseView_.lock()) {
        // viewWithTag can answer with the view it is called on, so the content view itself is
        // ruled out; only a real detail view inside it is told to go back.
        if (ui::View* detail = base->viewWithTag(kQzrTagRecordDetail); detail && detail != base.get()) {
          qzrCallOnReturnBack(*detail);
        }
      }
      break;
    case kQzrToolbarTagBack:
      OnReturnBack();
      break;
    case kQzrToolbarTagMore:
      OnMore();
      break;
    default:
      // Any other tag is taken as a message ID and goes to the hub with the page's current stock.
      // A missing sender counts as tag 0. The method answers true whatever the hub says.
      qzrPageHub::OnMsg(tag, sys::Param(pStockInfo_), sys::Param(0));
  }
  return true;
}

// qzrDelegateFor asks here before any call is made. A subclass that overrides another operation
// must report it here too, or its views will treat the operation as absent.
bool QZRUIBaseViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnReturnBack || op == qzrOwnerOp::OnToolbarMenuClick;
}

void QZRUIBaseViewController::qzrNineGridView_clickCellData(ui::View*, int64_t cmdid) {
  qzrPageHub::OnMsg(cmdid, sys::Param(pStockInfo_), sys::Param(0));
}

void QZRUIBaseViewController::OnMore() { toggleMorePanel("QZRToolbarMoreDefault"); }

void QZRUIBaseViewController::toggleMorePanel(std::string_view cellsKey) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->pDict().is_object()) return;
  auto v = view();
  // An open panel is found by its tag and removed, so the same button opens and closes it. This is
  // also why the tag must be set on each new panel.
  if (ui::View* open = v->viewWithTag(kQzrTagMorePanel)) {
    open->removeFromSuperview();
    return;
  }
  // The panel is the application shell's class, made by name.
  auto panel = std::dynamic_pointer_cast<ui::View>(sys::ClassRegistry::shared().create("qzrToolbarMoreView"));
  if (!panel) return;
  panel->setTag(kQzrTagMorePanel);
  sys::perform(*panel, "setNPosition:", {sys::Param(1)});
  const sys::Value& dict = config->pDict();
  auto found = dict.find(std::string(cellsKey));
  // A key missing from the configuration gives an empty list, and the panel still opens, without
  // cells.
  sys::Value cells = found != dict.end() ? *found : sys::Value::array();
  sys::perform(*panel, "SetAyGridCell:", {sys::Param::dictionary(cells)});
  if (auto base = qzrBaseView_.lock()) panel->setFrame(base->frame());
  // The panel's class is known by name only, so its setup goes through calls by name. Position,
  // cells, frame and delegate are all set before the panel joins the view tree.
  sys::perform(*panel, "setPDelegate:", {sys::Param(std::static_pointer_cast<sys::Object>(selfShared()))});
  v->addSubview(panel);
}

// Points into the content view's own list, so it is good only while that view lives, and
// removeAllToolBar empties what it points to. Null means there is no content view.
const std::vector<std::shared_ptr<ui::View>>* QZRUIBaseViewController::GetAyToolBar() const {
  auto base = qzrBaseView_.lock();
  return base ? &base->GetAyToolBar() : nullptr;
}

// ---- keyboard, hub, calls

void QZRUIBaseViewController::OnCloseKeybord() {
  // Never loads the view just to close a keyboard. Only direct children of the page's view are
  // checked; a field nested deeper is reached by QZRUIBaseView's method of the same name, which
  // walks the whole tree below a view.
  auto* v = viewIfLoaded();
  if (!v) return;
  auto children = v->subviews();
  for (auto& child : children) {
    if (child->isFirstResponder()) child->resignFirstResponder();
  }
}

void QZRUIBaseViewController::OnBackMsg(int64_t msgID, const sys::Param& wParam, const sys::Param& lParam) {
  qzrPageHub::OnMsg(msgID, wParam, lParam);
}

void QZRUIBaseViewController::OnShowPhoneList(std::optional<std::string> number) {
  std::string dial = number.value_or(std::string());
  // An empty number is treated like a missing one: both fall back to the configured service
  // number.
  if (dial.empty()) dial = qzrServicePhoneNumber();
  if (dial.empty()) return;  // no number to offer
  // The pointer shares ownership with the page but points at its action-sheet side. The sheet gets
  // it as a weak pointer, so an open sheet does not keep the page alive.
  std::weak_ptr<ui::ActionSheetDelegate> delegate =
      std::shared_ptr<ui::ActionSheetDelegate>(selfShared(), static_cast<ui::ActionSheetDelegate*>(this));
  auto sheet = std::make_shared<ui::ActionSheet>("拨打电话", delegate, std::string("取消"), std::nullopt,
                                                 std::vector<std::string>{dial});
  sheet->showInView(ui::Application::shared().keyWindow());
}

void QZRUIBaseViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  // The dialled number is read back from the title of button 0, so that title must stay the bare
  // number; adding a label to it would end up in the call.
  if (index == 0) OnMakePhoneCall(sheet.buttonTitleAtIndex(0));
}

void QZRUIBaseViewController::OnMakePhoneCall(const std::string& number) {
  // A number that cannot be escaped places no call, since the text becomes part of a "tel:"
  // address.
  auto escaped = sys::percentEscapeUtf8(number);
  if (!escaped) return;
  ui::Application::shared().openURL("tel:" + *escaped);
}

// ---- message boxes

std::shared_ptr<QZRUIMessageBox> QZRUIBaseViewController::showMessageBox(const std::string& content, int32_t type,
                                                                          std::weak_ptr<QZRUIMessageBoxDelegate> delegate) {
  // The shorter forms only fill in defaults, tag 0 or no delegate or no texts, and end in the
  // longest one, so a change to how a box is built belongs there.
  return showMessageBox(content, type, 0, std::move(delegate), std::nullopt, std::nullopt, std::nullopt);
}

std::shared_ptr<QZRUIMessageBox> QZRUIBaseViewController::showMessageBox(const std::string& content, int32_t type,
                                                                          int32_t tag) {
  return showMessageBox(content, type, tag, {}, std::nullopt, std::nullopt, std::nullopt);
}

std::shared_ptr<QZRUIMessageBox> QZRUIBaseViewController::showMessageBox(const std::string& content, int32_t type,
                                                                          int32_t tag,
                                                                          std::weak_ptr<QZRUIMessageBoxDelegate> delegate) {
  return showMessageBox(content, type, tag, std::move(delegate), std::nullopt, std::nullopt, std::nullopt);
}

std::shared_ptr<QZRUIMessageBox> QZRUIBaseViewController::showMessageBox(const std::string& content, int32_t type,
                                                                          int32_t tag,
                                                                          std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                                          std::optional<std::string> title) {
  return showMessageBox(content, type, tag, std::move(delegate), std::move(title), std::nullopt, std::nullopt);
}

std::shared_ptr<QZRUIMessageBox> QZRUIBaseViewController::showMessageBox(
    const std::string& content, int32_t type, int32_t tag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
    std::optional<std::string> title, std::optional<std::string> ok, std::optional<std::string> cancel) {
  // The platform title is kept empty, so a missing title leaves the box its default one.
  if (!title || title->empty()) title = ui::ViewController::title();
  // Empty button texts count as missing, so a caller cannot end up with a blank button.
  if (!ok || ok->empty()) ok = "确定";
  if (!cancel || cancel->empty()) cancel = "取消";
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), type, std::move(delegate));
  box->setTag(tag);
  box->setM_nsContent(content);
  box->setButtonText(*ok, *cancel);
  box->setM_nsTitle(*title);
  ui::View* over = nullptr;
  // The box goes over the page on top of the current navigation stack, which need not be this
  // page. Without such a page it is shown for a null view.
  if (auto nav = qzrCurrentNavigationController(); nav && nav->topViewController()) {
    over = nav->topViewController()->view().get();
  }
  box->showForView(over);
  return box;
}

// ---- pop-overs

void QZRUIBaseViewController::presentPopover(std::shared_ptr<ui::ViewController> page, gfx::Rect rect, unsigned arrows) {
  if (!page) return;
  // One pop-over per page: an open one is closed without animation before its pointer is replaced.
  if (popoverVC_) {
    popoverVC_->dismissPopoverAnimated(false);
    popoverVC_.reset();
  }
  // Set before the page is presented, because LoadLayoutViewEx and recordContentRect read the show
  // kind to choose the page's measures.
  setVcShowKind(*page, kQzrShowKindPopover);
  page->setPreferredContentSize(rect.size);
  popoverVC_ = std::make_shared<ui::PopoverController>(page);
  popoverVC_->setDelegate(
      std::shared_ptr<ui::PopoverControllerDelegate>(selfShared(), static_cast<ui::PopoverControllerDelegate*>(this)));
  popoverVC_->setPopoverContentSize(rect.size);
  auto base = qzrBaseView_.lock();
  // The rectangle serves two purposes: its origin is the anchor point and its size is the content
  // size. (100, 200, 400, 300) anchors at (100, 200) and shows a panel of 400 x 300.
  const bool shown = popoverVC_->presentPopoverFromRect(gfx::Rect(rect.origin.x, rect.origin.y, 0, 0), base.get(),
                                                        arrows, true);
  if (!shown) {
    if (qzrLogMask() & kQzrLogToFile) {
      qzrWriteLog(qzrErrorLogHead(__FILE__, __func__, __LINE__) + "PopViewController the platform refused the pop-over",
                  kQzrLogToFile);
    }
    // A refused pop-over must not stay in the field, where a set pointer stands for one that is
    // open.
    popoverVC_.reset();
  }
}

void QZRUIBaseViewController::PopViewController(std::shared_ptr<ui::ViewController> page, gfx::Rect rect) {
  presentPopover(std::move(page), rect, ui::PopoverArrowDirectionAny);
}

void QZRUIBaseViewController::PopViewControllerWithoutArrow(std::shared_ptr<ui::ViewController> page, gfx::Rect rect) {
  presentPopover(std::move(page), rect, ui::PopoverArrowDirectionNone);
}

void QZRUIBaseViewController::PopViewControllerDismiss() {
  if (!popoverVC_) return;
  // The field is emptied before the dismissal, so a callback during it no longer finds a pop-over
  // to clear. The local pointer keeps the object alive until the call has returned.
  auto popover = std::move(popoverVC_);
  popover->dismissPopoverAnimated(false);
}

void QZRUIBaseViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
  // Compares the object first, so a late notice from a pop-over already replaced does not drop the
  // new one.
  if (popoverVC_.get() == &popover) popoverVC_.reset();
}

// ---- back

void QZRUIBaseViewController::OnReturnBack() {
  auto nav = qzrCurrentNavigationController();
  if (ui::isPad()) {
    // A tablet pops the current stack. When nothing could be popped, the page is the bottom of its
    // stack or stands outside one, and the hub is asked to close it through its parent.
    std::shared_ptr<ui::ViewController> popped = nav ? nav->popViewControllerAnimated(false) : nullptr;
    if (!popped) qzrPageHub::IPadPopViewController(pParentVC_);
    return;
  }
  if (auto base = qzrBaseView_.lock()) {
    // On a phone, an open record detail takes the "back" before anything else, so the first tap
    // closes the detail and the page stays.
    if (ui::View* detail = base->viewWithTag(kQzrTagRecordDetail); detail && detail != base.get()) {
      qzrCallOnReturnBack(*detail);
      return;
    }
  }
  auto root = qzrRootTabBarController();
  if (const int32_t side = root ? root->getSideToClose() : 0; side != 0) {
    // Side 2 is the left panel and 4 the right. Any other side but 0 still ends the "back" here
    // with nothing closed, so the pages behind an open panel never move.
    std::shared_ptr<ui::ViewController> panel = side == 2 ? root->leftVC() : side == 4 ? root->rightVC() : nullptr;
    if (panel) qzrCallOnReturnBack(*panel);
    return;
  }

  auto& history = qzrUINavigationController::history();
  const std::size_t navCount = nav ? nav->viewControllers().size() : 0;
  if (!history.empty() && asBasePage(history.back().get())) {
    // The count is taken before the removal, because the steps below must know whether this page
    // was the only entry. The shared pointer keeps the page alive while it leaves the history and
    // the stack.
    const std::size_t entries = history.size();
    auto last = history.back();
    // A page at the bottom of its stack cannot be popped, so it only leaves the history; the tab
    // switch below then brings the previous page into view.
    if (navCount < 2) {
      qzrUINavigationController::historyRemove(last.get());
    } else {
      nav->popViewControllerAnimated(false);
    }
    if (entries < 2) {
      // The page was the only entry. The start tab is chosen only if the stack is down to its
      // bottom page; otherwise the pop has already brought up the page to show.
      if (!nav || nav->viewControllers().size() < 2) qzrMainViewController::didSelectNavController(qzrStartPageType());
      return;
    }
    if (history.empty()) {
      qzrCommLog(kQzrLogTraffic, "返回处理出错啦，请检查下处理规则，有超过1个队列，移除了一个，怎么队列就没了");
      qzrMainViewController::didSelectNavController(kQzrShowKindHome);
      return;
    }
    ui::ViewController* newLast = history.back().get();
    if (!asBasePage(newLast)) {
      qzrCommLog(kQzrLogTraffic, "这是什么第三方VC啊:" + newLast->className());
      return;
    }
    const int32_t lastTab = qzrPageIDOf(newLast->navigationController());
    // With A on one tab and B on another in the history, going back from B makes A the last entry
    // and selects A's tab. When both share a tab, the pop was enough.
    if (lastTab != qzrPageIDOf(nav.get())) qzrMainViewController::didSelectNavController(lastTab);
    return;
  }

  if (navCount > 1) {
    ui::ViewController* top = nav->topViewController();
    if (!top && root) {
      if (auto* more = root->moreNavigationController()) top = more->topViewController();
    }
    // Reached when the history is empty or does not end in a base page. The pop-over is dismissed
    // before the page is popped, so it does not outlast the page it belongs to.
    if (auto* topPage = asBasePage(top)) topPage->PopViewControllerDismiss();
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    nav->popViewControllerAnimated(false);
    if (!asBasePage(nav->topViewController())) {
      nav->setNavigationBarHidden(false);
      qzrSetMenuBarHidden(false, true);
    }
    return;
  }
  // An entry still here is not a base page, since those were dealt with above. It is dropped, and
  // with nothing left to pop the home tab is shown.
  if (!history.empty()) history.pop_back();
  qzrMainViewController::didSelectNavController(kQzrShowKindHome);
}
