// The K-line chart's data path for one answer: a 5,000-bar action-64 answer is parsed by the
// answer object, its rows and year bytes decoded, merged into 5,000 held bars (half of the
// answer older bars, half the held bars' times again with larger volumes), then three panes
// (price, volume, MACD) recompute their values over the merged list. KLineChartAnswer runs
// the same answer through the chart view itself (dealParse: head, quote record, bars, merge,
// the three panes' values, the value-axis width, the pane layout and the visible range).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_kline_bars.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_pane.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/crypto.h"
#include "platform/sys/home.h"

namespace {

constexpr int kHeld = 5000;
constexpr int kAnswer = 5000;

// Minute bars numbered from 0: time, prices and volume from the index.
QzrKLineRow rowAt(int i, uint32_t volume) {
  const int32_t base = 10000 + (i * 37) % 900;
  return {static_cast<uint32_t>(1'000'000 + i), base, base + 60, base - 70, base + 10, volume};
}

class BenchOwner : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

struct KLineData {
  std::shared_ptr<BenchOwner> owner = std::make_shared<BenchOwner>();
  std::vector<qzrTechValue> held;
  std::shared_ptr<const std::string> answer;  // as the link hands it on
  std::vector<std::unique_ptr<qzrTechPane>> panes;
};

std::unique_ptr<KLineData> makeData() {
  sys::Home::setRoot(std::filesystem::temp_directory_path() / "qzr-bench-home");
  auto d = std::make_unique<KLineData>();
  // Held: bars 2500 .. 7499. Answer: bars 0 .. 4999, of which 2500 .. 4999 come again.
  std::vector<QzrKLineRow> heldRows, answerRows;
  for (int i = 0; i < kHeld; ++i) heldRows.push_back(rowAt(2500 + i, 100));
  for (int i = 0; i < kAnswer; ++i) answerRows.push_back(rowAt(i, 200));
  const std::string heldGrid = sys::base64Decode(qzrFormatKLineGrid(heldRows)).value_or("");
  qzrAppendKLineBars(d->held, heldGrid, std::string(kHeld, '\x7E'), 100);

  TNewKLineHead head{};
  head.ucDecimal = 2;
  head.ucDivPower = 3;
  std::string records;
  qzrAppendBodyRecord(records, "ErrorNo", "0");
  qzrAppendBodyRecord(records, "Volume", "100");
  qzrAppendBodyRecord(records, "BinData", qzrFormatKLineHead("浦发银行", head));
  qzrAppendBodyRecord(records, "Grid", qzrFormatKLineGrid(answerRows));
  qzrAppendBodyRecord(records, "price", qzrFormatKLineYears(std::vector<uint8_t>(kAnswer, 126)));
  QzrFrameFields fields;
  fields.action = 64;
  const std::string frame = qzrEncodeFrame(fields, records).value_or("");
  d->answer = std::make_shared<const std::string>(
      qzrReceiveAnswerPayload(std::string_view(frame).substr(kQzrFrameHeadLength), 16).buffer);

  for (int32_t id : {1900, 1901, 1902}) {
    auto pane = std::make_unique<qzrTechPane>();
    pane->setTechView(d->owner);
    pane->setKLineZhibiao(id);
    pane->setDiv(3, 2);
    pane->setKLineCellWidth(5);
    pane->drawBackGround(gfx::Rect(0, 0, 1024, 240), 1.0);
    d->panes.push_back(std::move(pane));
  }
  return d;
}

void KLineAnswerMerge(benchmark::State& state) {
  auto d = makeData();
  for (auto _ : state) {
    state.PauseTiming();
    d->owner->bars = d->held;
    state.ResumeTiming();
    qzrNewMSParse answer;
    answer.setActionAns2013(d->answer);
    const std::string grid = answer.GetNSDataBase64("Grid").value_or("");
    const std::string years = answer.GetNSDataBase64("price").value_or("");
    qzrAppendKLineBars(d->owner->bars, grid, years, answer.GetIntByName("Volume"));
    qzrMergeKLineBars(d->owner->bars);
    const auto count = static_cast<int32_t>(d->owner->bars.size());
    for (auto& pane : d->panes) {
      pane->setDrawcursor(false, gfx::Point{0, 0}, -1, count - 200, count);
    }
    benchmark::DoNotOptimize(d->panes.back()->MaxValue());
  }
  state.counters["bars"] = static_cast<double>(d->owner->bars.size());
}

BENCHMARK(KLineAnswerMerge)->Unit(benchmark::kMicrosecond);

void KLineChartAnswer(benchmark::State& state) {
  auto d = makeData();
  auto chart = qzrTechView::create(gfx::Rect(0, 0, 1024, 480));
  chart->setTechMapNum(kQzrKLinePricePane | kQzrKLineVolumePane | kQzrKLineIndicatorPane);
  chart->setKLineZhibiao(kTechMACD);
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  stock->setStockType(4353);
  chart->setPStockInfo(stock);
  // A drawing pass leaves each pane its visible window (the newest 200 bars here).
  chart->setAyTechValue(d->held);
  for (const auto& pane : {chart->TechObjPKLine(), chart->TechObjVol(), chart->TechObjMACD()}) {
    pane->setDrawcursor(false, gfx::Point{0, 0}, -1, kHeld - 200, kHeld);
  }
  for (auto _ : state) {
    state.PauseTiming();
    chart->setAyTechValue(d->held);
    state.ResumeTiming();
    qzrNewMSParse answer;
    answer.setActionAns2013(d->answer);
    chart->dealParse(answer, true);  // as read from the cache: no cache write
    benchmark::DoNotOptimize(chart->TechObjMACD()->MaxValue());
  }
  state.counters["bars"] = static_cast<double>(chart->ayTechValue().size());
  chart->onSetViewRequest(false);
}

BENCHMARK(KLineChartAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
