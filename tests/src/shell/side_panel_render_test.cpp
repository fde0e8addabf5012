// The phone root inside its side-panel container as the application shows it: the left
// panel open with 32 points of the main page showing, and a page pushed from the panel over
// the whole screen. The side pages come from the shipped web folder, served by a local HTTP
// server standing in for the loopback server. Written as PNG files to QZR_UI_SAMPLE_DIR
// when it is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_base_exten.h"
#include "core/qzr_helper_image_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/file.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_vb_km_left_view_controller.h"
#include "platform/sys/crypto.h"
#include "support/home_fixture.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "web/qzr_http_secret.h"

namespace {

class SidePanelRenderTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<ui::Idiom> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    qzrBaseExtenInit();
    QZRCSystermConfig::getShareClass()->setNToolBarHeight(49);
    for (const char* page : {"/left/index.htm", "/left/logined.htm"}) {
      auto body = sys::readFile(std::filesystem::path(QZR_RESOURCE_DIR) / "web" / std::string(page).substr(1));
      ASSERT_TRUE(body) << page;
      // The web container asks for a local page with its check parameter (MD5 of the URL)
      // and the loopback server's secret.
      server_.set(std::string(page) + "?QZRREQUESTCRC=" + sys::md5Hex(server_.url(page)) + "&qzrsecret=" + qzrHTTPSecret(),
                  std::string(body->begin(), body->end()));
    }
    qzrmsg::setLocalServerPort(server_.port());
  }
  void TearDown() override {
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    window_.reset();
    container_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }
  // Waits until the side page shows its document.
  static bool pageLoaded(qzr_vb_km_LeftViewController& page) {
    auto top = page.webView()->getCurWebView();
    auto* engine = top ? dynamic_cast<ui::HeadlessWebEngine*>(top->engine()) : nullptr;
    return qzrtest::pumpUntil([engine] { return engine && !engine->documentTitle().empty(); });
  }
  static void write(const std::string& name) {
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_NE(ctx, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
  }

  qzrtest::LocalHttpServer server_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::SidePanelController> container_;
};

TEST_P(SidePanelRenderTest, TheLeftPanelOpenAndAPagePushedFromIt) {
  gfx::ScopedFontMetrics pango(nullptr);
  const bool pad = GetParam() == ui::Idiom::Pad;
  const std::string suffix = pad ? "tablet" : "phone";
  // The phone's tabs; the tablet run shows the same container on the larger screen.
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  QZRTabBarProfile::getShareInstance()->LoadTabBarItem();
  auto tabs = qzrMainTabFactory::makeTabBarViewController();
  ASSERT_FALSE(tabs.empty());
  ui::Device::current().setIdiom(GetParam());
  auto root = QZRUIBaseTabBarViewController::create();
  root->setViewControllers({tabs.begin(), tabs.end()});
  container_ = root->makeSidePanelContainer();
  window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window_->setRootViewController(container_);
  window_->makeKeyAndVisible();
  window_->layoutNow();
  qzrSetRootTabBarController(root);
  root->didSelectItemByPageType(0x10001);
  root->initSideViewController();
  ui::EventInjector::settle(QZRUIBaseTabBarViewController::kPreloadSeconds + 0.01);
  ASSERT_TRUE(pageLoaded(*root->leftPage()));

  root->ShowLeftVC();
  ui::EventInjector::settle(1);
  qzrUIHelperImageView::qzrHelperViewDismiss();  // the first-use guide has no picture here
  ui::EventInjector::settle(1);
  const double width = ui::Device::current().screenBounds().size.width;
  EXPECT_DOUBLE_EQ(root->view()->frame().origin.x, width - 32);
  window_->layoutNow();
  write("side_panel_left_" + suffix + ".png");

  // A page opened while the panel is open goes onto the panel's stack, over the whole screen.
  auto page = qzrmsg::createPage("qzrNineCellViewController");
  ASSERT_NE(page, nullptr);
  page->setTitle("委托交易");
  qzrMainTabFactory::applyTradeGrid(*page);
  QZRUIBaseVCMsg::qzrPushViewContrller(page, false, 0);
  ui::EventInjector::settle(1);
  EXPECT_EQ(root->pLeftNav()->topViewController(), page.get());
  EXPECT_DOUBLE_EQ(root->view()->frame().origin.x, width);
  window_->layoutNow();
  write("side_panel_pushed_" + suffix + ".png");
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, SidePanelRenderTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Pad ? "Tablet" : "Phone"; });

}  // namespace
