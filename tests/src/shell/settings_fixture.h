// Fixture of the settings pages' tests: the hub harness's window and tab stacks, fixed font
// metrics, the repository's page definitions and strings table, a loaded configuration, and
// helpers to open a settings page through the hub and to reach its form.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "shell/qzr_base_set_view_controller.h"
#include "shell/qzr_ui_base_set_view.h"

namespace shelltest {

class SettingsTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
  }
  void TearDown() override {
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    // Pages the test closed go now, within the test (a settings view writes as it goes).
    qzrUINavigationController::history().clear();
    sys::MainLoop::shared().drain();
    metrics_.reset();
    HubTest::TearDown();
  }

  // The settings page the hub opened last for the ID, laid out and on screen.
  std::shared_ptr<qzrBaseSetViewController> openSettings(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrBaseSetViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  template <class View>
  std::shared_ptr<View> viewOf(const std::shared_ptr<qzrBaseSetViewController>& page) {
    return page ? std::dynamic_pointer_cast<View>(page->qzrSetView()) : nullptr;
  }
  // Takes the page off its stack (it writes its values as it leaves).
  void leave(const std::shared_ptr<qzrBaseSetViewController>& page) {
    if (auto* nav = page->navigationController()) nav->popViewControllerAnimated(false);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
  }

  // A documents file made a folder, so writing it fails.
  static void blockDocumentsFile(const std::string& name) {
    const std::filesystem::path target = qzrDocumentPlistPath(name, true).value_or("");
    ASSERT_FALSE(target.empty());
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target / "blocked");
  }

  // Text measured by the real fonts, for pictures to look at.
  void useRealFontMetrics() { metrics_.reset(); }
  // The screen as drawn: a picture with something on it, written to QZR_UI_SAMPLE_DIR when
  // that is set.
  void render(const std::string& file) {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    EXPECT_GT(ctx->pngBytes().value_or("").size(), 1000u) << file;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace shelltest
