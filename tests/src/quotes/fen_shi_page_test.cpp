// The phone stock detail page opened through the hub (3300 / 12051): the list forms it is
// given and how its title-bar arrows step through each, which steps are recorded as recent
// stocks, the quick-trade messages by account kind, a K-line bar's history day as hub 3400,
// the "more" menu, and the pager asked for the stock whatever the request flag.
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "controls/qzr_grid_data.h"
#include "controls/qzr_report_grid_view.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "platform/ui/window.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_ui_his_trend_view_controller.h"
#include "quotes/qzr_ui_stock_view.h"
#include "quotes/qzr_ui_tech_view_iphone.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "report_list_support.h"
#include "support/comm/quote_link_double.h"

namespace {

// Opens the detail page by hub message and checks what it does with the stock and list it
// receives. open() sends the message, lets layout and queued work finish and returns the last
// shown page; tests then call its arrow, menu and pager handlers. Quote requests end at a link
// double, and watchMessages() catches outgoing messages in place of the hub. The page is reused
// between opens, so its list carries over when the next open brings no usable one.
std::shared_ptr<qzrStockInfo> detailStock(const std::string& code, const std::string& name = "ABC",
                                          int32_t type = 4353) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

class FenShiPageTest : public hubtest::HubTest {
protected:
  using Page = qzrUIFenShiViewController_iphone;

  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  // The handler set by watchMessages() captures this fixture, so it is removed first. The fixed
  // metrics go last and stay in force while the base class tears down.
  void TearDown() override {
    qzrPageHub::setOnMsg(nullptr);
    link_.reset();
    HubTest::TearDown();
    metrics_.reset();
  }
  // The first layout can queue work, and whatever that work changes needs a second layout after
  // the loop is drained.
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  std::shared_ptr<Page> open(const sys::Param& w, const sys::Param& l = sys::Param(), int64_t msg = 3300) {
    QZRUIBaseVCMsg::OnMsg(msg, w, l);
    settle();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A missing stock and a stock without a code give different texts, so a failed comparison tells
  // which it was.
  static std::string code(const std::shared_ptr<qzrStockInfo>& stock) {
    return stock ? stock->stockCode().value_or("<none>") : "<nil>";
  }
  std::string titleCode(Page& page) {
    auto bar = page.qzrTitleView();
    return bar ? bar->nsStockCode() : "<no title bar>";
  }
  // The pages' messages, kept instead of reaching the hub.
  struct Sent {
    int64_t id;
    sys::Param w, l;
  };
  // Empties the record before installing the handler, so a test can call this once per case and
  // index from sent[0].
  void watchMessages() {
    sent.clear();
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      sent.push_back({id, w, l});
      return true;
    });
  }
  // Writes the fixture for account kind 0 or 1 over the saved KMKM dictionary, which decides the
  // message a quick trade sends. A failed ASSERT leaves just this helper, not the calling test.
  void useAccountKind(int kind) {
    const auto fixture = std::filesystem::path(QZR_FIXTURE_DIR) / "quotes" / ("KMKM-" + std::to_string(kind) + ".plist");
    auto dict = qzrLoadDictionaryPlist(fixture.string());
    ASSERT_TRUE(dict);
    ASSERT_TRUE(qzrSaveDictionaryPlist(*dict, "KMKM"));
  }

  std::vector<Sent> sent;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(FenShiPageTest, HubReusesOnePageAndRecordsTheStockAsRecent) {
  auto first = open(sys::Param(detailStock("600000")));
  ASSERT_TRUE(first);
  EXPECT_EQ(shownOf(*first), hubtest::Shown::Pushed);
  EXPECT_EQ(titleCode(*first), "600000");
  auto second = open(sys::Param(detailStock("600036", "ZSYH")));
  EXPECT_EQ(second, first);
  EXPECT_EQ(shownPagesOf<Page>().size(), 1u);
  EXPECT_EQ(code(second->pStockInfo()), "600036");
  EXPECT_EQ(titleCode(*second), "600036");
  // The recent list has the newest stock first, so its first six characters are the code just
  // opened.
  EXPECT_EQ(qzrUserStock::GetNSRecentStock().substr(0, 6), "600036");
  // The pager shows the stock on its intraday page.
  ASSERT_TRUE(second->pStockView());
  EXPECT_EQ(second->pStockView()->pAyViews().size(), 3u);
  EXPECT_EQ(code(second->pStockView()->GetCurrentStock()), "600036");
}

TEST_F(FenShiPageTest, HubHandsOverEachListForm) {
  auto list = qzrReportListView::create(gfx::Rect(0, 0, 320, 400));
  auto page = open(sys::Param(detailStock("600000")), sys::Param(list));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::ListView);
  EXPECT_EQ(page->listContext().listView(), list);

  // The contents of View decide the form: inner arrays give Rows, with CodeIndex and nameIndex
  // naming the cells, while stock dictionaries, as in the next open, give Array.
  sys::Value rows{{"View", sys::Value::array({sys::Value::array({"600000", "ABC"}), sys::Value::array({"600036", "ZSYH"})})},
                  {"CodeIndex", 0},
                  {"nameIndex", 1}};
  open(sys::Param(detailStock("600000")), sys::Param::dictionary(rows));
  EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::Rows);
  EXPECT_EQ(page->nStockCodeIndex(), 0);
  EXPECT_EQ(page->nStockNameIndex(), 1);

  sys::Value stocks{{"View", sys::Value::array({detailStock("600000")->GetStockDict()})}};
  open(sys::Param(detailStock("600000")), sys::Param::dictionary(stocks), 12051);
  EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::Array);

  // Anything else leaves the list as it was.
  for (const sys::Param& other : {sys::Param(), sys::Param("text"), sys::Param(int64_t{7}),
                                  sys::Param::dictionary(sys::Value{{"CodeIndex", 2}})}) {
    // None of these values brings a View, not even the dictionary with a CodeIndex, so the Array
    // form from the previous open must survive.
    open(sys::Param(detailStock("600000")), other);
    EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::Array) << hubtest::describeParam(other);
  }
}

TEST_F(FenShiPageTest, ArrowsStepThroughArrayAndRowLists) {
  struct Case {
    const char* name;
    sys::Value list;
    std::vector<bool> steps;  // YES next, NO previous
    std::vector<std::string> codes;
    std::vector<std::string> names;
  };
  auto three = sys::Value::array(
      {detailStock("A0")->GetStockDict(), detailStock("A1")->GetStockDict(), detailStock("A2")->GetStockDict()});
  auto rows = sys::Value::array({sys::Value::array({"R0", "N0", "x"}), sys::Value::array({"R1", "N1", "x"}),
                                 sys::Value::array({"R2", "N2", "x"})});
  // Arrays and row lists step in opposite directions. For an array, next lowers the index: from 0
  // it wraps to A2, then previous returns to A0 and goes on to A1. For rows, next raises it: from
  // 1 to R2, and from 2 round to R0. Columns of -1 fall back to cell 0 for the code and cell 1 for
  // the name. In the last case row 1 is read with code cell 2 and name cell 0, giving x and R1.
  const std::vector<Case> cases = {
      {"array: next from 0 goes to the end, previous comes back, then on",
       {{"View", three}},
       {true, false, false},
       {"A2", "A0", "A1"},
       {"ABC", "ABC", "ABC"}},
      {"array from CurIndex 1", {{"View", three}, {"CurIndex", 1}}, {true}, {"A0"}, {"ABC"}},
      {"rows with negative columns: code cell 0, name cell 1",
       {{"View", rows}, {"CurIndex", 1}, {"CodeIndex", -1}, {"nameIndex", -1}},
       {true},
       {"R2"},
       {"N2"}},
      {"rows: previous from the first row is the last", {{"View", rows}, {"CurIndex", 0}}, {false}, {"R2"}, {"N2"}},
      {"rows: next from the last row is the first", {{"View", rows}, {"CurIndex", 2}}, {true}, {"R0"}, {"N0"}},
      {"rows with named columns, name key in any case",
       {{"View", rows}, {"CodeIndex", 2}, {"NAMEINDEX", 0}},
       {true},
       {"x"},
       {"R1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(sys::Param(detailStock("600000")), sys::Param::dictionary(c.list));
    ASSERT_TRUE(page);
    // Opening the page records its stock as recent, so the record is emptied here and anything
    // found later comes from the arrows.
    qzrUserStock::ClearRecentStock();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      if (c.steps[i]) page->OnBtnNextStock(nullptr);
      else page->OnBtnPreStock(nullptr);
      EXPECT_EQ(code(page->pStockInfo()), c.codes[i]) << "step " << i;
      EXPECT_EQ(page->pStockInfo()->stockName().value_or(""), c.names[i]);
      EXPECT_EQ(titleCode(*page), c.codes[i]);
    }
    // Only a quote list's steps are recorded.
    EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "");
  }
}

TEST_F(FenShiPageTest, StepsWithoutAStockToShowDoNothing) {
  struct Case {
    const char* name;
    sys::Param list;
  };
  // In the last case the row has one cell but the code column is 3. No code can be read, so the
  // page must keep 600000 rather than show an empty stock.
  const std::vector<Case> cases = {
      {"no list", sys::Param()},
      {"empty array", sys::Param::dictionary(sys::Value{{"View", sys::Value::array()}})},
      {"rows too short for the code column",
       sys::Param::dictionary(sys::Value{{"View", sys::Value::array({sys::Value::array({"R0"})})}, {"CodeIndex", 3}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(false);
    auto page = open(sys::Param(detailStock("600000")), c.list);
    ASSERT_TRUE(page);
    page->OnBtnNextStock(nullptr);
    page->OnBtnPreStock(nullptr);
    EXPECT_EQ(code(page->pStockInfo()), "600000");
  }
}

TEST_F(FenShiPageTest, AGridObjectStepsWithItsOwnRowsAndColumns) {
  auto grid = QZRUIReportGridView::create(gfx::Rect(0, 0, 320, 300));
  std::vector<QZRGridRowPtr> rows;
  for (const char* code : {"G0", "G1", "G2"}) {
    auto row = std::make_shared<QZRGridRow>();
    // The code sits in cell 2 and the name in cell 0, unlike the 0 and 1 that row lists fall back
    // to, so the test fails if the page ignores the indexes set on it below.
    for (const std::string& text : {std::string("name ") + code, std::string("9.99"), std::string(code)})
      row->push_back(QZRGridData::make(text));
    rows.push_back(row);
  }
  std::vector<QZRGridDataTitlePtr> titles;
  for (const char* title : {"名称", "最新", "代码"}) titles.push_back(QZRGridDataTitle::make(title));
  grid->CreatePageData(rows, titles, 0);
  grid->setCurIndexRow(0);
  auto page = open(sys::Param(detailStock("G0")));
  ASSERT_TRUE(page);
  page->setNStockCodeIndex(2);
  page->setNStockNameIndex(0);
  page->setPListView(sys::Param(grid));
  ASSERT_EQ(page->listContext().kind(), qzrStockListContext::Kind::Grid);
  qzrUserStock::ClearRecentStock();
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(code(page->pStockInfo()), "G1");
  EXPECT_EQ(page->pStockInfo()->stockName().value_or(""), "name G1");
  // From G1 the first press goes back to G0 and the second wraps round to the last row, G2.
  page->OnBtnPreStock(nullptr);
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(code(page->pStockInfo()), "G2");
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "");
}

TEST_F(FenShiPageTest, QuoteListStepsAreRecordedAsRecentStocks) {
  auto list = qzrReportListView::create(gfx::Rect(0, 0, 320, 400));
  window_->addSubview(list);
  list->setReqAction("20192");
  // A ranking takes a market in place of a stock: 4353 is passed as the code, with type 0. This
  // sends the 20192 request answered below.
  list->setStockInfo(detailStock("4353", "", 0), 1);
  auto ranking = reportlisttest::rankingAnswer(3);
  // Types go to the rows by position, so the second row, 600002, gets 4609 and the third has none
  // left and ends with type 0.
  ranking.newMarketNo = "4353|4609";  // the third row carries no type
  link_->answerNow(*link_->last("20192"), ranking.fields());
  // Stepping starts from the list's current row, so with 0 the first next shows the second row.
  list->setCurrentIndex(0);
  auto page = open(sys::Param(detailStock("600001")), sys::Param(list));
  ASSERT_TRUE(page);
  qzrUserStock::ClearRecentStock();
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(code(page->pStockInfo()), "600002");
  EXPECT_EQ(page->pStockInfo()->stockType(), 4609);
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(code(page->pStockInfo()), "600003");
  // A row of [name, code] names no market type (its code is not one).
  EXPECT_EQ(page->pStockInfo()->stockType(), 0);
  // Newest first. The stock the page was opened with is absent because the record was cleared
  // after opening.
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600003,600002");
  list->removeFromSuperview();
}

TEST_F(FenShiPageTest, QuickTradeSendsTheMessageOfTheAccountKind) {
  struct Case {
    int32_t kind;
    int account;  // KMKMNormal
    int64_t msg;  // 0: nothing sent
    bool withStock;
    bool lOne;
  };
  // For 16384, 16385, 16386 and 16388, account 0 sends the stock and the number 1, while account 1
  // sends a different message without the stock but still with the 1. 16387 sends 3701 with the
  // stock and no number for both accounts. The last two rows send nothing.
  const std::vector<Case> cases = {
      {16384, 0, 3803, true, true},  {16384, 1, 3922, false, true}, {16385, 0, 3804, true, true},
      {16385, 1, 3923, false, true}, {16386, 0, 3805, true, true},  {16386, 1, 3972, false, true},
      {16387, 0, 3701, true, false}, {16387, 1, 3701, true, false}, {16388, 0, 3822, true, true},
      {16388, 1, 3933, false, true}, {16389, 0, 0, false, false},   {13107, 1, 0, false, false},
  };
  auto page = open(sys::Param(detailStock("600000")));
  ASSERT_TRUE(page);
  auto& trend = *page->pStockView()->pTrendView();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " account " + std::to_string(c.account));
    // Must come before the quick trade in each round, because the saved account kind selects the
    // message.
    useAccountKind(c.account);
    watchMessages();
    page->pStockView()->qzrQuickBuySell(trend, c.kind);
    if (c.msg == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, c.msg);
    EXPECT_EQ(code(sent[0].w.asObject<qzrStockInfo>()), c.withStock ? "600000" : "<nil>");
    // Together with the next check this allows l to be the number 1 or nothing; another value
    // fails in either case.
    EXPECT_EQ(sent[0].l.isInt() && sent[0].l.asInt() == 1, c.lOne);
    EXPECT_EQ(sent[0].l.isNone(), !c.lOne);
  }
}

TEST_F(FenShiPageTest, KLineBarOpensTheHistoryDayWithTheChart) {
  auto page = open(sys::Param(detailStock("600000")));
  ASSERT_TRUE(page);
  auto tech = page->pStockView()->pTechView();
  auto chart = tech->pTechView();
  watchMessages();
  tech->qzrhqView_RequestHisTrend(*chart, chart->pStockInfo(), "20141010");
  // An empty date still sends a message, but qzrHisDate is left out of its dictionary instead of
  // being sent empty.
  tech->qzrhqView_RequestHisTrend(*chart, chart->pStockInfo(), "");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, 3400);
  const sys::Value& dict = *sent[0].w.asValue();
  EXPECT_EQ(dict.at("qzrHisDate"), "20141010");
  EXPECT_EQ(dict.at("qzrStock").at("Code"), "600000");
  // The chart itself travels in l, because the history page takes it as its delegate, as the end
  // of this test shows.
  EXPECT_EQ(sent[0].l.asObject<qzrTechView>(), chart);
  EXPECT_FALSE(sent[1].w.asValue()->contains("qzrHisDate"));
  // Through the hub: the history page with the chart as its delegate.
  qzrPageHub::setOnMsg(nullptr);
  // With the handler removed, the same request reaches the hub and opens a real page; sent gets no
  // third entry.
  tech->qzrhqView_RequestHisTrend(*chart, chart->pStockInfo(), "20141010");
  settle();
  auto his = shownPagesOf<qzrUIHisTrendViewController>();
  ASSERT_EQ(his.size(), 1u);
  EXPECT_EQ(his[0]->qzrdelegate(), chart);
  EXPECT_EQ(his[0]->nsHisDate(), "20141010");
}

TEST_F(FenShiPageTest, MoreMenuSendsTheCellWithThePagersStock) {
  auto page = open(sys::Param(detailStock("600000")));
  ASSERT_TRUE(page);
  watchMessages();
  // The clicked cell's number becomes the message id, so 3208 in gives 3208 out. The null grid
  // shows that the stock is not looked up through the sender.
  page->qzrNineGridView_clickCellData(nullptr, 3208);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 3208);
  EXPECT_EQ(code(sent[0].w.asObject<qzrStockInfo>()), "600000");
  EXPECT_TRUE(sent[0].l.isNone());
}

TEST_F(FenShiPageTest, TheStockIsAlwaysRequestedThroughThePager) {
  auto page = open(sys::Param(detailStock("600000")));
  ASSERT_TRUE(page);
  // Opening the page may have sent requests of its own; dropping them leaves those that follow the
  // change to 600036.
  link_->clear();
  // The request flag is 0 here, and the chart must still ask.
  page->setStockInfo(detailStock("600036"), 0);
  // The intraday page is in view: its chart asks for the stock.
  bool asked = false;
  // Searches the whole record, since other requests may stand beside the one looked for.
  for (const auto& r : link_->sent()) asked = asked || r.field("StockCode") == "600036";
  EXPECT_TRUE(asked);
  EXPECT_EQ(titleCode(*page), "600036");
}

}  // namespace
