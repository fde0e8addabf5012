// The tick list on the quote-link double: how an action-44 answer becomes ticks, times,
// cells and colours, the request and its counter, paging by the window, the quote record
// handed to the owner, and the list's lifetime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_detail_view.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// Counts the calls that hand over a quote record and keeps its latest price. An answer without
// such a record leaves the count alone, which the owner test below relies on.
class DetailOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView& view) override {
    ++updates;
    if (auto* list = dynamic_cast<qzrDetailView*>(&view)) lastNewPrice = list->GetNewPriceData().nNewPrice;
  }
  int updates = 0;
  std::int32_t lastNewPrice = 0;
};

// One action-44 answer as the server sends it.
struct TickAnswer {
  // Each record is hour, minute, price in thousandths, volume in shares and the flag of the side
  // that traded: {9, 31, 12340, 250, 1} is shown as 09:31 at 12.34 with 2 hands.
  std::vector<QzrTickRecord> ticks;
  std::string gridBytes;  // used instead of the ticks when not empty
  // Raw bytes, one per tick, not digits: the value 5 becomes ":05". Left empty, the field is not
  // sent at all.
  std::string seconds;
  // In thousandths like the tick prices, so 12000 is a close of 12.00.
  std::int32_t preClose = 12000;
  std::uint8_t decimals = 2;
  // Zero means that the number of ticks is sent as the total. A larger value stands for a day with
  // more trades than the answer carries.
  std::int64_t total = 0;
  std::string marketType;
  // Zero leaves the quote record out of the answer.
  std::int32_t quoteNewPrice = 0;

  // The grid, total and head are always present, while the seconds, market type and quote record
  // are added only when set, so a test can also cover an answer that lacks them.
  qzrtest::AnswerFields fields() const {
    TNewDetailHead head{};
    head.nPreClosePrice = preClose;
    head.ucDecimal = decimals;
    // Sending gridBytes in place of the formatted ticks lets a test use a grid whose length fits
    // no whole number of records.
    const std::string bytes = gridBytes.empty() ? qzrFormatTickRecords(ticks) : gridBytes;
    qzrtest::AnswerFields f = {{"ErrorNo", "0"},
                               {"Grid", sys::base64Encode(bytes)},
                               {"MaxCount", std::to_string(total ? total : static_cast<std::int64_t>(ticks.size()))},
                               {"BinData", qzrFormatDetailHead("浦发银行", head)}};
    if (!seconds.empty()) f.emplace_back("Level2Bin", sys::base64Encode(seconds));
    if (!marketType.empty()) f.emplace_back("NewMarketNo", marketType);
    if (quoteNewPrice) {
      TNewPriceData record{};
      record.nPreClosePrice = preClose;
      record.nNewPrice = quoteNewPrice;
      f.emplace_back("WTAccount", qzrFormatPriceData(record));
    }
    return f;
  }
};

class DetailViewTest : public qzrtest::QuoteViewTest<qzrDetailView> {
protected:
  void open(double height = 400) {
    show([&] {
      auto view = qzrDetailView::create(gfx::Rect(0, 0, 320, height));
      view->setQzrdelegate(owner);
      return view;
    });
  }
  // Each call sends a new request with the next number, so a test that answers twice calls this
  // again in between.
  void request(const std::string& code, int type = 4353) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    list->setStockInfo(stock, 1);
  }
  // Replies to the latest request, so the number matches the one the list is waiting for. Tests of
  // late answers keep the older request and answer it themselves.
  void answer(const TickAnswer& a) { link->answerNow(lastSent(), a.fields()); }
  // A row that does not exist gives an empty list and a missing cell reads "<nil>", so a wrong
  // grid shows up as a failed comparison, not a crash.
  std::vector<std::string> shownTexts(std::size_t row) {
    std::vector<std::string> texts;
    const auto& data = list->gridView()->ayData();
    if (row < data.size())
      for (const auto& cell : *data[row]) texts.push_back(cell ? cell->text : "<nil>");
    return texts;
  }
  // Joins the fixed column's title with those of the scrolling part, which puts the volume title
  // at index 2, the same position as its text in shownTexts().
  std::vector<std::string> titleTexts() {
    std::vector<std::string> texts;
    for (const auto* part : {&list->gridView()->ayFixTitle(), &list->gridView()->ayGridTitle()})
      for (const auto& t : part->titles) texts.push_back(t ? t->text : "<nil>");
    return texts;
  }

  std::shared_ptr<DetailOwner> owner = std::make_shared<DetailOwner>();
};

// ---- request ------------------------------------------------------------------------------

TEST_F(DetailViewTest, RequestFields) {
  open();
  request("600000", 4353);
  ASSERT_EQ(link->count("44"), 1u);
  const auto sent = lastSent();
  EXPECT_EQ(sent.field("StockCode"), "600000");
  EXPECT_EQ(sent.field("StartPos"), "0");
  EXPECT_EQ(sent.field("MaxCount"), std::to_string(list->nMaxCount()));
  EXPECT_EQ(sent.field("Level"), "1");
  EXPECT_EQ(sent.field("AccountIndex"), "1");
  EXPECT_EQ(sent.field("NewMarketNo"), "4353");
  // The request number is sent as a string. Parsing it back must give the list's own counter,
  // which is what answers are matched against.
  EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());
  EXPECT_GT(list->nMaxCount(), 0);
}

TEST_F(DetailViewTest, NoRequestWithoutACodeOrFlag) {
  open();
  // No stock has been set yet, so even a forced request sends nothing.
  list->onRequestData(true);
  EXPECT_EQ(link->count("44"), 0u);
  request("600000");
  link->clear();
  // With the flag off, a list that does have a code stays silent too. The link is cleared first so
  // that the earlier request is not counted.
  list->onSetViewRequest(false);
  list->onRequestData(true);
  EXPECT_EQ(link->count("44"), 0u);
}

TEST_F(DetailViewTest, TheCounterRunsFromOneTo65534) {
  open();
  request("600000");
  // Starting just below the limit avoids sending 65,533 requests. The counter steps to 65534 and
  // then wraps to 1, skipping zero.
  list->setNqzrHqReq(65533);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 65534);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 1);
}

TEST_F(DetailViewTest, RefreshTicksResendTheWindow) {
  open();
  request("600000");
  // Dropping the opening request leaves the one caused by the tick as the only one to count.
  link->clear();
  link->tick();
  ASSERT_EQ(link->count("44"), 1u);
  EXPECT_EQ(lastSent().field("StartPos"), "0");
}

// ---- answer -------------------------------------------------------------------------------

TEST_F(DetailViewTest, GridLengthDecidesTheTicks) {
  open();
  request("600000");
  TickAnswer a;
  a.ticks = {{9, 31, 12340, 250, 1}, {9, 32, 12000, 50, 2}};
  a.total = 2;
  answer(a);
  EXPECT_EQ(list->ayDetailData().size(), 2u);
  EXPECT_EQ(list->gridView()->ayData().size(), 2u);

  request("600000");
  // One stray byte makes the length wrong for whole records. The list must then drop every tick,
  // including the two that could be read, and clear the old rows, while the titles and the new
  // total of 40 still take effect.
  a.gridBytes = qzrFormatTickRecords(a.ticks) + "x";
  a.total = 40;
  answer(a);
  EXPECT_TRUE(list->ayDetailData().empty());
  EXPECT_TRUE(list->gridView()->ayData().empty());
  EXPECT_EQ(titleTexts(), (std::vector<std::string>{"时", "新", "手", "涨跌"}));
  EXPECT_EQ(list->valuecount(), 40);
}

TEST_F(DetailViewTest, SecondsOnlyWhenTheirLengthMatches) {
  struct Case {
    std::string seconds;
    bool show;
    std::vector<std::string> times;
  };
  // Seconds are used only when there is exactly one per tick and showing them is switched on.
  // Three seconds for two ticks, or none, leave both rows as plain hours and minutes; nothing is
  // matched up in part.
  const std::vector<Case> cases = {
      {std::string{5, 59}, true, {"09:31:05", "09:31:59"}},
      {std::string{5, 59, 7}, true, {"09:31", "09:31"}},
      {std::string{5, 59}, false, {"09:31", "09:31"}},
      {"", true, {"09:31", "09:31"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds.size());
    // Set before the answer, because the time texts are made when the answer is read.
    list->setBShowSeconds(c.show);
    request("600000");
    TickAnswer a;
    a.ticks = {{9, 31, 12340, 250, 1}, {9, 31, 12350, 300, 2}};
    a.seconds = c.seconds;
    answer(a);
    ASSERT_EQ(list->ayDetailData().size(), 2u);
    EXPECT_EQ(list->ayDetailData()[0].nstime, c.times[0]);
    EXPECT_EQ(list->ayDetailData()[1].nstime, c.times[1]);
  }
}

TEST_F(DetailViewTest, CellsAndColours) {
  open();
  request("600000", 4353);
  TickAnswer a;
  a.preClose = 12340;
  // Against a close of 12340 the changes are 0, 160 and -340, shown as "-", "0.16" and "-0.34".
  // Volumes are cut to whole hands of 100: 250 gives 2, 50 gives 0, while no volume at all gives
  // "-".
  a.ticks = {{9, 31, 12340, 250, 1}, {9, 32, 12500, 50, 2}, {9, 33, 12000, 0, 3}};
  answer(a);
  EXPECT_EQ(shownTexts(0), (std::vector<std::string>{"09:31", "12.34", "2", "-"}));
  EXPECT_EQ(shownTexts(1), (std::vector<std::string>{"09:32", "12.50", "0", "0.16"}));
  EXPECT_EQ(shownTexts(2), (std::vector<std::string>{"09:33", "12.00", "-", "-0.34"}));
  const auto& rows = list->gridView()->ayData();
  ASSERT_EQ(rows.size(), 3u);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color flat = qzrThemeColor::qzrThemeHQBalanceColor();
  const gfx::Color axis = qzrThemeColor::qzrThemeHQAxisTextColor();
  // The time keeps the level colour whatever the price does; the price column follows its position
  // against the close.
  EXPECT_EQ((*rows[0])[0]->textColor, flat);
  EXPECT_EQ((*rows[0])[1]->textColor, flat);
  EXPECT_EQ((*rows[1])[1]->textColor, up);
  EXPECT_EQ((*rows[2])[1]->textColor, down);
  // The volume takes the side that traded (flag), the change the sign of the change.
  const std::vector<gfx::Color> volumeColours = {up, down, axis};
  const std::vector<gfx::Color> changeColours = {flat, up, down};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*rows[i])[2]->textColor, volumeColours[i]) << i;
    EXPECT_EQ((*rows[i])[3]->textColor, changeColours[i]) << i;
  }
}

// A rise reads red and a fall green in 涨跌 whichever side traded it; a price that prints as
// the close (digits below the printed ones aside) is level in both columns, with no change
// ("-", as a trade at the close itself).
TEST_F(DetailViewTest, TheChangeIsColouredByItsSignAsPrinted) {
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color flat = qzrThemeColor::qzrThemeHQBalanceColor();
  struct Case {
    const char* what;
    std::int32_t price;
    std::uint8_t flag;
    const char* change;
    gfx::Color colour;  // of the price and the change
  };
  // Flag and direction are crossed on purpose, so a change coloured by the trading side would
  // fail. 12001 and 11999 differ from the close by a thousandth, yet both print as 12.00, so they
  // must look the same as 12000.
  const std::vector<Case> cases = {
      {"a rise bought at the ask", 12930, 1, "0.93", up},
      {"a rise sold at the bid", 12930, 2, "0.93", up},
      {"a fall bought at the ask", 11070, 1, "-0.93", down},
      {"a fall of no side", 11070, 0, "-0.93", down},
      {"a thousandth above the close", 12001, 1, "-", flat},
      {"a thousandth below the close", 11999, 2, "-", flat},
      {"at the close", 12000, 2, "-", flat},
  };
  open();
  request("688001", 4353);
  TickAnswer a;
  a.preClose = 12000;
  // One tick per case in the same order, so row i belongs to case i.
  for (const Case& c : cases) a.ticks.push_back({10, 0, c.price, 100, c.flag});
  answer(a);
  const auto& rows = list->gridView()->ayData();
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ((*rows[i])[3]->text, cases[i].change);
    EXPECT_EQ((*rows[i])[1]->textColor, cases[i].colour);
    EXPECT_EQ((*rows[i])[3]->textColor, cases[i].colour);
  }
}

TEST_F(DetailViewTest, VolumeInSharesByMarketType) {
  struct Case {
    int type;
    std::int32_t volume;
    std::string title, text;
  };
  // Share markets print the count itself up to 10000, then thousands (10001 is "10k") and, for
  // larger counts, millions (25000000 is "25m"); 10000000 still reads "10000k". Remainders are
  // dropped. The last two types print hands, so 10001 shares are 100 and 250 are 2.
  const std::vector<Case> cases = {
      {0x5F41, 10000, "量", "10000"}, {110, 10001, "量", "10k"},     {112, 25000000, "量", "25m"},
      {0x2003, 10000000, "量", "10000k"}, {4353, 10001, "手", "100"}, {113, 250, "手", "2"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    request("00700", c.type);
    TickAnswer a;
    a.ticks = {{10, 0, 12340, c.volume, 1}};
    answer(a);
    ASSERT_EQ(shownTexts(0).size(), 4u);
    EXPECT_EQ(shownTexts(0)[2], c.text);
    EXPECT_EQ(titleTexts()[2], c.title);
  }
}

TEST_F(DetailViewTest, TheAnswerMarketTypeChoosesTheVolumeTitle) {
  open();
  request("00700", 4353);
  TickAnswer a;
  a.ticks = {{10, 0, 12340, 20000, 1}};
  // The request was made as type 4353, which counts in hands. The type in the answer replaces it
  // before the rows are made, so 20000 reads "20k" and not 200 hands.
  a.marketType = "8192";
  answer(a);
  EXPECT_EQ(list->GetCurrentStock()->stockType(), 8192);
  EXPECT_EQ(titleTexts()[2], "量");
  EXPECT_EQ(shownTexts(0)[2], "20k");
}

TEST_F(DetailViewTest, AnotherRequestNumberIsIgnored) {
  open();
  request("600000");
  // Kept so that the first request can be answered after the second has moved the counter on. That
  // late answer must change nothing, while the one for the current number loads its tick.
  const auto first = lastSent();
  request("600000");
  TickAnswer a;
  a.ticks = {{9, 31, 12340, 250, 1}};
  link->answerNow(first, a.fields());
  EXPECT_TRUE(list->ayDetailData().empty());
  answer(a);
  EXPECT_EQ(list->ayDetailData().size(), 1u);
}

TEST_F(DetailViewTest, TheQuoteRecordReachesTheOwner) {
  open();
  request("600000");
  TickAnswer a;
  a.ticks = {{9, 31, 12340, 250, 1}};
  a.quoteNewPrice = 12888;
  answer(a);
  EXPECT_EQ(owner->updates, 1);
  EXPECT_EQ(owner->lastNewPrice, 12888);
  EXPECT_EQ(list->GetNewPriceData().nNewPrice, 12888);
  request("600000");
  // The same ticks without a quote record: the list still takes the answer, but the owner is not
  // called again.
  a.quoteNewPrice = 0;
  answer(a);
  EXPECT_EQ(owner->updates, 1);
}

TEST_F(DetailViewTest, ClearingKeepsTheStartPosition) {
  open();
  request("600000");
  TickAnswer a;
  a.ticks = {{9, 31, 12340, 250, 1}};
  answer(a);
  // Clearing empties the ticks and the head but must leave the window where it was, so the next
  // request asks for the same rows.
  list->setNStartPos(40);
  list->onClearData();
  EXPECT_TRUE(list->ayDetailData().empty());
  EXPECT_EQ(list->detailHead().nPreClosePrice, 0);
  EXPECT_EQ(list->nStartPos(), 40);
}

// ---- paging -------------------------------------------------------------------------------

TEST_F(DetailViewTest, PagingWindows) {
  open();
  request("600000");
  // Set by hand so that the results do not depend on the list's height: a window of 30, a step of
  // 10 and a total of 100.
  list->setNMaxCount(30);
  list->setReqAdd(10);
  list->setValuecount(100);
  struct Case {
    bool next;
    std::int64_t from, expected;
  };
  // Next from 65 would be 75, but the last start is 100 - 30 + 1 = 71. Back from 5 would be -5 and
  // stops at 0. The other two cases move by the full step of 10.
  for (const Case& c : std::vector<Case>{{true, 65, 71}, {true, 0, 10}, {false, 5, 0}, {false, 40, 30}}) {
    SCOPED_TRACE(c.from);
    list->setNStartPos(c.from);
    // An answer ends the move left over from the previous case. Without it the paging call would
    // return that case's window again instead of moving from the new start. The name hides no
    // helper used in this file.
    TickAnswer settle;
    settle.total = 100;
    answer(settle);  // no move pending; the total is 100
    link->clear();
    const auto got = c.next ? list->qzrGridView_pageNextAtPage(list->gridView(), 0)
                            : list->qzrGridView_pageBackAtPage(list->gridView(), 0);
    EXPECT_EQ(got, c.expected);
    // The pending move is signed and is what was really moved after limiting: 6, 10, -5 and -10
    // for the four cases.
    EXPECT_EQ(list->reqchange(), c.expected - c.from);
    ASSERT_EQ(link->count("44"), 1u);
    EXPECT_EQ(lastSent().field("StartPos"), std::to_string(c.expected));
  }
}

TEST_F(DetailViewTest, ASecondMoveWhilePendingAsksForTheSameWindow) {
  open();
  request("600000");
  list->setNMaxCount(30);
  list->setReqAdd(10);
  list->setValuecount(100);
  EXPECT_EQ(list->qzrGridView_pageNextAtPage(list->gridView(), 0), 10);
  // The first move has not been answered, so the second adds nothing and asks for start 10 again.
  // Quick repeated scrolls therefore cannot skip a window.
  EXPECT_EQ(list->qzrGridView_pageNextAtPage(list->gridView(), 0), 10);
  EXPECT_EQ(lastSent().field("StartPos"), "10");
  TickAnswer a;
  a.total = 100;
  answer(a);
  // The answer clears the pending move and leaves the start at 10, so the next call can go on to
  // 20.
  EXPECT_EQ(list->reqchange(), 0);
  EXPECT_EQ(list->qzrGridView_pageNextAtPage(list->gridView(), 0), 20);
}

TEST_F(DetailViewTest, PageCountAndCurrentPage) {
  open();
  request("600000");
  list->setNMaxCount(30);
  list->setNStartPos(25);
  TickAnswer a;
  a.total = 100;
  answer(a);
  // A page is a third of the window, 10 rows here, so 100 rows make 10 pages. A start of 25 lies
  // partway through and is rounded up to page 3.
  EXPECT_EQ(list->gridView()->nPageCount(), 10);  // ceil(300 / 30)
  EXPECT_EQ(list->gridView()->nCurPage(), 3);     // 25 / 10 rounded up
  EXPECT_EQ(list->gridView()->nValueCount(), 100);
}

// ---- lifetime -----------------------------------------------------------------------------

TEST_F(DetailViewTest, AListRemovedFromItsSuperviewLeavesTheLinkAndIsFreed) {
  open();
  request("600000");
  // Once the list has left its superview, the fixture's pointer must be the last owner. If the
  // link, the window or a callback still held a reference, the weak pointer would not expire after
  // reset().
  std::weak_ptr<qzrDetailView> weak = list;
  // Compared as a difference, because other listeners may be registered on the shared instance.
  const auto listeners = qzrMoblieStockComm::getSharehqInstance()->listenerCount();
  list->removeFromSuperview();
  EXPECT_EQ(qzrMoblieStockComm::getSharehqInstance()->listenerCount(), listeners - 1);
  list.reset();
  EXPECT_TRUE(weak.expired());
  link->clear();
  // A tick after the list is gone must send nothing, which shows that the refresh no longer
  // reaches it.
  link->tick();
  EXPECT_TRUE(link->sent().empty());
}

// ---- pictures ------------------------------------------------------------------------------

class DetailViewPictureTest : public DetailViewTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(DetailViewPictureTest, ATickListDrawsItsRows) {
  // Chosen before open(), so the window and list are built for this device.
  ui::Device::current().setIdiom(GetParam());
  open(420);
  request("600000", 4353);
  TickAnswer a;
  a.preClose = 12300;
  // Fourteen trades from 14:40 to 14:53. Prices run from 12280 to 12315 around the close of 12300
  // and flags cycle through 1, 2 and 3, so the picture holds rises, falls and every volume colour.
  // Volumes vary too: i = 1 gives 100 * (37 + 1) = 3800.
  for (int i = 0; i < 14; ++i) {
    a.ticks.push_back({static_cast<std::uint8_t>(14), static_cast<std::uint8_t>(40 + i), 12280 + 7 * (i % 6),
                       100 * (i * 37 % 50 + 1), static_cast<std::uint8_t>(1 + i % 3)});
    // One byte per tick, so the lengths match and the seconds are shown.
    a.seconds.push_back(static_cast<char>(i * 4 % 60));
  }
  // Far more than the 14 rows sent, so the grid is told of a longer day than it holds.
  a.total = 480;
  answer(a);
  ASSERT_EQ(list->gridView()->ayData().size(), 14u);
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
    shot->writePng(std::filesystem::path(dir) / ("tick_list_" + device + ".png"));
  }
}

// Only the picture test runs per device; the tests on DetailViewTest itself are plain TEST_F and
// run once.
INSTANTIATE_TEST_SUITE_P(Devices, DetailViewPictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
