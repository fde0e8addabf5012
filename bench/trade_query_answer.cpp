// A trade query list taking a 1,000-row, 14-column answer: the Grid text split into rows
// (the answer object made from the received fields), the index fields read, the title row,
// the cancel-flag column turned into "是"/"否", the profit/loss row colours of the holdings
// page, and the report grid filled with the rows. Each call answers a new request of the
// list (a new request number), as a list takes each answer once. Beside it, the grid filled
// with the same rows made beforehand. Rows per second come from the Google Benchmark run
// (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "comm/qzr_new_ms_parse.h"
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
  // The answer to the request `reqno` names (the field values are views: the texts live in
  // the caller and here).
  qzrNewMSParse::Fields fields(std::string_view reqno) const {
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
  f.grid = std::make_shared<std::string>(queryGridText());
  return f;
}

// The list asks again (a new request number) and takes that request's answer.
void takeAnswer(const QueryFixture& f) {
  const std::string reqno = f.list->nextReqno();
  qzrNewMSParse answer;
  answer.setDictvalue(f.fields(reqno));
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
  // The answer's rows are split, made and filled each call (about 25,600 allocations against
  // the fill's 4,014): about three times the fill alone, warm, on a loaded machine. The
  // fresh row, where a new process's heap grows, only informs.
  c.goal = "ratio<=5";
  c.freshGoal = "-";
  c.referenceName = "the grid filled with the same rows made beforehand";
  c.reference = gridTakesRows();
  qzrbench::compare(std::move(c));
  return qzrbench::runMain(argc, argv);
}
