// The intraday trend chart's whole drawing pass (grid, gradient-filled price area, price and
// average lines, axes, volume bars, cursor with its boxes and the tip box) into a Cairo
// surface at the device scale, on a tablet chart 1000 x 600: an A-share day of 241 points and
// a round-the-clock day of 1,440 points. Prints frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "support/tablet_chart.h"

namespace {

struct TrendBench {
  qzrbench::TabletChart<qzrTrendView> view;
  std::shared_ptr<qzrTrendView>& chart = view.chart;

  // A tablet chart with `points` minutes of a random walk around 11.000, cursor and tips shown.
  TrendBench(int points, const std::string& periods) {
    chart->setPStockInfo(qzrbench::benchStock());

    std::vector<qzrTrendValue> values;
    QzrTrendExtremes extremes;
    int64_t price = 11000, amount = 0, volume = 0;
    uint32_t seed = 12345;
    int32_t high = 11000, low = 11000;
    for (int i = 0; i < points; ++i) {
      seed = seed * 1664525 + 1013904223;
      price = std::max<int64_t>(9000, price + static_cast<int64_t>(seed >> 16) % 41 - 20);
      const int32_t v = 100 + static_cast<int32_t>((seed >> 8) % 5000);
      amount += price * v;
      volume += v;
      qzrTrendValue p;
      p.ulClosePrice = static_cast<uint64_t>(price);
      p.ulAvgPrice = static_cast<uint64_t>(amount / volume);
      p.nTotal_h = v;
      values.push_back(p);
      extremes.nMaxVol = std::max(extremes.nMaxVol, v);
      high = std::max<int32_t>(high, static_cast<int32_t>(price));
      low = std::min<int32_t>(low, static_cast<int32_t>(price));
    }
    TNewTrendHead head{};
    head.nPreClosePrice = 11000;
    head.nHighPrice = high;
    head.nLowPrice = low;
    head.ucDecimal = 2;
    head.ucDivPower = 3;
    chart->setAyTrendValues(std::move(values));
    chart->setTrendHead(head);
    chart->setExtremes(extremes);
    chart->setTrendTimes(periods);
    chart->setNMaxCount(points);
    chart->setBTrendDrawCursor(true);
    chart->setTrendCursor({500, 200});
  }
  void drawOnce() { view.drawOnce(); }
};

void trendBenchRun(benchmark::State& state, int points, const std::string& periods) {
  TrendBench b(points, periods);
  b.drawOnce();
  if (b.chart->TrendCurIndex() <= 0 || b.chart->TrendCurIndex() >= points) {
    state.SkipWithError("the cursor is not on a point");
    return;
  }
  for (auto _ : state) b.drawOnce();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TrendViewDrawing241(benchmark::State& state) { trendBenchRun(state, 241, "09:30|11:30|13:00|15:00|"); }
void BM_TrendViewDrawing1440(benchmark::State& state) { trendBenchRun(state, 1440, "06:00|06:00|"); }

BENCHMARK(BM_TrendViewDrawing241)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendViewDrawing1440)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
