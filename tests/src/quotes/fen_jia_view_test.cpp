// The price distribution on the quote-link double: the action-35 request and its counter,
// how an answer becomes levels, rows, texts and colours, the quote record handed to the
// owner, the market type taken from the answer, paging that re-sends the same request, and
// pictures on phone and tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_skin.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/crypto.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_fen_jia_view.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// Drives qzrFenJiaView against a link double that records requests and replies when a test tells
// it to. open() shows the view with the fixture's owner as delegate, request() gives it a stock,
// which sends the action-35 request, and answer() replies to the latest request with fields built
// from a LevelAnswer. Tests then read the view's levels, head and grid cells, the stock and the
// owner's record. The calls must come in that order, since answer() needs a sent request to reply
// to.
class FenJiaOwner : public qzrHqBaseViewDelegate {
public:
  void UpdateData(qzrHqBaseView& view) override {
    ++updates;
    // Updates from other views are counted too, but leave lastNewPrice as it was.
    if (auto* v = dynamic_cast<qzrFenJiaView*>(&view)) lastNewPrice = v->GetNewPriceData().nNewPrice;
  }
  int updates = 0;
  std::int32_t lastNewPrice = 0;
};

// One action-35 answer as the server sends it.
struct LevelAnswer {
  std::vector<QzrPriceLevelRecord> levels;
  std::string gridBytes;  // used instead of the levels when not empty
  // Prices are integers in thousandths: 10010 is 10.010 and prints as 10.01 with two decimals.
  std::int32_t reference = 10010;
  std::uint8_t decimals = 2;
  std::string marketType = "4353";
  std::string stocktype;
  // Zero leaves the WTAccount record out, so a quote record with a new price of zero cannot be
  // built here.
  std::int32_t quoteNewPrice = 0;
  bool withHeadAndGrid = true;

  // Grid and BinData go in together or not at all. Raw gridBytes win over levels, so a test can
  // send a grid that whole records could not produce. Empty market strings leave their fields out.
  qzrtest::AnswerFields fields() const {
    qzrtest::AnswerFields f = {{"ErrorNo", "0"}};
    if (withHeadAndGrid) {
      TNewDetailHead head{};
      head.nPreClosePrice = reference;
      head.ucDecimal = decimals;
      f.emplace_back("Grid", sys::base64Encode(gridBytes.empty() ? qzrFormatPriceLevelRecords(levels) : gridBytes));
      f.emplace_back("BinData", qzrFormatDetailHead("浦发银行", head));
    }
    if (!marketType.empty()) f.emplace_back("NewMarketNo", marketType);
    if (!stocktype.empty()) f.emplace_back("stocktype", stocktype);
    if (quoteNewPrice) {
      TNewPriceData record{};
      record.nPreClosePrice = reference;
      record.nNewPrice = quoteNewPrice;
      f.emplace_back("WTAccount", qzrFormatPriceData(record));
    }
    return f;
  }
};

class FenJiaViewTest : public qzrtest::QuoteViewTest<qzrFenJiaView> {
protected:
  void open(double height = 400) {
    show([&] {
      auto view = qzrFenJiaView::create(gfx::Rect(0, 0, 320, height));
      view->setQzrdelegate(owner);
      return view;
    });
  }
  // Makes a new stock object per call, so a market type written into the stock by an earlier
  // answer does not carry over.
  void request(const std::string& code, int type = 4353) {
    stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    list->setStockInfo(stock, 1);
  }
  void answer(const LevelAnswer& a) { link->answerNow(lastSent(), a.fields()); }
  // Gives an empty vector for a row that does not exist, so a comparison fails cleanly instead of
  // reading past the end.
  std::vector<std::string> rowTexts(std::size_t row) {
    std::vector<std::string> texts;
    const auto& data = list->gridView()->ayData();
    if (row < data.size())
      for (const auto& cell : *data[row]) texts.push_back(cell ? cell->text : "<nil>");
    return texts;
  }

  std::shared_ptr<FenJiaOwner> owner = std::make_shared<FenJiaOwner>();
  std::shared_ptr<qzrStockInfo> stock;
};

TEST_F(FenJiaViewTest, RequestFieldsAndCounter) {
  open();
  request("600000", 4353);
  ASSERT_EQ(link->count("35"), 1u);
  const auto sent = lastSent();
  EXPECT_EQ(sent.field("StockCode"), "600000");
  EXPECT_EQ(sent.field("StartPos"), "0");
  EXPECT_EQ(sent.field("MaxCount"), "200");
  EXPECT_EQ(sent.field("AccountIndex"), "1");
  EXPECT_EQ(sent.field("NewMarketNo"), "4353");
  EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());

  // The counter wraps early: after 65534 the next request gets 1, not 65535 or 0.
  list->setNqzrHqReq(65534);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 1);

  link->clear();
  link->tick();
  EXPECT_EQ(link->count("35"), 1u) << "a refresh tick re-sends the request";
  link->clear();
  // With view requests switched off, even onRequestData(true) sends nothing.
  list->onSetViewRequest(false);
  list->onRequestData(true);
  EXPECT_EQ(link->count("35"), 0u);
}

// Covers two ways to have no code: no stock set at all, then a stock whose code is empty.
TEST_F(FenJiaViewTest, NoRequestWithoutACode) {
  open();
  list->onRequestData(true);
  auto empty = qzrStockInfo::create();
  empty->setStockCode("");
  list->setPStockInfo(empty);
  list->onRequestData(true);
  EXPECT_EQ(link->count("35"), 0u);
}

TEST_F(FenJiaViewTest, RowsHighestPriceFirstColouredAgainstTheReference) {
  open();
  request("600000");
  LevelAnswer a;
  // Volumes are divided by 100 before printing: 1000000 becomes 10000 and prints in full, 1000100
  // becomes 10001 and prints as 1.00万, 1234567 becomes 12345.67 and prints as 1.23万. The switch to
  // 万 comes above 10000, not at it.
  a.levels = {{10000, 1000000}, {10010, 1000100}, {10020, 1234567}};
  answer(a);
  ASSERT_EQ(list->ayData().size(), 3u);
  EXPECT_EQ(list->ayData()[0].nPrice, 10000u) << "levels kept in answer order";
  EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"10.02", "", "1.23万"}));
  EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"10.01", "", "1.00万"}));
  EXPECT_EQ(rowTexts(2), (std::vector<std::string>{"10.00", "", "10000"}));
  const auto& rows = list->gridView()->ayData();
  // The reference is 10010, so 10.02 is up, 10.01 level and 10.00 down. Volumes stay orange
  // whatever the price does.
  EXPECT_EQ((*rows[0])[0]->textColor, qzrThemeColor::qzrThemeHQUpColor());
  EXPECT_EQ((*rows[1])[0]->textColor, gfx::Color::white());
  EXPECT_EQ((*rows[1])[1]->textColor, gfx::Color::white());
  EXPECT_EQ((*rows[2])[0]->textColor, qzrThemeColor::qzrThemeHQDownColor());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*rows[i])[2]->textColor, gfx::Color::orange()) << i;
  std::vector<std::string> titles;
  for (const auto& t : list->gridView()->ayGridTitle().titles) titles.push_back(t ? t->text : "<nil>");
  for (const auto& t : list->gridView()->ayFixTitle().titles) titles.push_back(t ? t->text : "<nil>");
  EXPECT_EQ(titles, (std::vector<std::string>{"价格", "", "数量"}));

  // The light skin draws a level at the reference in dark grey.
  qzrSetSkinIndex(1);
  // A new request and answer rebuild the rows under the light skin. The skin index lives outside
  // the fixture, so it is set back to 0 afterwards for later tests.
  request("600000");
  answer(a);
  EXPECT_EQ((*list->gridView()->ayData()[1])[0]->textColor, gfx::Color::grey(1.0 / 3));
  qzrSetSkinIndex(0);
}

// Levels that print as the reference (a thousandth off it) are level; one printed tick away
// they rise or fall.
TEST_F(FenJiaViewTest, LevelsAreColouredAsTheyPrint) {
  open();
  request("600000");
  LevelAnswer a;
  // With two decimals 4079, 4080 and 4081 all round to 4.08 and must be white; comparing the raw
  // integers would colour the outer two. The expected list runs from the highest price down, the
  // reverse of the answer.
  a.reference = 4080;
  a.levels = {{4070, 100}, {4079, 100}, {4080, 100}, {4081, 100}, {4090, 100}};
  answer(a);
  const auto& rows = list->gridView()->ayData();
  ASSERT_EQ(rows.size(), 5u);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor(), down = qzrThemeColor::qzrThemeHQDownColor();
  const std::vector<std::pair<std::string, gfx::Color>> expected = {
      {"4.09", up}, {"4.08", gfx::Color::white()}, {"4.08", gfx::Color::white()}, {"4.08", gfx::Color::white()},
      {"4.07", down}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*rows[i])[0]->text, expected[i].first);
    EXPECT_EQ((*rows[i])[0]->textColor, expected[i].second);
  }
}

TEST_F(FenJiaViewTest, VolumesInHundreds) {
  open();
  request("600000");
  LevelAnswer a;
  // 123456700 / 100 is 1234567, which is 123.4567万 and rounds to 123.46万.
  a.levels = {{10000, 123456700}};
  answer(a);
  EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"10.00", "", "123.46万"}));
}

// A level takes eight bytes. Twelve bytes hold one full level and a half, yet the grid is refused
// as a whole, so the full level is not shown either.
TEST_F(FenJiaViewTest, AGridNotAMultipleOfEightGivesNoRows) {
  open();
  request("600000");
  LevelAnswer a;
  a.levels = {{10000, 100}, {10010, 200}};
  answer(a);
  ASSERT_EQ(list->gridView()->ayData().size(), 2u);
  for (const std::string& bytes : {std::string(12, '\1'), std::string(7, '\1')}) {
    SCOPED_TRACE(bytes.size());
    request("600000");
    LevelAnswer bad;
    bad.gridBytes = bytes;
    bad.quoteNewPrice = 10030;
    // Read after the request, so the difference counts just the updates the answer causes.
    const int before = owner->updates;
    answer(bad);
    EXPECT_TRUE(list->ayData().empty());
    EXPECT_TRUE(list->gridView()->ayData().empty());
    EXPECT_EQ(owner->updates, before + 1) << "the header is still filled";
  }
}

TEST_F(FenJiaViewTest, AQuoteRecordAloneReachesTheOwner) {
  open();
  request("600000");
  LevelAnswer a;
  a.withHeadAndGrid = false;
  a.quoteNewPrice = 10050;
  answer(a);
  EXPECT_EQ(owner->updates, 1);
  EXPECT_EQ(owner->lastNewPrice, 10050);
  EXPECT_EQ(list->GetNewPriceData().nNewPrice, 10050);
  EXPECT_TRUE(list->ayData().empty());
}

TEST_F(FenJiaViewTest, MarketTypeFromTheAnswer) {
  struct Case {
    std::string newMarketNo, stocktype;
    int expected;
  };
  open();
  // NewMarketNo gives the type when present and stocktype serves when it is missing. With neither,
  // the requested 4353 is replaced by 0 instead of being kept.
  for (const Case& c : std::vector<Case>{{"8449", "", 8449}, {"", "4354", 4354}, {"", "", 0}}) {
    SCOPED_TRACE(c.expected);
    request("600000", 4353);
    LevelAnswer a;
    a.marketType = c.newMarketNo;
    a.stocktype = c.stocktype;
    answer(a);
    EXPECT_EQ(stock->stockType(), c.expected);
  }
}

TEST_F(FenJiaViewTest, AnswersOfOtherRequestsAreLeft) {
  open();
  request("600000");
  const auto first = lastSent();
  // The second request moves the counter on, so the first one's number no longer matches. The late
  // answer carries levels and a quote record, to show that neither gets through.
  list->onRequestData(false);
  LevelAnswer a;
  a.levels = {{10000, 100}};
  a.quoteNewPrice = 10000;
  link->answerNow(first, a.fields());
  EXPECT_EQ(owner->updates, 0);
  EXPECT_TRUE(list->ayData().empty());
}

TEST_F(FenJiaViewTest, PagingResendsTheSameRequest) {
  open();
  request("600000");
  LevelAnswer a;
  a.levels = {{10000, 100}};
  answer(a);
  for (int move = 0; move < 3; ++move) {
    SCOPED_TRACE(move);
    link->clear();
    const auto got = move == 0   ? list->qzrGridView_pageNextAtPage(list->gridView(), 0)
                     : move == 1 ? list->qzrGridView_pageBackAtPage(list->gridView(), 0)
                                 : list->qzrGridView_pageRefreshAtPage(list->gridView(), 0);
    EXPECT_EQ(got, 0);
    ASSERT_EQ(link->count("35"), 1u);
    EXPECT_EQ(lastSent().field("StartPos"), "0");
    EXPECT_EQ(lastSent().field("MaxCount"), "200");
  }
}

TEST_F(FenJiaViewTest, ClearingDropsLevelsAndHead) {
  open();
  request("600000");
  LevelAnswer a;
  a.levels = {{10000, 100}};
  answer(a);
  list->onClearData();
  EXPECT_TRUE(list->ayData().empty());
  // The answer had set this to 10010, so zero shows that the head was reset as well as the levels.
  EXPECT_EQ(list->detailHead().nPreClosePrice, 0);
}

class FenJiaPictureTest : public FenJiaViewTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(FenJiaPictureTest, APriceDistributionDrawsItsLevels) {
  // Set before open(), so that the view is created and laid out for the device under test.
  ui::Device::current().setIdiom(GetParam());
  open(420);
  request("600000", 4353);
  LevelAnswer a;
  a.reference = 10040;
  // Prices run from 9970 to 10100 around the reference 10040: seven levels below, one equal at i =
  // 7, six above. The volumes vary but are fixed by formula, so the picture repeats: i = 1 gives
  // 7919 % 3000 + 40 = 1959, times 100 is 195900.
  for (int i = 0; i < 14; ++i)
    a.levels.push_back({static_cast<std::uint32_t>(9970 + 10 * i), static_cast<std::uint32_t>(100 * (i * 7919 % 3000 + 40))});
  answer(a);
  ASSERT_EQ(list->gridView()->ayData().size(), 14u);
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
    shot->writePng(std::filesystem::path(dir) / ("price_distribution_" + device + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, FenJiaPictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
