/*
 * Shows a configured local web page in a side panel and swaps it when the trading login comes or
 * goes. viewDidLoad makes the web view, and until then the scroll, message, login, logout and back
 * operations do nothing. Page addresses from the configuration pass through configuredPageURL,
 * which accepts paths and refuses full addresses. Pushing a page sets both side offsets to 0 and
 * returning to the root of the stack restores them, so the two operations must stay paired. The
 * last function makes the class and its operations callable by name.
 */
#include "shell/qzr_vb_km_left_view_controller.h"

#include <vector>

#include "comm/comm_log.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_helper_image_view.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/view.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"

namespace {

// The text of a configuration key (looked up ignoring case); empty without configuration.
std::string leftPageConfigText(std::string_view key) {
  // A missing key and a value that is not a string both end as empty text, so callers have one
  // case to test for "not configured".
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return {};
  const sys::Value* v = qzrObjectForKey(config->pDict(), key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// find gives npos, the largest value, when nothing is found, and the second test relies on that.
// "mailto:x" has its colon at 6 and no slash, so 6 < npos makes it an address. "/a?t=10:30" has
// its slash first and "page.htm" has neither sign, so both count as paths.
bool leftPageIsAddress(std::string_view text) { return text.find("://") != std::string_view::npos || text.find(':') < text.find('/'); }

}  // namespace

std::shared_ptr<qzr_vb_km_LeftViewController> qzr_vb_km_LeftViewController::create(bool leftView) {
  auto page = std::make_shared<qzr_vb_km_LeftViewController>();
  // The side has to be known before the view loads, because viewDidLoad places the web view by it.
  page->setBLeftView(leftView);
  return page;
}

qzr_vb_km_LeftViewController::qzr_vb_km_LeftViewController() = default;

// Gives no value both for a missing path and for a refused address, and the callers then leave the
// web view on what it shows. The log line names the key and leaves out the configured value.
std::optional<std::string> qzr_vb_km_LeftViewController::configuredPageURL(std::string_view key) {
  const std::string path = leftPageConfigText(key);
  if (path.empty()) return std::nullopt;
  if (leftPageIsAddress(path)) {
    qzrCommLog(kQzrLogErrors, "side panel: " + std::string(key) + " is an address, not a path; not loaded");
    return std::nullopt;
  }
  return qzrmsg::localHttpUrl(path);
}

// ---- page life

void qzr_vb_km_LeftViewController::viewDidLoad() {
  // The callback holds the page weakly. A strong reference would keep the page alive for as long
  // as the callback itself is held.
  std::weak_ptr<qzr_vb_km_LeftViewController> weak =
      std::static_pointer_cast<qzr_vb_km_LeftViewController>(shared_from_this());
  pushMessage_ = sys::NotificationCenter::shared().addObserver(kQzrGetPushMessage, [weak](const sys::Notification&) {
    if (auto self = weak.lock()) self->GetMessage();
  });
  auto v = view();
  v->setBackgroundColor(gfx::Color::black());
  // The page does not run under the bars: the content starts below the status bar.
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  const gfx::Rect bounds = v->bounds();
  gfx::Rect frame = bounds;
  // Moving the top down by 20 and shortening by the same 20 keeps the bottom edge in place: a
  // height of 568 becomes 548 starting at 20.
  frame.origin.y += 20;
  frame.size.height -= 20;
  // A web view that is already there is kept, so a second run adds no second subview and does not
  // lose the loaded page.
  if (!webView_) {
    webView_ = qzrWebView::initWithFrame(frame);
    webView_->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
    v->addSubview(webView_);
    webView_->setQzrDelegate(std::static_pointer_cast<qzr_vb_km_LeftViewController>(shared_from_this()));
    // The side pages are dark pages on the black panel.
    webView_->setBackgroundColor(gfx::Color::black());
    for (const auto& page : webView_->GetAyWebViews()) page->setBackgroundColor(gfx::Color::black());
  }
  auto url = configuredPageURL(kNoLoginKey);
  // Without a usable path the web view stays in place with the frame it has, ready for a later
  // LoadWebURL or login page.
  if (!url) return;
  webView_->setWebURL(*url);
  // Each panel's content fills the part of the screen the container uncovers.
  frame.origin.x = bounds.origin.x + (bLeftView_ ? 0 : kSideOffset);
  // Both panels lose the same 32 points, on opposite sides. In a view 320 wide the left content
  // spans 0 to 288 and the right content 32 to 320.
  frame.size.width = bounds.size.width - kSideOffset;
  webView_->setFrame(frame);
}

// The pages are asked for their messages each time the panel is about to show, in addition to the
// push notification observed in viewDidLoad.
void qzr_vb_km_LeftViewController::viewWillAppear(bool) { GetMessage(); }

void qzr_vb_km_LeftViewController::viewDidAppear(bool) {
  ui::SidePanelController* panel = container();
  // The guide picture belongs to the left side, so nothing is shown when the container is missing
  // or reports another side as the one to close.
  if (!panel || panel->sideToClose() != ui::SidePanelLeft) return;
  const gfx::Size mode = ui::Device::current().screenModeSize();
  const bool tall = mode.width == 640 && mode.height == 1136;
  qzrUIHelperImageView::qzrShowHelperView(tall ? kGuideImageTall : kGuideImage, kGuideKey);
}

// ---- the web page

void qzr_vb_km_LeftViewController::LoadWebURL(std::string_view url) {
  // An address handed over before the page was first shown is not lost.
  if (!webView_) view();
  // When view() has just built the page, viewDidLoad may already have set the configured address.
  // This one is set after it and so takes its place.
  if (webView_) webView_->setWebURL(url);
}

void qzr_vb_km_LeftViewController::qzrScrollToTop() {
  if (webView_) webView_->scrollToTop();
}

void qzr_vb_km_LeftViewController::GetMessage() {
  if (!webView_) return;
  for (const auto& page : webView_->GetAyWebViews()) {
    const std::string answer = page->stringByEvaluatingJavaScriptFromString("getMessage();");
    qzrCommLog(kQzrLogDetails, "getMessage: " + answer);
  }
}

// Without a usable logged-in path the current page stays. The web view is not sent back to its
// root first, as it is on logout.
void qzr_vb_km_LeftViewController::qzrTradeLogIn() {
  if (!webView_) return;
  if (auto url = configuredPageURL(kLoginedKey)) webView_->setWebURL(*url);
}

void qzr_vb_km_LeftViewController::qzrTradeLogOut() {
  if (!webView_) return;
  // This runs before the configured address is looked up, so the web view leaves its deeper pages
  // even when no not-logged-in page is configured.
  webView_->returnRootWebView();
  if (auto url = configuredPageURL(kNoLoginKey)) webView_->setWebURL(*url);
}

void qzr_vb_km_LeftViewController::OnWebReturnBack() {
  // The title is taken over after a successful step back; if the web view reports that it did not
  // go back, the old title stays.
  if (!webView_ || !webView_->OnReturnBack()) return;
  setTitle(webView_->getWebTitle());
}

// ---- the panel's stack

ui::SidePanelController* qzr_vb_km_LeftViewController::container() const {
  // The page's own container is preferred, and the root tab bar's is the fallback. The result is a
  // borrowed pointer and may be null, so callers test it at each use and do not store it.
  if (auto* panel = ui::sidePanelControllerOf(*this)) return panel;
  auto root = std::dynamic_pointer_cast<QZRUIBaseTabBarViewController>(qzrRootTabBarController());
  return root ? root->revealSideViewController() : nullptr;
}

void qzr_vb_km_LeftViewController::setSideOffsets(double offset, bool animated) {
  if (auto* panel = container()) {
    // Both sides get the same offset, so the caller need not know which panel this page sits in.
    panel->changeOffset(offset, ui::SidePanelLeft, animated);
    panel->changeOffset(offset, ui::SidePanelRight, animated);
  }
}

void qzr_vb_km_LeftViewController::OnReturnBack(bool animated) {
  ui::NavigationController* nav = navigationController();
  if (!nav) return;
  // Holds the navigation controller through the pop, so that reading its stack afterwards is valid
  // even if the pop releases other references to it.
  auto keep = nav->shared_from_this();
  nav->popViewControllerAnimated(animated);
  // The count is read after the pop. From root plus two pages, the first pop leaves 2 and the
  // panel stays wide; the second leaves 1 and the offset of 32 comes back.
  if (nav->viewControllers().size() <= 1) setSideOffsets(kSideOffset, true);
}

void qzr_vb_km_LeftViewController::qzrPushViewController(std::shared_ptr<ui::ViewController> page, bool animated) {
  ui::SidePanelController* panel = container();
  // The push goes ahead if the container reports either wasClosed or ignoredTouch; with neither,
  // or without a container, it is dropped silently.
  if (!panel || (!panel->wasClosed() && !panel->ignoredTouch())) return;
  ui::NavigationController* nav = navigationController();
  if (!nav || !page) return;
  // The panel is widened after all the checks. Widening it for a refused push would leave it at
  // full width with no page whose return restores the offset.
  setSideOffsets(0, true);
  nav->pushViewController(std::move(page), animated);
}

// ---- orientation

bool qzr_vb_km_LeftViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  return o == ui::InterfaceOrientation::Portrait;
}

// Takes the 20 points of the status bar off the height, and the tool bar where one counts. With a
// tool bar of 54, a 320 by 568 phone gives 320 by 494 in portrait and 568 by 300 in landscape,
// while a 768 by 1024 pad gives 768 by 950 and 1024 by 694.
gfx::Size qzr_vb_km_LeftViewController::usableScreenSize(ui::InterfaceOrientation o) const {
  // The screen as it stands in portrait; landscape swaps its sides.
  const gfx::Size screen = ui::Device::current().nativeSize();
  auto config = QZRCSystermConfig::existingShareClass();
  // A configured height of 0 counts as not set and falls back to 54, as does a missing
  // configuration.
  const double toolBar = config && config->nToolBarHeight() != 0 ? config->nToolBarHeight() : 54;
  const bool pad = ui::isPad();
  if (o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight) {
    return {screen.height, screen.width - 20 - (pad ? toolBar : 0)};
  }
  double height = screen.height - 20 - toolBar;
  // A phone page that hides the bottom bar or has no parent gets the tool bar's share back: 548
  // instead of 494 on a screen 568 high.
  if (!pad && (hidesBottomBarWhenPushed() || !parentViewController())) height = screen.height - 20;
  return {screen.width, height};
}

void qzr_vb_km_LeftViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o,
                                                                             double duration) {
  if (qzrLogMask() & kQzrLogDetails) qzrCommLog(kQzrLogDetails, "Base will");
  const gfx::Size size = usableScreenSize(o);
  // The size is stored first and then read back through the page area functions, so the view takes
  // the same values that other readers of the page area get.
  qzrSetPageAreaSize(size.width, size.height);
  const gfx::Rect area(0, 0, qzrPageAreaWidth(), qzrPageAreaHeight());
  auto v = view();
  v->setFrame(area);
  v->setBounds(area);
  v->setNeedsDisplay();
  ui::ViewController::willAnimateRotationToInterfaceOrientation(o, duration);
}

// ---- registration

void qzrRegisterLeftViewController() {
  using Page = qzr_vb_km_LeftViewController;
  // A page made by its class name starts as a left panel. For the right side "setBLeftView:" has
  // to be called before its view loads.
  sys::ClassRegistry::shared().addBuiltin(
      "qzr_vb_km_LeftViewController", [] { return std::static_pointer_cast<sys::Object>(Page::create()); },
      "UIViewController");
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "OnWebReturnBack", [](Page& p) { p.OnWebReturnBack(); });
  // This name reaches the overload without an argument, so a return called by name is not
  // animated.
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "OnReturnBack", [](Page& p) { p.OnReturnBack(); });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "qzrPushViewController:animated:",
                               [](Page& p, const sys::Param& page, const sys::Param& animated) {
                                 // Any non-zero number means animated. A null page is turned away
                                 // inside qzrPushViewController.
                                 p.qzrPushViewController(page.asObject<ui::ViewController>(), animated.asInt() != 0);
                               });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "LoadWebURL:",
                               [](Page& p, const sys::Param& url) { p.LoadWebURL(url.asText()); });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "setBLeftView:",
                               [](Page& p, const sys::Param& v) { p.setBLeftView(v.asInt() != 0); });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "qzrScrollToTop", [](Page& p) { p.qzrScrollToTop(); });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "qzrTradeLogIn", [](Page& p) { p.qzrTradeLogIn(); });
  sys::Hooks::addBuiltin<Page>("qzr_vb_km_LeftViewController", "qzrTradeLogOut", [](Page& p) { p.qzrTradeLogOut(); });
}
