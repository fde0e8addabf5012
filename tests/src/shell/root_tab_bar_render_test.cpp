// The phone root as the application shows it: the root tab-bar controller with the tabs of
// the shipped profile, the drawn strip over its tab bar, the home tab selected. Written as a
// PNG file to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "support/home_fixture.h"

namespace {

class RootTabBarRenderTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    qzrBaseExtenInit();
    QZRCSystermConfig::getShareClass()->setNToolBarHeight(49);
  }
  void TearDown() override {
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    window_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }
  std::shared_ptr<ui::Window> window_;
};

TEST_F(RootTabBarRenderTest, ThePhoneRootOnTheHomeTab) {
  gfx::ScopedFontMetrics pango(nullptr);
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  QZRTabBarProfile::getShareInstance()->LoadTabBarItem();
  auto tabs = qzrMainTabFactory::makeTabBarViewController();
  ASSERT_FALSE(tabs.empty());
  auto root = QZRUIBaseTabBarViewController::create();
  root->setViewControllers({tabs.begin(), tabs.end()});
  qzrSetRootTabBarController(root);
  window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  window_->layoutNow();
  ASSERT_NE(root->m_pToolBarView(), nullptr) << "laid out on appearance";
  root->didSelectItemByPageType(0x10001);
  EXPECT_EQ(qzrCurrentNavigationController(), tabs[0]);
  EXPECT_EQ(root->CurrentVC()->className(), "qzrHomePageViewController_iphone");
  window_->layoutNow();
  auto ctx = ui::Renderer::renderScreen();
  ASSERT_NE(ctx, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / "root_phone_home.png");
}

}  // namespace
