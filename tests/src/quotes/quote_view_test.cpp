// The quote header: its phone, tablet and fund layouts, the label values of a record (empty
// values, font fitting, colours, the sector line), the money-fund values of a K-line head,
// the own-stock button and the sector button that opens the phone list page, its separator
// lines, and pictures of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/image_ext.h"
#include "core/qzr_skin.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_ui_report_view_controller_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

// The name is left empty by default, so a name that a test later reads from the header's stock
// must have come from the record it was fed.
std::shared_ptr<qzrStockInfo> quoteStock(int type, const char* code = "600000", const char* name = "") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(std::string(name));
  stock->setStockType(type);
  return stock;
}

// A stock record around a previous close of 10.00 (2 decimals), in the sector "银行" 880001.
TNewPriceData quoteRecord() {
  // Value initialisation zeroes the record, so fields not set here read as empty, and the text
  // fields below can be filled with memcpy without writing a terminator.
  TNewPriceData r{};
  std::memcpy(r.sName, "PFYH", 4);
  // Prices are thousandths whatever ucDecimal says: 10200 / 1000 prints as 10.20. ucDecimal sets
  // only the number of printed digits. The forex and fund types divide the same fields by 10000
  // instead.
  r.nPreClosePrice = 10000;
  r.nOpenPrice = 9950;
  r.nHighPrice = 10300;
  r.nLowPrice = 9900;
  r.nNewPrice = 10200;
  // For a stock this is the amount itself: 123456 / 10000 = 12.3456, shown as 12.35万. For an index
  // the same figure counts hundreds and shows as 1234.56万.
  r.fTotalAmount = 123456.0f;
  r.ucDecimal = 2;
  r.ucHour = 9;
  r.ucMinute = 5;
  r.nChange = 200;
  // Ratios are hundredths of a percent, so 200 prints as 2.00%; nBlockRatio below uses the same
  // unit, 123 giving 1.23%.
  r.nChangeRatio = 200;
  std::memcpy(r.sBlockCode, "880001", 6);
  const char bank[] = "\xd2\xf8\xd0\xd0";  // "银行" in GB18030
  std::memcpy(r.sBlockName, bank, 4);
  r.nBlockRatio = 123;
  return r;
}

// A missing button and a button without a title both give "", so a test that must tell them apart
// has to compare the pointer with nullptr.
std::string buttonTitle(const std::shared_ptr<ui::Button>& b) { return b ? b->titleForState(0).value_or("") : ""; }
// Unlike buttonTitle this dereferences the button without a check, so the layout under test must
// have made it.
gfx::Color buttonColour(const std::shared_ptr<ui::Button>& b) { return b->titleColorForState(0); }

// The two lines of a multi-line button title.
std::vector<std::string> titleLines(const ui::Button& button) {
  std::vector<std::string> lines;
  for (auto& sub : button.subviews()) {
    auto* label = dynamic_cast<ui::Label*>(sub.get());
    // The tag picks out the line labels from the button's other subviews. The lines come back in
    // subview order, which callers rely on when they take index 0 as the name and index 1 as the
    // change.
    if (label && label->tag() >= kQzrTitleLineTag) lines.push_back(label->text());
  }
  return lines;
}

bool sameImage(const gfx::ImagePtr& a, const gfx::ImagePtr& b) {
  // Compares the encoded pictures and not the pointers, so two separate loads of one image count
  // as the same. A null on either side is a mismatch, even when both are null.
  return a && b && a->pngBytes() == b->pngBytes();
}

// The tolerance is needed because the layouts split widths and heights into thirds and sevenths,
// which have no exact binary value. The text names the view when a check fails.
void expectRect(gfx::Rect actual, gfx::Rect expected, const char* what) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01) << what;
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01) << what;
  EXPECT_NEAR(actual.size.width, expected.size.width, 0.01) << what;
  EXPECT_NEAR(actual.size.height, expected.size.height, 0.01) << what;
}

// Base for the header tests: it gives each test freshly reset platform state and chart settings,
// and text widths that do not depend on installed fonts. Tests build their header through make()
// or assign it themselves; TearDown detaches and releases whatever is left in it.
class QuoteViewTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // With fixed metrics the width of a text follows from its length alone, which is what lets the
    // font fitting test expect exact sizes.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrTechSetting::resetForTests();
  }
  void TearDown() override {
    // The views go first, the header before the window, so that none is alive when the comm
    // instances are freed and the platform state is reset. Both pointers may be null here, as many
    // tests make no window.
    if (header) header->removeFromSuperview();
    header.reset();
    window.reset();
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // A header of the phone detail page for a stock, fed a record as its hosts feed it.
  void make(int type, const TNewPriceData& record = quoteRecord(), bool noAddBtn = false,
            gfx::Rect frame = gfx::Rect(0, 0, 320, 60)) {
    // The order matters: setStockInfo is what builds the views, so the add button flag has to be
    // set before it. A second call replaces the header of the first, which lets the tables below
    // run make() once per case.
    header = qzrQuoteView::create(frame);
    header->setHasNoAddBtn(noAddBtn);
    header->setStockInfo(quoteStock(type), 0);
    // sizeof on a reference gives the size of the record, not of a pointer, so the header is told
    // the full length.
    header->setPriceData(&record, sizeof record);
    header->UpdateLabelData();
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrQuoteView> header;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(QuoteViewTest, PhoneLayoutGeometry) {
  make(1);
  // The add button is a square 4 points wider than its picture, and the price gives up that width,
  // so the expected frames follow the picture in use.
  const double side = imageQzrNamed(qzrQuoteView::kAddStockImage)->size().width + 4;
  // The width is split into thirds of 106.67. R is the height left for the rows, 60 - 10 = 50,
  // starting at T = 5; three rows of 16.67 fill it, and the price takes two of them.
  const double third = 320.0 / 3, R = 50, T = 5;
  // The second and third columns each hold a 20-point title and a value of width v. Here v = 4 x
  // 106.67 / 7 + 5 = 65.95, x2 = 111.67 and x3 = 111.67 + 20 + 65.95 = 197.62.
  const double x2 = third + 5, v = 4 * third / 7 + 5, x3 = x2 + 20 + v;
  // The price and the change line keep 5 points off the screen's left edge.
  expectRect(header->btnNewPriceValue()->frame(), gfx::Rect(5, T, third - side - 5, 2 * R / 3), "price");
  const double imageH = imageQzrNamed(qzrQuoteView::kAddStockImage)->size().height;
  // The vertical offset is worked out from the picture's height, while the frame itself is the
  // larger square.
  expectRect(header->btnAddDelStock()->frame(), gfx::Rect(third - side + 2, T + (R - imageH) / 2, side, side), "add");
  expectRect(header->lblRatioValue()->frame(), gfx::Rect(5, T + 2 * R / 3, third - side - 5, R / 3), "change");
  expectRect(header->lblTotal()->frame(), gfx::Rect(x2, T, 20, R / 3), "amount title");
  expectRect(header->lblTotalValue()->frame(), gfx::Rect(x2 + 20, T, v, R / 3), "amount");
  expectRect(header->BtnMaxPriceValue()->frame(), gfx::Rect(x2 + 20, T + R / 3, v, R / 3), "high");
  expectRect(header->BtnMinPriceValue()->frame(), gfx::Rect(x2 + 20, T + 2 * R / 3, v, R / 3), "low");
  expectRect(header->BtnOpenPriceValue()->frame(), gfx::Rect(x3 + 20, T, v, R / 3), "open");
  expectRect(header->BtnPreColsePriceValue()->frame(), gfx::Rect(x3 + 20, T + R / 3, v, R / 3), "close");
  expectRect(header->lblTimeValue()->frame(), gfx::Rect(x3 + 20, T + 2 * R / 3, v, R / 3), "time");
  // The sector button takes what the columns leave: it starts at 197.62 + 20 + 65.95 = 283.57 and
  // runs 36.43 points to the right edge, over all three rows.
  expectRect(header->BtnBlockValue()->frame(), gfx::Rect(x3 + 20 + v, T, 320 - (x3 + 20 + v), R), "sector");
  EXPECT_EQ(header->lblTotal()->text(), "额:");
  EXPECT_EQ(header->lblOpenPrice()->text(), "开:");
  EXPECT_EQ(header->lblPreColsePrice()->text(), "收:");
  EXPECT_EQ(header->BtnMaxPriceValue()->contentHorizontalAlignment(), ui::ContentHorizontalAlignment::Left);
  EXPECT_EQ(header->lblStockName(), nullptr);  // the tablet's labels only

  // A low header: R = height - 10.
  header->setFrame(gfx::Rect(0, 0, 320, 40));
  // The frame is read straight after setFrame, with no explicit layout call between, so a resize
  // alone has to bring the views to their new places.
  EXPECT_NEAR(header->BtnBlockValue()->frame().size.height, 30, 0.01);
}

TEST_F(QuoteViewTest, WithoutTheAddButtonThePriceKeepsItsWidth) {
  make(1, quoteRecord(), true);
  const double side = imageQzrNamed(qzrQuoteView::kAddStockImage)->size().width + 4;
  EXPECT_EQ(header->btnAddDelStock(), nullptr);
  // The button's width is still subtracted although there is no button, so prices line up between
  // headers with and without it.
  EXPECT_NEAR(header->btnNewPriceValue()->frame().size.width, 320.0 / 3 - side - 5, 0.01);
  // Drawn lines: only the one after the open price and the bottom edge.
  gfx::RecordingContext context;
  header->drawRect(context, header->bounds());
  EXPECT_EQ(context.ops(gfx::DrawOp::Kind::Stroke).size(), 2u);
}

TEST_F(QuoteViewTest, NothingIsLaidOutWithoutAStock) {
  header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
  // A new header has no views at all; they appear with the first stock, before any record arrives.
  EXPECT_EQ(header->btnNewPriceValue(), nullptr);
  // Nor filled without a record.
  header->setStockInfo(quoteStock(1), 0);
  header->UpdateLabelData();
  // With a stock but no record the views exist and show placeholders: a dash for a price, a bare
  // colon for the time, and a dash on each line of the sector button.
  EXPECT_EQ(buttonTitle(header->btnNewPriceValue()), "-");
  EXPECT_EQ(header->lblTimeValue()->text(), ":");
  EXPECT_EQ(titleLines(*header->BtnBlockValue()), (std::vector<std::string>{"-", "-"}));
}

TEST_F(QuoteViewTest, LabelValuesOfARecord) {
  make(1);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  // The stock was made with an empty name, so this shows that the header copies the record's name
  // into it.
  EXPECT_EQ(header->pStockInfo()->stockName().value_or(""), "PFYH");
  EXPECT_EQ(buttonTitle(header->btnNewPriceValue()), "10.20");
  EXPECT_EQ(buttonColour(header->btnNewPriceValue()), up);
  // The change and its percentage share one label, two spaces apart, and a rise carries no plus
  // sign; only the colour tells it.
  EXPECT_EQ(header->lblRatioValue()->text(), "0.20  2.00%");
  EXPECT_EQ(header->lblRatioValue()->textColor(), up);
  EXPECT_EQ(header->lblTotalValue()->text(), "12.35万");
  EXPECT_EQ(header->lblTotalValue()->textColor(), qzrTechSetting::getInstance().sumColor());
  EXPECT_EQ(buttonTitle(header->BtnPreColsePriceValue()), "10.00");
  // The previous close is the reference for the other prices, so it takes the unchanged colour
  // itself.
  EXPECT_EQ(buttonColour(header->BtnPreColsePriceValue()), balance);
  EXPECT_EQ(buttonTitle(header->BtnMaxPriceValue()), "10.30");
  EXPECT_EQ(buttonColour(header->BtnMaxPriceValue()), up);
  EXPECT_EQ(buttonTitle(header->BtnMinPriceValue()), "9.90");
  EXPECT_EQ(buttonColour(header->BtnMinPriceValue()), down);
  EXPECT_EQ(buttonTitle(header->BtnOpenPriceValue()), "9.95");
  EXPECT_EQ(buttonColour(header->BtnOpenPriceValue()), down);
  EXPECT_EQ(header->lblTimeValue()->text(), "09:05");
  EXPECT_EQ(header->lblTimeValue()->textColor(), qzrThemeColor::qzrThemeHQFixTextColor());
  EXPECT_FALSE(header->BtnBlockValue()->isHidden());
  EXPECT_EQ(titleLines(*header->BtnBlockValue()), (std::vector<std::string>{"银行", "1.23%"}));
  // The line labels carry their own text colour, so each is checked and not just the button's
  // title colour.
  for (auto& sub : header->BtnBlockValue()->subviews()) {
    if (auto* line = dynamic_cast<ui::Label*>(sub.get()); line && line->tag() >= kQzrTitleLineTag) {
      EXPECT_EQ(line->textColor(), up);
    }
  }
}

TEST_F(QuoteViewTest, EmptyAndFamilyValues) {
  struct Case {
    const char* what;
    // The type selects the number rules: 1 is a stock, 16 an index, and 85 and 0x8001 belong to
    // the forex family.
    int type;
    int32_t last, preClose;
    int32_t change, ratio;
    uint8_t decimals;
    float amount;
    const char* price;
    const char* changeLine;
    const char* total;
  };
  // A last price of 0 means none, and the change line then shows dashes even if the record holds a
  // change of 200. Amounts below ten thousand print in full, as 9999.00. The index amount is
  // 123456 x 100 / 10000 = 1234.56万. In the forex rows 71234 / 10000 = 7.1234, and with two
  // decimals the change of 234 shrinks to 0.02.
  const std::vector<Case> cases = {
      {"no last price", 1, 0, 10000, 200, 200, 2, 0.0f, "-", "-  -%", "0.00"},
      {"no last price, no change", 1, 0, 10000, 0, 0, 2, 0.0f, "-", "-  -%", "0.00"},
      // A change of exactly 0 reads as the lists show it.
      {"unchanged stock", 1, 10000, 10000, 0, 0, 2, 9999.0f, "10.00", "0.00  0.00%", "9999.00"},
      {"unchanged index", 16, 10000, 10000, 0, 0, 2, 123456.0f, "10.00", "0.00  0.00%", "1234.56万"},
      {"unchanged, three decimals", 1, 10000, 10000, 0, 0, 3, 0.0f, "10.000", "0.000  0.00%", "0.00"},
      {"index amount in hundreds", 16, 10200, 10000, 200, 200, 2, 123456.0f, "10.20", "0.20  2.00%", "1234.56万"},
      // The forex family's prices and change are ten-thousandths.
      {"forex divisor", 85, 71234, 71000, 234, 32, 4, 0.0f, "7.1234", "0.0234  0.32%", "0.00"},
      {"forex divisor, two decimals", 0x8001, 71234, 71000, 234, 32, 2, 0.0f, "7.12", "0.02  0.32%", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = quoteRecord();
    r.nNewPrice = c.last;
    r.nPreClosePrice = c.preClose;
    r.nChange = c.change;
    r.nChangeRatio = c.ratio;
    r.ucDecimal = c.decimals;
    r.fTotalAmount = c.amount;
    make(c.type, r);
    EXPECT_EQ(buttonTitle(header->btnNewPriceValue()), c.price);
    EXPECT_EQ(header->lblRatioValue()->text(), c.changeLine);
    EXPECT_EQ(header->lblTotalValue()->text(), c.total);
    header->removeFromSuperview();
  }
  // Equal last and previous close: the unchanged colour.
  EXPECT_EQ(buttonColour(header->btnNewPriceValue()), qzrThemeColor::qzrThemeHQUpColor());
  TNewPriceData flat = quoteRecord();
  flat.nNewPrice = flat.nPreClosePrice;
  make(1, flat);
  EXPECT_EQ(buttonColour(header->btnNewPriceValue()), qzrThemeColor::qzrThemeHQBalanceColor());
}

// A flat stock whose figures differ from its close below the printed digits shows them level;
// one printed tick away they take the rise or fall colour.
TEST_F(QuoteViewTest, ColoursFollowTheFiguresAsPrinted) {
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  struct Case {
    const char* what;
    int32_t value;  // the open, high, low and last price at once, against a close of 4.080
    const char* printed;
    gfx::Color colour;
  };
  // The comparison is made on rounded figures. 4081 prints as 4.08, like the close, and stays
  // level, while 4085 rounds to 4.09 and counts as a rise although it is only half a tick away.
  const std::vector<Case> cases = {
      {"equal", 4080, "4.08", balance},
      {"a thousandth above", 4081, "4.08", balance},
      {"a thousandth below", 4079, "4.08", balance},
      {"a tick above", 4090, "4.09", up},
      {"a tick below", 4070, "4.07", down},
      {"rounded up to a tick above", 4085, "4.09", up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = quoteRecord();
    r.nPreClosePrice = 4080;
    // One value goes into four fields, so a single pass checks that the last, open, high and low
    // prices follow the same rule.
    r.nOpenPrice = r.nHighPrice = r.nLowPrice = r.nNewPrice = c.value;
    r.nChange = c.value - r.nPreClosePrice;
    // Integer division drops the fraction: a change of 1 gives 10000 / 4080 = 2. The ratio is thus
    // not zero even where the price prints level.
    r.nChangeRatio = r.nChange * 10000 / r.nPreClosePrice;
    make(1, r);
    for (const auto& button : {header->btnNewPriceValue(), header->BtnOpenPriceValue(), header->BtnMaxPriceValue(),
                               header->BtnMinPriceValue()}) {
      EXPECT_EQ(buttonTitle(button), c.printed);
      EXPECT_EQ(buttonColour(button), c.colour) << buttonTitle(button);
    }
    EXPECT_EQ(buttonTitle(header->BtnPreColsePriceValue()), "4.08");
    // The change line follows the printed price too: at 4081 the record's change is 1 and its
    // ratio 2, yet the line keeps the unchanged colour.
    EXPECT_EQ(header->lblRatioValue()->textColor(), c.colour);
    header->removeFromSuperview();
  }
}

TEST_F(QuoteViewTest, LongValuesShrinkTheValueFontsBetweenNineAndThirteen) {
  // The fitting width of a 320-point header: trunc(320 / 3) / 2 + 5 = 58; fixed metrics give
  // ASCII half the size and CJK the size.
  header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
  // CheckFontSize needs only the header's width, so no stock is set. It returns the largest size
  // from 13 down to 9 at which the text fits 58 points: eight ASCII characters take 8 x 6.5 = 52
  // and keep 13, nine take 58.5 and drop to 12.
  EXPECT_EQ(header->CheckFontSize("12345.67"), 13);    // 52 at 13
  EXPECT_EQ(header->CheckFontSize("123456.78"), 12);   // 58.5 at 13, 54 at 12
  EXPECT_EQ(header->CheckFontSize("10000.00万"), 11);  // 5 x size
  // Thirteen characters take 58.5 points even at 9, so 9 is the floor that comes back when nothing
  // fits.
  EXPECT_EQ(header->CheckFontSize("1234567890123"), 9);  // fits at none: 9

  struct Case {
    const char* what;
    float amount;
    int32_t high;
    int32_t decimals;
    double size;  // the value fonts afterwards
  };
  // The float nearest to 99999999 is 100000000, which prints as 10000.00万 and measures 5 x size:
  // 60 at 12, 55 at 11. The ten characters of 214748.364 measure the same. In the last row
  // CheckFontSize gives 9, and that result is not applied: the fonts stay at 13.
  const std::vector<Case> cases = {
      {"short values keep 13", 123456.0f, 10300, 2, 13},
      {"a nine-character amount", 99999999.0f, 10300, 2, 11},
      {"an eight-character high price", 1234.0f, 2147483, 3, 13},    // "2147.483"
      {"a ten-character high price", 1234.0f, 214748364, 3, 11},      // "214748.364": 5 x size
      {"fitting at none leaves 13", 1234.0f, 2147483646, 4, 13},      // 12 characters: 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = quoteRecord();
    r.fTotalAmount = c.amount;
    r.nHighPrice = c.high;
    r.ucDecimal = static_cast<uint8_t>(c.decimals);
    make(1, r);
    // The amount and the four prices share one size, so a single long value shrinks them all. In
    // the fourth row the amount is a short 1234.00 and still drops to 11 because of the high
    // price.
    EXPECT_EQ(header->lblTotalValue()->font().size, c.size);
    for (auto& b : {header->BtnMaxPriceValue(), header->BtnMinPriceValue(), header->BtnOpenPriceValue(),
                    header->BtnPreColsePriceValue()})
      EXPECT_EQ(b->titleLabel()->font().size, c.size);
    header->removeFromSuperview();
  }
}

TEST_F(QuoteViewTest, SectorButton) {
  struct Case {
    const char* what;
    int type;
    const char* code;
    int32_t ratio;
    bool shown;
    const char* second;
    int colour;  // 1 up, -1 down, 0 balance
  };
  // A ratio of -10000 marks a missing change: it prints as a dash with the unchanged colour, not
  // as -100.00%. A real fall of -5 prints as -0.05%. The sector code alone decides whether the
  // button shows; an empty code or six spaces hide it, whatever the ratio is.
  const std::vector<Case> cases = {
      {"rising", 1, "880001", 123, true, "1.23%", 1},
      {"no change reported", 1, "880001", -10000, true, "-%", 0},
      {"zero", 1, "880001", 0, true, "0.00%", 0},
      {"falling", 1, "880001", -5, true, "-0.05%", -1},
      {"below one hundredth", 1, "880001", 0, true, "0.00%", 0},
      {"no sector code", 1, "", 123, false, "", 0},
      {"no sector code, no change", 1, "      ", -10000, false, "", 0},
      {"an index with a sector code", 16, "880001", 50, true, "0.50%", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = quoteRecord();
    // quoteRecord already holds 880001, and copying an empty code writes no bytes, so without this
    // clearing the rows without a code would keep the old one.
    std::memset(r.sBlockCode, 0, sizeof r.sBlockCode);
    std::memcpy(r.sBlockCode, c.code, std::strlen(c.code));
    r.nBlockRatio = c.ratio;
    make(c.type, r);
    EXPECT_EQ(!header->BtnBlockValue()->isHidden(), c.shown);
    if (c.shown) {
      const auto lines = titleLines(*header->BtnBlockValue());
      // Stops the test here if a line is missing, since the next check indexes the second one.
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], c.second);
      const gfx::Color expected = c.colour > 0   ? qzrThemeColor::qzrThemeHQUpColor()
                                  : c.colour < 0 ? qzrThemeColor::qzrThemeHQDownColor()
                                                 : qzrThemeColor::qzrThemeHQBalanceColor();
      EXPECT_EQ(buttonColour(header->BtnBlockValue()), expected);
    }
    header->removeFromSuperview();
  }
}

TEST_F(QuoteViewTest, FundLayoutAndValues) {
  TNewKLineHead head{};
  head.ucDecimal = 4;
  // The income and the yield are ten-thousandths, so 23456 is 2.3456 and prints as 2.35%. The week
  // and month ratios are hundredths, 150 giving 1.50%.
  head.nIncomePer10K = 12345;  // 1.2345
  head.nYield7Day = 23456;     // 2.35%
  head.nWeekRatio = 150;
  head.nMonthRatio = -230;
  struct Case {
    const char* what;
    int type;
    bool withHead;
    const char* title1;
    const char* value1;
    const char* title2;
    const char* value2;
    bool netValueShown;
  };
  // The type picks the pair of figures. Money funds (0x4604 and 116) show the income per ten
  // thousand units and the seven-day yield, and hide the net value. The other funds show the week
  // and month changes along with the net value. Until a K-line head arrives the titles stand and
  // the values are dashes.
  const std::vector<Case> cases = {
      {"money fund of the 0x4600 group", 0x4604, true, "万份收益", "1.2345", "七日年化", "2.35%", false},
      {"money fund 116", 116, true, "万份收益", "1.2345", "七日年化", "2.35%", false},
      {"other fund", 0x4601, true, "周涨幅", "1.50%", "月涨幅", "-2.30%", true},
      {"fund 113", 113, true, "周涨幅", "1.50%", "月涨幅", "-2.30%", true},
      {"no K-line head yet", 0x4604, false, "万份收益", "-", "七日年化", "-%", false},
      {"other fund without a head", 114, false, "周涨幅", "-%", "月涨幅", "-%", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
    header->setStockInfo(quoteStock(c.type, "000001", "货币A"), 0);
    // The fund figures come from the K-line head and not from the price record, so the header is
    // fed from two sources.
    if (c.withHead) header->setTechHeadData(&head, sizeof head);
    TNewPriceData r = quoteRecord();
    // With the record's name cleared, the stock has to keep the name it was created with; an empty
    // name must not overwrite it.
    std::memset(r.sName, 0, sizeof r.sName);
    r.nNewPrice = 10234;
    header->setPriceData(&r, sizeof r);
    EXPECT_EQ(header->lbOutFundValueTitle1()->text(), c.title1);
    EXPECT_EQ(header->lbOutFundValue1()->text(), c.value1);
    EXPECT_EQ(header->lbOutFundValueTitle2()->text(), c.title2);
    EXPECT_EQ(header->lbOutFundValue2()->text(), c.value2);
    EXPECT_EQ(header->lbOutFundName()->text(), "货币A");
    EXPECT_EQ(!header->lbOutFundPrice()->isHidden(), c.netValueShown);
    // The net value is filled in for the money funds as well, where its label is hidden. 10234 /
    // 10000 = 1.0234 is cut to two digits by the record's ucDecimal, not by the head's 4.
    EXPECT_EQ(header->lbOutFundPrice()->text(), "1.02");  // divisor 10000, two decimals
    // The stock layout's views are not made for a fund.
    EXPECT_EQ(header->lblTotalValue(), nullptr);
    header->removeFromSuperview();
  }
  // Money-fund colours; the add button sits after value 1, half of R high.
  header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
  header->setStockInfo(quoteStock(0x4604), 0);
  header->setTechHeadData(&head, sizeof head);
  TNewPriceData r = quoteRecord();
  header->setPriceData(&r, sizeof r);
  EXPECT_EQ(header->lbOutFundValue1()->textColor(), qzrTechSetting::getInstance().balanceColor());
  EXPECT_EQ(header->lbOutFundValue2()->textColor(), qzrTechSetting::getInstance().axisTxtColor());
  // The fund layout has its own measures: two halves of 160 points, titles 53 wide, and R = 54 for
  // this 60-point header where the stock layout has 50.
  const double half = 160, c = 53, R = 54;
  expectRect(header->lbOutFundNameTitle()->frame(), gfx::Rect(5, R / 3, c, R / 3), "name title");
  expectRect(header->lbOutFundValue1()->frame(), gfx::Rect(5 + half + c + 2, 0, 106 - 50, R / 2), "value 1");
  // Value 1 starts at 5 + 160 + 53 + 2 = 220 and is 56 wide, so the button begins 5 points after
  // it at 281. It is 27 high and centred in R, at y = 13.5.
  expectRect(header->btnAddDelStock()->frame(), gfx::Rect(5 + half + c + 2 + 56 + 5, (R - 27) / 2, 27, 27), "add");
}

// The fund layout's titles read on the header's dark quote background in both skins: the
// light skin's label colour (#222222) is lightened there; the dark skin's white is kept.
TEST_F(QuoteViewTest, AFundHeadersTitlesReadInBothSkins) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    // The skin is switched before the header is made, so its labels get their colours under the
    // skin being tested.
    qzrSetSkinIndex(skin);
    header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
    header->setStockInfo(quoteStock(113), 0);
    header->layoutIfNeeded();
    const gfx::Color background = header->backgroundColor();
    // The contrast below is measured against this colour, so the check means something only if the
    // header really has the quote background.
    ASSERT_EQ(background, qzrThemeColor::qzrThemeBackgroundColorHQ());
    for (const std::shared_ptr<ui::Label>& title : {header->lbOutFundNameTitle(), header->lbOutFundPriceTitle(),
                                                    header->lbOutFundValueTitle1(), header->lbOutFundValueTitle2()}) {
      ASSERT_TRUE(title);
      // 4.5 is the contrast that WCAG asks for in normal-sized text.
      EXPECT_GE(gfx::contrastRatio(title->textColor(), background), 4.5) << title->text();
      // Skin 0 is the dark one, whose label colour is already readable here and has to stay
      // exactly as the theme gives it.
      if (skin == 0) EXPECT_EQ(title->textColor(), qzrThemeColor::qzrThemeTextColorLabel()) << title->text();
    }
    header->removeFromSuperview();
  }
  // Puts the dark skin back, so the light one does not carry over into whatever runs next.
  qzrSetSkinIndex(0);
}

TEST_F(QuoteViewTest, AHeaderMovingBetweenAStockAndAFundShowsOneLayout) {
  make(1);
  // The header keeps the views of both layouts once they are made and switches between them by
  // hiding, so each change of stock has to hide one set and show the other.
  header->setStockInfo(quoteStock(0x4601), 0);
  EXPECT_TRUE(header->btnNewPriceValue()->isHidden());
  EXPECT_TRUE(header->BtnBlockValue()->isHidden());
  EXPECT_FALSE(header->lbOutFundName()->isHidden());
  header->setStockInfo(quoteStock(1), 0);
  EXPECT_FALSE(header->btnNewPriceValue()->isHidden());
  EXPECT_TRUE(header->lbOutFundName()->isHidden());
}

TEST_F(QuoteViewTest, TheAddButtonFollowsTheOwnStockListAndAsksTheOwner) {
  // Plays the page that owns the header. The button does not touch the own-stock list itself; it
  // asks this delegate, which adds the stock if it is missing and removes it otherwise.
  struct Owner : qzrHqBaseViewDelegate {
    std::vector<std::shared_ptr<qzrStockInfo>> asked;
    void qzrhqView_AddOrDelStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
      asked.push_back(stock);
      // A negative index means the stock is not in the list.
      if (qzrUserStock::IndexUserStock(stock.get()) < 0) qzrUserStock::AddUserStock(stock.get());
      else qzrUserStock::DelUserStock(stock.get());
    }
  };
  auto owner = std::make_shared<Owner>();
  make(1);
  header->setQzrdelegate(owner);
  const auto addImage = imageQzrNamed(qzrQuoteView::kAddStockImage);
  const auto delImage = imageQzrNamed(qzrQuoteView::kDelStockImage);
  EXPECT_TRUE(sameImage(header->btnAddDelStock()->backgroundImageForState(0), addImage));

  header->btnAddDelStock()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_EQ(owner->asked.size(), 1u);
  EXPECT_NE(owner->asked[0], header->pStockInfo());  // a copy
  EXPECT_EQ(owner->asked[0]->stockCode().value_or(""), "600000");
  EXPECT_EQ(owner->asked[0]->stockName().value_or(""), "PFYH");
  EXPECT_EQ(owner->asked[0]->stockType(), 1);
  // The picture has changed within the press, so the header looks at the list again after the
  // delegate returns and not before.
  EXPECT_TRUE(sameImage(header->btnAddDelStock()->backgroundImageForState(0), delImage));

  // Calls the button's handler directly, with no sender. The stock is in the list by now, so this
  // second call removes it and the add picture returns.
  header->OnAddOrDelStock(nullptr);
  EXPECT_TRUE(sameImage(header->btnAddDelStock()->backgroundImageForState(0), addImage));

  // Added elsewhere: the next answer shows it.
  qzrUserStock::AddUserStock(quoteStock(1).get());
  TNewPriceData r = quoteRecord();
  header->setPriceData(&r, sizeof r);
  EXPECT_TRUE(sameImage(header->btnAddDelStock()->backgroundImageForState(0), delImage));
}

TEST_F(QuoteViewTest, SeparatorLines) {
  make(1);
  gfx::RecordingContext context;
  header->drawRect(context, header->bounds());
  std::vector<double> xs;
  bool bottom = false;
  for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Stroke)) {
    // A stroke without width is a vertical separator; one without height at y 59 or lower is the
    // bottom edge of the 60-point header. Other strokes are ignored.
    if (op.bounds.size.width == 0) xs.push_back(op.bounds.origin.x);
    else if (op.bounds.size.height == 0 && op.bounds.origin.y >= 59) bottom = true;
  }
  ASSERT_EQ(xs.size(), 2u);
  // Each separator stands one point to the right of a view: the first after the add button, the
  // second after the open price and so before the sector button.
  EXPECT_NEAR(xs[0], header->btnAddDelStock()->frame().maxX() + 1, 0.01);
  EXPECT_NEAR(xs[1], header->BtnOpenPriceValue()->frame().maxX() + 1, 0.01);
  EXPECT_TRUE(bottom);
}

TEST_F(QuoteViewTest, TabletLayout) {
  // Must come before make(), because the header chooses its layout by the device when the stock is
  // set.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  make(1, quoteRecord(), false, gfx::Rect(0, 0, 768, 90));
  // On the tablet R is 90 - 20 = 70 and is split into two rows of 35 for the figures. The price
  // column is P = 160 wide, and the figures after it sit on a grid of 53-point cells.
  const double W = 768, R = 70, P = 160, c = 53, x0 = 5;
  expectRect(header->lblStockName()->frame(), gfx::Rect(x0, 0, W / 6, 2 * R / 3), "name");
  expectRect(header->btnNewPriceValue()->frame(), gfx::Rect(x0 + W / 6, 0, P, R), "price");
  // The grid starts at 5 + 128 + 160 = 293, so the change begins one cell later at 346 and the low
  // price four cells later at 505.
  const double x = x0 + W / 6 + P;
  expectRect(header->lblRatioValue()->frame(), gfx::Rect(x + c, 0, 2 * c, R / 2), "change");
  expectRect(header->BtnMinPriceValue()->frame(), gfx::Rect(x + 4 * c, R / 2, 2 * c, R / 2), "low");
  expectRect(header->lblTimeValue()->frame(), gfx::Rect(x + 7 * c, R / 2, 2 * c, R / 2), "time");
  EXPECT_EQ(header->lblStockName()->text(), "PFYH");
  EXPECT_EQ(header->lblStockCode()->text(), "600000");
  EXPECT_EQ(header->lblRangeValue()->text(), "");
  EXPECT_EQ(header->lblMaxPrice()->text(), "最高");
  EXPECT_EQ(header->BtnBlockValue(), nullptr);
  // The add button is missing although make() was not told to leave it out: the tablet layout has
  // none.
  EXPECT_EQ(header->btnAddDelStock(), nullptr);
}

// ---- the sector button opens the phone list page ----------------------------------------------

class QuoteSectorTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    // Takes the place of the quote connection and keeps the requests by action number, so the test
    // can count them and read their fields.
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    if (header) header->removeFromSuperview();
    header.reset();
    link.reset();
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    metrics_.reset();
    HubTest::TearDown();
  }
  std::shared_ptr<qzrQuoteView> header;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(QuoteSectorTest, OpensTheSectorListOrAsksThePageThereAgain) {
  header = qzrQuoteView::create(gfx::Rect(0, 0, 320, 60));
  header->setStockInfo(quoteStock(1), 0);
  TNewPriceData r = quoteRecord();
  header->setPriceData(&r, sizeof r);

  header->BtnBlockValue()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  auto pages = shownPagesOf<qzrUIReportViewController_iphone>();
  ASSERT_EQ(pages.size(), 1u);
  auto page = pages[0];
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
  // The page has to land on the quotes tab's stack, wherever the header itself is shown.
  EXPECT_EQ(tab(kQzrTabQuotes)->topViewController(), page.get());
  EXPECT_EQ(getVcShowType(*page).value_or(""), "3");
  EXPECT_EQ(page->nReportType(), 5);
  EXPECT_EQ(page->nsReqAction(), "20199");
  // The request parameter is the record's sector code, and the title below is its sector name
  // converted from GB18030.
  EXPECT_EQ(page->nsReqParam().value_or(""), "880001");
  EXPECT_EQ(page->nsTitle(), "银行");
  page->view();  // loaded: its first request goes out
  // Taken as a starting count, since loading may send more than one request; the later check then
  // looks only for the increase.
  const std::size_t asked = link->count("20199");
  ASSERT_GE(asked, 1u);
  EXPECT_EQ(link->last("20199")->field("StockCode"), "880001");

  // The page is on top: the next press asks it again and makes no second page.
  header->OnBtnBlock(nullptr);
  ASSERT_EQ(shownPagesOf<qzrUIReportViewController_iphone>().size(), 1u);
  // Exactly one more request: the open page is reused and asks again for the same sector.
  EXPECT_EQ(link->count("20199"), asked + 1);
  EXPECT_EQ(link->last("20199")->field("StockCode"), "880001");
}

// ---- pictures ---------------------------------------------------------------------------------

class QuoteViewPictureTest : public QuoteViewTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(QuoteViewPictureTest, StockIndexAndFunds) {
  // Replaces the fixture's fixed metrics for this test body only; it goes out of scope before
  // TearDown releases the fixture's own.
  gfx::ScopedFontMetrics pango(nullptr);  // pictures measure as they draw
  // Set before the window is made, as the window takes its size from the current device's screen.
  ui::Device::current().setIdiom(GetParam());
  const bool pad = GetParam() == ui::Idiom::Pad;
  window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  const double width = window->bounds().size.width;
  TNewKLineHead head{};
  head.ucDecimal = 4;
  head.nIncomePer10K = 12345;
  head.nYield7Day = 23456;
  head.nWeekRatio = 150;
  head.nMonthRatio = -230;
  // A second stock record for the falling colours: last price 9.80 against a close of 10.00, a
  // sector down 0.87%, and an amount long enough to shrink the value fonts on the phone.
  TNewPriceData falling = quoteRecord();
  falling.nNewPrice = 9800;
  falling.nChange = -200;
  falling.nChangeRatio = -200;
  falling.nBlockRatio = -87;
  falling.fTotalAmount = 99999999.0f;
  struct Item {
    int type;
    TNewPriceData record;
    bool noAdd;
  };
  const std::vector<Item> items = {{1, quoteRecord(), false}, {1, falling, true}, {16, quoteRecord(), false},
                                   {0x4604, quoteRecord(), false}, {0x4601, quoteRecord(), false}};
  std::vector<std::shared_ptr<qzrQuoteView>> headers;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The headers are stacked 66 points apart, 60 for each and a gap of 6, starting at y = 24; the
    // fifth ends at 24 + 4 x 66 + 60 = 348.
    auto h = qzrQuoteView::create(gfx::Rect(0, 24 + static_cast<double>(i) * 66, width, pad ? 60 : 60));
    h->setHasNoAddBtn(items[i].noAdd);
    window->addSubview(h);
    h->setStockInfo(quoteStock(items[i].type, "600000", "浦发银行"), 0);
    // Every header gets the K-line head, stocks included, though the fund layouts are the ones
    // that show its figures.
    h->setTechHeadData(&head, sizeof head);
    h->setPriceData(&items[i].record, sizeof items[i].record);
    h->UpdateLabelData();
    headers.push_back(h);
  }
  auto shot = ui::Renderer::renderWindow(*window);
  // The test asks only that a picture is produced; it is compared with nothing. Setting the
  // environment variable below saves it, one file per device, to be looked at by eye.
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
    shot->writePng(std::filesystem::path(dir) / (std::string("quote_header_") + (pad ? "tablet" : "phone") + ".png"));
  // These headers live in a local list and not in the fixture's member, so TearDown would not
  // detach them from the window.
  for (auto& h : headers) h->removeFromSuperview();
}

// Runs the picture test once per device kind and names the runs Phone and Tablet, so a failure
// shows which layout it concerns.
INSTANTIATE_TEST_SUITE_P(Devices, QuoteViewPictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return std::string(info.param == ui::Idiom::Phone ? "Phone" : "Tablet"); });

}  // namespace
