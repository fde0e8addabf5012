// qzrtest::CoreUiTest: a fresh home with the repository's resources (so the shipped images
// load), fixed font metrics with whole-point line heights (1.2 x the size), the phone
// profile and a visible key window over the screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace qzrtest {

// FixedMetrics advances, but a line of a 15-point font is 18 points high, so line counts
// work out exactly as the layout rules expect.
class WholeLineMetrics : public gfx::FixedMetrics {
public:
  double lineHeight(const gfx::Font& font) const override { return font.size * 1.2; }
};

class CoreUiTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<WholeLineMetrics>());
    window = makeKeyWindow();
  }
  void TearDown() override {
    window.reset();
    metrics_.reset();
    HomeTest::TearDown();
  }
  static std::shared_ptr<ui::Window> makeKeyWindow() {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->makeKeyAndVisible();
    return w;
  }
  // Switches the device and gives it a new key window of the right size.
  void useIdiom(ui::Idiom idiom) {
    ui::Device::current().setIdiom(idiom);
    window = makeKeyWindow();
  }
  static void drain() { sys::MainLoop::shared().drain(); }

  std::shared_ptr<ui::Window> window;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace qzrtest
