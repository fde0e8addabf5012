// A test host for the K-line chart: a plain page filling the key window of the current
// device profile with a chart of one security under a status-bar strip, and an owner that
// records what the chart tells it. Touch helpers turn chart points into screen points.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_value.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace techviewtest {

// Records the owner calls of the chart.
class ChartOwner : public qzrHqBaseViewDelegate {
public:
  void qzrHqView_clickAction(qzrHqBaseView&, int64_t action) override { clicks.push_back(action); }
  void qzrhqView_RequestHisTrend(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& date) override {
    hisTrend.emplace_back(stock ? stock->stockCode().value_or("") : "", date);
  }
  void showHorizenView(qzrHqBaseView&) override { ++horizen; }
  void UpdateData(qzrHqBaseView&) override { ++updates; }

  std::vector<int64_t> clicks;
  std::vector<std::pair<std::string, std::string>> hisTrend;
  int horizen = 0;
  int updates = 0;
};

// The page: the chart fills its view below a 20-point strip.
class TechViewHostPage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "TechViewHostPage"; }
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    auto base = qzrBaseView();
    base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    const gfx::Rect area = base->bounds();
    chart = qzrTechView::create(gfx::Rect(0, 20, area.width(), area.height() - 20));
    chart->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    base->addSubview(chart);
  }
  std::shared_ptr<qzrTechView> chart;
};

struct TechViewHost {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<TechViewHostPage> page;
  std::shared_ptr<qzrTechView> chart;
  std::shared_ptr<ChartOwner> owner = std::make_shared<ChartOwner>();

  void open() {
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    page = std::make_shared<TechViewHostPage>();
    window->setRootViewController(page);
    window->layoutNow();
    chart = page->chart;
    chart->setQzrdelegate(owner);
  }
  void close() {
    if (chart) chart->removeFromSuperview();
    chart.reset();
    page.reset();
    window.reset();
  }
  // A chart point on the screen.
  gfx::Point screen(gfx::Point inChart) const {
    return window->convertToScreen(chart->convertPointTo(inChart, nullptr));
  }
};

// Bars with times 20240101 + i and a gentle zigzag of prices in thousandths.
inline std::vector<qzrTechValue> zigzagBars(int count, int32_t firstClose = 10000) {
  std::vector<qzrTechValue> bars;
  int32_t close = firstClose;
  for (int i = 0; i < count; ++i) {
    qzrTechValue v;
    v.ulTime = 20240101u + static_cast<uint32_t>(i);
    v.nOpenPrice = close;
    close += (i % 7 < 4 ? 60 : -70) + (i % 3) * 5;
    v.nClosePrice = close;
    v.nHighPrice = std::max(v.nOpenPrice, close) + 40;
    v.nLowPrice = std::min(v.nOpenPrice, close) - 30;
    v.ulTotal_h = 100000.0 + 1000.0 * (i % 11);
    v.nVolume = 100;
    bars.push_back(v);
  }
  return bars;
}

}  // namespace techviewtest
