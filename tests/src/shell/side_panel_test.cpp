// The phone's side panels: the root tab-bar controller inside the side-panel container with
// its two side pages, on the virtual clock: pages made once, the delayed preload, opening
// with the tab bar frozen, the container callbacks, the side pages' web pages by login
// state, pushes from the panel, the push-message script, the first-use guide, and the
// usable screen size and orientation answers on rotation.
#include "shell/qzr_vb_km_left_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_helper_image_view.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/image.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/bars.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/sys/url.h"
#include "platform/ui/web_view.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell_fixture.h"
#include "core/qzr_http_private.h"
#include "framework/qzr_popup_pages.h"
#include "web/qzr_comm_request_view.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_info_content_view_controller.h"

namespace {

using shelltest::ShellTest;

// Serves only to form addresses. Nothing listens on this port in these tests: sidePageFetch()
// answers the requests. The value given to setLocalServerPort() and the one used by url() must be
// the same.
constexpr int kSidePort = 47123;

// A tab page that records the appearance calls the side panel sends it.
class SideRecordingPage : public QZRUIBaseViewController {
public:
  // Recorded before the base class runs, so the list keeps the order in which the calls arrive.
  void viewWillAppear(bool animated) override {
    calls.push_back("willAppear");
    QZRUIBaseViewController::viewWillAppear(animated);
  }
  void viewDidDisappear(bool animated) override {
    calls.push_back("didDisappear");
    QZRUIBaseViewController::viewDidDisappear(animated);
  }
  // Tests clear it before the step they look at, because setting up the window and choosing the
  // first tab may already have added entries.
  std::vector<std::string> calls;
};

// Every page the headless engine fetches is a small document titled by its path.
ui::HeadlessWebEngine::FetchResult sidePageFetch(const ui::URLRequest& request) {
  ui::HeadlessWebEngine::FetchResult r;
  r.ok = true;
  r.status = 200;
  r.finalURL = request.url;
  const auto slash = request.url.find('/', request.url.find("//") + 2);
  const std::string path = slash == std::string::npos ? "/" : request.url.substr(slash);
  r.body = "<html><head><title>" + path + "</title></head><body>" + path + "</body></html>";
  return r;
}

// The engine of the page on top of the side page's web container.
ui::HeadlessWebEngine* engineOf(qzr_vb_km_LeftViewController& page) {
  // Null when the side page has no web container or the container shows no page yet. The answer
  // changes when a page is stacked or closed, so a test that needs the root page's engine later
  // keeps the pointer it got first.
  if (!page.webView() || !page.webView()->getCurWebView()) return nullptr;
  return dynamic_cast<ui::HeadlessWebEngine*>(page.webView()->getCurWebView()->engine());
}

// An engine that, as WebKit does when the same address is asked for twice before it began
// the first, reports the web view's own load back as a navigation to decide; it loads only
// what the web view allows.
class AskingBackEngine : public ui::HeadlessWebEngine {
public:
  // Uses the same small documents as the usual engine, and loads synchronously as well.
  AskingBackEngine() : HeadlessWebEngine(&sidePageFetch) { setSynchronous(true); }
  void load(const ui::URLRequest& request) override {
    // The question is put to the web view before the base class loads. A refusal ends the call, so
    // the address never reaches the base engine. Without a host there is nobody to ask and the
    // load goes ahead.
    if (host_ && host_->engineShouldNavigate(request, ui::WebViewNavigationType::Other) == ui::WebNavigationAnswer::Refuse)
      return;
    HeadlessWebEngine::load(request);
  }
};

// The URLs an engine loaded, without the check parameter the container adds.
std::vector<std::string> plainLoads(const ui::HeadlessWebEngine* engine) {
  // An address that arrives with ?QZRREQUESTCRC=...&qzrsecret=... comes out as the bare page
  // address, in loading order and with repeats kept. A null engine gives an empty list, so a
  // missing page fails the comparison and does not crash.
  std::vector<std::string> out;
  if (!engine) return out;
  // Without the container's check parameter and the loopback server's secret.
  for (const auto& u : engine->loadedURLs())
    out.push_back(sys::urlWithoutQueryParameter(sys::urlWithoutQueryParameter(u, "QZRREQUESTCRC"), "qzrsecret"));
  return out;
}

// Builds a small phone application: two tabs with recording pages, a root tab-bar controller
// inside its side-panel container, and a window on screen. The side pages themselves are not made
// here, since several tests look at that step; the others call initAndPreload().
class SidePanelShellTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The idiom is fixed before anything is built, because screen size and layout depend on it.
    // The widths expected in the tests (320, 288) are those of the phone.
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    // Installed before any web view exists, so the side pages get this engine when they are made
    // later. Synchronous loading lets a test look at the loaded addresses without waiting.
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>(&sidePageFetch);
      engine->setSynchronous(true);
      return engine;
    });
    qzrmsg::setLocalServerPort(kSidePort);
    // Both page keys are needed: the first names the page shown while nobody is logged in, the
    // second the one shown after a login.
    setConfig({{qzr_vb_km_LeftViewController::kNoLoginKey, "/left/index.htm"},
               {qzr_vb_km_LeftViewController::kLoginedKey, "/left/logined.htm"}});
    auto profile = QZRTabBarProfile::getShareInstance();
    // The profile is a shared instance, so entries from an earlier test are removed before the two
    // of this fixture go in.
    profile->ayTabBarItem.clear();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (const char* text : {"10001|a|b|首页", "10003|a|b|资讯"}) {
      auto entry = QZRPageInfoItem::CreateByString(text);
      profile->ayTabBarItem.push_back(entry);
      auto page = std::make_shared<SideRecordingPage>();
      pages.push_back(page);
      auto nav = qzrUINavigationController::create(page);
      nav->setNPageID(static_cast<int32_t>(entry->nPageID));
      // The tab stacks hide their navigation bars. The panning test depends on it: with no bar
      // visible, a drag on the page itself must not open a panel.
      nav->setNavigationBarHidden(true, false);
      stacks.push_back(nav);
    }
    // The order counts: the tabs go in first, then the container is made around the controller,
    // then the window shows the container. The root controller is announced globally before a tab
    // is selected.
    bar = QZRUIBaseTabBarViewController::create();
    bar->setViewControllers(stacks);
    container = bar->makeSidePanelContainer();
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    window->layoutNow();
    // The hub's functions, such as sidePanelPop() and qzrPushViewContrller(), receive no
    // controller, so the root is made known here and withdrawn again in TearDown().
    qzrSetRootTabBarController(bar);
    bar->didSelectItemByIndex(0);
  }
  // The global references go first, so nothing can reach the controllers while they are taken
  // apart. Then the window, the container and the root controller are released from the outside
  // in, and the engine factory goes back to its default before the base class cleans up.
  void TearDown() override {
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    window.reset();
    container.reset();
    bar.reset();
    ui::WebView::setDefaultEngineFactory(nullptr);
    ShellTest::TearDown();
  }
  static void setConfig(const std::map<std::string, std::string>& entries) {
    auto config = QZRCSystermConfig::getShareClass();
    // Merges into the configuration already there, so setting one key leaves the others in place.
    // If there is no dictionary yet, it starts from an empty one.
    sys::Value dict = config->pDict().is_object() ? config->pDict() : sys::Value::object();
    for (const auto& [k, v] : entries) dict[k] = v;
    config->setPDict(dict);
  }
  // Side pages made and handed to the container. The first-use guide over the screen would
  // take the touches of the tests that drag, so it counts as seen unless a test says not.
  void initAndPreload(bool guideSeen = true) {
    // Shows the guide once and dismisses it, which marks its key as seen. Opening the left panel
    // afterwards brings up no overlay.
    if (guideSeen) {
      qzrUIHelperImageView::qzrShowHelperView(qzr_vb_km_LeftViewController::kGuideImage,
                                             qzr_vb_km_LeftViewController::kGuideKey);
      qzrUIHelperImageView::qzrHelperViewDismiss();
      ui::EventInjector::settle(1);
    }
    bar->initSideViewController();
    // Goes just past the preload delay on the virtual clock, so both side pages have been handed
    // to the container when this returns.
    ui::EventInjector::settle(QZRUIBaseTabBarViewController::kPreloadSeconds + 0.01);
  }
  // Long enough for one opening or closing animation with a small margin. Checks of a final
  // position need it; checks of what happens at the start of a movement are made before it.
  static void settle() { ui::EventInjector::settle(ui::SidePanelController::kAnimationSeconds + 0.05); }
  // How far the main page has moved to the right: 0 when closed, 288 with the left panel open (320
  // - 32), 320 when the panel covers the whole screen.
  double centreX() const { return bar->view()->frame().origin.x; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(kSidePort) + path; }

  // Kept beside the stacks so that tests can read the recorded calls; pages[0] is the page on
  // screen after SetUp().
  std::vector<std::shared_ptr<SideRecordingPage>> pages;
  std::shared_ptr<QZRUIBaseTabBarViewController> bar;
  std::shared_ptr<ui::SidePanelController> container;
  std::shared_ptr<ui::Window> window;
};

// Each side page sits at the root of its own navigation stack with the bar hidden. A second set-up
// must hand back the same objects, since a new pair would lose whatever the first pages had
// loaded.
TEST_F(SidePanelShellTest, SidePagesAreMadeOnceWithOffsetsOf32) {
  bar->initSideViewController();
  auto left = bar->leftPage();
  auto right = bar->rightPage();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->bLeftView());
  EXPECT_FALSE(right->bLeftView());
  ASSERT_NE(bar->pLeftNav(), nullptr);
  EXPECT_EQ(bar->pLeftNav()->viewControllers().front(), left);
  EXPECT_TRUE(bar->pLeftNav()->isNavigationBarHidden());
  EXPECT_EQ(bar->pRightNav()->viewControllers().front(), right);
  EXPECT_TRUE(bar->pRightNav()->isNavigationBarHidden());
  for (auto side : {ui::SidePanelLeft, ui::SidePanelRight, ui::SidePanelTop, ui::SidePanelBottom})
    EXPECT_DOUBLE_EQ(container->offsetForSide(side), 32) << side;
  bar->initSideViewController();
  EXPECT_EQ(bar->leftPage(), left) << "made once";
  EXPECT_EQ(bar->rightPage(), right);
  // leftVC() and rightVC() must name the same pages as leftPage() and rightPage().
  EXPECT_EQ(bar->leftVC(), left);
  EXPECT_EQ(bar->rightVC(), right);
}

// The delay starts again with each set-up. The first preload would be due at about 0.33 s, but the
// second call at 0.2 s withdraws it. Its own falls due at about 0.53 s, so the container is still
// empty at 0.35 s and filled at 0.55 s.
TEST_F(SidePanelShellTest, ThePreloadComesAfterAThirdOfASecondAndASecondSetUpCancelsThePendingOne) {
  bar->initSideViewController();
  ui::EventInjector::settle(0.2);
  EXPECT_EQ(container->viewControllerForSide(ui::SidePanelLeft), nullptr);
  bar->initSideViewController();  // at 0.2 s: the first preload is withdrawn
  ui::EventInjector::settle(0.15);
  EXPECT_EQ(container->viewControllerForSide(ui::SidePanelLeft), nullptr) << "0.35 s: only the second is pending";
  ui::EventInjector::settle(0.2);
  EXPECT_EQ(container->viewControllerForSide(ui::SidePanelLeft), bar->pLeftNav());
  EXPECT_EQ(container->viewControllerForSide(ui::SidePanelRight), bar->pRightNav());
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelLeft), 32);
}

// The application object's order: the side pages are made before the container exists;
// the delayed preloads find the container and give both sides their 32 points.
TEST_F(SidePanelShellTest, SidePagesMadeBeforeTheContainerArePreloadedIntoIt) {
  // A second controller of its own, because the one from SetUp() already has a container.
  auto lone = QZRUIBaseTabBarViewController::create();
  lone->setViewControllers({qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>())});
  lone->initSideViewController();
  EXPECT_EQ(lone->revealSideViewController(), nullptr);
  auto wrapped = lone->makeSidePanelContainer();
  EXPECT_EQ(lone->revealSideViewController(), wrapped.get());
  // Until the preload runs, the new container still has its default offset; the 32 points arrive
  // together with the pages.
  EXPECT_DOUBLE_EQ(wrapped->offsetForSide(ui::SidePanelLeft), ui::SidePanelController::kDefaultOffset);
  ui::EventInjector::settle(QZRUIBaseTabBarViewController::kPreloadSeconds + 0.01);
  EXPECT_EQ(wrapped->viewControllerForSide(ui::SidePanelLeft), lone->pLeftNav());
  EXPECT_EQ(wrapped->viewControllerForSide(ui::SidePanelRight), lone->pRightNav());
  EXPECT_DOUBLE_EQ(wrapped->offsetForSide(ui::SidePanelLeft), 32);
  EXPECT_DOUBLE_EQ(wrapped->offsetForSide(ui::SidePanelRight), 32);
  EXPECT_FALSE(wrapped->bouncesWhenOpening());
  // While closed, only navigation bars take the pan, so a drag inside a page is left to that page.
  EXPECT_EQ(wrapped->panInteractionsWhenClosed(), ui::SidePanelInteractionNavigationBar);
}

// getSideToClose() tells which panel is open: 0 none, 2 left, 4 right. The test opens left, tries
// right while left is open, closes, and then opens right, looking each time at whether the tab bar
// takes touches.
TEST_F(SidePanelShellTest, ShowLeftFreezesTheTabBarAndStripThenOpens) {
  initAndPreload();
  ASSERT_NE(bar->m_pToolBarView(), nullptr);
  bar->ShowLeftVC();
  // Checked before settling: the bar and the strip are frozen at once, so a tap during the
  // animation cannot switch tabs.
  EXPECT_FALSE(bar->tabBar()->isUserInteractionEnabled());
  EXPECT_FALSE(bar->m_pToolBarView()->isUserInteractionEnabled());
  EXPECT_EQ(bar->getSideToClose(), 2);
  EXPECT_FALSE(bar->wasClosed());
  settle();
  EXPECT_DOUBLE_EQ(centreX(), 320 - 32) << "32 points of the main page stay visible";
  EXPECT_TRUE(bar->IgnoredTouch());
  // Asking for the other side while one is open is ignored, and the left panel stays.
  bar->ShowRightVC();
  EXPECT_EQ(bar->getSideToClose(), 2) << "one side at a time";
  // Closes through the hub without animation, so the state can be checked straight away.
  qzrmsg::sidePanelPop(false);
  EXPECT_EQ(bar->getSideToClose(), 0);
  EXPECT_TRUE(bar->tabBar()->isUserInteractionEnabled());
  EXPECT_TRUE(bar->m_pToolBarView()->isUserInteractionEnabled());
  bar->ShowRightVC();
  EXPECT_EQ(bar->getSideToClose(), 4);
  EXPECT_FALSE(bar->tabBar()->isUserInteractionEnabled()) << "frozen when the container reports the opening";
}

// Opening must not depend on the delayed preload. Here no time passes between set-up and opening,
// and the container still gets the left stack.
TEST_F(SidePanelShellTest, ShowLeftBeforeThePreloadHandsThePageOverAtOnce) {
  bar->initSideViewController();
  bar->ShowLeftVC();
  EXPECT_EQ(bar->getSideToClose(), 2);
  EXPECT_EQ(container->viewControllerForSide(ui::SidePanelLeft), bar->pLeftNav());
}

// The container's callbacks treat the page under the panel as leaving and returning: didDisappear
// and no touches on opening, willAppear and touches again on closing. Both come at the start of
// the movement, hence the checks before settle().
TEST_F(SidePanelShellTest, OpeningAndClosingFreezeAndReleaseTheTopPage) {
  initAndPreload();
  auto& top = *pages[0];
  // Removes the calls made while the window was set up, so the lists below hold only what the
  // panel caused.
  top.calls.clear();
  // The left page is scrolled down 120 points first, so its return to the top on opening can be
  // seen.
  bar->leftPage()->webView()->GetAyWebViews().front()->scrollView()->setContentOffset({0, 120});
  bar->ShowLeftVC();
  EXPECT_EQ(top.calls, (std::vector<std::string>{"didDisappear"}));
  EXPECT_FALSE(top.view()->isUserInteractionEnabled());
  EXPECT_EQ(bar->leftPage()->webView()->GetAyWebViews().front()->scrollView()->contentOffset(), (gfx::Point{0, 0}))
      << "the left page scrolled to its top";
  settle();
  container->popViewControllerAnimated(true);
  EXPECT_EQ(top.calls, (std::vector<std::string>{"didDisappear", "willAppear"}));
  EXPECT_TRUE(top.view()->isUserInteractionEnabled());
  EXPECT_TRUE(bar->tabBar()->isUserInteractionEnabled());
  EXPECT_TRUE(bar->m_pToolBarView()->isUserInteractionEnabled());
  settle();
  EXPECT_DOUBLE_EQ(centreX(), 0);
}

// With nothing open only the left side may be pulled in; with a side open only that side may be
// moved. The second half checks the same rules with real drags on the screen.
TEST_F(SidePanelShellTest, PanningFollowsTheOpenSideAndADragOnTheStripCloses) {
  initAndPreload();
  ui::View& anyView = *bar->tabBar();
  struct Case {
    int open;
    unsigned allowed;
  };
  for (const Case& c : {Case{0, ui::SidePanelLeft}, Case{2, ui::SidePanelLeft}, Case{4, ui::SidePanelRight}}) {
    SCOPED_TRACE(c.open);
    if (c.open == 2) container->openSide(ui::SidePanelLeft, false);
    if (c.open == 4) container->openSide(ui::SidePanelRight, false);
    EXPECT_EQ(bar->getSideToClose(), c.open);
    EXPECT_EQ(bar->sidePanelDirectionsAllowedForPanning(*container, anyView), c.allowed);
    // Closes without animation, so the next case starts from the closed state. In the first case
    // nothing is open yet.
    container->popViewControllerAnimated(false);
  }
  // The right side open: a drag back to the right on the strip closes it and the strip
  // takes touches again.
  bar->ShowRightVC();
  settle();
  // With the right panel open, the 32 visible points of the main page lie at the left edge, so a
  // drag starting at x = 10 begins on them.
  ASSERT_TRUE(ui::EventInjector::swipe({10, 300}, {260, 300}, 8));
  settle();
  EXPECT_EQ(bar->getSideToClose(), 0);
  EXPECT_TRUE(bar->m_pToolBarView()->isUserInteractionEnabled());
  // While closed the tab pages' hidden navigation bars take no pan: a drag on the page does
  // nothing.
  ASSERT_TRUE(ui::EventInjector::swipe({20, 300}, {280, 300}, 8));
  settle();
  EXPECT_EQ(bar->getSideToClose(), 0);
  // The tab bar carries the pan: a drag to the right along it opens the left side.
  const gfx::Rect strip = bar->tabBar()->convertRectTo(bar->tabBar()->bounds(), nullptr);
  ASSERT_TRUE(ui::EventInjector::swipe({20, strip.midY()}, {280, strip.midY()}, 8));
  settle();
  EXPECT_EQ(bar->getSideToClose(), 2);
  EXPECT_FALSE(bar->m_pToolBarView()->isUserInteractionEnabled());
}

// The web view must fill only the part the main page uncovers: 320 - 32 = 288 points wide and
// below the 20 points at the top. On the left side it starts at x = 0. On the right side the main
// page still covers the first 32 points, so it starts at 32.
TEST_F(SidePanelShellTest, TheSidePagesWebViewsFillWhatTheContainerUncovers) {
  initAndPreload();
  for (const auto& page : {bar->leftPage(), bar->rightPage()}) {
    SCOPED_TRACE(page->bLeftView());
    const double h = page->view()->bounds().size.height;
    ASSERT_NE(page->webView(), nullptr);
    EXPECT_EQ(page->webView()->frame(), gfx::Rect(page->bLeftView() ? 0 : 32, 20, 288, h - 20));
    auto* engine = engineOf(*page);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(plainLoads(engine), (std::vector<std::string>{url("/left/index.htm")}));
  }
}

// Only a path on the local server counts as a side page. An empty value, a full address and a host
// with a port each leave the container without any web page.
TEST_F(SidePanelShellTest, APanelWithoutItsPageKeyStaysBlankAndAnAddressIsNotLoaded) {
  for (const char* value : {"", "http://example.com/left.htm", "127.0.0.1:80/left.htm"}) {
    SCOPED_TRACE(value);
    setConfig({{qzr_vb_km_LeftViewController::kNoLoginKey, value}});
    auto page = qzr_vb_km_LeftViewController::create(false);
    page->view();
    ASSERT_NE(page->webView(), nullptr);
    EXPECT_FALSE(page->webView()->IsHaveWebView()) << "nothing loaded";
    // The full 320 points, not 288: the inset for the visible strip belongs to the case where a
    // page is loaded.
    EXPECT_EQ(page->webView()->frame(), gfx::Rect(0, 20, 320, page->view()->bounds().size.height - 20))
        << "the frame is set only with a page";
  }
}

// The logged-in page is stacked over the root page and a log-out closes it again. The root
// engine's own list therefore grows only by the reloads: one load at first, two after the log-out,
// three after a second one. The calls go to the left page, and the right page keeps its single
// load.
TEST_F(SidePanelShellTest, ALoginThenALogOutSwitchesTheLeftPageAndLeavesTheRightOne) {
  initAndPreload();
  // Taken before the login, so it still points at the root page's engine while the logged-in page
  // lies over it.
  auto* left = engineOf(*bar->leftPage());
  auto* right = engineOf(*bar->rightPage());
  bar->leftPage()->qzrTradeLogIn();
  // The logged-in page is a new key: a view stacked over the root.
  EXPECT_EQ(plainLoads(engineOf(*bar->leftPage())), (std::vector<std::string>{url("/left/logined.htm")}));
  EXPECT_EQ(bar->leftPage()->webView()->GetAyWebViews().size(), 2u);
  bar->leftPage()->qzrTradeLogOut();
  // Back to the root page first, then the not-logged-in page loads there again.
  EXPECT_EQ(bar->leftPage()->webView()->GetAyWebViews().size(), 1u);
  // The same engine as before the login shows that the root page came back and was not made anew.
  EXPECT_EQ(engineOf(*bar->leftPage()), left);
  EXPECT_EQ(plainLoads(left), (std::vector<std::string>{url("/left/index.htm"), url("/left/index.htm")}));
  EXPECT_EQ(plainLoads(right), (std::vector<std::string>{url("/left/index.htm")}));
  // A log-out while nobody is logged in reloads the not-logged-in page all the same.
  bar->leftPage()->qzrTradeLogOut();
  EXPECT_EQ(plainLoads(left).size(), 3u);
  EXPECT_EQ(plainLoads(right).size(), 1u);
}

TEST_F(SidePanelShellTest, TheLoggedInPageLoadsWhenTheEngineAsksAboutTheViewsOwnLoad) {
  // Replaces the fixture's factory before the side pages are made; views created earlier would
  // keep the engine they have.
  ui::WebView::setDefaultEngineFactory([] { return std::make_unique<AskingBackEngine>(); });
  initAndPreload();
  // Twice, as two login notices of one login do: the view is new and shows nothing yet.
  bar->leftPage()->qzrTradeLogIn();
  bar->leftPage()->qzrTradeLogIn();
  settle();
  auto web = bar->leftPage()->webView()->getCurWebView();
  ASSERT_TRUE(web);
  // Both requests must get through. If the web view took its own load for a foreign navigation and
  // refused it, the list would be shorter and the page would stay blank.
  EXPECT_EQ(plainLoads(engineOf(*bar->leftPage())),
            (std::vector<std::string>{url("/left/logined.htm"), url("/left/logined.htm")}));
  EXPECT_TRUE(web->hasCommittedPage());
  // A test for the beginning of the text: the title is the path together with the query the
  // container added, so only the part up to "?" is known here.
  EXPECT_EQ(web->title().rfind("/left/logined.htm?", 0), 0u) << web->title();
}

// Offsets depend on the depth of the panel's stack. At the root both are 32 and the main page
// stands at 288; with anything pushed they are 0 and it stands at 320, off the screen. The stack
// here goes 1, 2, 3, 2, 1, and only the last pop brings the strip back.
TEST_F(SidePanelShellTest, APushFromThePanelCoversTheScreenUntilTheStackIsBackAtItsRoot) {
  initAndPreload();
  bar->ShowLeftVC();
  settle();
  auto left = bar->leftPage();
  auto first = std::make_shared<QZRUIBaseViewController>();
  auto second = std::make_shared<QZRUIBaseViewController>();
  left->qzrPushViewController(first, false);
  settle();
  EXPECT_EQ(bar->pLeftNav()->viewControllers().size(), 2u);
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelLeft), 0);
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelRight), 0);
  EXPECT_DOUBLE_EQ(centreX(), 320) << "the panel covers the whole screen";
  left->qzrPushViewController(second, false);
  // Three pages are on the stack now, so the first return leads to the pushed page below and not
  // to the root.
  settle();
  left->OnReturnBack(false);
  settle();
  EXPECT_EQ(bar->pLeftNav()->viewControllers().size(), 2u);
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelLeft), 0) << "a deeper pop keeps 0";
  left->OnReturnBack(false);
  settle();
  EXPECT_EQ(bar->pLeftNav()->viewControllers().size(), 1u);
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelLeft), 32) << "back at the root";
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelRight), 32);
  EXPECT_DOUBLE_EQ(centreX(), 288);
}

// While a finger drags the strip the panel may still close, so a push at that moment is refused
// and the stack keeps its single page.
TEST_F(SidePanelShellTest, APushWhileThePanelIsOpenAndTakingTouchesDoesNothing) {
  initAndPreload();
  bar->ShowLeftVC();
  settle();
  // x = 300 lies on the strip, which covers 288 to 320 while the left panel is open. The two moves
  // to the left are what start the drag.
  ASSERT_TRUE(ui::EventInjector::touchDown({300, 300}));
  ui::EventInjector::touchMove({280, 300});
  ui::EventInjector::touchMove({250, 300});
  ASSERT_FALSE(bar->IgnoredTouch()) << "the strip follows the finger";
  bar->leftPage()->qzrPushViewController(std::make_shared<QZRUIBaseViewController>(), false);
  EXPECT_EQ(bar->pLeftNav()->viewControllers().size(), 1u);
  // Ends the drag, so no touch is left pending when the test finishes.
  ui::EventInjector::touchUp({250, 300});
  settle();
}

// Both side pages listen to the notice, open or not. No panel is opened here, and the script must
// still be the last one each engine ran.
TEST_F(SidePanelShellTest, APushMessageRunsGetMessageInEveryPageView) {
  initAndPreload();
  sys::NotificationCenter::shared().post(kQzrGetPushMessage);
  for (const auto& page : {bar->leftPage(), bar->rightPage()}) {
    const auto& scripts = engineOf(*page)->scripts();
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts.back(), "getMessage();");
  }
}

TEST_F(SidePanelShellTest, TheGuideShowsOnceWhenTheLeftPanelOpens) {
  // Both pictures are registered, so the test shows that the tall one is chosen and not merely the
  // only one to be found.
  auto tall = registerImage(qzr_vb_km_LeftViewController::kGuideImageTall, 320, 568);
  registerImage(qzr_vb_km_LeftViewController::kGuideImage, 320, 480);
  // False leaves the guide unseen; with the default it would already count as shown and never
  // appear below.
  initAndPreload(false);
  auto overlay = qzrUIHelperImageView::getShareInstance();
  // The overlay's window may not exist before the first guide, so that is asked first. A hidden
  // window counts as not showing.
  auto showing = [&] { return overlay->existingWindow() && !overlay->existingWindow()->isHidden(); };
  bar->ShowRightVC();
  settle();
  EXPECT_FALSE(showing()) << "only for the left panel";
  container->popViewControllerAnimated(false);
  bar->ShowLeftVC();
  settle();
  ASSERT_TRUE(showing());
  EXPECT_EQ(overlay->pImageView()->image(), tall) << "the 568h picture for a 640 x 1136 screen mode";
  // Dismissing and letting the time pass takes the overlay away before the panel is opened again.
  // Whatever shows after that would be a second guide.
  qzrUIHelperImageView::qzrHelperViewDismiss();
  ui::EventInjector::settle(1);
  container->popViewControllerAnimated(false);
  bar->ShowLeftVC();
  settle();
  EXPECT_FALSE(showing()) << "once per key";
}

// ---- through the hub

TEST_F(SidePanelShellTest, AHubPushWhileTheLeftPanelIsOpenGoesOntoThePanelsStack) {
  initAndPreload();
  bar->ShowLeftVC();
  settle();
  auto page = std::make_shared<QZRUIBaseViewController>();
  // The hub gets only the page and no target stack, so it has to find the open panel by itself.
  QZRUIBaseVCMsg::qzrPushViewContrller(page, false, 0);
  settle();
  EXPECT_EQ(bar->pLeftNav()->topViewController(), page.get());
  // Set on the way by the push; the test did not set it on the page.
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_DOUBLE_EQ(container->offsetForSide(ui::SidePanelLeft), 0);
  EXPECT_EQ(pages[0]->navigationController()->viewControllers().size(), 1u) << "the tab's stack is untouched";
}

TEST_F(SidePanelShellTest, WebActionBackWithTheSidePageOnTopGoesBackInItsWebView) {
  initAndPreload();
  auto left = bar->leftPage();
  // Stacks a second page over the root page, so that going back has something to close.
  left->LoadWebURL(url("/left/second.htm"));
  bar->ShowLeftVC();
  settle();
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param("10002/?"), sys::Param());
  // The stacked page closes and the root page is shown again.
  EXPECT_EQ(left->webView()->GetAyWebViews().size(), 1u);
  // The last address loaded in the page now on top is the root one, so closing the stacked page
  // did not leave second.htm showing.
  EXPECT_EQ(plainLoads(engineOf(*left)).back(), url("/left/index.htm"));
  EXPECT_FALSE(left->title().empty()) << "the page takes the web page's title";
}

// A web info page whose right button is the filter (type 6) loads its second URL into the
// right panel's page and opens that panel.
TEST_F(SidePanelShellTest, AWebInfoPageOfRightType6OpensItsSecondURLInTheRightPanel) {
  initAndPreload();
  auto page = std::make_shared<qzrWebInfoContentViewController>();
  // The type and the second address have to be there before OnBtnClickDeal(), which reads them to
  // decide what the button does.
  page->setNSecondType(6);
  page->setNsSecondURL("/right/filter.htm");
  page->OnBtnClickDeal();
  settle();
  EXPECT_EQ(bar->getSideToClose(), 4);
  // (The address of the web-file server, without its secret.)
  const std::string expected =
      sys::urlWithoutQueryParameter(qzrlocalHTTPServer::getLocalHttpUrl("/right/filter.htm"), "qzrsecret");
  // Only the last address is compared, because the right page already loaded its not-logged-in
  // page during the preload.
  EXPECT_EQ(plainLoads(engineOf(*bar->rightPage())).back(), expected);
}

// A document page on the web opens over the stack on screen: the tab's, or the open right
// panel's.
TEST_F(SidePanelShellTest, AWebDocumentOpensOverTheTabOrTheOpenRightPanel) {
  initAndPreload();
  auto view = std::make_shared<qzrCommRequestView>();
  const std::string doc = "https://docs.example.com/report.htm";
  // The address is encoded because it travels inside a list of fields; its own special characters
  // must not be taken for separators.
  const std::string text = "qzrfiletype=pdf&&url=" + qzrencodeURLString(doc);
  // One shared document page serves both halves of the test, so it has to be closed over the tab
  // before it can open over the panel.
  auto shared = qzrUIDocumentViewController::getShareInstance();

  view->DownloadFile(text);
  EXPECT_EQ(pages[0]->presentedViewController(), shared.get());
  EXPECT_EQ(shared->pParentVC(), pages[0]) << "the tab's top page presents it";
  ASSERT_NE(shared->pWebView(), nullptr);
  EXPECT_EQ(shared->pWebView()->request().url, doc);
  shared->OnReturnBack();
  ui::EventInjector::settle(1);
  // Stops the test if the document is still open, as the second half would then prove nothing.
  ASSERT_EQ(pages[0]->presentedViewController(), nullptr);

  bar->ShowRightVC();
  settle();
  ASSERT_EQ(bar->getSideToClose(), 4);
  view->DownloadFile(text);
  EXPECT_EQ(bar->pRightNav()->topViewController()->presentedViewController(), shared.get());
  // The presenter follows what is on screen: the tab's page while the panels are closed, the right
  // panel's page once that panel is open.
  EXPECT_EQ(shared->pParentVC(), bar->rightPage()) << "the right panel's page presents it";
  EXPECT_EQ(view->nsReqAction(), "") << "no request is sent for it";
  shared->OnReturnBack();
  ui::EventInjector::settle(1);
}

// ---- rotation

TEST_F(SidePanelShellTest, ARotationLaysTheStripOverTheTabBarAgain) {
  ASSERT_NE(bar->m_pToolBarView(), nullptr);
  // The frame a phone's tab bar has in landscape: 568 wide and 49 high, at 320 - 49 = 271 from the
  // top. The strip still has its portrait width until the rotation call.
  bar->tabBar()->setFrame(gfx::Rect(0, 271, 568, 49));
  bar->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
  EXPECT_EQ(bar->m_pToolBarView()->frame(), bar->tabBar()->bounds());
  EXPECT_EQ(bar->ayViews().back(), bar->tabBar()->sharedView()) << "the tab bar carries the pan, once";
  // The views that carry the pan are set again on a rotation. The tab bar must not be added a
  // second time, or the list would grow with each turn.
  EXPECT_EQ(std::count(bar->ayViews().begin(), bar->ayViews().end(), bar->tabBar()->sharedView()), 1);
}

// The usable area is the screen less 20 points at the top, less the tool bar where one is shown.
// On a phone in portrait that is 568 - 20 - 49 = 499; it is 548 if the bottom bar is hidden or the
// page has no parent, and landscape gives 320 - 20 = 300. The tablet takes the bar off in both
// directions, whatever the page says.
TEST_F(SidePanelShellTest, TheUsableScreenSizeOfEachOrientation) {
  QZRCSystermConfig::getShareClass()->setNToolBarHeight(49);
  struct Case {
    const char* what;
    ui::Idiom idiom;
    ui::InterfaceOrientation o;
    bool hidesBottomBar;
    bool parent;
    gfx::Size size;
  };
  using O = ui::InterfaceOrientation;
  const std::vector<Case> cases = {
      {"phone portrait", ui::Idiom::Phone, O::Portrait, false, true, {320, 568 - 20 - 49}},
      {"phone upside down", ui::Idiom::Phone, O::PortraitUpsideDown, false, true, {320, 568 - 20 - 49}},
      {"phone, bottom bar hidden", ui::Idiom::Phone, O::Portrait, true, true, {320, 548}},
      {"phone, no parent", ui::Idiom::Phone, O::Portrait, false, false, {320, 548}},
      {"phone landscape", ui::Idiom::Phone, O::LandscapeLeft, false, true, {568, 300}},
      {"tablet portrait", ui::Idiom::Pad, O::Portrait, true, false, {768, 1024 - 20 - 49}},
      {"tablet landscape", ui::Idiom::Pad, O::LandscapeRight, false, true, {1024, 768 - 20 - 49}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Device::current().setIdiom(c.idiom);
    // A new page for each case, made after the idiom is set, so no size from the previous device
    // is carried over.
    auto page = qzr_vb_km_LeftViewController::create(true);
    page->setHidesBottomBarWhenPushed(c.hidesBottomBar);
    // Declared outside the condition so that the parent is still alive during the rotation. If it
    // were released earlier, the page would count as having none.
    std::shared_ptr<ui::NavigationController> holder;
    if (c.parent) holder = std::make_shared<ui::NavigationController>(page);
    page->willAnimateRotationToInterfaceOrientation(c.o, 0.3);
    // The rotation also publishes the size to the shared page area, which is compared here along
    // with the page's own frame.
    EXPECT_EQ(qzrPageAreaWidth(), static_cast<int32_t>(c.size.width));
    EXPECT_EQ(qzrPageAreaHeight(), static_cast<int32_t>(c.size.height));
    EXPECT_EQ(page->view()->frame(), gfx::Rect(0, 0, c.size.width, c.size.height));
  }
  // Without a configured tool-bar height the bars count 54 points.
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  QZRCSystermConfig::getShareClass()->setNToolBarHeight(0);
  auto page = qzr_vb_km_LeftViewController::create(true);
  auto holder = std::make_shared<ui::NavigationController>(page);
  // With the height set to 0 the result is 568 - 20 - 54 = 494 points.
  EXPECT_EQ(page->usableScreenSize(ui::InterfaceOrientation::Portrait), (gfx::Size{320, 568 - 20 - 54}));
}

// The mask and the question about a single orientation can give different answers. The side page's
// mask is 6, but on the phone the single question is answered with yes for Portrait and with no
// for the upside-down one.
TEST_F(SidePanelShellTest, OrientationAnswers) {
  using O = ui::InterfaceOrientation;
  auto side = qzr_vb_km_LeftViewController::create(true);
  EXPECT_EQ(side->supportedInterfaceOrientations(), 6u);
  EXPECT_FALSE(side->shouldAutorotate());
  EXPECT_TRUE(side->shouldAutorotateToInterfaceOrientation(O::Portrait));
  EXPECT_FALSE(side->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown));
  EXPECT_FALSE(side->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));

  // The root tab bar: all four on a phone, the top page decides; landscape on a tablet.
  EXPECT_EQ(bar->supportedInterfaceOrientations(), 30u);
  EXPECT_EQ(container->supportedInterfaceOrientations(), 30u) << "the container asks its centre";
  EXPECT_EQ(bar->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft),
            pages[0]->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  // With a current stack the root passes the question on to its top page. Taking the stack away
  // shows its own answer: both upright directions yes, landscape no.
  qzrSetCurrentNavigationController({});
  EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown)) << "no current stack";
  EXPECT_FALSE(bar->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  EXPECT_EQ(bar->supportedInterfaceOrientations(), 24u);
  // The side page was made while the device was a phone and now accepts landscape, so the answer
  // follows the current device and not the one at creation.
  EXPECT_TRUE(side->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  EXPECT_TRUE(bar->shouldAutorotateToInterfaceOrientation(O::LandscapeRight));
  EXPECT_FALSE(bar->shouldAutorotateToInterfaceOrientation(O::Portrait));
}

}  // namespace
