// A trade query list taking a 1,000-row, 14-column answer: the Grid text split into rows
// (the answer object made from the received fields), the index fields read, the title row,
// the cancel-flag column turned into "是"/"否", the profit/loss row colours of the holdings
// page, and the report grid filled with the rows. Beside it, the grid filled with the same
// rows made beforehand. Rows per second come from the Google Benchmark run
// (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_report_grid_view.h"
#include "platform/ui/application.h"
#include "support/qzr_bench.h"
#include "trade/qzr_trade_search_view.h"

namespace {

constexpr int kQueryRows = 1000;
constexpr int kQueryColumns = 14;

// The holdings answer as it arrives: titles, then rows with a profit/loss column (every
// third a loss) and a cancel-flag column.
std::string queryGridText() {
  std::string grid;
  for (int c = 0; c < kQueryColumns; ++c) grid += fmt::format("标题{}|", c);
  grid += "\r\n";
  for (int r = 0; r < kQueryRows; ++r) {
    for (int c = 0; c < kQueryColumns; ++c) {
      if (c == 0) grid += fmt::format("{:06}|", 600000 + r);
      else if (c == 7) grid += fmt::format("{}{}.{:02}|", r % 3 == 0 ? "-" : "", r * 7 % 1000, r % 100);
      else if (c == 9) grid += r % 2 ? "1|" : "否|";
      else grid += fmt::format("{}.{:02}|", r * 13 % 10000, c);
    }
    grid += "\r\n";
  }
  return grid;
}

struct QueryFixture {
  std::shared_ptr<qzrTradeSearchView> list;
  std::shared_ptr<std::string> grid;
  std::string reqno;  // the field values are views: the texts live here
  qzrNewMSParse::Fields fields() const {
    return {{"ACTION", "117"},      {"REQNO", reqno},                  {"ERRORNO", "0"},  {"GRID", *grid},
            {"MAXCOUNT", "1000"},   {"STOCKCODEINDEX", "0"},           {"YKINDEX", "7"},  {"DRAWINDEX", "9"},
            {"ACCOUNTINDEX", "10"}};
  }
};

QueryFixture makeQuery() {
  ui::resetPlatformState();
  QueryFixture f;
  f.list = std::make_shared<qzrTradeSearchView>();
  f.list->setNMsgType(3822);
  f.list->setFrame(gfx::Rect(0, 0, 320, 480));
  f.list->setReqAction("117");
  f.list->setNqzrReqNo(1);
  f.grid = std::make_shared<std::string>(queryGridText());
  f.reqno = qzrMakeReqno(*f.list, 1);
  return f;
}

void takeAnswer(const QueryFixture& f) {
  qzrNewMSParse answer;
  answer.setDictvalue(f.fields());
  f.list->OnCommNotify(&answer, nullptr);
  benchmark::DoNotOptimize(f.list->pGridView()->ayData().data());
}

qzrbench::Setup listTakesAnswer() {
  return [] {
    auto f = std::make_shared<QueryFixture>(makeQuery());
    return qzrbench::Operation([f] { takeAnswer(*f); });
  };
}

qzrbench::Setup gridTakesRows() {
  return [] {
    auto f = std::make_shared<QueryFixture>(makeQuery());
    takeAnswer(*f);
    auto rows = std::make_shared<std::vector<QZRGridRowPtr>>(f->list->pGridView()->ayData());
    auto titles = std::make_shared<std::vector<QZRGridDataTitlePtr>>(f->list->ayTitle());
    return qzrbench::Operation([f, rows, titles] {
      f->list->pGridView()->CreatePageData(*rows, *titles, 0);
      benchmark::DoNotOptimize(f->list->pGridView()->ayData().data());
    });
  };
}

void BM_TradeQueryAnswerRows(benchmark::State& state) {
  QueryFixture f = makeQuery();
  takeAnswer(f);
  if (f.list->pGridView()->ayData().size() != kQueryRows) {
    state.SkipWithError("the list did not take the answer");
    return;
  }
  for (auto _ : state) takeAnswer(f);
  state.SetItemsProcessed(state.iterations() * kQueryRows);
}
BENCHMARK(BM_TradeQueryAnswerRows);

}  // namespace

int main(int argc, char** argv) {
  qzrbench::Comparison c;
  c.row = "a 1,000 x 14 trade query answer into grid rows (flag and colour rules), grid filled";
  c.project = listTakesAnswer();
  c.referenceName = "the grid filled with the same rows made beforehand";
  c.reference = gridTakesRows();
  qzrbench::compare(std::move(c));
  return qzrbench::runMain(argc, argv);
}
