// The tick list against qzr-sim in-process on the real quote link, on the virtual clock,
// phone and tablet: a stock's ticks load newest first, page through the grid's scroll ends
// to the day's first trade and back, and every row is the simulator's trade; the answer's
// quote record reaches the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_detail_view.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_ticks.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::settle;

// Counts answers and notes the latest price as it stands at the moment of the callback. The cast
// is needed because the delegate is handed the base view type.
class TickOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView& view) override {
    ++updates;
    if (auto* list = dynamic_cast<qzrDetailView*>(&view)) lastNewPrice = list->GetNewPriceData().nNewPrice;
  }
  int updates = 0;
  int32_t lastNewPrice = 0;
};

// SimQuoteLink supplies the simulator and the link to it, so the fixture adds just the device, the
// window, the list and its owner.
class DetailSimTest : public qzrtest::HomeTest,
                      public ::testing::WithParamInterface<ui::Idiom>,
                      protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(GetParam());
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    // The clock is set before the simulator starts, so the first request is already answered for
    // this minute.
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  // The list may be null if SetUp failed or open() was not called. It is detached and released
  // before the simulator and link stop.
  void TearDown() override {
    if (list) list->removeFromSuperview();
    list.reset();
    window.reset();
    stopSimulator();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The owner is attached before the stock is set, so the first answer is counted. It waits for a
  // count above zero, which works only for the first load on a fresh fixture; later loads compare
  // with a count taken beforehand.
  void open(const std::string& code) {
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->makeKeyAndVisible();
    const double width = ui::isPad() ? 320 : screen.size.width;
    list = qzrDetailView::create(gfx::Rect(0, 64, width, screen.size.height - 64));
    list->setQzrdelegate(owner);
    window->addSubview(list);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    list->setStockInfo(stock, 1);
    ASSERT_TRUE(pumpUntil([&] { return owner->updates > 0; }));
  }
  // Returns false instead of failing, because a scroll that brings no answer is one of the normal
  // ways for paging to end.
  bool waitForAnswer(int before) {
    settle();
    return owner->updates > before;
  }

  // The rows shown are the simulator's trades of the window, newest first.
  void expectWindow(const std::string& code) {
    // Recomputes the day from the simulator, so the clock must not have moved since the answer was
    // served.
    const sim::SimStock& stock = *sim::findSimStock(code);
    const std::vector<sim::SimTick> day = sim::simDayTicks(stock, simulator.market());
    const auto total = static_cast<int64_t>(day.size());
    EXPECT_EQ(list->valuecount(), total);
    const auto& shown = list->ayDetailData();
    const int64_t start = list->nStartPos();
    ASSERT_EQ(static_cast<int64_t>(shown.size()), std::min(list->nMaxCount(), total - start));
    ASSERT_EQ(list->gridView()->ayData().size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // The day runs oldest first and the list newest first. With 500 trades and a start of 40,
      // row 0 is trade 459 and row 1 is trade 458.
      const sim::SimTick& t = day[static_cast<std::size_t>(total - 1 - start - static_cast<int64_t>(i))];
      EXPECT_EQ(shown[i].nstime, sys::sprintf("%02d:%02d:%02d", t.hour, t.minute, t.second)) << start + i;
      EXPECT_EQ(static_cast<int32_t>(shown[i].ulNewPrice), t.price) << start + i;
      EXPECT_EQ(shown[i].nHand, t.volume) << start + i;
      EXPECT_EQ(shown[i].nFlag, t.flag) << start + i;
    }
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrDetailView> list;
  std::shared_ptr<TickOwner> owner = std::make_shared<TickOwner>();

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_P(DetailSimTest, TicksPagedToTheDaysFirstTradeAndBack) {
  open("600000");
  expectWindow("600000");
  const std::vector<sim::SimTick> day = sim::simDayTicks(*sim::findSimStock("600000"), simulator.market());
  // More than two full windows are needed, or the paging below would have too little to walk
  // through.
  ASSERT_GT(static_cast<int64_t>(day.size()), list->nMaxCount() * 2);
  EXPECT_EQ(owner->lastNewPrice, day.back().price) << "the quote record's latest price is the newest trade's";
  // At 10:45 the newest trade lies in the minute before, so the running minute has no trades yet.
  EXPECT_EQ(list->ayDetailData().front().nstime.substr(0, 5), "10:44");
  auto* grid = list->gridView();

  // Scrolls ending at the bottom page towards the day's first trade.
  int moves = 0;
  // The cap of 200 keeps a list that never reaches its end from looping forever.
  while (moves < 200) {
    const int before = owner->updates;
    // Content height less visible height is the furthest scroll offset: 900 points of rows in a
    // 400 point view end at 500.
    const double range = grid->szCenterViewSize().height - grid->centerview()->bounds().size.height;
    const int64_t start = list->nStartPos();
    grid->scrollviewDidRequest({0, range});
    // Paging is over when no answer comes or when the start position stays put. The count rises
    // only for real moves, each of which is checked in full.
    if (!waitForAnswer(before) || list->nStartPos() == start) break;
    ++moves;
    expectWindow("600000");
  }
  EXPECT_GT(moves, 0);
  // The last window starts one past total minus window size, so it is one row short: 500 trades
  // with a window of 30 end at start 471, which shows 29 rows.
  EXPECT_EQ(list->nStartPos(), static_cast<int64_t>(day.size()) - list->nMaxCount() + 1) << "the last window";
  ASSERT_FALSE(list->ayDetailData().empty());
  // The bottom row is the day's very first trade, which carries no side.
  EXPECT_EQ(list->ayDetailData().back().nstime, "09:30:00");
  EXPECT_EQ(list->ayDetailData().back().nFlag, 0);

  // Scrolls ending at the top page back to the newest trade.
  int backs = 0;
  while (backs < 200 && list->nStartPos() > 0) {
    const int before = owner->updates;
    grid->scrollviewDidRequest({0, 0});
    // Unlike on the way down, a missing answer is a failure here, because the loop runs only while
    // newer trades remain above.
    ASSERT_TRUE(waitForAnswer(before));
    ++backs;
    expectWindow("600000");
  }
  EXPECT_EQ(list->nStartPos(), 0);
}

TEST_P(DetailSimTest, AHongKongStockInSharesAndAnIndexWithoutSeconds) {
  open("00700");
  expectWindow("00700");
  EXPECT_EQ(list->GetCurrentStock()->stockType(), sim::kHongKongStock);
  const auto& titles = list->gridView()->ayGridTitle().titles;
  ASSERT_EQ(titles.size(), 4u);
  // The volume column's title tells shares ("量") from hands ("手"); the index below must switch it
  // back on the same list.
  EXPECT_EQ(titles[2]->text, "量");

  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
    shot->writePng(std::filesystem::path(dir) / ("tick_list_sim_" + device + ".png"));
  }

  // There is no break, so the last Shanghai index in the simulator's list is the one used.
  const sim::SimStock* index = nullptr;
  for (const sim::SimStock& s : sim::simStocks())
    if (s.marketType == sim::kShanghaiIndex) index = &s;
  ASSERT_NE(index, nullptr);
  auto stock = qzrStockInfo::create();
  stock->setStockCode(index->code);
  // The first stock has already raised the count, so the wait needs this earlier value to
  // recognise the index's answer.
  const int before = owner->updates;
  list->setStockInfo(stock, 1);
  ASSERT_TRUE(pumpUntil([&] { return owner->updates > before; }));
  ASSERT_FALSE(list->ayDetailData().empty());
  // The exact match on five characters shows that an index row has no seconds, where a stock's row
  // reads like "09:30:00".
  EXPECT_EQ(list->ayDetailData().front().nstime, "10:44");
  EXPECT_EQ(list->gridView()->ayGridTitle().titles[2]->text, "手");
}

INSTANTIATE_TEST_SUITE_P(Devices, DetailSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
