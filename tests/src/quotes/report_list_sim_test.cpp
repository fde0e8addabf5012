// The quote list against qzr-sim in-process on the real quote link, on the virtual clock,
// phone and tablet: a market ranking loads, pages to its end and back through the grid's
// scroll ends, re-sorts on a title tap, refreshes on the link's timer with the same window
// and sort; its rows, their order and their colours are the simulator's. Also pictures of a
// ranking, a sector member list, and the empty-list box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/color_ext.h"
#include "core/qzr_message_box.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_report_list_view.h"
#include "report_list_support.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::settle;
using reportlisttest::RecordingOwner;

class ReportListSimTest : public qzrtest::HomeTest,
                          public ::testing::WithParamInterface<ui::Idiom>,
                          protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(GetParam());
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    if (list) list->removeFromSuperview();
    list.reset();
    window.reset();
    stopSimulator();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The list under a 64-point title area, as the list pages place it.
  void open() {
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::black());
    window->makeKeyAndVisible();
    list = qzrReportListView::create(gfx::Rect(0, 64, screen.size.width, screen.size.height - 64));
    list->setQzrdelegate(owner);
    window->addSubview(list);
  }
  // Asks for a list and waits for its answer.
  void ask(const std::string& action, const std::string& parameter, int64_t sort, bool descending,
           int64_t reportType = 0) {
    list->setNReportType(reportType);
    list->setReqAction(action);
    list->setAccountIndex(sort);
    list->setDirection(descending);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(parameter);
    list->qzrShowNewType();
    const auto before = owner->allData.size();
    list->setStockInfo(stock, 1);
    ASSERT_TRUE(pumpUntil([&] { return owner->allData.size() > before; }));
  }
  // Waits for the answer to a move the grid asked for; false when nothing was sent.
  bool waitForAnswer(std::size_t before) {
    settle();
    return owner->allData.size() > before;
  }

  // The list shows exactly the simulator's window of the market ranking: order, texts and
  // colours.
  void expectRankingWindow(int market, int64_t sort, bool descending) {
    std::vector<sim::SimListRow> rows = sim::simMarketListRows(market, simulator.market().now());
    sim::simSortListRows(rows, sort, descending);
    const auto& shown = list->reportView()->ayData();
    const auto start = static_cast<std::size_t>(list->startindex() - 1);
    ASSERT_EQ(shown.size(), std::min<std::size_t>(static_cast<std::size_t>(list->maxcount()), rows.size() - start));
    EXPECT_EQ(list->valuecount(), static_cast<int64_t>(rows.size()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const sim::SimListRow& expected = rows[start + i];
      const std::vector<std::string> cells = sim::simListCells(expected);
      const std::vector<uint8_t> colours = sim::simListColours(expected);
      const auto& row = *shown[i];
      ASSERT_EQ(row.size(), cells.size());
      EXPECT_EQ(row.back()->text, expected.code) << "row " << start + i;
      const std::string name = cells[0].find('.') != std::string::npos ? sys::split(cells[0], ".")[1] : cells[0];
      EXPECT_EQ(row[0]->text, name);
      for (std::size_t k = 1; k + 1 < cells.size(); ++k) {
        EXPECT_EQ(row[k]->text, cells[k]) << expected.code << " column " << k;
        EXPECT_EQ(row[k]->textColor, colorWithChar(static_cast<std::int8_t>(colours[k]))) << expected.code << " " << k;
      }
      EXPECT_EQ(list->ayStockData()[i]["Code"], expected.code);
      EXPECT_EQ(list->ayStockData()[i]["StockType"], std::to_string(expected.marketType));
    }
  }

  void writePicture(const std::string& name) {
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
      shot->writePng(std::filesystem::path(dir) / (name + "_" + device + ".png"));
    }
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrReportListView> list;
  std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_P(ReportListSimTest, ARankingPagedToItsEndAndBackThenResorted) {
  open();
  ask("20192", "4097", 0, true);
  expectRankingWindow(0x1001, 0, true);
  const int64_t total = list->valuecount();
  ASSERT_GT(total, list->maxcount() * 2);
  auto* grid = list->reportView();

  // Scrolls ending at the bottom page forward until the last window.
  int moves = 0;
  while (moves < 100) {
    const auto before = owner->allData.size();
    const double range = grid->szCenterViewSize().height - grid->centerview()->bounds().size.height;
    grid->scrollviewDidRequest({0, range});
    if (!waitForAnswer(before)) break;
    ++moves;
    expectRankingWindow(0x1001, 0, true);
  }
  EXPECT_GT(moves, 0);
  EXPECT_EQ(list->startindex(), total - list->maxcount() + 1) << "the last window";
  EXPECT_EQ(grid->indexStarPos(), list->startindex());

  // Scrolls ending at the top page back to the first row.
  int backs = 0;
  while (backs < 100 && list->startindex() > 1) {
    const auto before = owner->allData.size();
    grid->scrollviewDidRequest({0, 0});
    ASSERT_TRUE(waitForAnswer(before));
    ++backs;
    expectRankingWindow(0x1001, 0, true);
  }
  EXPECT_EQ(list->startindex(), 1);

  // A tap on the volume title sorts by volume, descending, then ascending.
  for (bool descending : {true, false}) {
    QZRGridDataTitlePtr volume;
    std::int64_t column = -1;
    const auto& titles = grid->ayGridTitle().titles;
    for (std::size_t k = 0; k < titles.size(); ++k) {
      if (titles[k]->tag == 2) {
        volume = titles[k];
        column = static_cast<std::int64_t>(k);
      }
    }
    ASSERT_TRUE(volume);
    const auto before = owner->allData.size();
    grid->qzrGridView_didClickTitle(nullptr, column, volume);
    ASSERT_TRUE(waitForAnswer(before));
    EXPECT_EQ(list->accountIndex(), 2);
    EXPECT_EQ(list->direction(), descending);
    expectRankingWindow(0x1001, 2, descending);
    EXPECT_EQ(grid->ayGridTitle().titles[static_cast<std::size_t>(column)]->text, descending ? "总手↓" : "总手↑");
  }
}

TEST_P(ReportListSimTest, RefreshTicksResendTheSameWindowAndSort) {
  qzrTechSetting::getInstance().setNRequestTimer(3);
  open();
  ask("20192", "4353", 6, false);
  const auto before = owner->allData.size();
  const auto& grid = list->reportView();
  grid->scrollviewDidRequest({0, grid->szCenterViewSize().height - grid->centerview()->bounds().size.height});
  ASSERT_TRUE(waitForAnswer(before));
  const int64_t start = list->startindex();
  ASSERT_GT(start, 1);

  // The market moves on; each refresh answer shows the new minute in the same window.
  for (int tick = 0; tick < 3; ++tick) {
    simulator.market().advance(1);
    const auto answers = owner->allData.size();
    // Virtual time runs on to the link's next refresh tick.
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return owner->allData.size() > answers; }, 30));
    std::vector<sim::RequestRecord> lists;
    for (const auto& record : simulator.requests())
      if (record.request.action == 20192) lists.push_back(record);
    ASSERT_FALSE(lists.empty());
    const sim::SimRequest& last = lists.back().request;
    EXPECT_EQ(last.field("StartPos"), std::to_string(start));
    EXPECT_EQ(last.field("AccountIndex"), "6");
    EXPECT_EQ(last.field("Direction"), "0");
    EXPECT_EQ(list->startindex(), start);
    expectRankingWindow(sim::kShanghaiAShare, 6, false);
  }
}

TEST_P(ReportListSimTest, SectorMembersAndTheirIndexRow) {
  open();
  const sim::SimSector& sector = sim::simSectors().front();
  ask("20199", sector.code, 0, true, 5);
  ASSERT_EQ(owner->sectorInfos.size(), 1u);
  const auto& info = owner->sectorInfos[0];
  EXPECT_EQ(info.cells.front()->text, sector.name);
  EXPECT_EQ(info.stockType, std::to_string(sim::kSimSectorIndexType));
  ASSERT_EQ(info.counts.size(), 3u);
  int members = 0;
  for (const auto& count : info.counts) members += sys::intValue(count);
  EXPECT_EQ(members, static_cast<int>(sector.members.size()));
  EXPECT_EQ(list->valuecount(), static_cast<int64_t>(sector.members.size()));
  const std::size_t shown = std::min<std::size_t>(sector.members.size(), static_cast<std::size_t>(list->maxcount()));
  EXPECT_EQ(list->reportView()->ayData().size(), shown);
  // Choosing the first shown row gives its own market type, not the index row's.
  list->reportView()->setSelectRow(0);
  ASSERT_FALSE(owner->chosen.empty());
  EXPECT_EQ(owner->chosen.back()->stockCode(), list->ayStockData()[0]["Code"].get<std::string>());
  EXPECT_EQ(std::to_string(owner->chosen.back()->stockType()), list->ayStockData()[0]["StockType"].get<std::string>());
  writePicture("quote_list_sector");
}

TEST_P(ReportListSimTest, ListFaultsReachTheUserAndANewRequestRecovers) {
  open();
  simulator.lists().setFault(20192, {sim::SimListFault::Empty, ""});
  list->setReqAction("20192");
  auto stock = qzrStockInfo::create();
  stock->setStockCode("4353");
  list->setStockInfo(stock, 1);
  settle();
  EXPECT_FALSE(list->bRequest());
  EXPECT_TRUE(list->reqAction().empty());
  if (!ui::isPad()) {
    ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
    EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "查无相应的排名数据!");
    writePicture("quote_list_empty");
    QZRUIMessageBox::openBoxes().back()->hide();
  }
  simulator.lists().clear();
  ask("60", "600000,000001,600519", 9, false);
  ASSERT_EQ(list->ayStockData().size(), 3u);
  EXPECT_EQ(list->ayStockData()[1]["Name"], "平安银行");
  EXPECT_EQ(list->ayStockData()[2]["Code"], "600519");
}

TEST_P(ReportListSimTest, RankingPicture) {
  open();
  ask("20192", "4097", 0, true);
  list->setCurrentIndex(2);
  list->reportView()->setSelectRow(2);
  writePicture("quote_list_ranking");
  // Sorted by the latest price, ascending: the arrow moves to that title.
  ask("20192", "4097", 8, false);
  writePicture("quote_list_by_price");
}

INSTANTIATE_TEST_SUITE_P(Devices, ReportListSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
