// A skin change while the client's own pages are open, in the real engine against the loopback
// server: the page in front and the one under it in the container's stack show the new skin's
// style sheet at once, both ways, and keep what the customer typed; a page opened afterwards
// shows the new skin too, though both skins' files carry one date; a page of another local
// port is not loaded again. Pictures on phone and tablet go to QZR_UI_SAMPLE_DIR when it is set.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/qzr_http_file_path.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "core/qzr_web_stored_form.h"
#include "http_server_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/file.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/window.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "ui_support/web_script.h"
#include "web/qzr_web_view.h"

namespace {

namespace fs = std::filesystem;

// The page background of each skin's style sheet, as the engine computes it.
constexpr const char* kSkinBackground[] = {"rgb(21, 24, 29)", "rgb(244, 245, 247)"};
constexpr const char* kBackgroundScript = "getComputedStyle(document.body).backgroundColor";
constexpr const char* kSkinSheet[] = {"body{background:#15181d;color:#e8e8e8}", "body{background:#f4f5f7;color:#222}"};

std::string skinPage(const std::string& title) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title><link rel=\"stylesheet\" href=\"/pub/skin/qzr.css\"></head><body><h1>" + title +
         "</h1><input type=\"text\" id=\"code\" value=\"\"></body></html>";
}

class WebSkinChangeTest : public webtest::HttpServerTest {
protected:
  void SetUp() override {
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    HttpServerTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
    // Both skins' style sheets with one date, as a first start may write them.
    const auto date = fs::file_time_type::clock::now() - std::chrono::hours(1);
    store("/pub/skin/qzr.css", kSkinSheet[0], date);
    store("/pub/skin01/qzr.css", kSkinSheet[1], date);
    for (const char* page : {"front", "under", "later"}) store(std::string("/skintest/") + page + ".htm", skinPage(page), date);
  }
  void TearDown() override {
    qzrSetSkinIndex(0);
    ui::WebView::setDefaultEngineFactory(nullptr);
    HttpServerTest::TearDown();
  }
  static void store(const std::string& path, const std::string& content, fs::file_time_type date) {
    const std::string stored = qzrHttpfilepath(path) + ".d";
    ASSERT_TRUE(sys::createDirectories(fs::path(stored).parent_path()));
    ASSERT_TRUE(sys::writeFileAtomic(stored, qzrPackWebFile(content, true, qzrWebDownloadKey())));
    fs::last_write_time(stored, date);
  }
  static void changeSkin(int skin) {
    qzrSetSkinIndex(skin);
    sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
  }
  // The page's background as the engine answers now: "" when its answer is late (the engine
  // answers within a frame or two), so a single look waits for it with qzrtest::scriptAnswer.
  static std::string background(ui::WebView& page) { return page.stringByEvaluatingJavaScriptFromString(kBackgroundScript); }
  // Waits until the page has loaded and shows the skin's background.
  static bool shows(ui::WebView& page, int skin) {
    return qzrtest::pumpUntil([&] { return !page.isLoading() && background(page) == kSkinBackground[skin]; }, 60);
  }
  // Waits until the window shows the skin's page background near its bottom left corner,
  // where only the page in front is drawn.
  static bool draws(ui::Window& window, int skin) {
    const uint32_t wanted = skin ? 0xf4f5f7 : 0x15181d;
    return qzrtest::pumpUntil(
        [&] {
          auto drawn = ui::Renderer::renderWindow(window, 1);
          const auto rows = drawn->pixelRows();
          const uint32_t pixel = reinterpret_cast<const uint32_t*>(rows.row(rows.height - 4))[4];
          for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 2) return false;
          return true;
        },
        60);
  }
};

TEST_F(WebSkinChangeTest, OpenPagesOfTheClientsOwnShowTheNewSkinAndKeepWhatWasTyped) {
  gfx::ScopedFontMetrics pango(nullptr);
  qzrtest::LocalHttpServer outside(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(outside.listening());
  // The container asks for the page with its check parameter.
  const std::string outsidePage = qzrHTTPWebView::urlWithCheck(outside.url("/outside.htm"));
  outside.answer(outsidePage.substr(outsidePage.find("/outside.htm")),
                 {200, {"Content-Type: text/html; charset=utf-8"}, skinPage("outside")});
  outside.answer("/pub/skin/qzr.css", {200, {"Content-Type: text/css"}, kSkinSheet[0]});
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    auto controller = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    const gfx::Rect bounds = controller->view()->bounds();
    // An outside page behind the client's container.
    auto other = qzrWebView::initWithFrame(bounds);
    controller->view()->addSubview(other);
    other->setWebURL(outside.url("/outside.htm"));
    auto web = qzrWebView::initWithFrame(bounds);
    controller->view()->addSubview(web);
    web->setWebURL(qzrlocalHTTPServer::getLocalHttpUrl("/skintest/under.htm"));
    ASSERT_EQ(web->GetAyWebViews().size(), 1u);
    ui::WebView& under = *web->GetAyWebViews().back();
    ASSERT_TRUE(shows(under, 0));
    under.stringByEvaluatingJavaScriptFromString("document.getElementById('code').value='600000'");
    web->setWebURL(qzrlocalHTTPServer::getLocalHttpUrl("/skintest/front.htm"));
    ASSERT_EQ(web->GetAyWebViews().size(), 2u);
    ui::WebView& front = *web->GetAyWebViews().back();
    ASSERT_TRUE(shows(front, 0));
    ui::WebView& elsewhere = *other->GetAyWebViews().back();
    ASSERT_TRUE(shows(elsewhere, 0));
    ASSERT_TRUE(draws(*window, 0));
    auto outsideLoads = [&] {
      int loads = 0;
      for (const std::string& request : outside.requests()) loads += request.rfind("GET /outside.htm", 0) == 0 ? 1 : 0;
      return loads;
    };
    const int loadsBefore = outsideLoads();

    for (const int skin : {1, 0, 1}) {
      SCOPED_TRACE("to skin " + std::to_string(skin));
      changeSkin(skin);
      ASSERT_TRUE(shows(front, skin)) << qzrtest::scriptAnswer(front, kBackgroundScript);
      ASSERT_TRUE(shows(under, skin)) << qzrtest::scriptAnswer(under, kBackgroundScript);
      EXPECT_EQ(qzrtest::scriptAnswer(under, "document.getElementById('code').value"), "600000");
      ASSERT_TRUE(draws(*window, skin));
      if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
        ui::Renderer::writeWindowPng(*window, fs::path(dir) / fmt::format("web_skin_change_{}_to_{}.png", pad ? "tablet" : "phone", skin));
    }
    // A page opened after the change takes the new skin, however the engine and the server
    // keep the style sheet.
    web->setWebURL(qzrlocalHTTPServer::getLocalHttpUrl("/skintest/later.htm"));
    ASSERT_EQ(web->GetAyWebViews().size(), 3u);
    ASSERT_TRUE(shows(*web->GetAyWebViews().back(), 1));
    // The outside page is left as it is: not loaded again, its own style sheet kept.
    qzrtest::settle();
    EXPECT_EQ(outsideLoads(), loadsBefore);
    EXPECT_EQ(qzrtest::scriptAnswer(elsewhere, kBackgroundScript), kSkinBackground[0]);
    changeSkin(0);
    window->setHidden(true);
  }
}

}  // namespace
