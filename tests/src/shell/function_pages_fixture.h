// Fixture of the function-page tests (home, menu, information-centre and nine-cell pages):
// the hub harness's window and tab stacks on the phone, a recording quote link, fixed font
// metrics, a recording stand-in for the ranking strip "qzrReportPage" and for the "more"
// panel, and helpers to show a page as a tab's root or pushed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_msg_host.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/comm/quote_link_double.h"

namespace shelltest {

// The ranking strip as the home page sees it: it records the requests it is asked for and
// the refresh ticks it gets while it is on the quote link's listener list.
class ReportStripStandIn : public qzrHqBaseView {
public:
  std::string className() const override { return "qzrReportPage"; }
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override {
    requests.push_back({stock, request});
  }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++ticks;
    return 1;
  }
  struct Request {
    std::shared_ptr<qzrStockInfo> stock;
    int32_t request;
  };
  std::vector<Request> requests;
  int ticks = 0;
};

// A "more" panel that records what the page hands it by name.
class MorePanelStandIn : public ui::View {
public:
  std::string className() const override { return "shelltestMorePanel"; }
  int64_t position = 0;
  sys::Value cells;
  std::weak_ptr<sys::Object> delegate;
};

class FunctionPagesTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
    QZRCSystermConfig::getShareClass();
  }
  void TearDown() override {
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    sys::MainLoop::shared().drain();
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }

  // Registers the ranking-strip stand-in under "qzrReportPage" (kept in strips_).
  void registerReportStrip() {
    sys::ClassRegistry::shared().add("qzrReportPage", [this] {
      auto strip = std::make_shared<ReportStripStandIn>();
      strips_.push_back(strip);
      return std::static_pointer_cast<sys::Object>(strip);
    }, "qzrHqBaseView");
  }
  // Registers the panel stand-in under "qzrToolbarMoreView" with the three setters.
  void registerMorePanel() {
    sys::ClassRegistry::shared().add("qzrToolbarMoreView", [] {
      return std::static_pointer_cast<sys::Object>(std::make_shared<MorePanelStandIn>());
    }, "UIView");
    sys::ClassRegistry::shared().add("shelltestMorePanel", nullptr, "UIView");
    sys::Hooks::add<MorePanelStandIn>("shelltestMorePanel", "setNPosition:",
                                      [](MorePanelStandIn& p, const sys::Param& v) { p.position = v.asInt(); });
    sys::Hooks::add<MorePanelStandIn>("shelltestMorePanel", "SetAyGridCell:", [](MorePanelStandIn& p, const sys::Param& v) {
      if (const sys::Value* value = v.asValue()) p.cells = *value;
    });
    sys::Hooks::add<MorePanelStandIn>("shelltestMorePanel", "setPDelegate:",
                                      [](MorePanelStandIn& p, const sys::Param& v) { p.delegate = v.asObject(); });
  }

  // The page as the only page of a tab, laid out in the window.
  template <class T>
  std::shared_ptr<T> showAsRoot(std::shared_ptr<T> page, int32_t tabId) {
    qzrmsg::didSelectNavController(tabId);
    tab(tabId)->setViewControllers({page}, false);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    return page;
  }
  // The page pushed on the current tab.
  template <class T>
  std::shared_ptr<T> showPushed(std::shared_ptr<T> page) {
    current()->pushViewController(page, false);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    return page;
  }
  // Configuration entries set for the test.
  void config(const sys::Value& dict) { setConfig(dict); }

  static sys::Value cellTexts(int count, const std::string& prefix = "qzr_grid_") {
    sys::Value list = sys::Value::array();
    for (int i = 0; i < count; ++i)
      list.push_back(prefix + std::to_string(i) + ".png|功能" + std::to_string(i) + "|" + std::to_string(3200 + i));
    return list;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  std::vector<std::shared_ptr<ReportStripStandIn>> strips_;
};

}  // namespace shelltest
