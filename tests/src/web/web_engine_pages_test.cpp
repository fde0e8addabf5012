// The shipped sample pages in the client's own web container and the real engine, against
// qzr-sim in-process: the bridge page's scripts reach the simulator through the loopback
// server (the secret cookie carried by the engine) and show its answers; an outside link goes
// through the container's decision. Pictures on phone and tablet go to QZR_UI_SAMPLE_DIR when
// it is set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/window.h"
#include "sim_links_fixture.h"
#include "web/qzr_web_view.h"

namespace {

class WebEnginePagesTest : public webtest::SimLinksTest {
protected:
  void SetUp() override {
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    SimLinksTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    SimLinksTest::TearDown();
  }

  // The application's web view in a window of the device's size, showing a local page.
  struct Shown {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<qzrWebView> web;
    ui::WebView& page() const { return *web->GetAyWebViews().back(); }
  };
  Shown show(const std::string& path) {
    Shown s;
    auto controller = std::make_shared<ui::ViewController>();
    s.window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    s.window->setRootViewController(controller);
    s.window->makeKeyAndVisible();
    s.web = qzrWebView::initWithFrame(controller->view()->bounds());
    controller->view()->addSubview(s.web);
    s.web->setWebURL(qzrlocalHTTPServer::getLocalHttpUrl(path));
    return s;
  }
  // Waits until an element's text is set and no longer a placeholder.
  std::string answer(ui::WebView& page, const std::string& id) {
    const std::string script = "(function(){var e=document.getElementById('" + id + "');return e?e.textContent:'';})()";
    std::string text;
    qzrtest::pumpUntil(
        [&] {
          text = page.stringByEvaluatingJavaScriptFromString(script);
          return !text.empty() && text.find("…") == std::string::npos && text.find("读取中") == std::string::npos;
        },
        60);
    return text;
  }
  static void picture(ui::Window& window, const std::string& name) {
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ui::Renderer::writeWindowPng(window, std::filesystem::path(dir) / name);
  }
};

TEST_F(WebEnginePagesTest, TheBridgePageAsksTheSimulatorThroughTheLoopbackServerAndShowsItsAnswers) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    Shown s = show("/pub/sample/bridge.htm");
    ASSERT_FALSE(s.web->GetAyWebViews().empty());
    ui::WebView& page = s.page();
    // The local values, read by the page's script from the server, and the news menu that
    // qzr-sim's information role answered.
    EXPECT_EQ(answer(page, "diag-errorno"), "0");
    EXPECT_EQ(answer(page, "news-errorno"), "0");
    EXPECT_GT(std::stoi(page.stringByEvaluatingJavaScriptFromString("String(document.querySelectorAll('#news-rows li').length)")), 0);
    EXPECT_EQ(answer(page, "noaction-errorno"), "-100");
    picture(*s.window, pad ? "web_engine_bridge_tablet.png" : "web_engine_bridge_phone.png");
    s.window->setHidden(true);
  }
}

}  // namespace
