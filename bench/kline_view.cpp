// The K-line chart view's whole drawing pass (price, volume and indicator panes, buttons'
// layout, cursor with tip box and history button) over 300 visible bars into a Cairo
// surface at the device scale, and a 60-move drag sequence (30 moves towards older bars,
// 30 back) with a drawing pass after every move, as the screen would show it. Prints frames
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_indicator_table.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/clock.h"
#include "platform/ui/event_injector.h"
#include "support/kline_bars.h"
#include "support/tablet_chart.h"

namespace {

constexpr int kViewBenchVisible = 300;

struct ViewBench {
  // A tablet chart with three panes, zoom level 0 and exactly 300 bars' room, cursor shown.
  qzrbench::TabletChart<qzrTechView> view{[] { qzrTechView::setZoomLevel(0); }};
  std::shared_ptr<qzrTechView>& chart = view.chart;

  ViewBench() {
    chart->setStockInfo(qzrbench::benchStock(), 0);
    chart->setTechMapNum(7);
    chart->setKLineZhibiao(kTechMACD);
    chart->setAyTechValue(qzrbench::klineWalk(1200, 777));
    chart->CalculateValue();
    // Width for exactly 300 bars beside the value axis.
    const double width = chart->YAxisWidth() + 2 + kViewBenchVisible * chart->KLineCellWidth();
    chart->setFrame(gfx::Rect(0, 0, width, 600));
    chart->CalculateValue();
    chart->CalculateDrawIndex(kQzrKLineRangeNewest);
    chart->setBTechMoved(true);
  }
  void drawOnce() { view.drawOnce(); }
};

void BM_KLineViewDrawingPass(benchmark::State& state) {
  ViewBench b;
  b.chart->setTechCursorDraw(true);
  b.chart->setTechCursorPoint({b.chart->bounds().midX(), 120});
  b.chart->CalculateDrawIndex(kQzrKLineRangeKeep);
  b.drawOnce();
  if (b.chart->TechEndIndex() - b.chart->TechStartIndex() != kViewBenchVisible) {
    state.SkipWithError("not 300 visible bars");
    return;
  }
  for (auto _ : state) b.drawOnce();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KLineViewDrag60Moves(benchmark::State& state) {
  ViewBench b;
  double t = sys::Clock::now() + 10;
  const gfx::Point start{b.chart->bounds().midX(), 200};
  int64_t frames = 0;
  for (auto _ : state) {
    // 4 points every 0.02 s: two bars per move, 60 bars out and back.
    ui::EventInjector::touchesDown({start}, t);
    gfx::Point p = start;
    for (int i = 0; i < 60; ++i) {
      p.x += i < 30 ? 4 : -4;
      t += 0.02;
      ui::EventInjector::touchesMove({p}, t);
      b.drawOnce();
      ++frames;
    }
    t += 0.02;
    ui::EventInjector::touchesUp({p}, t);
    t += 1;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_KLineViewDrawingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLineViewDrag60Moves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
