// The inbox clearing of the application web view against qzr-sim in-process on the trading
// link: box 4370 with OK sends action 41047 ("id" "!", the view's request number), shows
// the server's message and reloads the page; a refused clearing (no trading login) shows the
// message and leaves the page; cancel sends nothing; the view leaves the link's listeners
// once the answer came, and when it leaves its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_data.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/window.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "support/comm/sim_trade_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"

namespace {

ui::HeadlessWebEngine::FetchResult clearSimFetch(const ui::URLRequest& r) {
  ui::HeadlessWebEngine::FetchResult res;
  res.ok = true;
  res.status = 200;
  res.finalURL = r.url;
  res.body = "<html><head><title>收件箱</title></head><body></body></html>";
  return res;
}

class WebViewClearSimTest : public qzrtest::HomeTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    qzrRegisterWebClasses();
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>(clearSimFetch);
      engine->setSynchronous(true);
      return engine;
    });
    // Page messages go nowhere (the view's loads report their indicator).
    qzrPageHub::setOnMsg([](int64_t, const sys::Param&, const sys::Param&) { return true; });
    ASSERT_TRUE(startSimulatorWithTradeLink());
    web = qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460));
    web->nWebType = kQzrWebTypeInBox;
    window->addSubview(web);
    web->setWebURL("http://127.0.0.1:9000/Investment_ajax/Inbox.htm");
    qzrtest::settle();
  }
  void TearDown() override {
    if (web) web->removeFromSuperview();
    web.reset();
    stopSimulator();
    qzrPageHub::setOnMsg(nullptr);
    ui::WebView::setDefaultEngineFactory(nullptr);
    window.reset();
    metrics_.reset();
    HomeTest::TearDown();
  }
  void logIn() {
    std::string reason;
    auto token = simulator.tradeBook().login("10880001", "111111", "0001", 0, &reason);
    ASSERT_TRUE(token) << reason;
    // The client's ordinary trading session holding that token, as a login leaves it.
    auto session = std::make_shared<qzrJYLoginInfo>();
    session->setNsAccount("10880001");
    session->setNTokenIndex(1);
    qzrJYLoginInfo::placeRegisteredRecord(session, 0);
    qzrUserData::getShareClass()->setAccountToken(*token, 0, 1);
  }
  std::size_t loads() {
    return dynamic_cast<ui::HeadlessWebEngine*>(web->getCurWebView()->engine())->loadedURLs().size();
  }
  // Asks to clear and answers the box; the box.
  std::shared_ptr<QZRUIMessageBox> askAndAnswer(bool ok) {
    EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolClear));
    if (QZRUIMessageBox::openBoxes().size() != 1u) return nullptr;
    auto box = QZRUIMessageBox::openBoxes().back();
    EXPECT_EQ(box->tag(), kQzrWebClearInBoxBox);
    EXPECT_EQ(box->m_nsContent(), "确定清空收件箱？ ");
    EXPECT_EQ(box->m_nsTitle(), "清空收件箱");
    ui::EventInjector::tapView(ok ? *box->ButtonOK() : *box->ButtonCancel());
    qzrtest::settle();
    return box;
  }
  // Waits for the answer's message box and closes it; its text.
  std::string answerMessage() {
    EXPECT_TRUE(qzrtest::pumpUntil([] { return !QZRUIMessageBox::openBoxes().empty(); }));
    if (QZRUIMessageBox::openBoxes().empty()) return {};
    auto box = QZRUIMessageBox::openBoxes().back();
    EXPECT_EQ(box->m_nsTitle(), "清空收件箱");
    const std::string text = box->m_nsContent();
    box->removeFromSuperview();
    qzrtest::settle();
    return text;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrWebView> web;
};

TEST_F(WebViewClearSimTest, ClearingTheInboxAsksTheServerAndReloads) {
  logIn();
  const std::size_t listeners = comm->listenerCount();
  const std::size_t before = loads();
  // Cancel sends nothing.
  ASSERT_TRUE(askAndAnswer(false));
  qzrtest::settle();
  EXPECT_TRUE(simRequestsOf(41047).empty());
  EXPECT_EQ(comm->listenerCount(), listeners);
  // OK: the request goes out; the answer's message is shown and the page reloads.
  ASSERT_TRUE(askAndAnswer(true));
  EXPECT_EQ(answerMessage(), "收件箱已清空");
  ASSERT_EQ(simRequestsOf(41047).size(), 1u);
  const sim::SimRequest request = lastSimRequest(41047);
  EXPECT_EQ(request.field("id"), "!");
  EXPECT_EQ(qzrReqnoNumber(request.reqno), web->requestCounter());
  EXPECT_EQ(web->requestCounter(), 1);
  EXPECT_EQ(loads(), before + 1);
  EXPECT_EQ(comm->listenerCount(), listeners);
  EXPECT_FALSE(web->listensOnTradeLink());
}

TEST_F(WebViewClearSimTest, ARefusedClearingLeavesThePage) {
  const std::size_t listeners = comm->listenerCount();
  const std::size_t before = loads();
  ASSERT_TRUE(askAndAnswer(true));
  EXPECT_FALSE(answerMessage().empty());
  EXPECT_EQ(loads(), before);
  EXPECT_EQ(comm->listenerCount(), listeners);
}

TEST_F(WebViewClearSimTest, LeavingTheWindowLeavesTheLink) {
  logIn();
  const std::size_t listeners = comm->listenerCount();
  web->ClearInBox(true);
  EXPECT_TRUE(web->listensOnTradeLink());
  EXPECT_EQ(comm->listenerCount(), listeners + 1);
  web->removeFromSuperview();
  EXPECT_FALSE(web->listensOnTradeLink());
  EXPECT_EQ(comm->listenerCount(), listeners);
  qzrtest::settle();
}

}  // namespace
