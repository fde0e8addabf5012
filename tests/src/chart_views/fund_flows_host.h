// A stand-in for the tablet stock-detail page's bottom pane, which makes the fund-flow chart:
// the pane fills the lower part of the screen, the chart sits 36 points down in it, gets the
// trend chart's point count (241) and value-axis width (the width of "999.99" in the chart
// font, plus one, as the trend chart's axis takes it) and the stock, and the host records
// what the chart tells its owner.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart_views/qzr_fund_flows_view.h"
#include "charts/qzr_tech_setting.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace fundflowtest {

class FundFlowsOwner : public qzrHqBaseViewDelegate {
public:
  void qzrhqViewNeedsDisplay(qzrHqBaseView&) override { ++needsDisplay; }
  void MoveFenshiCurLine(gfx::Point point) override { moves.push_back(point); }
  void ShowFenshiCurLine(bool show, gfx::Point point) override { shows.emplace_back(show, point); }

  int needsDisplay = 0;
  std::vector<gfx::Point> moves;
  std::vector<std::pair<bool, gfx::Point>> shows;
};

// The trend chart's value-axis width: its widest price text in the chart font, plus one.
inline float trendAxisWidth() {
  return static_cast<float>(
      gfx::FontMetrics::current().measure("999.99", qzrTechSetting::getInstance().drawTxtFont()).width + 1);
}

struct FundFlowsHost {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::View> pane;
  std::shared_ptr<QZRUIFundFlowsView> chart;
  std::shared_ptr<FundFlowsOwner> owner = std::make_shared<FundFlowsOwner>();

  // A key window of the current device with the pane over its lower part (below a trend
  // chart's space), the chart in it; the stock requested when a code is given.
  void open(const std::string& code, double paneHeight = 0) {
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::black());
    window->makeKeyAndVisible();
    const double height = paneHeight > 0 ? paneHeight : (ui::isPad() ? 260 : 200);
    pane = std::make_shared<ui::View>(gfx::Rect(0, screen.size.height - height, screen.size.width, height));
    pane->setBackgroundColor(gfx::Color::grey(0.12));
    window->addSubview(pane);
    chart = QZRUIFundFlowsView::create(gfx::Rect(0, 36, pane->bounds().size.width, pane->bounds().size.height - 36));
    chart->setQzrdelegate(owner);
    chart->setNMaxCount(241);
    chart->setFLeftWidth(trendAxisWidth());
    pane->addSubview(chart);
    if (!code.empty()) chart->setStockCode(code, 1);
  }

  // The pane lets go of the chart (it leaves the quote link's listeners).
  void close() {
    if (chart) chart->removeFromSuperview();
    chart.reset();
    pane.reset();
    window.reset();
  }
};

}  // namespace fundflowtest
