// A web view showing the loopback server's 404 page (the brand's), drawn on phone and
// tablet without the secret in the drawn address. Written as PNG files to QZR_UI_SAMPLE_DIR
// when it is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "http_server_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/device.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

namespace {

using webtest::HttpServerTest;

TEST_F(HttpServerTest, NotFoundPageInAWebViewOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  qzrSetBundleName("WKVN_iphone");
  for (bool pad : {false, true}) {
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    auto page = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(page->view()->bounds());
    page->view()->addSubview(web);
    web->loadRequest(qzrlocalHTTPServer::getLocalHttpUrl("/service/missing.htm"));
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !web->isLoading(); }));
    auto* engine = dynamic_cast<ui::HeadlessWebEngine*>(web->engine());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->documentTitle(), "访问出错");
    EXPECT_NE(engine->documentText().find("404 Not Found"), std::string::npos);
    EXPECT_EQ(engine->elementValue("btns"), "重新加载");

    gfx::RecordingContext drawn;
    ui::Renderer::paintView(*window, drawn);
    for (const std::string& text : drawn.texts()) EXPECT_EQ(text.find(qzrHTTPSecret()), std::string::npos) << text;
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ui::Renderer::writeWindowPng(*window, std::filesystem::path(dir) / (pad ? "http_404_tablet.png" : "http_404_phone.png"));
    window->setHidden(true);
  }
}

}  // namespace
