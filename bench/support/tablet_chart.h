// A chart view on a tablet window for the chart drawing benchmarks: set up as the screen
// shows it, drawn whole into a Cairo surface at the device scale, and let go the way a page
// leaves it (its requests and panels end in onSetViewRequest(false) and
// removeFromSuperview, never in its destructor).
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "charts/qzr_tech_setting.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace qzrbench {

template <class ChartView>
struct TabletChart {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ChartView> chart;

  // A chart of 1000 x 600 on a visible tablet window, indicator settings as shipped;
  // `beforeCreate` runs just before the chart is made (for class-wide settings it reads).
  explicit TabletChart(const std::function<void()>& beforeCreate = {}) {
    ui::Device::current().setIdiom(ui::Idiom::Pad);
    qzrTechSetting::resetForTests();
    if (beforeCreate) beforeCreate();
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    chart = ChartView::create(gfx::Rect(0, 0, 1000, 600));
    window->addSubview(chart);
  }
  ~TabletChart() {
    chart->onSetViewRequest(false);
    chart->removeFromSuperview();
  }
  TabletChart(const TabletChart&) = delete;
  TabletChart& operator=(const TabletChart&) = delete;

  // One whole drawing pass, the chart's bounds at the device scale.
  void drawOnce() {
    gfx::CairoContext ctx({chart->bounds().width(), chart->bounds().height()}, 2);
    chart->drawRect(ctx, chart->bounds());
    benchmark::DoNotOptimize(ctx);
  }
};

// The stock the chart benchmarks show: 600000, a Shanghai A-share (type 4353).
inline std::shared_ptr<qzrStockInfo> benchStock() {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  stock->setStockType(4353);
  return stock;
}

}  // namespace qzrbench
