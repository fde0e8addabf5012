// A web view showing the loopback server's 404 page (the brand's) in the real engine, drawn on
// phone and tablet. Written as PNG files to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "http_server_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_http_response.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_web_view.h"
#include "ui_support/web_script.h"

namespace {

using webtest::HttpServerTest;

TEST_F(HttpServerTest, NotFoundPageInAWebViewOnPhoneAndTablet) {
#ifndef QZR_HAVE_WEBENGINE
  GTEST_SKIP() << "built without WebKitGTK";
#endif
  gfx::ScopedFontMetrics pango(nullptr);
  qzrSetBundleName("WKVN_iphone");
  ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  for (bool pad : {false, true}) {
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    auto page = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(page->view()->bounds());
    page->view()->addSubview(web);
    const int64_t missingBefore = qzrWebPagesNotFoundCount();
    web->loadRequest(qzrlocalHTTPServer::getLocalHttpUrl("/service/missing.htm"));
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !web->isLoading(); }, 60));
    // The server notes what it did not find (walks fail on it); a page never asked for fails
    // the test here rather than reading past an empty list.
    ASSERT_EQ(qzrWebPagesNotFoundCount(), missingBefore + 1);
    ASSERT_FALSE(qzrWebPagesNotFound().empty());
    EXPECT_EQ(qzrWebPagesNotFound().back(), "/service/missing.htm");
    EXPECT_EQ(web->title(), "访问出错");
    EXPECT_NE(qzrtest::scriptAnswer(*web, "document.body.innerText").find("404 Not Found"), std::string::npos);
    EXPECT_EQ(qzrtest::scriptAnswer(*web, "document.getElementById('btns').value"), "重新加载");
    // The secret is no cookie: the page's script-readable cookies hold none.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.cookie").find(qzrHTTPSecret()), std::string::npos);
    // The page is drawn (a styled page is no blank).
    auto* engine = dynamic_cast<ui::WebKitWebEngine*>(web->engine());
    ASSERT_TRUE(engine);
    gfx::ImagePtr picture = engine->snapshot();
    ASSERT_TRUE(picture);
    int inked = 0;
    for (int y = 0; y < picture->pixelHeight(); y += 4)
      for (int x = 0; x < picture->pixelWidth(); x += 4)
        if (const gfx::Color c = picture->pixel(x, y); c.r + c.g + c.b < 2.4) ++inked;
    EXPECT_GT(inked, 50);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ui::Renderer::writeWindowPng(*window, std::filesystem::path(dir) / (pad ? "http_404_tablet.png" : "http_404_phone.png"));
    window->setHidden(true);
  }
  ui::WebView::setDefaultEngineFactory(nullptr);
}

// The application web view with two stacked local pages and the inbox page's clearing box,
// drawn on phone and tablet with real fonts; nothing drawn carries the secret.
class WebViewRenderTest : public qzrtest::HomeTest {};

TEST_F(WebViewRenderTest, StackedPagesAndTheClearingBoxOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  qzrSetBundleName("WKVN_iphone");
  qzrmsg::setLocalServerPort(9000);
  ui::WebView::setDefaultEngineFactory([] {
    auto engine = std::make_unique<ui::HeadlessWebEngine>([](const ui::URLRequest& r) {
      ui::HeadlessWebEngine::FetchResult res;
      res.ok = true;
      res.status = 200;
      res.finalURL = r.url;
      const bool inbox = r.url.find("Inbox") != std::string::npos;
      res.body = inbox ? "<html><head><title>收件箱</title></head><body><p>12-15 委托成交提醒</p>"
                         "<p>12-14 新股申购提示</p><p>12-12 系统升级通知</p></body></html>"
                       : "<html><head><title>资讯中心</title></head><body><p>本地页面</p></body></html>";
      return res;
    });
    engine->setSynchronous(true);
    return engine;
  });
  for (bool pad : {false, true}) {
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    auto page = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    auto web = qzrWebView::initWithFrame(page->view()->bounds());
    web->nWebType = kQzrWebTypeInBox;
    page->view()->addSubview(web);
    web->setWebURL("http://127.0.0.1:9000/Investment_ajax/index.htm");
    web->setWebURL("http://127.0.0.1:9000/Investment_ajax/Inbox.htm");
    qzrtest::settle();
    ASSERT_EQ(web->GetAyWebViews().size(), 2u);
    EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolClear));
    // The box's showing animation ends.
    ui::EventInjector::settle(1.0);

    gfx::RecordingContext drawn;
    ui::Renderer::paintView(*window, drawn);
    bool box = false;
    for (const std::string& text : drawn.texts()) {
      EXPECT_EQ(text.find(qzrHTTPSecret()), std::string::npos) << text;
      if (text.find("确定清空收件箱") != std::string::npos) box = true;
    }
    EXPECT_EQ(web->GetAyWebViews().back()->title(), "收件箱");
    if (pad) {
      // The tablet's box is a system alert with the box's tag.
      auto alert = ui::Alerts::topAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->tag(), kQzrWebClearInBoxBox);
      EXPECT_EQ(alert->message(), "确定清空收件箱？ ");
    } else {
      EXPECT_TRUE(box);
    }
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ui::Renderer::writeWindowPng(*window, std::filesystem::path(dir) / (pad ? "web_view_inbox_tablet.png" : "web_view_inbox_phone.png"));
    for (const auto& box : QZRUIMessageBox::openBoxes()) ui::EventInjector::tapView(*box->ButtonCancel());
    if (pad) ui::Alerts::pressButton(1);
    qzrtest::settle();
    window->setHidden(true);
  }
  ui::WebView::setDefaultEngineFactory(nullptr);
}

}  // namespace
