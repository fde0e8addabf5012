// qzrtest::UiTest: a fixture for headless UI tests: virtual clock, fixed font metrics, the
// phone profile and a clean platform state; helpers for a visible key window.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace qzrtest {

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    sys::SharedReset::resetAll();
    ui::resetPlatformState();
    sys::Clock::useVirtual();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    ui::resetPlatformState();
    metrics_.reset();
    sys::SharedReset::resetAll();
  }

  // A visible key window covering the screen.
  std::shared_ptr<ui::Window> makeKeyWindow() {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->makeKeyAndVisible();
    return w;
  }
  void drain() { sys::MainLoop::shared().drain(); }

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// Collects strings in order, for asserting call sequences.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string s) { calls.push_back(std::move(s)); }
};

}  // namespace qzrtest
