// The bid/ask ladder: five levels or twenty slots by market type, what each row shows and
// where, the record copies and their length caps, the too-low log entry, the tap that asks
// the owner to flip, and pictures on phone and tablet in both skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "quotes/qzr_scroll_wu_kou.h"
#include "support/home_fixture.h"

namespace {

// An owner that agrees to flip. It returns a filled optional, and the counter lets the tap test
// tell exactly one request from none or several.
class SwitchingOwner : public qzrHqBaseViewDelegate {
public:
  std::optional<bool> OnSwitch() override {
    ++switches;
    return true;
  }
  int switches = 0;
};

// An owner that takes other calls but does not flip.
class PlainOwner : public qzrHqBaseViewDelegate {
public:
  // Counts a delegate call other than the flip request, so a count that stays at 0 shows that a
  // tap is not passed on through UpdateData.
  void UpdateData(qzrHqBaseView&) override { ++updates; }
  int updates = 0;
};

// A quote record with five levels on each side around 12.30, previous close 12.30.
TNewPriceData ladderRecord() {
  // Value-initialised, so the fields not set below are zero. Prices are in thousandths: with two
  // decimals 12310 is drawn as 12.31.
  TNewPriceData r{};
  r.nPreClosePrice = 12300;
  r.ucDecimal = 2;
  TNewStockData& d = r.stockData;
  // Volumes are in shares and are drawn in hands of 100, so 15000 shares become 150.
  d.nSellPrice1 = 12310; d.ulSellVolume1 = 15000;
  d.nSellPrice2 = 12320; d.ulSellVolume2 = 2500;
  d.nSellPrice3 = 12330; d.ulSellVolume3 = 800;
  // 100 shares are exactly one hand and the 99 of sell 5 are just short of one, so these two rows
  // show "1" and "0": the division rounds down.
  d.nSellPrice4 = 12340; d.ulSellVolume4 = 100;
  d.nSellPrice5 = 12350; d.ulSellVolume5 = 99;
  // Buy 1 equals the previous close, which makes it the one price on the ladder that takes the
  // unchanged colour.
  d.nBuyPrice1 = 12300; d.ulBuyVolume1 = 40000;
  d.nBuyPrice2 = 12290; d.ulBuyVolume2 = 3300;
  d.nBuyPrice3 = 12280; d.ulBuyVolume3 = 1200;
  d.nBuyPrice4 = 12270; d.ulBuyVolume4 = 600;
  d.nBuyPrice5 = 12260; d.ulBuyVolume5 = 200;
  return r;
}

// Levels 6 to 10: pairs 0-4 sell 10 to sell 6, pairs 5-9 buy 6 to buy 10.
TNewPriceDataEx ladderLevel2() {
  TNewPriceDataEx x{};
  for (int k = 0; k < 5; ++k) {
    // k = 0 gives sell 10 at 12400 with 1000 shares and k = 4 gives sell 6 at 12360 with 5000, one
    // step above sell 5 in the quote record.
    x.levels[k] = {12400 - 10 * k, static_cast<uint32_t>(1000 * (k + 1))};
    // k = 0 gives buy 6 at 12250 with 2000 shares and k = 4 gives buy 10 at 12210 with 10000,
    // carrying on one step below buy 5.
    x.levels[5 + k] = {12250 - 10 * k, static_cast<uint32_t>(2000 * (k + 1))};
  }
  return x;
}

// make() builds a ladder and feeds it both records, draw() runs its drawing code into a recording
// context, and textOps() and labels() pick out of that recording what a test compares. No window
// is needed except for taps and pictures.
class WuKouTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // With fixed metrics a text's width follows from its characters and font size alone, so column
    // positions can be worked out in the tests without depending on installed fonts.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    // The views go first, while the platform state and the font metrics they were made with are
    // still in place; the base fixture goes last, in the reverse order of SetUp.
    ladder.reset();
    window.reset();
    // Skin and log mask are set through global functions and would otherwise carry over into the
    // next test.
    qzrSetSkinIndex(0);
    qzrSetLogMask(0);
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  // Replaces the ladder of an earlier call, so a loop over cases starts each one with a new view.
  // The stock type decides between five levels and twenty slots.
  void make(int type, gfx::Rect frame = gfx::Rect(0, 0, 160, 300)) {
    ladder = qzrScrollWuKou::create(frame);
    auto stock = qzrStockInfo::create();
    stock->setStockCode("00700");
    stock->setStockType(type);
    ladder->setPStockInfo(stock);
    ladder->setNAmount(100);
    // Both records are fed whatever the type; a five-level ladder is expected to draw nothing from
    // the level-2 one.
    feed(ladderRecord(), ladderLevel2());
  }
  // The sizes passed are those of the whole structs, so no field is cut off. make() passes
  // temporaries that end with its statement, so drawing later depends on the ladder holding its
  // own copies.
  void feed(const TNewPriceData& record, const TNewPriceDataEx& level2) {
    ladder->setPriceData(&record, sizeof record);
    ladder->setPriceDataEx(&level2, sizeof level2);
  }
  // Calls drawRect directly, so one call is exactly one drawing pass. The test of the too-low
  // entry counts on that.
  gfx::RecordingContext draw() {
    gfx::RecordingContext context;
    ladder->drawRect(context, ladder->bounds());
    return context;
  }
  // The text ops of one text, in drawing order.
  static std::vector<gfx::DrawOp> textOps(const gfx::RecordingContext& context, const std::string& text) {
    // The whole text must be equal, so "100" does not find "1000". If the text was not drawn the
    // result is empty.
    std::vector<gfx::DrawOp> found;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text))
      if (op.text == text) found.push_back(op);
    return found;
  }
  static std::vector<std::string> labels(const gfx::RecordingContext& context) {
    std::vector<std::string> found;
    // Labels are told from prices and volumes by their colour alone, read from the current skin.
    // This works only while no price or volume is drawn in the fixed-text colour.
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text))
      if (op.color() == qzrThemeColor::qzrThemeHQFixTextColor()) found.push_back(op.text);
    return found;
  }
  std::string logText() {
    // Opened as binary so that the carriage returns of an entry survive for the comparison. If
    // there is no log file the stream adds nothing and the result is an empty string, which the
    // cases without an entry rely on.
    std::ifstream in(documents() / "qzrlog.plist", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Kept by the fixture so that it lives as long as the views in it and is released in TearDown
  // before the platform state is reset.
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrScrollWuKou> ladder;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// Top to bottom, which is also the drawing order. Sell 1 is at index 4 and buy 1 at index 5, and
// the geometry test uses the index as the row number.
const std::vector<std::string> kFiveLabels = {"卖5", "卖4", "卖3", "卖2", "卖1", "买1", "买2", "买3", "买4", "买5"};
// Sell 1 is at index 9. Indices 5 to 14 are the levels that come from the quote record, the same
// ten labels as in the shorter list.
const std::vector<std::string> kTwentyLabels = {"卖10", "卖9", "卖8", "卖7", "卖6", "卖5", "卖4",
                                                "卖3",  "卖2", "卖1", "买1", "买2", "买3", "买4",
                                                "买5",  "买6", "买7", "买8", "买9", "买10"};

// ---- layout by market type ------------------------------------------------------------------

TEST_F(WuKouTest, LevelsByMarketType) {
  struct Case {
    int type;
    bool twenty;
  };
  // The types lie close together on purpose of the rule: 112 gets twenty slots but 113 five, and
  // 0x2300 and 0x2310 get five although 0x2001 gets twenty, so neither a range nor the leading hex
  // digit alone decides. Type 0 falls to five levels.
  const std::vector<Case> cases = {
      {0x2001, true}, {0x2300, false}, {0x2310, false}, {110, true}, {112, true},
      {113, false},   {4353, false},   {0x5101, false}, {0, false},
  };
  for (const Case& c : cases) {
    // The trace prints the type in decimal, so a failure for 0x2001 is reported as 8193.
    SCOPED_TRACE(c.type);
    make(c.type);
    // The flag and the drawn labels are checked separately, since the flag could be right while
    // the drawing used the other layout.
    EXPECT_EQ(ladder->usesTwentySlots(), c.twenty);
    const auto context = draw();
    EXPECT_EQ(labels(context), c.twenty ? kTwentyLabels : kFiveLabels);
  }
}

TEST_F(WuKouTest, FiveLevelsShowEveryLevelOfTheQuoteRecord) {
  make(4353);
  const auto context = draw();
  // Each row: label, price, volume in hands; sell 5 at the top.
  const std::vector<std::string> expected = {
      "卖5", "12.35", "0",   "卖4", "12.34", "1",  "卖3", "12.33", "8",  "卖2", "12.32", "25",  "卖1", "12.31", "150",
      "买1", "12.30", "400", "买2", "12.29", "33", "买3", "12.28", "12", "买4", "12.27", "6",   "买5", "12.26", "2"};
  // Compares all the texts of the drawing in order, so an extra text, a level-2 row or a swapped
  // column fails as well as a wrong value.
  EXPECT_EQ(context.texts(), expected);
  // Price colours against the previous close; volumes unchanged-coloured.
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color flat = qzrThemeColor::qzrThemeHQBalanceColor();
  // 12310 lies above the previous close of 12300, 12300 equals it and 12290 lies below it.
  EXPECT_EQ(textOps(context, "12.31")[0].color(), up);
  EXPECT_EQ(textOps(context, "12.30")[0].color(), flat);
  EXPECT_EQ(textOps(context, "12.29")[0].color(), down);
  // The 400 hands of buy 1, 40000 shares divided by 100.
  EXPECT_EQ(textOps(context, "400")[0].color(), flat);
}

TEST_F(WuKouTest, TwentySlotsFillLevelsOneToFiveFromTheRecordAndSixToTenFromLevelTwo) {
  make(0x2001);
  auto context = draw();
  EXPECT_EQ(labels(context), kTwentyLabels);
  // Level-2 pair 0. Finding it once, together with sell 1 below, shows that the two records fill
  // different slots and neither repeats the other.
  EXPECT_EQ(textOps(context, "12.40").size(), 1u);  // sell 10
  EXPECT_EQ(textOps(context, "12.31").size(), 1u);  // sell 1
  EXPECT_EQ(textOps(context, "12.30").size(), 1u);  // buy 1
  EXPECT_EQ(textOps(context, "12.21").size(), 1u);  // buy 10
  // No other row comes to 100 hands; the nearest is buy 9 with 8000 / 100 = 80.
  EXPECT_EQ(textOps(context, "100").size(), 1u);    // buy 10: 10000 shares

  // Without level-2 data the slots of levels 6 to 10 stay empty but keep their place.
  const double sell1Y = textOps(context, "卖1")[0].rect.origin.y;
  // Only the level-2 record is blanked. The quote record stays, so the ten slots in the middle
  // must not change.
  feed(ladderRecord(), TNewPriceDataEx{});
  context = draw();
  // An empty slot loses its label too, not just its numbers, which leaves indices 5 to 14.
  EXPECT_EQ(labels(context), std::vector<std::string>(kTwentyLabels.begin() + 5, kTwentyLabels.begin() + 15));
  // If the five empty slots above were closed up, sell 1 would move up by five rows here.
  EXPECT_EQ(textOps(context, "卖1")[0].rect.origin.y, sell1Y);
}

TEST_F(WuKouTest, AnAllZeroRecordShowsDashesAndZeroVolumes) {
  for (int type : {4353, 0x2001}) {
    SCOPED_TRACE(type);
    make(type);
    // Replaces the records that make() fed, including the previous close, which is now zero too.
    feed(TNewPriceData{}, TNewPriceDataEx{});
    const auto context = draw();
    int prices = 0, volumes = 0;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text)) {
      // With the labels skipped by colour, what remains has to be a price or a volume, so any
      // other text is reported as a failure.
      if (op.color() == qzrThemeColor::qzrThemeHQFixTextColor()) continue;
      if (op.text == "-") ++prices;
      else if (op.text == "0") ++volumes;
      else ADD_FAILURE() << op.text;
    }
    // Ten for both types: the quote record's rows are drawn even when all zero, while the empty
    // level-2 slots draw nothing. Otherwise the twenty-slot type would count 20.
    EXPECT_EQ(prices, 10);
    EXPECT_EQ(volumes, 10);
  }
}

TEST_F(WuKouTest, VolumesAreDividedByTheTradingUnit) {
  struct Case {
    // Shares in one hand as handed to the setter; the last field is what the getter must return
    // afterwards.
    int32_t amount;
    std::string buy1;  // 40000 shares
    int32_t stored;
  };
  // 0 and -5 are not usable as divisors and must read back as 100, giving 40000 / 100 = 400. With
  // 1000 the result is 40, and with 1 it is 40000, written as 4.00万 because 万 is ten thousand.
  for (const Case& c : std::vector<Case>{{0, "400", 100}, {-5, "400", 100}, {1000, "40", 1000}, {1, "4.00万", 1}}) {
    SCOPED_TRACE(c.amount);
    make(4353);
    ladder->setNAmount(c.amount);
    const auto context = draw();
    EXPECT_EQ(textOps(context, c.buy1).size(), 1u);
    EXPECT_EQ(ladder->nAmount(), c.stored);
  }
}

// ---- geometry ---------------------------------------------------------------------------------

TEST_F(WuKouTest, RowsColumnsAndTheLineBetweenTheHalves) {
  // One view size on one device. labelX is the left edge of the labels, valuesX the start of the
  // price column and rightEdge the end of the volume column.
  struct Case {
    ui::Idiom idiom;
    int type;
    double width, height;
    double labelX, rowHeight, valuesX, rightEdge;
    gfx::Color line;
  };
  // FixedMetrics: "卖10" at the 12-pt chart font measures 2 x 12 + 2 x 7.2 = 38.4 (a CJK
  // character is as wide as the size, a digit 0.6 of it) and 15 high.
  const gfx::Font font = qzrThemeFont::qzrThemeHQWudangFont();
  // Measured instead of written as a number, so the expected columns follow the chart font if its
  // size changes.
  const gfx::Size widest = gfx::FontMetrics::current().measure("卖10", font);
  // Row height is the view height over the number of rows, less 0.2: 300 / 10 and 600 / 20 both
  // give 29.8. A height of 500 would give 49.8 but is held at 35. On the phone the values start at
  // 2 + 38.4 + 1 = 41.4, on the tablet at 130.
  const std::vector<Case> cases = {
      {ui::Idiom::Phone, 4353, 160, 300, 2, 29.8, 2 + widest.width + 1, 160, qzrThemeColor::qzrThemeBorderColor()},
      {ui::Idiom::Phone, 4353, 160, 500, 2, 35, 2 + widest.width + 1, 160, qzrThemeColor::qzrThemeBorderColor()},
      {ui::Idiom::Pad, 4353, 300, 300, 10, 29.8, (290 - 30) / 2.0, 290, qzrThemeColor::qzrThemeBorderColor()},
      {ui::Idiom::Phone, 0x2001, 160, 600, 2, 29.8, 2 + widest.width + 1, 160, qzrThemeColor::qzrThemeHQGridColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // Set before make(), so the ladder is created and drawn on the device of the case.
    ui::Device::current().setIdiom(c.idiom);
    make(c.type, gfx::Rect(0, 0, c.width, c.height));
    const auto context = draw();
    const int sell1 = c.type == 4353 ? 4 : 9;
    const std::vector<std::string>& all = c.type == 4353 ? kFiveLabels : kTwentyLabels;
    // Texts are centred in their row: (29.8 - 15) / 2 = 7.4 below its top.
    const double top = (c.rowHeight - widest.height) / 2;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto ops = textOps(context, all[i]);
      if (ops.empty()) continue;
      // Rows after sell 1 sit 4 points lower, leaving room for the line. Buy 1 of the first case
      // starts at 5 x 29.8 + 4 = 153, and its text at 160.4.
      const double gap = static_cast<int>(i) > sell1 ? 4 : 0;
      EXPECT_DOUBLE_EQ(ops[0].rect.origin.x, c.labelX) << all[i];
      EXPECT_NEAR(ops[0].rect.origin.y, i * c.rowHeight + gap + top, 1e-9) << all[i];
    }
    // Price column: from the values' start, half the rest less 1 wide, right-aligned.
    const double step = (c.rightEdge - c.valuesX) / 2;
    // Sell 1's price, which both layouts draw once. In the first case a column step is (160 -
    // 41.4) / 2 = 59.3, so the price is 58.3 wide; on the tablet the step is 80 and the price 79
    // wide.
    const auto price = textOps(context, "12.31");
    ASSERT_EQ(price.size(), 1u);
    EXPECT_NEAR(price[0].rect.origin.x, c.valuesX, 1e-9);
    EXPECT_NEAR(price[0].rect.size.width, step - 1, 1e-9);
    EXPECT_EQ(price[0].textOptions.alignment, gfx::TextAlignment::Right);
    // Volume: its right end at the volume column's right end.
    const auto volume = textOps(context, "150");
    ASSERT_EQ(volume.size(), 1u);
    // The width comes from the metrics and not from the drawn rectangle, because a volume is
    // placed by its starting point.
    const double volumeWidth = gfx::FontMetrics::current().measure("150", font).width;
    // The volume ends 1 point before the right edge: at 159 in the first case and at 289 on the
    // tablet.
    EXPECT_NEAR(volume[0].rect.origin.x + volumeWidth, c.valuesX + 2 * step - 1, 1e-9);
    // The 1-pt line across the view at the end of the sell 1 row.
    bool lineFound = false;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Stroke)) {
      const auto points = op.points();
      // The line lies at 5 x 29.8 = 149 in the first case and at 10 x 29.8 = 298 with twenty
      // slots, before the 4-point gap. The heights are compared exactly, so the view has to arrive
      // at the same floating-point value.
      if (points.size() == 2 && points[0].y == points[1].y && points[0].y == (sell1 + 1) * c.rowHeight) {
        lineFound = true;
        EXPECT_EQ(op.color(), c.line);
        EXPECT_EQ(op.state.lineWidth, 1);
        // The line runs from edge to edge of the view and ignores the side margins that labels and
        // values keep on the tablet.
        EXPECT_EQ(points[0].x, 0);
        EXPECT_EQ(points[1].x, c.width);
      }
    }
    // Without this flag a drawing that has no such line would pass, as the checks inside the loop
    // would never run.
    EXPECT_TRUE(lineFound);
  }
}

TEST_F(WuKouTest, AVolumeWiderThanItsColumnMovesLeft) {
  make(4353, gfx::Rect(0, 0, 100, 300));
  TNewPriceData record = ladderRecord();
  // Close to the largest unsigned 32-bit value and beyond the signed range, so the volume must be
  // handled as unsigned all the way to the text.
  record.stockData.ulBuyVolume1 = 4'000'000'000u;  // 4000万 hands: "4000.00万"
  feed(record, TNewPriceDataEx{});
  const auto context = draw();
  const gfx::Font font = qzrThemeFont::qzrThemeHQWudangFont();
  const auto volume = textOps(context, "4000.00万");
  ASSERT_EQ(volume.size(), 1u);
  const double width = gfx::FontMetrics::current().measure("4000.00万", font).width;
  const double valuesX = 2 + gfx::FontMetrics::current().measure("卖10", font).width + 1;
  const double step = (100 - valuesX) / 2;
  // Makes sure the case is the one meant: the column is only (100 - 41.4) / 2 - 1 = 28.3 wide.
  ASSERT_GT(width, step - 1);  // wider than its column
  // The right end stays at 41.4 + 58.6 - 1 = 99 and the start moves left by whatever the text
  // needs.
  EXPECT_NEAR(volume[0].rect.origin.x, valuesX + 2 * step - 1 - width, 1e-9);
  EXPECT_EQ(volume[0].rect.size.width, 0) << "drawn whole, not cut to its column";
}

// A phone's ladder is about 110 points wide: a four-digit price ("1875.41") is wider than half
// of the values' room and was shown as "1875.", which reads as a price.
TEST_F(WuKouTest, AWidePriceIsShownWholeBesideItsVolume) {
  struct Case {
    const char* what;
    int32_t price;      // thousandths, every level
    uint32_t volume;    // shares, every level
    bool shrinks;
  };
  // In a 110-point view 110 - 41.4 = 68.6 points remain for both values, 34.3 for each half. The
  // second and third case differ only in the volume: 5400 shares are 54 hands, while 4,000,000,000
  // are 4000.00万.
  const Case cases[] = {
      {"a narrow price keeps its half", 12300, 1500, false},
      {"a four-digit price takes the room the volumes leave", 1875410, 5400, false},
      {"a four-digit price beside wide volumes: both shrink", 1875410, 4'000'000'000u, true},
  };
  const gfx::Font font = qzrThemeFont::qzrThemeHQWudangFont();
  const auto& metrics = gfx::FontMetrics::current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(4353, gfx::Rect(0, 0, 110, 300));
    // Every level gets the same price and volume, so each row is as wide as the widest one and any
    // row can stand for the whole ladder.
    TNewPriceData record{};
    record.nPreClosePrice = c.price;
    record.ucDecimal = 2;
    // The levels are separate members and not an array, so their addresses are listed to set them
    // in a loop.
    for (auto* level : {&record.stockData.nSellPrice1, &record.stockData.nSellPrice2, &record.stockData.nSellPrice3,
                        &record.stockData.nSellPrice4, &record.stockData.nSellPrice5, &record.stockData.nBuyPrice1,
                        &record.stockData.nBuyPrice2, &record.stockData.nBuyPrice3, &record.stockData.nBuyPrice4,
                        &record.stockData.nBuyPrice5}) {
      *level = c.price;
    }
    for (auto* volume : {&record.stockData.ulSellVolume1, &record.stockData.ulSellVolume2,
                         &record.stockData.ulSellVolume3, &record.stockData.ulSellVolume4,
                         &record.stockData.ulSellVolume5, &record.stockData.ulBuyVolume1,
                         &record.stockData.ulBuyVolume2, &record.stockData.ulBuyVolume3,
                         &record.stockData.ulBuyVolume4, &record.stockData.ulBuyVolume5}) {
      *volume = c.volume;
    }
    feed(record, TNewPriceDataEx{});
    const auto context = draw();
    // The expected texts come from the application's own formatters: 1875410 thousandths with two
    // decimals is "1875.41".
    const std::string price = qzrPriceString(c.price, 0, 2, 1000);
    const std::string volume = qzrAmountStringU(c.volume / 100);
    const auto prices = textOps(context, price);
    const auto volumes = textOps(context, volume);
    // One for each of the ten rows. The assertion also makes it valid to read the first entry
    // below.
    ASSERT_EQ(prices.size(), 10u);
    ASSERT_EQ(volumes.size(), 10u);
    const gfx::DrawOp& p = prices[0];
    const gfx::DrawOp& v = volumes[0];
    // Compares two truth values, so a font that shrinks without need fails just like one that
    // stays too large.
    EXPECT_EQ(p.font.size < font.size, c.shrinks);
    // Price and volume change size together, including where only one of them is too wide.
    EXPECT_EQ(v.font.size, p.font.size);
    // Measured in the font the text was really drawn with, which may be smaller than the chart
    // font.
    const double priceWidth = metrics.measure(price, p.font).width;
    EXPECT_LE(priceWidth, p.rect.size.width) << "the price fits its column";
    // The price's right end stays left of the volume's start.
    EXPECT_LE(p.rect.maxX(), v.rect.origin.x + 1e-9) << "the price column ends before the volume";
    // The right limit is the view's 110 points less the 1 point kept free at the edge.
    EXPECT_LE(v.rect.origin.x + metrics.measure(volume, v.font).width, 109 + 1e-9) << "the volume stays inside";
  }
}

TEST_F(WuKouTest, TheBackgroundIsFilledAndOutlined) {
  make(4353);
  const auto context = draw();
  const auto fills = context.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_FALSE(fills.empty());
  // The background has to be the first fill and cover the whole view, because anything filled
  // later lies over what was drawn before it.
  EXPECT_EQ(fills[0].bounds, ladder->bounds());
  EXPECT_EQ(fills[0].color(), qzrThemeColor::qzrThemeBackgroundColorHQ());
  // The outline is the first stroke, before the line between the halves, and has the same colour
  // as the fill.
  EXPECT_EQ(context.ops(gfx::DrawOp::Kind::Stroke)[0].color(), qzrThemeColor::qzrThemeBackgroundColorHQ());
  EXPECT_EQ(ladder->backgroundColor(), qzrThemeColor::qzrThemeBackgroundColorHQ());
}

// ---- records ----------------------------------------------------------------------------------

TEST_F(WuKouTest, RecordsAreZeroedThenCopiedUpToTheirSize) {
  make(4353);
  // Longer than either record, so both setters have to stop at their own size. 0xAB is not zero,
  // so a copied byte can be told from a cleared one.
  std::vector<unsigned char> big(400, 0xAB);
  ladder->setPriceData(big.data(), big.size());
  ladder->setPriceDataEx(big.data(), big.size());
  // Points into the ladder's own record and is read again after later calls. That works because
  // the setters refill the same storage instead of replacing it.
  const auto* p = reinterpret_cast<const unsigned char*>(&ladder->priceData());
  EXPECT_TRUE(std::all_of(p, p + 241, [](unsigned char b) { return b == 0xAB; }));
  const auto* x = reinterpret_cast<const unsigned char*>(&ladder->priceDataEx());
  EXPECT_TRUE(std::all_of(x, x + 108, [](unsigned char b) { return b == 0xAB; }));

  // A short copy leaves the rest zero.
  ladder->setPriceData(big.data(), 10);
  ladder->setPriceDataEx(big.data(), 4);
  // Index 9 is the last of the ten bytes copied. The bytes after it held 0xAB from the first call,
  // so finding zeros there shows that the record is cleared before each copy.
  EXPECT_EQ(p[9], 0xAB);
  EXPECT_TRUE(std::all_of(p + 10, p + 241, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(x[3], 0xAB);
  EXPECT_TRUE(std::all_of(x + 4, x + 108, [](unsigned char b) { return b == 0; }));
  // A null source with a length clears the record and copies nothing.
  ladder->setPriceData(nullptr, 50);
  EXPECT_TRUE(std::all_of(p, p + 241, [](unsigned char b) { return b == 0; }));
}

// ---- the too-low entry --------------------------------------------------------------------------

TEST_F(WuKouTest, ATooLowViewLogsOncePerDrawUnderLogBitOneAndStillDraws) {
  const std::string entry = "绘制区域不足";
  // Reads the log afresh on each call and counts the phrase, moving on one byte after each hit. A
  // missing log counts as 0.
  auto entries = [&] {
    const std::string log = logText();
    std::size_t n = 0;
    for (std::size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) ++n;
    return n;
  };
  // mask is the log setting, height the view's height and expected the number of entries after two
  // draws.
  struct Case {
    int mask;
    double height;
    std::size_t expected;
  };
  // Rows of 300 / 10 - 0.2 are tall enough; 100 / 10 - 0.2 = 9.8 is lower than the 15-pt text.
  for (const Case& c : std::vector<Case>{{1, 100, 2}, {2, 100, 0}, {1, 300, 0}}) {
    SCOPED_TRACE(c.mask);
    std::error_code ec;
    // Removes what the previous case wrote, so the count starts at zero. The overload with an
    // error code reports a failure there instead of throwing.
    std::filesystem::remove(documents() / "qzrlog.plist", ec);
    qzrSetLogMask(c.mask);
    make(4353, gfx::Rect(0, 0, 160, c.height));
    const auto first = draw();
    // The second draw is what shows that the entry is written per draw and not once per view: two
    // draws give two entries.
    draw();
    EXPECT_EQ(entries(), c.expected);
    // The entry is only a note; rows too low for their text still show all their labels.
    EXPECT_EQ(labels(first), kFiveLabels);
    if (c.expected) { EXPECT_NE(logText().find("File=qzrPriceView\r\nFunction=onDrawPrice\r\n"), std::string::npos); }
  }
}

// ---- the owner ------------------------------------------------------------------------------------

TEST_F(WuKouTest, ATapAsksAnOwnerThatFlipsAndNothingElse) {
  window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  // The ladder is placed in a scroll view showing 200 of its 400 points of content, so the tap has
  // to reach it through a view that handles touches of its own.
  auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, 100, 320, 200));
  scroll->setContentSize(gfx::Size(320, 400));
  window->addSubview(scroll);
  make(4353, gfx::Rect(0, 0, 320, 300));
  scroll->addSubview(ladder);

  auto switching = std::make_shared<SwitchingOwner>();
  ladder->setQzrDelegate(switching);
  EXPECT_TRUE(ui::EventInjector::tapView(*ladder));
  EXPECT_EQ(switching->switches, 1);

  // Replaces the first owner. The tap is still delivered, but this owner does not override
  // OnSwitch, so neither counter may change.
  auto plain = std::make_shared<PlainOwner>();
  ladder->setQzrDelegate(plain);
  EXPECT_TRUE(ui::EventInjector::tapView(*ladder));
  EXPECT_EQ(plain->updates, 0);
  EXPECT_EQ(switching->switches, 1);

  // The owner is not kept: once it is gone a tap does nothing.
  ladder->setQzrDelegate(switching);
  // Taken before the test lets go of its own pointer, to see whether the ladder still holds one.
  // If it did, the owner would not expire.
  std::weak_ptr<SwitchingOwner> weak = switching;
  switching.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(ui::EventInjector::tapView(*ladder));

  ASSERT_NE(ladder->tgr(), nullptr);
  EXPECT_EQ(ladder->tgr()->numberOfTapsRequired, 1);
  // The ladder is the delegate of its own recogniser; a strong pointer there would be a cycle
  // keeping the ladder alive, which the next step checks.
  EXPECT_EQ(ladder->tgr()->delegate().get(), static_cast<ui::GestureRecognizerDelegate*>(ladder.get()));

  // Its recogniser keeps it only weakly: once removed, the ladder is freed.
  std::weak_ptr<qzrScrollWuKou> gone = ladder;
  // The scroll view holds the ladder and the window holds the scroll view, so both have to let go
  // before the test's own pointer is the last one.
  scroll->removeFromSuperview();
  scroll.reset();
  ladder.reset();
  EXPECT_TRUE(gone.expired());
}

// ---- pictures -------------------------------------------------------------------------------------

struct WuKouPicture {
  ui::Idiom idiom;
  // 0 is the dark skin and 1 the light one, as the picture names have it.
  int skin;
};

class WuKouPictureTest : public WuKouTest, public ::testing::WithParamInterface<WuKouPicture> {};

TEST_P(WuKouPictureTest, FiveLevelsAndTwentySlots) {
  // Device and skin come first: the window takes its size from the screen and its background from
  // the skin's colours, both read just below.
  ui::Device::current().setIdiom(GetParam().idiom);
  qzrSetSkinIndex(GetParam().skin);
  const bool pad = GetParam().idiom == ui::Idiom::Pad;
  window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  const double width = pad ? 300 : 150;
  make(4353, gfx::Rect(10, 20, width, 320));
  window->addSubview(ladder);
  // The twenty slots stand 10 points to the right of the five levels, at x = 170 on the phone and
  // 320 on the tablet. Twenty rows in 540 points are 26.8 high, in 620 points 30.8.
  auto twenty = qzrScrollWuKou::create(gfx::Rect(20 + width, 20, width, pad ? 620 : 540));
  auto hk = qzrStockInfo::create();
  hk->setStockCode("00700");
  hk->setStockType(0x2001);
  twenty->setPStockInfo(hk);
  const TNewPriceData record = ladderRecord();
  const TNewPriceDataEx level2 = ladderLevel2();
  twenty->setPriceData(&record, sizeof record);
  twenty->setPriceDataEx(&level2, sizeof level2);
  window->addSubview(twenty);

  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  // Without the variable the ladders are still rendered but no picture is written; nothing is
  // compared with a stored image.
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string name = std::string("ladder_") + (pad ? "tablet" : "phone") + (GetParam().skin ? "_light" : "_dark");
    shot->writePng(std::filesystem::path(dir) / (name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, WuKouPictureTest,
                         ::testing::Values(WuKouPicture{ui::Idiom::Phone, 0}, WuKouPicture{ui::Idiom::Phone, 1},
                                           WuKouPicture{ui::Idiom::Pad, 0}, WuKouPicture{ui::Idiom::Pad, 1}),
                         [](const auto& info) {
                           // Gives names such as PhoneDark. They have to be unique and made of
                           // letters, digits and underscores for the test framework.
                           return std::string(info.param.idiom == ui::Idiom::Phone ? "Phone" : "Tablet") +
                                  (info.param.skin ? "Light" : "Dark");
                         });

}  // namespace
