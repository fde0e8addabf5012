// Draws K-line panes of 1,000 visible bars into a Cairo surface at the device scale: a price
// pane (candles, three moving averages, value axis with its inner lines) and an indicator
// pane (MACD bars and lines, value and time axes), at phone (320 x 568) and tablet
// (1024 x 768) sizes, each with the cursor shown. Prints frames per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_obj.h"
#include "charts/qzr_tech_setting.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/device.h"
#include "support/kline_bars.h"
#include "support/qzr_bench.h"

namespace {

constexpr int kBenchBars = 1000;

class BenchBars : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

struct BenchChart {
  std::shared_ptr<BenchBars> owner = std::make_shared<BenchBars>();
  std::shared_ptr<qzrTechObj> pane = std::make_shared<qzrTechObj>();
  gfx::Rect rect;
};

// A pane over the whole surface with all 1,000 bars visible (one-point cells on a phone run
// past the right edge, as a zoomed-out chart's cells would be clipped).
BenchChart benchPane(int32_t id, gfx::Size size, bool pad) {
  ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
  qzrTechSetting::resetForTests();
  BenchChart c;
  c.owner->bars = qzrbench::klineWalk(kBenchBars + 200, 12345);
  c.pane->setTechView(c.owner);
  c.pane->setKLineZhibiao(id);
  c.pane->setKLineAxisStyle(id == kTechKLine ? 2 : 3);
  c.pane->setYAxisWidth(60);
  c.pane->setKLineCellWidth(1);
  c.pane->setKLineWidth(1);
  c.pane->setDiv(3, 2);
  c.rect = gfx::Rect(0, 0, size.width, size.height);
  c.pane->drawBackGround(c.rect, 1);
  const gfx::Rect draw = c.pane->getDrawRect();
  c.pane->setDrawcursor(true, {draw.midX(), draw.midY()}, 700, 200, 200 + kBenchBars);
  return c;
}

void benchDraw(benchmark::State& state, int32_t id, gfx::Size size, bool pad) {
  BenchChart c = benchPane(id, size, pad);
  for (auto _ : state) {
    gfx::CairoContext ctx(size, 2);
    c.pane->drawBackGround(c.rect, 1, ctx);
    c.pane->drawKLine(1, ctx);
    benchmark::DoNotOptimize(ctx);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PricePanePhone(benchmark::State& s) { benchDraw(s, kTechKLine, {320, 340}, false); }
void BM_PricePaneTablet(benchmark::State& s) { benchDraw(s, kTechKLine, {1024, 460}, true); }
void BM_MacdPanePhone(benchmark::State& s) { benchDraw(s, kTechMACD, {320, 200}, false); }
void BM_MacdPaneTablet(benchmark::State& s) { benchDraw(s, kTechMACD, {1024, 280}, true); }
BENCHMARK(BM_PricePanePhone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PricePaneTablet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacdPanePhone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacdPaneTablet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
