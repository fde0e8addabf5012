// The information engine against qzr-sim in-process on the real quote link: the root menu,
// a column's list and its second page, an article, the brand's road (44151, 44152), and the
// quote link's listeners back where they were once the engines are closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/home.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_info_base.h"
#include "info_main_title.h"

namespace {

using qzrtest::pumpUntil;

// Keeps the rows of the latest delivery and counts deliveries. One object can serve several
// engines in turn, so the count, not the rows, tells the helpers below that a fresh answer has
// come.
struct InfoRows : qzrInfoDelegate {
  void SetInfoData(const qzrInfoItems& rows) override {
    last = rows;
    ++calls;
  }
  qzrInfoItems last;
  int calls = 0;
};

class InfoSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  // The simulator is stopped while the test home still exists, the reverse of the order in SetUp.
  void TearDown() override {
    stopSimulator();
    HomeTest::TearDown();
  }

  // Sends the engine's request and waits for its rows.
  bool ask(qzrInfoBase& engine, InfoRows& rows, const std::optional<std::string>& id) {
    // The count is read before the request goes out, so an answer delivered while GetMenu is still
    // running is not missed.
    const int before = rows.calls;
    engine.GetMenu(id);
    return pumpUntil([&] { return rows.calls > before; });
  }
  // When NextPage refuses, this returns false at once, because no answer would follow to wait for.
  bool next(qzrInfoBase& engine, InfoRows& rows) {
    const int before = rows.calls;
    return engine.NextPage() && pumpUntil([&] { return rows.calls > before; });
  }

};

TEST_F(InfoSimTest, MenuListPagesAndArticleArrive) {
  // The baseline is taken before any engine exists; the counts at the end are measured against it.
  const std::size_t listeners = comm->listenerCount();
  auto rows = std::make_shared<InfoRows>();
  auto menu = qzrInfoBase::create();
  menu->setPDelegate(rows);
  ASSERT_TRUE(ask(*menu, *rows, std::string()));
  ASSERT_GE(rows->last.size(), 6u);
  EXPECT_EQ(rows->last[0]->IndexID, "1001");
  EXPECT_EQ(rows->last[0]->nIsIndex, 1);

  auto list = qzrInfoBase::create();
  list->setPDelegate(rows);
  list->hSString = "1101";
  ASSERT_TRUE(ask(*list, *rows, std::string("1101")));
  ASSERT_EQ(rows->last.size(), 10u);
  EXPECT_EQ(rows->last[0]->nIsIndex, 0);
  EXPECT_EQ(rows->last[0]->InfoTime, "12-15 09:30");
  EXPECT_EQ(list->nHaveMax, 12);
  ASSERT_TRUE(next(*list, *rows));
  // Rows build up across pages: the first answer held 10 of the 12 that nHaveMax reports, and
  // after the second page the delegate gets all 12, not just the 2 new ones. Index 11 is therefore
  // the last row of the column.
  ASSERT_EQ(rows->last.size(), 12u);
  EXPECT_EQ(rows->last[11]->IndexID, "1101012");

  auto article = qzrInfoBase::create();
  article->setPDelegate(rows);
  // An article is asked for as a single entry that is not a menu, so both fields are set before
  // the request is sent.
  article->nMaxCount = 1;
  article->nIsMenu = 0;
  article->hSString = "1101001";
  ASSERT_TRUE(ask(*article, *rows, std::string("1101001")));
  ASSERT_EQ(rows->last.size(), 1u);
  EXPECT_EQ(rows->last[0]->InfoTitle, "央行开展逆回购操作 市场流动性保持合理充裕");
  EXPECT_EQ(rows->last[0]->InfoSource, "澄岭财经");
  EXPECT_NE(rows->last[0]->InfoContent.find("\r\n"), std::string::npos);

  // The three engines hold one listener each until they are closed. Starting from 5 listeners,
  // say, the count is 8 here and 5 again after the three close calls.
  EXPECT_EQ(comm->listenerCount(), listeners + 3);
  menu->close();
  list->close();
  article->close();
  EXPECT_EQ(comm->listenerCount(), listeners);
}

// The rolling column sends each row's time inside its headline: every row, the pre-market
// notes too, shows its clock time beside a headline without it, in the information centre
// and on a stock's page.
TEST_F(InfoSimTest, RollingNewsRowsEachShowTheirTime) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"09:35", "券商板块午前持续走强"}, {"09:31", "沪指高开 半导体板块领涨"},
      {"09:25", "集合竞价成交额较上日放大"}, {"09:00", "盘前要点"}};
  // The same column is loaded twice, the second time with a stock attached to the engine, and must
  // give the same times and headlines both ways.
  for (const bool onStock : {false, true}) {
    SCOPED_TRACE(onStock ? "a stock's page" : "the information centre");
    auto rows = std::make_shared<InfoRows>();
    auto list = qzrInfoBase::create();
    list->setPDelegate(rows);
    list->hSString = "000";
    if (onStock) {
      auto stock = qzrStockInfo::create();
      stock->setStockCode("600000");
      list->setPStockInfo(stock);
    }
    ASSERT_TRUE(ask(*list, *rows, std::string("000")));
    // This has to stop the test on a mismatch, since the loop below indexes the received rows by
    // the expected count.
    ASSERT_EQ(rows->last.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(rows->last[i]->InfoTime, expected[i].first) << i;
      EXPECT_EQ(rows->last[i]->InfoContent, expected[i].second) << i;
    }
    list->close();
  }
}

TEST_F(InfoSimTest, BrandRoadUses44151And44152) {
  infotest::useMainTitle(true);
  // Client and simulator are switched separately, and both have to be on the brand road before the
  // first request.
  simulator.news().setBrand(true);
  auto rows = std::make_shared<InfoRows>();
  auto list = qzrInfoBase::create();
  list->setPDelegate(rows);
  list->hSString = "1101";
  ASSERT_TRUE(ask(*list, *rows, std::string("1101")));
  ASSERT_EQ(rows->last.size(), 10u);
  EXPECT_EQ(rows->last[0]->IndexID, "1101001");
  EXPECT_EQ(rows->last[0]->InfoTime, "12-15 09:30");

  // The same engine is used again for another column. The text set in infoContent comes back as
  // the start of the first row's content.
  list->hSString = "2002";
  list->infoContent = "特别提示";
  ASSERT_TRUE(ask(*list, *rows, std::string("2002")));
  ASSERT_EQ(rows->last.size(), 2u);
  EXPECT_EQ(rows->last[0]->IndexID, "2002001");
  EXPECT_EQ(rows->last[0]->InfoContent, "特别提示：今日停复牌一览");
  list->close();

  // Only quote-link requests count here, and heartbeats are left out because their number depends
  // on how long the test runs. What remains shows that the two asks sent exactly two requests, 80
  // and then 44152.
  std::vector<int> actions;
  for (const auto& record : simulator.requests()) {
    if (record.request.role == sim::Role::Quotes && record.request.action != kQzrHeartbeatAction)
      actions.push_back(record.request.action);
  }
  EXPECT_EQ(actions, (std::vector<int>{80, 44152}));
}

}  // namespace
