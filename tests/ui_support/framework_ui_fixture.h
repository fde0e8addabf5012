// qzrtest::FrameworkUiTest: headless UI tests of the page framework: a temporary home, an
// empty resources root (images are registered with chosen sizes), fixed font metrics, the
// virtual clock and the phone profile; helpers for a key window and registered images.
#pragma once
#include <memory>
#include <string>

#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace qzrtest {

class FrameworkUiTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    useTemporaryResources();
    gfx::ImageStore::shared().reset();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    metrics_.reset();
    gfx::ImageStore::shared().reset();
    HomeTest::TearDown();
  }

  std::shared_ptr<ui::Window> makeKeyWindow() {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->makeKeyAndVisible();
    return w;
  }
  static gfx::ImagePtr registerImage(const std::string& name, double width, double height) {
    auto image = gfx::Image::blank({width, height}, 2);
    gfx::ImageStore::shared().add(name, image);
    return image;
  }

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace qzrtest
