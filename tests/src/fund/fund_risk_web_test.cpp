// The risk check's web pages with the real web page controller and web view (the headless
// web engine): the questionnaire page (view tag 1122) whose "sum=35" link pops the page and
// sends 560 with SCORE "35", while a link with nothing after "sum=" only loads; the
// disclosure page (view tag 1123, web type 10) whose signing button 6818 sends 510; after
// each flow nothing of the check is left. The disclosure page with its tool bar is written
// as PNG files to QZR_UI_SAMPLE_DIR on phone and tablet.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/qzr_app_obj.h"
#include "core/qzr_utility.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund_fixture.h"
#include "framework/qzr_msg_host.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/url.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/renderer.h"
#include "src/web/web_page_fetch.h"
#include "support/pump.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"
#include "web/qzr_web_view_controller.h"
#include "ui_support/web_script.h"

namespace fundtest {
namespace {

class FundRiskWebTest : public FundTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    FundTest::SetUp();
    qzrmsg::setLocalServerPort(9000);
    qzrtest::useTitledPages();
    setConfig(sys::Value{{"qzrFundFXCPURL", "/service/fxcp.htm"}, {"qzrFundFXJSSURL", "/service/fxjss.htm"}});
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    FundTest::TearDown();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_->layoutNow();
      sys::MainLoop::shared().drain();
    }
  }
  // The check started and its status answered; the web page it pushed.
  std::shared_ptr<qzrWebViewController> openPage(int64_t id, const char* state, bool confirm) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    answerLast("188", {{"ErrorNo", "0"}, {"Signed", state}});
    sys::MainLoop::shared().drain();
    if (confirm && !answerMessage(0)) return nullptr;
    settle();
    auto pages = shownPagesOf<qzrWebViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  static ui::HeadlessWebEngine& engineOf(qzrWebViewController& page) {
    return *dynamic_cast<ui::HeadlessWebEngine*>(page.pWebView()->getCurWebView()->engine());
  }
  void expectNothingLeft() {
    for (auto& [id, nav] : tabs_) nav->popToRootViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);
    EXPECT_EQ(qzrMoblieStockComm::getShareInstance()->listenerCount(), listeners_);
  }
  std::size_t listeners_ = 0;
};

TEST_F(FundRiskWebTest, QuestionnaireLinkSendsTheScore) {
  listeners_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
  auto page = openPage(4032, "0", false);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->ViewTag(), 1122);
  EXPECT_EQ(page->pWebView()->tag(), 1122);
  EXPECT_NE(page->nsURL().find("/service/fxcp.htm"), std::string::npos);
  // Nothing after "sum=": the link loads, nothing is sent.
  engineOf(*page).tapLink("http://127.0.0.1:9000/service/fxcp.htm?sum=");
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(link_->last("560"));
  EXPECT_EQ(shownPagesOf<qzrWebViewController>().size(), 1u);
  engineOf(*page).tapLink("http://127.0.0.1:9000/service/fxcp.htm?sum=35");
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(shownPagesOf<qzrWebViewController>().empty()) << "the page pops";
  page.reset();
  auto score = link_->last("560");
  ASSERT_TRUE(score);
  EXPECT_EQ(score->field("SCORE"), "35");
  answerLast("560", {{"ErrorNo", "0"}, {"ErrorMessage", "测评完成，您的风险等级为:稳健型"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "测评完成，您的风险等级为:稳健型  请返回继续操作。");
  answerMessage(0);
  expectNothingLeft();
}

// The questionnaire as a customer fills it in: served by the client's loopback server, shown
// by the real engine, answered with taps; its submit script goes to the score address and the
// page hands the score on.
TEST_F(FundRiskWebTest, TheQuestionnaireFilledInTheRealEnginePostsItsScore) {
#ifndef QZR_HAVE_WEBENGINE
  GTEST_SKIP() << "built without WebKitGTK";
#endif
  // The brand's shipped pages, the questionnaire among them, as the first start copies them.
  qzrSetBundleName("WKVN_iphone");
  ASSERT_EQ(QZRAppObj::qzrCopyWebFolders("WKVN_iphone", {"service", "pub"}), 2);
  auto server = qzrlocalHTTPServer::getShareInstance();
  ASSERT_TRUE(server->isRunning());
  ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  listeners_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
  auto page = openPage(4032, "0", false);
  ASSERT_TRUE(page);
  std::shared_ptr<ui::WebView> web = page->pWebView()->getCurWebView();
  ASSERT_TRUE(web);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !web->isLoading() && web->title() == "风险问卷测评"; }, 60))
      << web->request().url << " loading " << web->isLoading() << " title " << web->title();
  const auto tapOn = [&](const std::string& selector) {
    const std::string r = qzrtest::scriptAnswer(*web,
        "(function(){var e=document.querySelector(\"" + selector + "\");e.scrollIntoView({block:'center'});"
        "var r=e.getBoundingClientRect();return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
    const auto comma = r.find(',');
    ASSERT_NE(comma, std::string::npos) << selector;
    const gfx::Point inView{std::stod(r.substr(0, comma)), std::stod(r.substr(comma + 1))};
    EXPECT_TRUE(ui::EventInjector::tapPoint(web->window()->convertToScreen(web->convertPointTo(inView, nullptr))));
  };
  // Three years and more (20), within ten per cent (15), the first term kept (5), higher
  // returns (25).
  tapOn("input[name=q1][value='20']");
  tapOn("input[name=q2][value='15']");
  tapOn("input[name=q4][value='25']");
  ASSERT_TRUE(qzrtest::pumpUntil([&] {
    return web->stringByEvaluatingJavaScriptFromString("document.querySelector('input[name=q4]:checked').value") == "25";
  })) << "waited for the taps to check the answers; the fourth question's checked answer: \""
      << web->stringByEvaluatingJavaScriptFromString("String((document.querySelector('input[name=q4]:checked')||{}).value)")
      << "\"";
  tapOn("button[type=submit]");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return link_->last("560").has_value(); })) << "waited for the score's request";
  EXPECT_EQ(link_->last("560")->field("SCORE"), "65");
  settle();
  EXPECT_TRUE(shownPagesOf<qzrWebViewController>().empty()) << "the page pops";
  page.reset();
  web.reset();
  answerLast("560", {{"ErrorNo", "0"}, {"ErrorMessage", "测评完成"}});
  sys::MainLoop::shared().drain();
  answerMessage(0);
  expectNothingLeft();
  qzrlocalHTTPServer::freeShareInstance();
}

TEST_F(FundRiskWebTest, DisclosureSignsWithItsToolBarButton) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    setConfig(sys::Value{{"qzrFundFXCPURL", "/service/fxcp.htm"}, {"qzrFundFXJSSURL", "/service/fxjss.htm"}});
    link_->clear();
    listeners_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
    auto page = openPage(4033, "1", true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ViewTag(), 1123);
    EXPECT_EQ(page->nWebType(), 10);
    {
      gfx::ScopedFontMetrics pango(nullptr);
      auto ctx = ui::Renderer::renderScreen();
      if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
        ctx->writePng(std::filesystem::path(dir) / (pad ? "fund_disclosure_tablet.png" : "fund_disclosure_phone.png"));
    }
    EXPECT_TRUE(page->pWebView()->OnToolbarMenuClick(6818));
    sys::MainLoop::shared().drain();
    auto signing = link_->last("510");
    ASSERT_TRUE(signing);
    EXPECT_FALSE(signing->has("HsString"));
    answerLast("510", {{"ErrorNo", "0"}});
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), "签署成功请继续操作！");
    answerMessage(0);
    page.reset();
    expectNothingLeft();
  }
}

TEST_F(FundRiskWebTest, ClosingThePageEndsTheCheck) {
  listeners_ = qzrMoblieStockComm::getShareInstance()->listenerCount();
  auto page = openPage(4033, "1", true);
  ASSERT_TRUE(page);
  auto checks = page->qzrDelegate();
  std::weak_ptr<sys::Object> check = checks;
  checks.reset();
  page->OnReturnBack();
  page.reset();
  expectNothingLeft();
  EXPECT_TRUE(check.expired());
}

}  // namespace
}  // namespace fundtest
