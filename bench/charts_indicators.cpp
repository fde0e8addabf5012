// The indicators beside TA-Lib over the same 100,000 bars: each comparison times one
// calculation of a pane (every line over every bar) against the TA-Lib functions that
// compute the same indicator. Built as bench_charts_indicators_talib when TA-Lib is
// available (scripts/bench.sh builds it); without it the rows print no reference. Every
// indicator is also timed alone over 10,000 and 100,000 bars.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/qzr_tech_pane.h"
#include "platform/sys/home.h"
#include "support/qzr_bench.h"

#ifdef QZR_BENCH_HAVE_TALIB
#include <ta_libc.h>
#endif

namespace {

constexpr int kBars = 100000;

std::vector<qzrTechValue> makeBars(int n) {
  std::vector<qzrTechValue> bars(static_cast<std::size_t>(n));
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  int32_t close = 10000;
  for (auto& b : bars) {
    const int32_t open = close;
    close += static_cast<int32_t>(next() % 201) - 100;
    if (close < 100) close = 100;
    b.ulTime = 20150105;
    b.nOpenPrice = open;
    b.nClosePrice = close;
    b.nHighPrice = std::max(open, close) + static_cast<int32_t>(next() % 60);
    b.nLowPrice = std::max(1, std::min(open, close) - static_cast<int32_t>(next() % 70));
    b.ulTotal_h = 100000 + next() % 50000;
    b.nVolume = 1;
  }
  return bars;
}

void useTemporaryHome() {
  static const bool done = [] {
    sys::Home::setRoot(std::filesystem::temp_directory_path() / "qzr-bench-home");
    return true;
  }();
  (void)done;
}

class Owner : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

struct PaneUnderTest {
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  qzrTechPane pane;
};

// The project's side: a pane showing `id` with the given parameters and lines (lines below
// 0: the indicator's default parameter set).
qzrbench::Setup paneSetup(int32_t id, std::vector<int32_t> params, int32_t lines, int bars = kBars) {
  return [=]() -> qzrbench::Operation {
    useTemporaryHome();
    auto t = std::make_shared<PaneUnderTest>();
    t->owner->bars = makeBars(bars);
    t->pane.setTechView(t->owner);
    t->pane.setKLineZhibiao(id);
    if (lines >= 0) {
      qzrtechParamSet set;
      set.setValueNums(lines);
      set.ayParams() = params;
      t->pane.setTechParamSet(set);
    }
    // The output lines made before timing, as TA-Lib's output arrays are.
    t->pane.reserveLines();
    return [t] {
      t->pane.CalculateParamValues();
      benchmark::DoNotOptimize(t->pane.ayParamsValue().data());
      benchmark::ClobberMemory();
    };
  };
}

#ifdef QZR_BENCH_HAVE_TALIB
// The mark of a bar without a value, in the reference's lines as in the pane's.
constexpr double kNoValue = 2147483647;

// a when c holds, otherwise b, by a mask rather than a branch.
double select(bool c, double a, double b) {
  const uint64_t mask = -static_cast<uint64_t>(c);
  return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) | (std::bit_cast<uint64_t>(b) & ~mask));
}

// The same bars as TA-Lib reads them, with room for up to four output lines.
struct TaInputs {
  std::vector<double> open, high, low, close, volume;
  std::vector<double> out[4];
  int begin = 0, count = 0;
  int end() const { return static_cast<int>(close.size()) - 1; }
};

std::shared_ptr<TaInputs> taInputs() {
  static const bool initialised = TA_Initialize() == TA_SUCCESS;
  (void)initialised;
  auto in = std::make_shared<TaInputs>();
  for (const qzrTechValue& b : makeBars(kBars)) {
    in->open.push_back(b.nOpenPrice);
    in->high.push_back(b.nHighPrice);
    in->low.push_back(b.nLowPrice);
    in->close.push_back(b.nClosePrice);
    in->volume.push_back(b.ulTotal_h);
  }
  for (auto& o : in->out) o.assign(in->close.size(), 0.0);
  return in;
}

template <class Call>
qzrbench::Setup taSetup(Call call) {
  return [call]() -> qzrbench::Operation {
    auto in = taInputs();
    return [in, call] {
      call(*in);
      benchmark::DoNotOptimize(in->out[0].data());
      benchmark::ClobberMemory();
    };
  };
}
#endif

// One row of the table: the project's pane beside the TA-Lib calls of the same indicator.
template <class Call>
void row(std::string name, std::string goal, qzrbench::Setup project, std::string referenceName, Call call) {
  qzrbench::Comparison c;
  c.row = std::move(name);
  c.goal = std::move(goal);
  c.project = std::move(project);
  c.referenceName = std::move(referenceName);
#ifdef QZR_BENCH_HAVE_TALIB
  c.reference = taSetup(call);
#else
  (void)call;
  c.missingReason = "built without TA-Lib (scripts/bench.sh builds bench_charts_indicators_talib)";
#endif
  qzrbench::compare(std::move(c));
}

#ifdef QZR_BENCH_HAVE_TALIB
#define TA_CALL(...) [](TaInputs& t) { __VA_ARGS__; }
#else
#define TA_CALL(...) nullptr
#endif

void registerComparisons() {
  const std::string goal = "ratio<=1.0";
  row("BOLL(20,2), 100,000 bars", goal, paneSetup(kTechBOLL, {20, 2}, 3), "TA-Lib BBANDS(20,2,2,SMA)",
      TA_CALL(TA_BBANDS(0, t.end(), t.close.data(), 20, 2, 2, TA_MAType_SMA, &t.begin, &t.count,
                        t.out[0].data(), t.out[1].data(), t.out[2].data())));
  row("BOLL(200,2), 100,000 bars", goal, paneSetup(kTechBOLL, {200, 2}, 3), "TA-Lib BBANDS(200,2,2,SMA)",
      TA_CALL(TA_BBANDS(0, t.end(), t.close.data(), 200, 2, 2, TA_MAType_SMA, &t.begin, &t.count,
                        t.out[0].data(), t.out[1].data(), t.out[2].data())));
  row("WR(100), 100,000 bars", goal, paneSetup(kTechWR, {100}, 1), "TA-Lib WILLR(100)",
      TA_CALL(TA_WILLR(0, t.end(), t.high.data(), t.low.data(), t.close.data(), 100, &t.begin, &t.count,
                       t.out[0].data())));
  row("CCI(14), 100,000 bars", goal, paneSetup(kTechCCI, {14}, 1), "TA-Lib CCI(14)",
      TA_CALL(TA_CCI(0, t.end(), t.high.data(), t.low.data(), t.close.data(), 14, &t.begin, &t.count,
                     t.out[0].data())));
  row("MA(5,10,20), 100,000 bars", goal, paneSetup(kTechKLine, {5, 10, 20, 60, 120}, 3), "TA-Lib SMA 5, 10, 20",
      TA_CALL(const int periods[] = {5, 10, 20};
              for (int k = 0; k < 3; ++k) TA_SMA(0, t.end(), t.close.data(), periods[k], &t.begin, &t.count,
                                                 t.out[k].data())));
  row("ROC(12), 100,000 bars", goal, paneSetup(kTechROC, {12}, 1), "TA-Lib ROC(12)",
      TA_CALL(TA_ROC(0, t.end(), t.close.data(), 12, &t.begin, &t.count, t.out[0].data())));
  // TA-Lib's ADXR computes the true range, both directional movements and DI lines, DX and
  // ADX on its way, each once: the same work as the pane's four lines. Calling PLUS_DI,
  // MINUS_DI and ADX besides would repeat that work and flatter the pane.
  row("DMI(7), 100,000 bars", goal, paneSetup(kTechDMI, {7}, 4), "TA-Lib ADXR(7) (+DI, -DI and ADX computed on its way)",
      TA_CALL(TA_ADXR(0, t.end(), t.high.data(), t.low.data(), t.close.data(), 7, &t.begin, &t.count, t.out[0].data())));
  // KDJ: a window of N + 1 bars, and K and D smoothed by 1/3 per bar, which is TA-Lib's
  // exponential average of period 5; J = 3K - 2D, which TA-Lib has no line for, is made from
  // its two lines as the pane makes it.
  row("KDJ(9), 100,000 bars", goal, paneSetup(kTechKDJ, {9}, 3), "TA-Lib STOCH(10,5,EMA,5,EMA) and J = 3K - 2D",
      TA_CALL(TA_STOCH(0, t.end(), t.high.data(), t.low.data(), t.close.data(), 10, 5, TA_MAType_EMA, 5,
                       TA_MAType_EMA, &t.begin, &t.count, t.out[0].data(), t.out[1].data());
              for (int k = 0; k < t.count; ++k) t.out[2][k] = 3 * t.out[0][k] - 2 * t.out[1][k]));
  row("RSI(6,12,24), 100,000 bars", goal, paneSetup(kTechRSI, {6, 12, 24}, 3), "TA-Lib RSI 6, 12, 24",
      TA_CALL(const int periods[] = {6, 12, 24};
              for (int k = 0; k < 3; ++k) TA_RSI(0, t.end(), t.close.data(), periods[k], &t.begin, &t.count,
                                                 t.out[k].data())));
  row("MACD(9,12,26), 100,000 bars", goal, paneSetup(kTechMACD, {9, 12, 26}, 3), "TA-Lib MACD(12,26,9)",
      TA_CALL(TA_MACD(0, t.end(), t.close.data(), 12, 26, 9, &t.begin, &t.count, t.out[0].data(), t.out[1].data(),
                      t.out[2].data())));
  row("OBV, 100,000 bars", goal, paneSetup(kTechOBV, {}, 1), "TA-Lib OBV",
      TA_CALL(TA_OBV(0, t.end(), t.close.data(), t.volume.data(), &t.begin, &t.count, t.out[0].data())));
  // The pane's four SAR lines: the SAR, its direction (the close at or above the SAR) and the
  // SAR split into rising and falling bars. TA-Lib gives the SAR; the other three lines are
  // made from it as the pane makes them.
  row("SAR(4), 100,000 bars", goal, paneSetup(kTechSAR, {4}, 4),
      "TA-Lib SAR(0.02,0.2), its direction and the rising and falling lines",
      TA_CALL(TA_SAR(0, t.end(), t.high.data(), t.low.data(), 0.02, 0.2, &t.begin, &t.count, t.out[0].data());
              for (int k = 0; k < t.count; ++k) {
                // Selects without branches, as the pane's lines are chosen.
                const double sar = t.out[0][k];
                const bool up = t.close[static_cast<std::size_t>(t.begin + k)] >= sar, shown = sar > 0;
                t.out[1][k] = up ? 1.0 : 0.0;
                t.out[2][k] = select(up & shown, sar, kNoValue);
                t.out[3][k] = select(!up & shown, sar, kNoValue);
              }));

  // A three-line indicator in a new process: no allocation after its first calculation.
  qzrbench::churn("MA(5,10,20), 100,000 bars", paneSetup(kTechKLine, {5, 10, 20, 60, 120}, 3));
}

// Every indicator alone, in bars per second.
void Indicator(benchmark::State& state) {
  const qzrbench::Operation op =
      paneSetup(static_cast<int32_t>(state.range(0)), {}, -1, static_cast<int>(state.range(1)))();
  for (auto _ : state) op();
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void indicatorArgs(benchmark::internal::Benchmark* b) {
  for (const qzrTechIndicator& indicator : qzrTechIndicators()) {
    if (!indicator.calculate) continue;
    for (int bars : {10000, 100000}) b->Args({indicator.id, bars});
  }
}

BENCHMARK(Indicator)->Apply(indicatorArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  registerComparisons();
  return qzrbench::runMain(argc, argv);
}
