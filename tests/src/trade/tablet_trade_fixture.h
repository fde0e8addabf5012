// Shared pieces of the tablet trade page's tests: charts that record what they load
// (registered under the chart classes' names, whose library lies beside trading), and the
// page made by name as the trading tab's root on the hub harness's tablet.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_grid_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "hub_harness.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace tablettest {

// A chart that records the stocks it is asked to load; the trend chart's cursor is settable.
class ChartStandIn : public qzrHqBaseView {
public:
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override {
    loads.push_back((stock ? stock->stockCode().value_or("<none>") : std::string("<none>")) +
                    (request ? "" : " (no request)"));
  }
  void setStockCode(std::optional<std::string_view> code, int32_t request) override {
    loads.push_back(std::string(code.value_or("<none>")) + (request ? "" : " (no request)"));
  }
  std::vector<std::string> loads;
  bool cursor = false;
};
class TrendStandIn : public ChartStandIn {
public:
  std::string className() const override { return "qzrTrendView"; }
};
class TechStandIn : public ChartStandIn {
public:
  std::string className() const override { return "qzrTechView"; }
};

inline void registerChartStandIns() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addClass<TrendStandIn>("qzrTrendView", "qzrHqBaseView");
  registry.addClass<TechStandIn>("qzrTechView", "qzrHqBaseView");
  sys::Hooks::add<TrendStandIn>("qzrTrendView", "bTrendDrawCursor",
                                [](TrendStandIn& chart) { return sys::Param(chart.cursor); });
}

inline QZRGridRow gridRow(const std::vector<std::string>& cells) {
  QZRGridRow out;
  for (const auto& text : cells) {
    auto cell = std::make_shared<QZRGridData>();
    cell->text = text;
    out.push_back(cell);
  }
  return out;
}

// The hub harness on a tablet with the page as the trading tab's root.
class TabletTradeTest : public hubtest::HubTest {
protected:
  using Page = qzrUITradeViewController_iPad;

  void TearDown() override {
    closePage();
    link_.reset();
    HubTest::TearDown();
  }
  // The tablet with the shipped bundle and an empty configuration, logged in for stocks, the
  // charts' stand-ins registered and the first section's opening already done in this run; the
  // trading link a recording double.
  void prepareLoggedInTablet() {
    qzrSetBundleName("WKVN_iphone");
    setConfig(sys::Value::object());
    useDevice(true);
    setLogin(kQzrLoginStock);
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    registerChartStandIns();
    qzrUITradeViewController_iPad::firstSectionOpened() = true;
  }
  // The tab's root again; the page goes.
  void closePage() {
    if (auto nav = tab(kQzrTabTrade))
      nav->setViewControllers({std::make_shared<hubtest::RecordingPage>("hubtestTabRoot")}, false);
    page.reset();
    settle();
  }
  // The page made by name (as the tab factory makes it), as the trading tab's root, shown.
  void openPage() {
    page = std::dynamic_pointer_cast<Page>(sys::ClassRegistry::shared().create("qzrUITradeViewController_iPad"));
    ASSERT_TRUE(page);
    tab(kQzrTabTrade)->setViewControllers({page}, false);
    root_->bar->setSelectedIndex(3);
    qzrmsg::didSelectNavController(kQzrTabTrade);
    settle();
  }
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  TrendStandIn& trend() { return dynamic_cast<TrendStandIn&>(*page->pTrendView()); }
  TechStandIn& tech() { return dynamic_cast<TechStandIn&>(*page->pTechView()); }

  std::shared_ptr<Page> page;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

}  // namespace tablettest
