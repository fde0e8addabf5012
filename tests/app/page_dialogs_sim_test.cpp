// A web page's alert and confirm hold only their page, in the whole client with the real web
// engine, on phone and tablet: a page that asks in a loop (the client's own 关于我们 page, and
// an outside page it goes on to) shows its box over the page alone; while it is up the title
// bar's back arrow and the tab bar (phone), the service menu and the tab bar (tablet) work,
// leaving the page takes its box away and shows no more of its boxes, and the client's own
// message box still covers the whole screen. With QZR_UI_SAMPLE_DIR set, the screens are
// written there.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "platform/ui/screen_host.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "support/local_http_server.h"
#include "ui_support/page_dialog_box.h"
#include "walk.h"

namespace {

using apptest::ClientSimTest;
using apptest::shownOnScreen;

// The tabs' buttons: 首页 first, 服务 fifth.
constexpr long kHomeTab = 0;
constexpr long kServiceTab = 4;

class PageDialogsSimTest : public ClientSimTest {
protected:
  void SetUp() override {
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    ClientSimTest::SetUp();
    // The pages the customer opens from now on are drawn by the real engine.
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
    context.host = &host;
    context.rootBuilt = [this] { return run->rootBuilt(); };
  }
  void TearDown() override {
    ClientSimTest::TearDown();
    ui::WebView::setDefaultEngineFactory(nullptr);
    ui::WebKitWebEngine::endProcess();
  }

  // Runs walk steps as the customer takes them; a step that fails fails the test.
  void walk(std::string_view steps) {
    const QzrWalkOutcome outcome = qzrRunWalkText(steps, "page-dialogs.walk", context, 0.3);
    ASSERT_EQ(outcome.status, 0) << outcome.message;
  }
  void tapTab(long index) { walk("tap " + std::to_string(kFirstTabTag + index) + "\n"); }

  // The web view on the screen that shows a page, the front-most.
  static ui::WebView* shownPageView() {
    auto views = shownViews<ui::WebView>();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (shownOnScreen(**it) && (*it)->hasCommittedPage()) return *it;
    return nullptr;
  }
  // Waits for the page box saying `text` under `title`.
  static ::testing::AssertionResult boxSays(const std::string& title, const std::string& text) {
    std::optional<qzrtest::PageDialogBox> box;
    if (!qzrtest::pumpUntil([&] { return (box = qzrtest::shownPageDialogBox()) && box->text == text; }, 60))
      return ::testing::AssertionFailure() << "no box says \"" << text << "\""
                                           << (box ? " (one says \"" + box->text + "\")" : std::string());
    if (box->title != title) return ::testing::AssertionFailure() << "the box is titled \"" << box->title << "\"";
    return ::testing::AssertionSuccess();
  }
  // Nothing of the page shows for a while: no page box, no message box or alert.
  static ::testing::AssertionResult noBoxFor(double seconds) {
    const bool came = qzrtest::pumpUntil(
        [] { return qzrtest::shownPageDialogBox().has_value() || messageShown(); }, seconds);
    if (!came) return ::testing::AssertionSuccess();
    const auto box = qzrtest::shownPageDialogBox();
    return ::testing::AssertionFailure() << "a box came: \"" << (box ? box->text : shownMessage()) << "\"";
  }
  // The title bar's back arrow of the page on top (phone): its left-most button on screen.
  static ui::Button* backArrow() {
    auto* page = dynamic_cast<QZRUIBaseViewController*>(topPage());
    auto title = page ? page->qzrTitleView() : nullptr;
    if (!title) return nullptr;
    std::vector<ui::Button*> buttons;
    apptest::collectViews(*title, buttons);
    ui::Button* leftmost = nullptr;
    for (auto* b : buttons)
      if (shownOnScreen(*b) && (!leftmost || apptest::onScreen(*b).minX() < apptest::onScreen(*leftmost).minX())) leftmost = b;
    return leftmost;
  }
  // Starts the page asking in a loop: `kind` ("alert" or "confirm") with a numbered text.
  static void askInALoop(ui::WebView& page, const std::string& kind, const std::string& text) {
    page.stringByEvaluatingJavaScriptFromString("setTimeout(function(){for(var i=0;;++i)" + kind + "('" + text +
                                                "'+i)},0)");
  }
  // The tab chosen in the root tab bar.
  static long selectedTab() {
    for (auto* page : shownPages())
      if (auto* tabs = dynamic_cast<ui::TabBarController*>(page)) return tabs->selectedIndex();
    return -1;
  }
  // The service tab's 关于我们 page, from the tab's first page: the phone's list (its entry
  // further down), the tablet's service menu.
  ui::WebView* openAbout() {
    if (tablet())
      walk("tap \"关于我们\"\nwait web 30\n");
    else
      walk("wait text \"服务器测速\"\nscroll 160,400 400\ntap \"关于我们\"\nwait web 30\n");
    return shownPageView();
  }
  // The phone's back arrow on the title bar of the page on top, as the customer taps it.
  static void tapBackArrow() {
    ui::Button* back = backArrow();
    ASSERT_NE(back, nullptr) << "no back arrow on the title bar";
    ASSERT_TRUE(ui::EventInjector::tapView(*back)) << "the back arrow took no tap";
  }
  // Out of the page the way the customer leaves it: the phone's back arrow (to the service
  // list), another entry of the tablet's service menu.
  void leavePage() {
    if (tablet()) {
      walk("tap \"服务器设置\"\nwait text \"交易地址\"\n");
      return;
    }
    ASSERT_NO_FATAL_FAILURE(tapBackArrow());
    walk("wait text \"服务器测速\"\n");
  }
  void picture(const std::string& name) const { ClientSimTest::picture("page_dialogs", name); }

  QzrActionContext context;
  ui::HeadlessScreenHost host;
};

// The service tab's 关于我们 page asks in a loop; the client's own box still covers it all, and
// the customer still goes to the background and back, to another tab and back, and out of the
// page (phone: the back arrow; tablet: the service menu). Then an outside page reached from it
// alerts in a loop, under its host's name, and the customer leaves it the same way.
TEST_P(PageDialogsSimTest, APageThatAsksInALoopHoldsOnlyItsPage) {
  tapTab(kServiceTab);
  ui::WebView* page = openAbout();
  ASSERT_NE(page, nullptr) << "no web page on the screen";
  ASSERT_TRUE(qzrmsg::isOwnPageAddress(page->committedRequest().url)) << page->committedRequest().url;

  // The client's own page asks again and again.
  askInALoop(*page, "confirm", "第");
  ASSERT_TRUE(boxSays("系统提示", "第0"));
  ASSERT_TRUE(qzrtest::pressPageDialogBox(0));
  ASSERT_TRUE(boxSays("系统提示", "第1")) << "the page did not go on after 确定";
  ASSERT_TRUE(qzrtest::pressPageDialogBox(1));
  ASSERT_TRUE(boxSays("系统提示", "第2")) << "the page did not go on after 取消";
  ui::EventInjector::settle(0.5);
  picture("own_loop");

  // The client's own message box still covers the whole screen, above the page's box.
  qzrShowMessageWithTitle("网络已断开", "", false);
  settle(0.5);
  ASSERT_TRUE(messageShown());
  picture("own_box_over_page_box");
  ui::View* homeTab = ui::Application::shared().keyWindow()->viewWithTag(kFirstTabTag + kHomeTab);
  ASSERT_NE(homeTab, nullptr);
  EXPECT_FALSE(apptest::touchReaches(*homeTab, apptest::onScreen(*homeTab).center()))
      << "the client's own box let a tap through to the tab bar";
  ASSERT_TRUE(answerMessage(0));  // the client's box, on top
  // To the background and back: the page's box is still its own, over it alone.
  walk("background\nforeground\n");
  ASSERT_TRUE(boxSays("系统提示", "第2"));

  // Another tab: the page's box goes with its page, and none of its boxes comes meanwhile.
  tapTab(kHomeTab);
  EXPECT_FALSE(qzrtest::shownPageDialogBox().has_value()) << "the page's box stayed over another tab";
  ASSERT_TRUE(noBoxFor(2));
  picture("home_after_leaving");
  // Back on the tab: the tablet's service page is the same page, which asks again over
  // itself; the phone's tab is back at its first page, and the page's boxes are over.
  tapTab(kServiceTab);
  if (tablet()) {
    ASSERT_TRUE(boxSays("系统提示", "第3"));
  } else {
    walk("wait text \"服务器测速\"\n");
    ASSERT_TRUE(noBoxFor(2));
    page = openAbout();
    ASSERT_NE(page, nullptr);
    askInALoop(*page, "confirm", "又");
    ASSERT_TRUE(boxSays("系统提示", "又0"));
  }
  // Out of the page by its own way: the phone's back arrow, the tablet's service menu.
  ASSERT_NO_FATAL_FAILURE(leavePage());
  EXPECT_FALSE(qzrtest::shownPageDialogBox().has_value());
  ASSERT_TRUE(noBoxFor(2));
  picture("out_of_the_page");

  // An outside page reached from the client's own alerts in a loop: its box names its host.
  qzrtest::LocalHttpServer outside(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(outside.listening());
  qzrtest::LocalHttpServer::Answer html;
  html.headers = {"Content-Type: text/html; charset=utf-8"};
  html.body = "<!doctype html><title>系统提示</title><body>outside</body>";
  outside.answer("/loop.htm", html);
  page = openAbout();
  ASSERT_NE(page, nullptr);
  const std::string host = "localhost:" + std::to_string(outside.port());
  page->stringByEvaluatingJavaScriptFromString("location.href='http://" + host + "/loop.htm'");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return page->hasCommittedPage() && page->committedRequest().url.find(host) != std::string::npos; }, 60))
      << "the outside page did not load: " << page->committedRequest().url;
  askInALoop(*page, "alert", "您的交易密码已过期，请重新登录");
  ASSERT_TRUE(boxSays("来自 " + host, "您的交易密码已过期，请重新登录0"));
  ASSERT_TRUE(qzrtest::pressPageDialogBox(0));
  ASSERT_TRUE(boxSays("来自 " + host, "您的交易密码已过期，请重新登录1")) << "a single alert did not wait for 确定";
  ui::EventInjector::settle(0.5);
  picture("outside_loop");
  // Out of the page by its own way, while it alerts: on the phone the back arrow goes back to
  // the client's page it came from first, then out.
  if (!tablet()) {
    ASSERT_NO_FATAL_FAILURE(tapBackArrow());
    ASSERT_TRUE(qzrtest::pumpUntil(
        [&] { return !page->isLoading() && qzrmsg::isOwnPageAddress(page->committedRequest().url); }, 60))
        << "the back arrow did not leave the outside page: " << page->committedRequest().url;
    ASSERT_TRUE(noBoxFor(2));
    picture("back_from_outside");
  }
  ASSERT_NO_FATAL_FAILURE(leavePage());
  ASSERT_TRUE(noBoxFor(2));
  // The client goes on: another tab opens as ever.
  tapTab(kHomeTab);
  EXPECT_EQ(selectedTab(), kHomeTab);
}

INSTANTIATE_TEST_SUITE_P(Device, PageDialogsSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
