// Every indicator over 10,000 and 100,000 bars, in bars per second, beside a plain
// double-precision moving average over the same bars as a baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "charts/qzr_tech_obj.h"
#include "platform/sys/home.h"

namespace {

std::vector<qzrTechValue> makeBars(int n) {
  std::vector<qzrTechValue> bars(static_cast<std::size_t>(n));
  uint32_t seed = 12345;
  int32_t close = 10000;
  for (auto& b : bars) {
    seed = seed * 1103515245u + 12345u;
    close += static_cast<int32_t>(seed >> 16) % 201 - 100;
    if (close < 100) close = 100;
    b.ulTime = 20150105;
    b.nOpenPrice = close - 20;
    b.nHighPrice = close + 60;
    b.nLowPrice = close - 70;
    b.nClosePrice = close;
    b.ulTotal_h = 100000 + (seed >> 20);
    b.nVolume = 1;
  }
  return bars;
}

class Owner : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechObj&) override { return bars; }
};

void useTemporaryHome() {
  static const bool done = [] {
    const auto root = std::filesystem::temp_directory_path() / "qzr-bench-home";
    sys::Home::setRoot(root);
    return true;
  }();
  (void)done;
}

void Indicator(benchmark::State& state) {
  useTemporaryHome();
  auto owner = std::make_shared<Owner>();
  owner->bars = makeBars(static_cast<int>(state.range(1)));
  qzrTechObj pane;
  pane.setTechView(owner);
  pane.setKLineZhibiao(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    pane.CalculateParamValues();
    benchmark::DoNotOptimize(pane.ayParamsValue().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
  state.SetLabel(pane.techName());
}

void BaselineMovingAverage(benchmark::State& state) {
  const auto bars = makeBars(static_cast<int>(state.range(0)));
  std::vector<double> out(bars.size());
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      sum += bars[i].nClosePrice;
      if (i >= 20) sum -= bars[i - 20].nClosePrice;
      out[i] = sum / 20;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void indicatorArgs(benchmark::internal::Benchmark* b) {
  for (int id = 1900; id <= 1921; ++id) {
    if (id == 1919) continue;  // EXPMA has no calculation
    for (int bars : {10000, 100000}) b->Args({id, bars});
  }
}

}  // namespace

BENCHMARK(Indicator)->Apply(indicatorArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BaselineMovingAverage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
