// qzrtest::QuoteViewTest<View>: a fixture for a quote view of one kind shown in a key window
// of the device's screen, its requests kept by a QuoteLinkDouble (the shared quote link's
// stand-in), with fixed font metrics and the platform state reset around each test.
//
// Header-only (support/comm): include it from any test program that links qzr_comm.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"

namespace qzrtest {

template <class View>
class QuoteViewTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<QuoteLinkDouble>();
  }
  void TearDown() override {
    if (list) list->removeFromSuperview();
    list.reset();
    window.reset();
    link.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // A new key window of the device's screen, then the view `make` gives (made after the
  // window) as `list`, in it.
  template <class Make>
  void show(Make&& make) {
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    list = std::forward<Make>(make)();
    window->addSubview(list);
  }
  // The newest request sent through the link (a failure when there is none).
  SentRequest lastSent() {
    auto all = link->sent();
    EXPECT_FALSE(all.empty());
    return all.empty() ? SentRequest{} : all.back();
  }

  std::unique_ptr<QuoteLinkDouble> link;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<View> list;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace qzrtest
