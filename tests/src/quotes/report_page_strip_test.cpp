// The home page's ranking strip (qzrReportPage) on the quote link's test double: the ranking
// request, the cells made from an answer (the five index fields, the full-row fallback for
// a row and every later one, colour 0xFF black), paging by swipe with wrap at both ends, a
// tap to the owner, and the per-page cache: shown before the live answer, written under the
// page the answer was asked for, and never written from an error or an empty ranking.
#include "quotes/qzr_report_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "core/color_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/color.h"
#include "platform/sys/crypto.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/touch.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"
#include "support/pump.h"

namespace {

// A ranking answer: a title line, the rows, one colour byte per title and per cell after two
// leading bytes.
struct RankingAnswer {
  std::vector<std::string> rows = {"浦发银行|10.25|+0.15|+1.49%|600000|", "平安银行|12.10|-0.20|-1.63%|000001|"};
  std::vector<std::string> rowColours = {"\xDB\xE0\xE0\xE0\xDB", "\xDB\x1C\x1C\x1C\xDB"};
  std::string indexes[5] = {"0", "1", "2", "3", "4"};  // name, price, change, percent, code
  std::string types = "4353|4609";
  std::string total = "10";
  std::string errorNo = "0";

  qzrtest::AnswerFields fields() const {
    std::string grid = "名称|最新|涨跌|涨幅|代码|\r\n";
    std::string colours = std::string("\0\0", 2) + std::string(5, '\xDB');
    for (std::size_t i = 0; i < rows.size(); ++i) {
      grid += rows[i] + "\r\n";
      colours += i < rowColours.size() ? rowColours[i] : std::string();
    }
    return {{"ErrorNo", errorNo},          {"MaxCount", total},           {"Grid", grid},
            {"BinData", sys::base64Encode(colours)}, {"StockNameIndex", indexes[0]}, {"NewPriceIndex", indexes[1]},
            {"UpDownIndex", indexes[2]},   {"UpDownPIndex", indexes[3]},  {"StockCodeIndex", indexes[4]},
            {"NewMarketNo", types}};
  }
};

class ReportStripOwner : public qzrHqBaseViewDelegate {
public:
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    chosen.push_back(stock);
  }
  std::vector<std::shared_ptr<qzrStockInfo>> chosen;
};

class ReportStripTest : public qzrtest::QuoteViewTest<qzrReportPage> {
protected:
  void SetUp() override {
    QuoteViewTest::SetUp();
    show([] { return qzrReportPage::create(gfx::Rect(0, 100, 320, 48)); });
    list->layoutIfNeeded();
    owner = std::make_shared<ReportStripOwner>();
    list->setQzrdelegate(owner);
  }
  void answer(const RankingAnswer& a) {
    link->answerNow(lastSent(), a.fields());
    qzrtest::settle();
  }
  void writeCache(int32_t page, const RankingAnswer& a) {
    auto buffer = qzrtest::QuoteLinkDouble::answerBuffer(20401, a.fields(), "", link->comm().ntranstype());
    ASSERT_TRUE(buffer);
    qzrNewMSParse parse;
    parse.setActionAns2013(*buffer);
    ASSERT_TRUE(parse.WriteParse(qzrReportPage::cachePath(page)));
  }
  std::string cachedGrid(int32_t page) {
    qzrNewMSParse onDisk;
    onDisk.ReadParse(qzrReportPage::cachePath(page));
    return onDisk.GetByName("Grid").value_or("");
  }
  std::string name(int32_t i) { return list->cell(i)->nameLabel()->text(); }
  std::string code(int32_t i) { return list->cell(i)->codeLabel()->text(); }
  // A touch from x0 to x1 across the strip's middle.
  void drag(double x0, double x1, int taps = 1) {
    const double y = 124;
    auto begin = std::make_shared<ui::Touch>(window.get(), gfx::Point(x0, y), 0, taps);
    list->touchesBegan({begin}, ui::Event{});
    auto end = std::make_shared<ui::Touch>(window.get(), gfx::Point(x1, y), 0.1, taps);
    list->touchesEnded({end}, ui::Event{});
  }

  std::shared_ptr<ReportStripOwner> owner;
};

TEST_F(ReportStripTest, RequestAsksForTheWindowOfTheCurrentPage) {
  EXPECT_EQ(list->cellCount(), 2);
  EXPECT_EQ(list->curindex(), 0);
  list->setStockInfo(nullptr, 1);
  const auto sent = lastSent();
  EXPECT_EQ(sent.action, "20401");
  EXPECT_EQ(sent.field("StartPos"), "1");
  EXPECT_EQ(sent.field("MaxCount"), "2");
  EXPECT_EQ(sent.field("AccountIndex"), "9");
  EXPECT_EQ(sent.field("Direction"), "0");
  EXPECT_EQ(sent.field("DeviceType"), "1");
  EXPECT_EQ(sent.field("Lead"), "1");
  EXPECT_EQ(sent.field("NewMarketNo"), "1");
  EXPECT_FALSE(sent.has("Grid"));
  EXPECT_EQ(list->curindex(), 1);

  list->setCellCount(3);
  EXPECT_EQ(lastSent().field("MaxCount"), "3");
  ASSERT_NE(list->cell(2), nullptr);
  EXPECT_EQ(list->cell(1)->frame(), gfx::Rect(2 + 106, 0, 106, 48));
  list->setCellCount(0);  // below 1 counts as 2
  EXPECT_EQ(lastSent().field("MaxCount"), "2");
  qzrtest::settle();
}

TEST_F(ReportStripTest, CellsFromTheIndexFieldsAndTheFullRowFallback) {
  EXPECT_EQ(name(0), "--");
  EXPECT_EQ(list->cell(0)->priceLabel()->text(), "-.-");
  EXPECT_EQ(list->cell(0)->rangeLabel()->text(), "-.-%");
  list->setStockInfo(nullptr, 1);
  answer(RankingAnswer{});
  EXPECT_EQ(list->countindex(), 10);
  EXPECT_EQ(name(0), "浦发银行");
  EXPECT_EQ(code(0), "600000");
  EXPECT_EQ(list->cell(0)->priceLabel()->text(), "10.25");
  EXPECT_EQ(list->cell(0)->ratioLabel()->text(), "+0.15");
  EXPECT_EQ(list->cell(0)->rangeLabel()->text(), "+1.49%");
  // The colour bytes' red and green, darkened until they read on the strip's light grey.
  const gfx::Color strip = gfx::Color::rgb255(232, 232, 232);
  EXPECT_EQ(list->cell(0)->priceLabel()->textColor(),
            gfx::readableOn(colorWithChar(static_cast<std::int8_t>(0xE0)), strip));
  EXPECT_GE(gfx::contrastRatio(list->cell(0)->priceLabel()->textColor(), strip), 4.5);
  EXPECT_EQ(list->cell(0)->getStockType(), 4353u);
  EXPECT_EQ(list->cell(1)->rangeLabel()->textColor(),
            gfx::readableOn(colorWithChar(static_cast<std::int8_t>(0x1C)), strip));
  EXPECT_GT(list->cell(1)->rangeLabel()->textColor().g, list->cell(1)->rangeLabel()->textColor().r);

  // The first row is shorter than the code index: it and the row after it take the full
  // form, whose cells 0, 1, 2, 3 and last are name, change, percent, price and code.
  RankingAnswer shortRow;
  shortRow.indexes[4] = "5";
  shortRow.rows = {"甲|+1.00|+2.00%|9.99|600001|", "乙|-0.50|-1.00%|8.88|y|600002|"};
  shortRow.rowColours = {std::string(5, '\xDB'), std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)};
  list->onRequestData(false);
  answer(shortRow);
  EXPECT_EQ(name(0), "甲");
  EXPECT_EQ(list->cell(0)->ratioLabel()->text(), "+1.00");
  EXPECT_EQ(list->cell(0)->priceLabel()->text(), "9.99");
  EXPECT_EQ(code(0), "600001");
  EXPECT_EQ(code(1), "600002");
  EXPECT_EQ(list->cell(1)->ratioLabel()->text(), "-0.50") << "a later row that would fit still takes the full form";
  EXPECT_EQ(list->cell(1)->rangeLabel()->text(), "-1.00%");
  EXPECT_EQ(list->cell(1)->priceLabel()->textColor(), gfx::Color::black()) << "byte 0xFF";
}

// On the home page the answer can arrive before the strip is on the screen and was ever laid
// out.
TEST_F(ReportStripTest, AnAnswerBeforeTheFirstLayoutStillFillsTheCells) {
  auto fresh = qzrReportPage::create(gfx::Rect(0, 0, 320, 48));
  fresh->setStockInfo(nullptr, 1);
  ASSERT_EQ(fresh->cell(0), nullptr);
  link->answerNow(lastSent(), RankingAnswer{}.fields());
  qzrtest::settle();
  ASSERT_NE(fresh->cell(1), nullptr);
  EXPECT_EQ(fresh->cell(0)->nameLabel()->text(), "浦发银行");
  EXPECT_EQ(fresh->cell(1)->codeLabel()->text(), "000001");
}

TEST_F(ReportStripTest, PagingWrapsAtBothEnds) {
  struct Case {
    int32_t from;
    double d;
    int32_t to;
  };
  list->setCountindex(10);
  for (const Case& c : std::vector<Case>{{9, 30, 1}, {7, 30, 9}, {1, -30, 9}, {3, -30, 1}, {2, -30, 0}}) {
    SCOPED_TRACE(c.from);
    list->setCurindex(c.from);
    list->checkData(c.d);
    EXPECT_EQ(list->curindex(), c.to);
  }
  // A page index below 1 is asked for as 1.
  list->onRequestData(true);
  EXPECT_EQ(lastSent().field("StartPos"), "1");
  qzrtest::settle();
}

TEST_F(ReportStripTest, SwipesPageTapsChooseDoubleTapsDoNothing) {
  list->setStockInfo(nullptr, 1);
  answer(RankingAnswer{});
  const auto sent = link->count("20401");

  drag(200, 190);  // exactly 10 points: a tap on the second cell
  EXPECT_EQ(link->count("20401"), sent);
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0]->stockCode(), "000001");
  EXPECT_EQ(owner->chosen[0]->stockName(), "平安银行");
  EXPECT_EQ(owner->chosen[0]->stockType(), 4609);

  drag(50, 50, 2);  // a double tap
  EXPECT_EQ(owner->chosen.size(), 1u);

  drag(200, 189);  // 11 points to the left: the next page, pushed in from the right
  EXPECT_EQ(list->curindex(), 3);
  EXPECT_EQ(link->count("20401"), sent + 1);
  EXPECT_EQ(lastSent().field("StartPos"), "3");
  EXPECT_NE(list->layer().animationForKey("animationID"), nullptr);
  drag(100, 200);
  EXPECT_EQ(list->curindex(), 1);
  drag(100, 200);
  EXPECT_EQ(list->curindex(), 9) << "back from the first page: the last page";
  qzrtest::settle();

  // A cell still showing its placeholder is not a stock.
  list->setCellCount(3);
  qzrtest::settle();
  owner->chosen.clear();
  drag(250, 250);
  EXPECT_TRUE(owner->chosen.empty());
}

TEST_F(ReportStripTest, TheCachedPageShowsBeforeTheLiveAnswer) {
  RankingAnswer cached;
  cached.rows = {"缓存一|1.00|+0.01|+1.00%|600100|", "缓存二|2.00|-0.02|-1.00%|600200|"};
  writeCache(1, cached);
  list->setStockInfo(nullptr, 1);
  qzrtest::settle();
  EXPECT_EQ(name(0), "缓存一") << "the cache while the request is out";
  answer(RankingAnswer{});
  EXPECT_EQ(name(0), "浦发银行");
  EXPECT_NE(cachedGrid(1).find("浦发银行"), std::string::npos) << "the live answer replaces the cache";
}

// A refresh of the page shown live keeps its rows while the request is out: the cache file,
// older than what is shown, is not read again (every few seconds while idle).
TEST_F(ReportStripTest, ARefreshOfThePageShownLiveDoesNotReadItsCacheAgain) {
  list->setStockInfo(nullptr, 1);
  answer(RankingAnswer{});
  ASSERT_EQ(name(0), "浦发银行");
  RankingAnswer older;
  older.rows = {"旧缓存|1.00|+0.01|+1.00%|600100|"};
  writeCache(1, older);
  list->onRequestData(false);
  qzrtest::settle();
  EXPECT_EQ(name(0), "浦发银行");

  list->setCountindex(10);
  writeCache(3, older);
  drag(200, 100);
  qzrtest::settle();
  EXPECT_EQ(name(0), "旧缓存") << "another page shows its cache until its answer";
}

TEST_F(ReportStripTest, AnAnswerIsCachedUnderItsOwnPage) {
  std::filesystem::remove(qzrReportPage::cachePath(1));
  std::filesystem::remove(qzrReportPage::cachePath(3));
  list->setStockInfo(nullptr, 1);
  list->setCountindex(10);
  const auto first = lastSent();
  drag(200, 100);  // next page before the first answer came
  link->answerNow(first, RankingAnswer{}.fields());
  qzrtest::settle();
  EXPECT_EQ(name(0), "--") << "an answer for the page left is not shown";
  EXPECT_NE(cachedGrid(1).find("浦发银行"), std::string::npos) << "but cached as page 1";
  EXPECT_EQ(cachedGrid(3), "");

  // The answer is taken and at once the strip moves on: the write still names page 3.
  RankingAnswer third;
  third.rows = {"第三页|3.00|+0.03|+1.00%|600300|"};
  link->answer(lastSent(), third.fields());
  sys::MainLoop::shared().drain();
  drag(200, 100);
  qzrtest::settle();
  EXPECT_NE(cachedGrid(3).find("第三页"), std::string::npos);
  EXPECT_EQ(cachedGrid(5), "");
}

TEST_F(ReportStripTest, ErrorAndEmptyAnswersAreNotCached) {
  writeCache(1, RankingAnswer{});
  list->setStockInfo(nullptr, 1);
  RankingAnswer error;
  error.errorNo = "-1";
  error.rows.clear();
  answer(error);
  RankingAnswer empty;
  empty.rows.clear();
  list->onRequestData(false);
  answer(empty);
  EXPECT_NE(cachedGrid(1).find("浦发银行"), std::string::npos) << "the good page stays";
  EXPECT_EQ(name(0), "浦发银行") << "an answer without rows changes no cell";
}

}  // namespace
