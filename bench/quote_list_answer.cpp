// A quote list taking a list answer of 200 rows and 15 columns with colour bytes: the grid
// text split into rows, one colour per title and cell decoded, titles with their sort codes
// and the sort mark, row types and stock dictionaries, and the report grid filled with the
// window. Beside it, the grid filled with the same rows made beforehand (what is left of the
// work without the list's conversion). Rows per second come from the Google Benchmark run
// (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/crypto.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "quotes/qzr_report_list_view.h"
#include "support/qzr_bench.h"
#include "tests/src/controls/report_grid_sample.h"

namespace {

constexpr int kListRows = 200;

// The answer a list of 200 sample rows arrives as, for the list's current request.
struct ListAnswerFixture {
  std::shared_ptr<qzrReportListView> list;
  std::shared_ptr<qzrNewMSParse> answer;
};

ListAnswerFixture makeListAnswer() {
  ui::resetPlatformState();
  ListAnswerFixture f;
  f.list = qzrReportListView::create(gfx::Rect(0, 0, 320, 480));
  f.list->setReqAction("20192");
  // Answers are handed in directly: off the link's listener list, which would keep the list
  // until the process ends.
  f.list->onSetViewRequest(false);
  f.list->setNqzrHqReq(1);
  const auto titles = qzrsample::quoteTitles();
  const auto rows = qzrsample::quoteRows(kListRows);
  std::string grid, types, colours = std::string(2, '\x01');
  auto addColour = [&](std::size_t k) { colours.push_back(static_cast<char>(k % 3 == 0 ? 0xE0 : k % 3 == 1 ? 0x1C : 0xDB)); };
  for (std::size_t k = 0; k < titles.size(); ++k) {
    grid += (k == 0 ? "名称" : titles[k]->text.substr(0, titles[k]->text.find("↓"))) + "|";
    addColour(k);
  }
  grid += "\r\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t k = 0; k < rows[r]->size(); ++k) {
      grid += (k == 0 ? "SZ." : "") + (*rows[r])[k]->text + "|";
      addColour(r + k);
    }
    grid += "\r\n";
    types += (r ? "|" : "") + std::string(r % 2 ? "4353" : "4609");
  }
  f.answer = std::make_shared<qzrNewMSParse>();
  f.answer->setDictvalue({{"ACTION", "20192"},
                          {"REQNO", f.list->currentReqno()},
                          {"ERRORNO", "0"},
                          {"GRID", grid},
                          {"BINDATA", sys::base64Encode(colours)},
                          {"NEWMARKETNO", types},
                          {"STOCKNAMEINDEX", "0"},
                          {"STOCKCODEINDEX", "14"},
                          {"MAXCOUNT", "3000"}});
  return f;
}

qzrbench::Setup listTakesAnswer() {
  return [] {
    auto f = std::make_shared<ListAnswerFixture>(makeListAnswer());
    return qzrbench::Operation([f] {
      f->list->OnCommNotify(f->answer.get(), nullptr);
      benchmark::DoNotOptimize(f->list->reportView()->ayData().data());
    });
  };
}

qzrbench::Setup gridTakesRows() {
  return [] {
    ui::resetPlatformState();
    auto grid = std::make_shared<QZRUIReportGridView>();
    grid->setFixColCount(1);
    grid->setHaveCode(true);
    grid->setFrame({0, 0, 320, 480});
    auto rows = std::make_shared<std::vector<QZRGridRowPtr>>(qzrsample::quoteRows(kListRows));
    auto titles = std::make_shared<std::vector<QZRGridDataTitlePtr>>(qzrsample::quoteTitles());
    return qzrbench::Operation([grid, rows, titles] {
      grid->CreatePageData(*rows, *titles, 0);
      benchmark::DoNotOptimize(grid->ayData().data());
    });
  };
}

void BM_QuoteListAnswerRows(benchmark::State& state) {
  ListAnswerFixture f = makeListAnswer();
  for (auto _ : state) {
    f.list->OnCommNotify(f.answer.get(), nullptr);
    benchmark::DoNotOptimize(f.list->reportView()->ayData().data());
  }
  state.SetItemsProcessed(state.iterations() * kListRows);
}
BENCHMARK(BM_QuoteListAnswerRows);

}  // namespace

int main(int argc, char** argv) {
  qzrbench::Comparison c;
  c.row = "a 200 x 15 list answer with colour bytes into grid rows, grid filled";
  // Within half a millisecond once warm; the calls in a new process are for information.
  c.goal = "project<=500";
  c.freshGoal = "-";
  c.project = listTakesAnswer();
  c.referenceName = "the grid filled with the same rows made beforehand";
  c.reference = gridTakesRows();
  qzrbench::compare(std::move(c));
  return qzrbench::runMain(argc, argv);
}
