/*
 * Shows a stock's chart across the sideways phone and closes itself when the phone is turned
 * upright. Stocks come from outside or from steps through list_ into setStockInfo, which updates
 * the title bar and, when viewkind_ is 1, has techView_ request them. When a page of the
 * multi-page view appears, viewkind_ becomes 0 and trendView_ takes over the requests. A rotation
 * ends either in closeForUpright or in layoutForLandscape, which sizes the page and then calls
 * LoadLayoutView. That method makes techView_ once and later just gives it a new frame.
 */
#include "quotes/qzr_ui_hq_hori_view_controller_iphone.h"

#include <algorithm>
#include <utility>

#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "core/qzr_helper_image_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "quotes/qzr_device_turn.h"

namespace {

constexpr double kHoriStatusBar = 20;

bool horiHasCode(const std::shared_ptr<qzrStockInfo>& stock) {
  return stock && stock->stockCode() && !stock->stockCode()->empty();
}

bool horiUpright(ui::InterfaceOrientation o) {
  return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

}  // namespace

qzrUIHQHoriViewController_iphone::qzrUIHQHoriViewController_iphone() { setHidesBottomBarWhenPushed(true); }

qzrUIHQHoriViewController_iphone::~qzrUIHQHoriViewController_iphone() {
  if (techView_) {
    // The delegate is taken away first, so the chart can't call back into a page that is being
    // destroyed while its requests are switched off.
    techView_->setQzrdelegate({});
    techView_->onSetViewRequest(false);
  }
}

void qzrUIHQHoriViewController_iphone::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t) {
  // Null means "show the held stock again"; LoadLayoutView relies on this. The checks below
  // therefore look at the held stock and not at the parameter.
  if (stock) setPStockInfo(stock);
  const auto& current = pStockInfo();
  if (!horiHasCode(current)) return;
  if (auto bar = qzrTitleView()) bar->setCurrentStockInfo(*current->stockCode(), current->stockName().value_or(""));
  // In any other view kind the stock is stored and named in the title bar, but the chart is not
  // asked to load it.
  if (techView_ && viewkind_ == 1) {
    techView_->onSetViewRequest(true);
    if (trendView_) trendView_->onSetViewRequest(false);
    techView_->setStockInfo(current, 1);
  }
}

void qzrUIHQHoriViewController_iphone::setPListView(const sys::Param& list) { list_.set(list); }

void qzrUIHQHoriViewController_iphone::OnBtnPreStock(ui::View*) {
  // A null answer from the list leaves the current stock on the page.
  if (auto stock = list_.step(false)) setStockInfo(stock, 1);
}

void qzrUIHQHoriViewController_iphone::OnBtnNextStock(ui::View*) {
  if (auto stock = list_.step(true)) setStockInfo(stock, 1);
}

bool qzrUIHQHoriViewController_iphone::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock || QZRUIBaseViewController::responds(op);
}

void qzrUIHQHoriViewController_iphone::qzrMutilPageViewDidAppear(int64_t index) {
  // The signed index is checked at both ends before the cast, as a negative one would turn into a
  // huge position.
  if (index < 0 || index >= static_cast<int64_t>(pAyViews_.size())) return;
  // An entry that is not a quote view changes nothing, not even viewkind_.
  if (!std::dynamic_pointer_cast<qzrHqBaseView>(pAyViews_[static_cast<std::size_t>(index)])) return;
  // From here on setStockInfo and viewWillAppear leave techView_ without requests until the kind
  // is 1 again.
  viewkind_ = 0;
  if (trendView_) {
    trendView_->onSetViewRequest(true);
    trendView_->setStockInfo(pStockInfo(), 1);
  }
  if (techView_) techView_->onSetViewRequest(false);
}

void qzrUIHQHoriViewController_iphone::qzrMutilPageViewDidDisappear(int64_t) {
  if (techView_) techView_->onSetViewRequest(false);
}

// ---- page protocol

void qzrUIHQHoriViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIHQHoriViewController_iphone::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // The chart resumes after viewDidDisappear only if it is the one in use; in other kinds this
  // call switches it off.
  if (techView_) techView_->onSetViewRequest(viewkind_ == 1);
  qzrUIHelperImageView::qzrHelperViewDismiss();
}

void qzrUIHQHoriViewController_iphone::viewDidAppear(bool animated) {
  // The hub finds this page again by the kind it opened it with, so that a second landscape
  // message replaces the page instead of stacking another; the base's appearance would
  // give it the kind of the stack it is in.
  const int32_t kind = getVcShowKind(*this);
  QZRUIBaseViewController::viewDidAppear(animated);
  if (kind != 0) setVcShowKind(*this, kind);
  // The base lays the page out for the upright screen; a device held sideways gets the
  // landscape layout back.
  const ui::InterfaceOrientation device = ui::Device::current().orientation();
  // Called directly, as no rotation takes place here. With a landscape orientation it passes the
  // upright check and goes on to layoutForLandscape.
  if (ui::isLandscape(device)) willRotateToInterfaceOrientation(device, 0.2);
}

void qzrUIHQHoriViewController_iphone::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  if (techView_) techView_->onSetViewRequest(false);
}

void qzrUIHQHoriViewController_iphone::LoadLayoutView() {
  auto base = qzrBaseView();
  if (!base) return;
  // 1. The stock title bar (no search button), showing the held stock.
  onSetQzrTitleView(std::string(), kTitleType);
  const auto& stock = pStockInfo();
  if (auto bar = qzrTitleView()) {
    // Unlike setStockInfo, this also writes when the stock has no code, so the bar is emptied and
    // doesn't keep an earlier code.
    bar->setCurrentStockInfo(horiHasCode(stock) ? *stock->stockCode() : std::string(),
                             stock ? stock->stockName().value_or("") : std::string());
  }
  // 2. The chart under it, across the page.
  const gfx::Rect B = base->bounds();
  // T is how far the title bar reaches into the page. With bounds at 0, 320 high, and a bar ending
  // at 64, the chart starts at y 64 and is 256 high; a bar ending above the page gives 0.
  const double T = titleBarBottom() > B.origin.y ? titleBarBottom() - B.origin.y : 0;
  const gfx::Rect chartRect(B.origin.x, B.origin.y + T, B.size.width, std::max(0.0, B.size.height - T));
  if (!techView_) {
    techView_ = qzrTechView::create(chartRect);
    // The chart follows the refresh only in view kind 1 (setStockInfo, viewWillAppear).
    techView_->onSetViewRequest(false);
    auto self = std::static_pointer_cast<qzrUIHQHoriViewController_iphone>(shared_from_this());
    techView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(self, static_cast<qzrHqBaseViewDelegate*>(this)));
    techView_->setBTechMoved(true);
    techView_->setHisBtnShow(false);
    base->addSubview(techView_);
  } else {
    techView_->setFrame(chartRect);
  }
  // The chart was added after the bar and could cover it, so the bar is brought to the front
  // again.
  if (auto bar = qzrTitleView(); bar && bar->superview()) bar->superview()->bringSubviewToFront(bar.get());
  // 3. The held stock shown and, in view kind 1, requested.
  setStockInfo(nullptr, 1);
}

unsigned qzrUIHQHoriViewController_iphone::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskAll;
}

void qzrUIHQHoriViewController_iphone::closeForUpright() {
  // The constructor sets this page to hide the bottom bar. The flag is cleared on the parent, the
  // navigation controllers and the current top page before going back, so that it does not stay
  // set on them.
  if (const auto& parent = pParentVC()) parent->setHidesBottomBarWhenPushed(false);
  if (auto* nav = navigationController()) nav->setHidesBottomBarWhenPushed(false);
  if (auto current = qzrCurrentNavigationController()) {
    current->setHidesBottomBarWhenPushed(false);
    if (auto* top = current->topViewController()) top->setHidesBottomBarWhenPushed(false);
  }
  // Detached before the page closes, so the chart does not call a page that is on its way out.
  if (techView_) techView_->setQzrdelegate({});
  OnReturnBack();
}

bool qzrUIHQHoriViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  // A const query that closes the page: the page is left first, then the device is asked to stand
  // upright. The check on the current orientation keeps this from happening when the page is not
  // sideways. OnReturnBack is not const, hence the cast.
  if (horiUpright(o) && ui::isLandscape(interfaceOrientation())) {
    auto* self = const_cast<qzrUIHQHoriViewController_iphone*>(this);
    if (techView_) techView_->setQzrdelegate({});
    self->OnReturnBack();
    qzrAskDeviceOrientation(ui::InterfaceOrientation::Portrait);
  }
  // Upright is refused even when it has just closed the page; the turn is left to the page
  // underneath.
  return ui::isLandscape(o);
}

void qzrUIHQHoriViewController_iphone::willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
  QZRUIBaseViewController::willRotateToInterfaceOrientation(o, duration);
  if (horiUpright(o) && ui::isLandscape(interfaceOrientation())) {
    closeForUpright();
    return;
  }
  // Reached for a turn to landscape, and also for an upright one while the interface is not
  // sideways; both get the landscape layout.
  layoutForLandscape();
}

void qzrUIHQHoriViewController_iphone::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double) {
  // Sets the sizes a second time within the rotation, so that they hold over what was set in
  // between.
  if (ui::isLandscape(o)) layoutForLandscape();
}

void qzrUIHQHoriViewController_iphone::layoutForLandscape() {
  double hb = kDefaultToolBarHeight;
  // A configured height of 0 counts as not set and keeps the default.
  if (auto config = QZRCSystermConfig::existingShareClass(); config && config->nToolBarHeight() != 0) {
    hb = config->nToolBarHeight();
  }
  // The screen in its upright measures: the page is as wide as the screen is high.
  const gfx::Size screen = ui::Device::current().nativeSize();
  const bool pad = ui::isPad();
  // An upright screen of 320 by 568 gives a phone page area 568 wide and 320 - 20 = 300 high. On a
  // tablet of 768 by 1024 with hb at 50 it is 1024 wide and 768 - 20 - 50 = 698 high.
  const double height = screen.width - kHoriStatusBar - (pad ? hb : 0);
  const double width = screen.height;
  qzrSetPageAreaSize(width, height);
  auto v = view();
  // The status bar's 20 is added back, so the phone's view in that example is 320 high again, the
  // full short side.
  v->setFrame(gfx::Rect(0, 0, qzrPageAreaWidth(), qzrPageAreaHeight() + kHoriStatusBar));
  // The page fills its view: the title bar keeps the status bar's band at its own top, as
  // upright, so the page starts at the screen's top (lower, the band showed twice).
  if (auto base = qzrBaseView()) {
    base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    base->setFrame(v->bounds());
  }
  recordContentRect();
  // Comes last, because it measures the base view's bounds, which were set just above.
  LoadLayoutView();
}

// ---- registration

void qzrRegisterHQHoriPageClass() {
  using Page = qzrUIHQHoriViewController_iphone;
  // make_shared matters here, as LoadLayoutView calls shared_from_this.
  sys::ClassRegistry::shared().addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  // These setters are found by their text names, so renaming the C++ methods does not change what
  // a caller must use, while changing the text does.
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setViewKind:",
                               [](Page& page, const sys::Param& kind) { page.setViewKind(static_cast<int32_t>(kind.asInt())); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setPListView:",
                               [](Page& page, const sys::Param& list) { page.setPListView(list); });
}
