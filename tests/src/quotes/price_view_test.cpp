// The price panel: its family dispatch, the action-43 request and answer, the labelled
// layouts and the ladder on phone and tablet, the price/ladder switch, its lifetime, as the
// quotes library registers it inside the trend chart, and pictures of each layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/crypto.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_quotes_registration.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "support/captured_output.h"

namespace {

// Most tests here need no window: make() builds a panel and feeds it a record, draw() records what
// it paints, and textOps(), labels() and valueOf() search that recording. Tests of the request use
// a link double in place of a server.
class PriceViewTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrTechSetting::resetForTests();
    qzrRegisterQuotesClasses();
  }
  // The five-level flag, the skin, the technical settings and the shared connections outlive a
  // test, so they are put back here; a test that leaves the flag set would otherwise hide the
  // switch buttons in the next one.
  void TearDown() override {
    if (panel) panel->removeFromSuperview();
    panel.reset();
    window.reset();
    if (auto config = QZRCSystermConfig::getShareClass()) config->setBWudangOnly(false);
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    qzrSetSkinIndex(0);
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The type is set by hand, as no answer will supply it. An empty code is a legal argument and
  // stands for a stock that cannot be requested.
  static std::shared_ptr<qzrStockInfo> stockOf(int type, const char* code = "600000") {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    return stock;
  }
  // A panel for one stock fed a record, as a host feeds it.
  void make(int type, gfx::Rect frame = gfx::Rect(0, 0, 160, 400), const TNewPriceData& record = sampleRecord()) {
    // Replaces the panel of an earlier call. The stock goes in through setPStockInfo, which leaves
    // requesting off, so a test that wants a request calls setStockInfo or onSetViewRequest
    // itself.
    panel = qzrPriceView::create(frame);
    panel->setPStockInfo(stockOf(type));
    // A hand of 100 shares: the sample volume of 1234500 is 12345 hands and prints as 1.23万.
    panel->setNAmount(100);
    // The default record is a temporary that ends with the call to make(), so the panel has to
    // copy the bytes rather than keep the pointer.
    panel->setPriceData(&record, sizeof record);
  }
  gfx::RecordingContext draw() {
    gfx::RecordingContext context;
    panel->drawRect(context, panel->bounds());
    return context;
  }
  // Matches the whole string, so "10.20" does not find "10.20%". The result keeps the drawing
  // order, which lets callers take front() as the first one painted.
  static std::vector<gfx::DrawOp> textOps(const gfx::RecordingContext& context, const std::string& text) {
    std::vector<gfx::DrawOp> found;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text))
      if (op.text == text) found.push_back(op);
    return found;
  }
  // Labels are told from values by their colour alone, in drawing order, so the first entry is the
  // top row.
  static std::vector<std::string> labels(const gfx::RecordingContext& context) {
    std::vector<std::string> found;
    for (const gfx::DrawOp& op : context.ops(gfx::DrawOp::Kind::Text))
      if (op.color() == qzrThemeColor::qzrThemeHQFixTextColor()) found.push_back(op.text);
    return found;
  }
  // The value drawn on a label's row (the next text after it).
  static std::optional<gfx::DrawOp> valueOf(const gfx::RecordingContext& context, const std::string& label) {
    // Relies on the panel drawing each value directly after its label. The colour test keeps a
    // value with the same text from being taken for the label, and the bound i + 1 keeps a label
    // drawn last from reading past the end. A missing label gives nullopt, which callers check
    // before use.
    const auto ops = context.ops(gfx::DrawOp::Kind::Text);
    for (std::size_t i = 0; i + 1 < ops.size(); ++i)
      if (ops[i].text == label && ops[i].color() == qzrThemeColor::qzrThemeHQFixTextColor()) return ops[i + 1];
    return std::nullopt;
  }

  // A stock record around a previous close of 10.00 (2 decimals).
  static TNewPriceData sampleRecord() {
    TNewPriceData r{};
    // Prices are in thousandths here: 10000 is 10.00, and the last price of 10200 is 10.20. High
    // and low lie on either side of the close, so both colours occur.
    r.nPreClosePrice = 10000;
    r.nOpenPrice = 10050;
    r.nHighPrice = 10300;
    r.nLowPrice = 9900;
    r.nNewPrice = 10200;
    r.ulTotalVolume = 1234500;
    r.fTotalAmount = 123456.0f;
    r.ucDecimal = 2;
    TNewStockData& d = r.stockData;
    d.nSellPrice1 = 10210; d.ulSellVolume1 = 1500;
    d.nSellPrice2 = 10220; d.ulSellVolume2 = 2500;
    d.nSellPrice3 = 10230; d.ulSellVolume3 = 800;
    d.nSellPrice4 = 10240; d.ulSellVolume4 = 300;
    d.nSellPrice5 = 10250; d.ulSellVolume5 = 900;
    d.nBuyPrice1 = 10200; d.ulBuyVolume1 = 4000;
    d.nBuyPrice2 = 10190; d.ulBuyVolume2 = 3300;
    d.nBuyPrice3 = 10180; d.ulBuyVolume3 = 1200;
    d.nBuyPrice4 = 10170; d.ulBuyVolume4 = 600;
    d.nBuyPrice5 = 10160; d.ulBuyVolume5 = 200;
    d.nCurVolume = 5600;
    // Ratios are in hundredths: 123 prints as 1.23%, and the order ratio of -1234 as -12.34%.
    r.nTurnoverRate = 123;
    // Inner and outer volume add up to the total: 600000 + 634500 = 1234500.
    r.nInnerVolume = 600000;
    r.nOuterVolume = 634500;
    // Below the close of 10000, so the average is drawn falling although the last price is rising.
    r.nAvgPrice = 9980;
    // Follows from the prices above: 10200 - 10000 = 200, which is 2.00% of the close; the
    // amplitude is (10300 - 9900) / 10000 = 4.00%.
    r.nChange = 200;
    r.nChangeRatio = 200;
    r.nAmplitude = 400;
    r.nVolumeRatio = 135;
    // The company figures have scales of their own: 15250 prints as 15.25, net assets of 45678 as
    // 4.57, and 200000 total shares as 20.00亿, being counted in units of 万.
    r.nPERatio = 15250;
    r.nNetAssets = 45678;
    r.nTotalShares = 200000;
    r.nFloatShares = 150000;
    r.nOrderRatio = -1234;
    r.nOrderDiff = -560;
    return r;
  }

  std::shared_ptr<qzrPriceView> panel;
  std::shared_ptr<ui::Window> window;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};


// The chart is never handed a panel: it has to find the registered class by itself, which is why
// the fixture registers the quotes classes first. After that one answer to the chart's own request
// must reach the panel.
TEST_F(PriceViewTest, TheTrendChartMakesTheRegisteredPanelAndFeedsIt) {
  qzrtest::QuoteLinkDouble link;
  auto chart = qzrTrendView::create(gfx::Rect(0, 0, 320, 300));
  auto* chartPanel = dynamic_cast<qzrPriceView*>(chart->priceView().get());
  ASSERT_TRUE(chartPanel);
  EXPECT_EQ(chartPanel->className(), "qzrPriceView");
  EXPECT_EQ(chart->priceView()->superview(), chart.get());

  auto stock = qzrStockInfo::create();
  stock->setStockCode("00700");
  stock->setStockType(0x2101);
  chart->setStockInfo(stock, 1);
  TNewPriceData quote{};
  quote.nPreClosePrice = 321000;
  TNewPriceDataEx level2{};
  level2.levels[3].nPrice = 320400;
  TNewTrendHead head{};
  // The answer goes to the chart's request, action 20109, and carries the quote under WTAccount
  // and the level-2 record as base64 of its raw bytes under AnswerNo.
  link.answerNow(*link.last("20109"),
                 {{"ErrorNo", "0"},
                  {"BinData", qzrFormatTrendHead("TENCENT", head)},
                  {"WTAccount", qzrFormatPriceData(quote)},
                  {"AnswerNo", sys::base64Encode(std::string(reinterpret_cast<const char*>(&level2), sizeof level2))}});
  EXPECT_EQ(chartPanel->priceData().nPreClosePrice, 321000);
  EXPECT_EQ(+chartPanel->priceDataEx().levels[3].nPrice, 320400);
  // The same stock object is expected in the panel, not a copy.
  EXPECT_EQ(chartPanel->pStockInfo(), stock);

  // The style and the clearing are passed on by the chart; the panel is not touched directly.
  chart->setQzrPriceStyle(2);
  EXPECT_EQ(chartPanel->qzrPriceStyle(), 2);
  chart->onClearData();
  EXPECT_EQ(chartPanel->priceData().nPreClosePrice, 0);
  chart->onSetViewRequest(false);
}

// The length passed in is a limit, not a promise: a long source must not run over the record, and
// a short one must not leave old bytes behind.
TEST_F(PriceViewTest, SettersZeroAndCopyAtMostTheirLength) {
  qzrPriceView bare;
  // Every byte is 0x5A, so a four-byte field that was copied reads 0x5A5A5A5A and one that was not
  // reads 0.
  std::string bytes(300, '\x5A');
  bare.setPriceData(bytes.data(), bytes.size());
  EXPECT_EQ(bare.priceData().nPreClosePrice, 0x5A5A5A5A);
  // Four bytes reach the start of the name and stop before the previous close, which held
  // 0x5A5A5A5A from the call above and must now be 0.
  bare.setPriceData(bytes.data(), 4);  // the rest zeroed
  EXPECT_EQ(bare.priceData().sName[2], '\x5A');
  EXPECT_EQ(bare.priceData().nPreClosePrice, 0);
  bare.setPriceDataEx(bytes.data(), bytes.size());
  EXPECT_EQ(+bare.priceDataEx().ulReserved[5], 0x5A5A5A5Au);
  // A null source clears the record even though the length is not 0.
  bare.setPriceDataEx(nullptr, 108);
  EXPECT_EQ(+bare.priceDataEx().levels[0].nPrice, 0);
}

// ---- families -------------------------------------------------------------------------------

TEST_F(PriceViewTest, FamiliesAndTheLayoutEachDraws) {
  // Family and layout are checked separately because they can differ: 0x4661 belongs to the
  // futures family and yet draws the stock rows, and 0x5101 is an outer market without the
  // settlement row that 95 and 0x5201 begin with.
  struct Case {
    int type;
    qzrPriceFamily family;
    const char* firstLabel;  // of the layout drawn in style 1 with the price information
    const char* marker;      // a label only that layout has
  };
  const std::vector<Case> cases = {
      {16, qzrPriceFamily::Index, "昨收", "成交额"},
      {32, qzrPriceFamily::Index, "昨收", "成交额"},
      {90, qzrPriceFamily::Index, "昨收", "成交额"},
      {0x1100, qzrPriceFamily::Index, "昨收", "成交额"},
      {0x110E, qzrPriceFamily::Index, "昨收", "成交额"},
      {0x1101, qzrPriceFamily::Stock, "均价", "净资产"},
      {1, qzrPriceFamily::Stock, "均价", "净资产"},
      {210, qzrPriceFamily::Stock, "均价", "净资产"},
      {111, qzrPriceFamily::HongKong, "均价", "IEP"},
      {0x2001, qzrPriceFamily::HongKong, "均价", "IEP"},
      {72, qzrPriceFamily::Futures, "前结", "持仓"},
      {0x4661, qzrPriceFamily::Futures, "均价", "净资产"},
      {0x4001, qzrPriceFamily::Futures, "前结", "持仓"},
      {113, qzrPriceFamily::Fund, "昨收", "现手"},
      {116, qzrPriceFamily::Fund, "昨收", "现手"},
      {0x4601, qzrPriceFamily::Fund, "昨收", "现手"},
      {0x4604, qzrPriceFamily::Fund, "昨收", "现手"},
      {95, qzrPriceFamily::OuterMarket, "前结", "持仓"},
      {0x5101, qzrPriceFamily::OuterMarket, "昨收", "成交"},
      {0x5201, qzrPriceFamily::OuterMarket, "前结", "持仓"},
      {85, qzrPriceFamily::Forex, "昨收", "振幅"},
      {0x8001, qzrPriceFamily::Forex, "昨收", "振幅"},
      {200, qzrPriceFamily::None, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(qzrPriceFamilyOf(c.type), c.family);
    make(c.type);
    // Stocks and Hong Kong open on the ladder, so the price information is chosen before drawing.
    // The same call is made for families without a switch, whose rows must come out all the same.
    panel->onClickPrice(panel->btnPrice().get());
    const auto context = draw();
    const auto found = labels(context);
    // A type outside the families must paint no label at all, so there is no first label to
    // compare.
    if (!c.firstLabel) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), c.firstLabel);
    EXPECT_NE(std::find(found.begin(), found.end(), std::string(c.marker)), found.end());
    panel->removeFromSuperview();
  }
}

// The same stored number stands for different amounts by type. A volume of 123450000 is divided by
// 100 for type 72, giving 1234500 or 123.45万, and by 10000 for 0x5201, giving 12345 or 1.23万.
TEST_F(PriceViewTest, OuterMarketFuturesCountsAndForexPricesUseTheirDivisors) {
  TNewPriceData r = sampleRecord();
  r.ulTotalVolume = 123450000;
  // Futures reuse the bid fields of the record for other figures. For 0x5201 this one is divided
  // by 10000 and prints as 500.
  r.stockData.nBuyPrice2 = 5000000;  // open interest
  r.stockData.nBuyPrice4 = -20000;   // its change
  struct Case {
    int type;
    const char* label;
    std::string text;
  };
  // The change of open interest, -20000, is divided by 100 for type 72 and reads -200. Forex
  // prices are in ten-thousandths: the sample's opening 10050 is 1.005 and prints as 1.01, where a
  // stock would show 10.05.
  for (const Case& c : std::vector<Case>{{0x5201, "总手", "1.23万"},
                                         {72, "总手", "123.45万"},
                                         {0x5201, "持仓", "500"},
                                         {72, "日增", "-200"},
                                         {85, "开盘", "1.01"},
                                         {0x5101, "成交", "1.23万"}}) {
    SCOPED_TRACE(c.type);
    make(c.type, gfx::Rect(0, 0, 160, 400), r);
    const auto value = valueOf(draw(), c.label);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, c.text);
    panel->removeFromSuperview();
  }
  make(72, gfx::Rect(0, 0, 160, 400), r);
  // The sign of the change picks the colour, so a fall in open interest is drawn like a falling
  // price.
  EXPECT_EQ(valueOf(draw(), "日增")->color(), qzrThemeColor::qzrThemeHQDownColor());
}

// ---- request and answer ---------------------------------------------------------------------

TEST_F(PriceViewTest, RequestsCarryLevelTwoOnlyForLevelTwoHongKongTypes) {
  qzrtest::QuoteLinkDouble link;
  struct Case {
    int type;
    bool level;
  };
  for (const Case& c : std::vector<Case>{{0x2001, true}, {111, true}, {0x2300, false}, {0x2310, false}, {1, false},
                                         {16, false}, {72, false}}) {
    SCOPED_TRACE(c.type);
    make(c.type);
    // Unlike the setter used in make(), this one turns requesting on and sends at once, so no tick
    // is needed before looking at the link.
    panel->setStockInfo(stockOf(c.type), 1);
    const auto sent = link.last("43");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("StockCode"), "600000");
    EXPECT_EQ(sent->field("AccountIndex"), "2");
    // The type differs from case to case, so this also shows that the request found is the one of
    // this pass and not left over from the one before.
    EXPECT_EQ(sent->field("NewMarketNo"), std::to_string(c.type));
    // The panel remembers the number it sent; answers are matched against it, as the test of older
    // answers below shows.
    EXPECT_EQ(sent->reqno(), panel->currentReqno());
    EXPECT_EQ(sent->has("level"), c.level);
    if (c.level) {
      EXPECT_EQ(sent->field("level"), "2");
    }
    panel->removeFromSuperview();
  }
}

// Three conditions in turn: requesting off, requesting on with an empty code, and requesting on
// with a code. Ticks reach the panel in each, and the last is the one that may send.
TEST_F(PriceViewTest, NothingIsSentUntilAskedOrWithoutACode) {
  qzrtest::QuoteLinkDouble link;
  make(1);
  EXPECT_FALSE(panel->bRequest());
  link.tick();
  EXPECT_TRUE(link.sentOf("43").empty());
  panel->onSetViewRequest(true);
  panel->setPStockInfo(stockOf(1, ""));
  // The message is written only with the detail mask on, and the mask has to be set before the
  // tick. It is cleared again straight after the capture so later ticks stay quiet.
  qzrSetLogMask(kQzrLogDetails);
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  link.tick();
  const std::string logged = captured.take();
  qzrSetLogMask(0);
  EXPECT_NE(logged.find("报价请求－－－股票代码有误！！！"), std::string::npos);
  EXPECT_TRUE(link.sentOf("43").empty());
  panel->setPStockInfo(stockOf(1));
  link.tick();
  EXPECT_EQ(link.sentOf("43").size(), 1u);
  // The counter wraps from 65534 to 1.
  panel->setNqzrHqReq(65534);
  link.tick();
  EXPECT_EQ(panel->nqzrHqReq(), 1);
}

// Three answers in a row check what each field of an answer does to the state left by the one
// before.
TEST_F(PriceViewTest, AnswersKeepOrReplaceTheRecords) {
  qzrtest::QuoteLinkDouble link;
  make(0x2001);
  panel->setStockInfo(stockOf(0x2001), 1);
  TNewPriceData quote = sampleRecord();
  TNewPriceDataEx level2{};
  level2.levels[2].nPrice = 10440;
  // The type in the answer replaces the one the stock was made with: 8449 is 0x2101, while the
  // stock began as 0x2001.
  link.answerNow(*link.last("43"), {{"ErrorNo", "0"},
                                     {"NewMarketNo", "8449"},
                                     {"BinData", qzrFormatPriceData(quote)},
                                     {"Level2Bin", qzrFormatPriceDataEx(level2)}});
  EXPECT_EQ(+panel->priceData().nAvgPrice, 9980);
  EXPECT_EQ(+panel->priceDataEx().levels[2].nPrice, 10440);
  EXPECT_EQ(panel->pStockInfo()->stockType(), 8449);

  // No BinData: the record stays; no Level2Bin: the level-2 record is zeroed.
  link.tick();
  // The type may also come under stocktype. The two records differ on purpose: a missing quote
  // keeps the old one, a missing level-2 part clears the ladder.
  link.answerNow(*link.last("43"), {{"ErrorNo", "0"}, {"stocktype", "8450"}});
  EXPECT_EQ(+panel->priceData().nAvgPrice, 9980);
  EXPECT_EQ(+panel->priceDataEx().levels[2].nPrice, 0);
  EXPECT_EQ(panel->pStockInfo()->stockType(), 8450);

  // An answer to an older request changes nothing.
  const auto older = *link.last("43");
  link.tick();
  // A value unlike the 9980 on the panel, so that taking the late answer would be visible. The
  // same payload is then sent to the newest request and must be accepted.
  quote.nAvgPrice = 1;
  link.answerNow(older, {{"ErrorNo", "0"}, {"BinData", qzrFormatPriceData(quote)}});
  EXPECT_EQ(+panel->priceData().nAvgPrice, 9980);
  link.answerNow(*link.last("43"), {{"ErrorNo", "0"}, {"BinData", qzrFormatPriceData(quote)}});
  EXPECT_EQ(+panel->priceData().nAvgPrice, 1);
}

// ---- layouts ----------------------------------------------------------------------------------

TEST_F(PriceViewTest, StockLayoutTextsAndColours) {
  make(1);
  // A hand size of 0 must not reach the division of the volumes: the draw puts 100 in its place,
  // which the check on nAmount() confirms, and 1234500 still prints as 12345 hands.
  panel->setNAmount(0);
  panel->onClickPrice(panel->btnPrice().get());
  const auto context = draw();
  EXPECT_EQ(panel->nAmount(), 100);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  struct Row {
    const char* label;
    std::string text;
    gfx::Color colour;
  };
  // Volumes are turned into hands, so 5600 reads 56 and the outer volume of 634500 reads 6345.
  // Rising and falling colours go to the average against the close, to signed figures by their
  // sign, and to outer and inner volume by their meaning; the rest stay neutral.
  const std::vector<Row> rows = {
      {"均价", "9.98", down},      {"现手", "56", neutral},      {"总手", "1.23万", neutral},
      {"换手", "1.23%", neutral},  {"PE", "15.25", neutral},     {"净资产", "4.57", neutral},
      {"总股本", "20.00亿", neutral}, {"流通盘", "15.00亿", neutral}, {"量比", "1.35", neutral},
      {"委比", "-12.34%", down},   {"委差", "-560", down},       {"外盘", "6345", up},
      {"内盘", "6000", down},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto value = valueOf(context, row.label);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, row.text);
    EXPECT_EQ(value->color(), row.colour);
  }
  // Phone: labels at the left edge, rows below the 20-pt switches, values end 1 pt inside.
  const gfx::Rect area = panel->priceDrawRect();
  EXPECT_EQ(area.origin.y, 20);
  // Thirteen rows share the area evenly, but a row grows no taller than 35, so a high panel leaves
  // room below instead of spreading the rows.
  const double h = std::min(area.size.height / 13, 35.0);
  const auto avg = textOps(context, "均价");
  ASSERT_EQ(avg.size(), 1u);
  EXPECT_EQ(avg[0].rect.origin.x, 0);
  const double textH = gfx::FontMetrics::current().measure("均价", qzrTechSetting::getInstance().drawTxtFont()).height;
  // The text is centred in its row, so the first label starts half of the spare height below the
  // 20-point switches.
  EXPECT_NEAR(avg[0].rect.origin.y, 20 + (h - textH) / 2, 1e-9);
  const auto v = valueOf(context, "PE");
  const double width = gfx::FontMetrics::current().measure("15.25", qzrTechSetting::getInstance().drawTxtFont()).width;
  // Values are aligned right: the panel is 160 wide, so start plus text width has to come to 159
  // whatever the number of digits.
  EXPECT_NEAR(v->rect.origin.x + width, 159, 1e-9);

  // A record without a company (a contract of the 0x4660 group): its company figures read "-".
  TNewPriceData contract = sampleRecord();
  // A figure of 0 means there is none here, and must not print as 0.00.
  contract.nPERatio = contract.nNetAssets = contract.nTotalShares = contract.nFloatShares = 0;
  make(0x4661, gfx::Rect(0, 0, 160, 400), contract);
  const auto drawn = draw();
  for (const char* label : {"PE", "净资产", "总股本", "流通盘"}) {
    const auto value = valueOf(drawn, label);
    ASSERT_TRUE(value) << label;
    EXPECT_EQ(value->text, "-") << label;
  }
  // The dashes are limited to the company figures; the average in the same record prints as usual.
  EXPECT_EQ(valueOf(drawn, "均价")->text, "9.98");
}

// The tablet panel colours its prices as the header does, by the figure it prints against the
// printed previous close: the big last price, the ladder's and the average, level when they
// print as the close, rising or falling from one printed tick away.
TEST_F(PriceViewTest, TabletPricesAreColouredAsPrinted) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color level = qzrThemeColor::qzrThemeHQBalanceColor();
  // The colour is decided after rounding to the printed decimals. 4081 is above 4080, but both
  // print as 4.08 and so count as level; 4090 prints as 4.09 and is rising.
  struct Case {
    const char* what;
    int32_t value;  // last, average and sell 1 at once, against a close of 4.080
    const char* printed;
    gfx::Color colour;
  };
  const Case cases[] = {
      {"equal", 4080, "4.08", level},
      {"a thousandth above", 4081, "4.08", level},
      {"a thousandth below", 4079, "4.08", level},
      {"a tick above", 4090, "4.09", up},
      {"a tick below", 4070, "4.07", down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = sampleRecord();
    r.nPreClosePrice = 4080;
    // One value goes into three places, so the big price, the average and the first ask must agree
    // on text and colour in a single draw.
    r.nNewPrice = r.nAvgPrice = r.stockData.nSellPrice1 = c.value;
    make(1, gfx::Rect(0, 0, 250, 600), r);
    const auto context = draw();
    // The top row is painted before the ladder and the rows, so the first match is the big price;
    // its size of 40 confirms it.
    const auto big = textOps(context, c.printed);
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.front().font.size, 40);
    EXPECT_EQ(big.front().color(), c.colour);
    const auto average = valueOf(context, "均价");
    ASSERT_TRUE(average);
    EXPECT_EQ(average->text, c.printed);
    EXPECT_EQ(average->color(), c.colour);
    const auto sell1 = valueOf(context, "卖1");
    ASSERT_TRUE(sell1);
    EXPECT_EQ(sell1->text, c.printed);
    EXPECT_EQ(sell1->color(), c.colour);
    panel->removeFromSuperview();
  }
}

// The number of unchanged stocks is not in the record: the panel works it out from the other
// three.
TEST_F(PriceViewTest, IndexLayoutCountsAndMissingFlatCount) {
  TNewPriceData r = sampleRecord();
  // Starts the index part from zero, so that just the fields set below carry values.
  r.indexData = TNewIndexData{};
  r.indexData.usUpCount = 600;
  r.indexData.usDownCount = 300;
  r.indexData.usTotalCount = 1000;
  r.indexData.nBuyHands = 123456;
  r.indexData.nSellHands = 9000;
  make(16, gfx::Rect(0, 0, 160, 400), r);
  auto context = draw();
  EXPECT_EQ(valueOf(context, "上涨家数")->text, "600");
  // 1000 in total less 600 up and 300 down leaves 100.
  EXPECT_EQ(valueOf(context, "平盘家数")->text, "100");
  EXPECT_EQ(valueOf(context, "下跌家数")->color(), qzrThemeColor::qzrThemeHQDownColor());
  // Order hands of an index are not divided by 100 again: 123456 is 12.35万.
  EXPECT_EQ(valueOf(context, "委买手数")->text, "12.35万");
  EXPECT_EQ(valueOf(context, "昨收")->color(), qzrThemeColor::qzrThemeHQBalanceColor());
  EXPECT_EQ(valueOf(context, "开盘")->color(), qzrThemeColor::qzrThemeHQUpColor());
  // The amount is stored in hundreds for an index: 123456 times 100 is 12345600, or 1234.56万.
  EXPECT_EQ(valueOf(context, "成交额")->text, "1234.56万");
  // Now the total equals up plus down, 900. The remainder of 0 is shown as a dash and not as 0.
  r.indexData.usTotalCount = 900;
  panel->setPriceData(&r, sizeof r);
  context = draw();
  EXPECT_EQ(valueOf(context, "平盘家数")->text, "-");
  EXPECT_TRUE(panel->btnPrice()->isHidden());
}

// The tablet shows price, ladder and rows at once, so it takes style 2 by itself and has nothing
// to switch between.
TEST_F(PriceViewTest, TabletTopRowAndSplitArea) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  TNewPriceData r = sampleRecord();
  make(1, gfx::Rect(0, 0, 250, 600), r);
  EXPECT_EQ(panel->qzrPriceStyle(), 2);
  auto context = draw();
  EXPECT_EQ(textOps(context, "10.20").front().font.size, 40);
  // A strip of 56 points is kept for the big price. Of the 544 left in a panel of 600, the ladder
  // takes two fifths, 217.6, and the rows start at 273.6.
  EXPECT_EQ(panel->newPriceDrawRect(), gfx::Rect(0, 0, 250, 56));
  EXPECT_EQ(panel->wuKouDrawRect().origin.y, 56);
  EXPECT_NEAR(panel->wuKouDrawRect().size.height, (600 - 56) * 2.0 / 5, 1e-9);
  EXPECT_NEAR(panel->priceDrawRect().origin.y, 56 + (600 - 56) * 2.0 / 5, 1e-9);
  // Both halves drawn: ladder labels and price labels.
  EXPECT_EQ(textOps(context, "卖5").size(), 1u);
  EXPECT_EQ(textOps(context, "均价").size(), 1u);
  EXPECT_EQ(textOps(context, "均价")[0].rect.origin.x, 10);
  EXPECT_TRUE(panel->btnPrice()->isHidden());
  // Without a last price the big text is a dash. It is still the first text drawn, so front()
  // finds it.
  r.nNewPrice = 0;
  panel->setPriceData(&r, sizeof r);
  context = draw();
  EXPECT_EQ(context.texts().front(), "-");
}

// The tablet's top row: the change and its rate beside the price (15 and 18 points), a change
// of exactly 0 as the lists show it, "-" only without a last price. The change has the price's
// decimals and scale; the rate, a percentage, always two decimals.
TEST_F(PriceViewTest, TabletTopRowChangeTexts) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  struct Case {
    const char* what;
    int type;
    uint8_t decimals;
    int32_t last, change, ratio;
    const char* changeText;
    const char* rateText;
  };
  // The change uses the price's scale and decimals while the rate is in hundredths for every type:
  // 200 is 0.200 with three decimals but 2.00%, and the forex change of 307 is 0.0307 with a rate
  // of 3.07%. A change of 0 is a real figure and prints; the dash depends on the last price being
  // 0.
  const Case cases[] = {
      {"rising", 1, 2, 10200, 200, 200, "0.20", "2.00%"},
      {"unchanged", 1, 2, 10000, 0, 0, "0.00", "0.00%"},
      {"no last price", 1, 2, 0, 0, 0, "-", "-%"},
      {"three decimals", 1, 3, 10200, 200, 200, "0.200", "2.00%"},
      {"forex, four decimals", 80, 4, 10307, 307, 307, "0.0307", "3.07%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNewPriceData r = sampleRecord();
    r.nNewPrice = c.last;
    r.nChange = c.change;
    r.nChangeRatio = c.ratio;
    r.ucDecimal = c.decimals;
    make(c.type, gfx::Rect(0, 0, 250, 600), r);
    const auto context = draw();
    const auto change = textOps(context, c.changeText);
    const auto rate = textOps(context, c.rateText);
    ASSERT_FALSE(change.empty());
    ASSERT_FALSE(rate.empty());
    // The same text may also be painted in another place, so the font size tells whether one of
    // the matches belongs to the top row.
    EXPECT_TRUE(std::any_of(change.begin(), change.end(), [](const gfx::DrawOp& op) { return op.font.size == 15; }));
    EXPECT_TRUE(std::any_of(rate.begin(), rate.end(), [](const gfx::DrawOp& op) { return op.font.size == 18; }));
    panel->removeFromSuperview();
  }
}

// Too little height is reported but is no reason to leave levels out: the fifth bid must still be
// drawn in a panel 100 points high.
TEST_F(PriceViewTest, ATooLowLadderIsLoggedAndStillDrawn) {
  qzrSetLogMask(1);
  make(1, gfx::Rect(0, 0, 160, 100));
  const auto context = draw();
  EXPECT_EQ(textOps(context, "买5").size(), 1u);
  qzrSetLogMask(0);
  // The message goes to the log file in the fixture's documents folder, not to the captured error
  // stream used further up, so it is read back from there.
  std::ifstream in(documents() / "qzrlog.plist", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("绘制区域不足"), std::string::npos);
}

// The ladder labelled 五档 opens on the five levels either side of the spread: for a Hong Kong
// security's twenty slots (twice the area, in the scroll view) 卖5 to 卖1 over 买1 to 买5 are
// what shows, not 卖10 to 卖1 without a bid. A scroll the customer makes stays through the
// next draws; another security opens on the spread again. Five levels need no scrolling.
TEST_F(PriceViewTest, TheLadderOpensOnTheSpread) {
  // Each case draws once and then asks which labels a user would see, which depends on the
  // ladder's drawing and the scroll offset together.
  struct Case {
    const char* what;
    int type;
    ui::Idiom idiom;
    std::vector<std::string> visible;
  };
  const std::vector<std::string> spread = {"卖5", "卖4", "卖3", "卖2", "卖1", "买1", "买2", "买3", "买4", "买5"};
  const Case cases[] = {
      {"Hong Kong, phone", 0x2001, ui::Idiom::Phone, spread},
      {"Hong Kong, tablet", 0x2001, ui::Idiom::Pad, spread},
      {"Hong Kong without level 2, phone", 0x2300, ui::Idiom::Phone, spread},
      {"stock, phone", 1, ui::Idiom::Phone, spread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Device::current().setIdiom(c.idiom);
    make(c.type, gfx::Rect(0, 0, 250, 500));
    // This first draw sets the opening scroll position, so it has to come before the offset is
    // read.
    draw();
    const auto& scroll = panel->pScrollView();
    const auto& ladder = panel->pScrollViewIn();
    // The labels the ladder draws inside the scroll view's visible window (their middle in it).
    const auto visibleLabels = [&] {
      // The ladder is drawn alone and over its full bounds, so the recorded positions are in its
      // own coordinates, the same ones the scroll offset is measured in.
      gfx::RecordingContext rec;
      ladder->drawRect(rec, ladder->bounds());
      const gfx::Rect window(gfx::Point(0, scroll->contentOffset().y), scroll->bounds().size);
      std::vector<std::string> found;
      for (const gfx::DrawOp& op : rec.ops(gfx::DrawOp::Kind::Text)) {
        const bool label = op.text.rfind("卖", 0) == 0 || op.text.rfind("买", 0) == 0;
        // A row cut by the edge counts by its middle: it is visible when more than half of the
        // text's height lies inside the window.
        const double middle = op.rect.minY() + gfx::FontMetrics::current().measure(op.text, op.font).height / 2;
        if (label && middle > window.minY() && middle < window.maxY()) found.push_back(op.text);
      }
      return found;
    };
    EXPECT_EQ(visibleLabels(), c.visible);
    if (ladder->usesTwentySlots()) {
      // Offset 0 is the top of the ladder, away from the spread. The next draw must leave it
      // there, and a new code is what makes the panel scroll back.
      scroll->setContentOffset({0, 0});
      draw();
      EXPECT_EQ(scroll->contentOffset().y, 0) << "the customer's scroll is kept";
      panel->setPStockInfo(stockOf(c.type, "00005"));
      draw();
      EXPECT_EQ(visibleLabels(), c.visible) << "another security";
    } else {
      // Five levels fit the area, so the view stays at its start.
      EXPECT_EQ(scroll->contentOffset().y, 0);
    }
    panel->removeFromSuperview();
  }
}

// ---- switch -----------------------------------------------------------------------------------

class FlippingOwner : public qzrHqBaseViewDelegate {
public:
  explicit FlippingOwner(std::optional<bool> answer) : answer_(answer) {}
  // An empty optional stands for an owner that does not answer, and has to work like the base
  // class's own version.
  std::optional<bool> OnSwitch() override {
    ++calls;
    return answer_;
  }
  int calls = 0;

private:
  std::optional<bool> answer_;
};

// Overrides nothing, so the panel meets the default behaviour of the delegate.
class SilentOwner : public qzrHqBaseViewDelegate {};

// Goes through what decides a flip: whether the buttons are there, what the owner answers, which
// style is set, and the five-level flag.
TEST_F(PriceViewTest, SwitchButtonsAndFlips) {
  // Buttons by family and flag in style 1.
  struct Shown {
    int type;
    bool wudangOnly;
    bool shown;
  };
  for (const Shown& c : std::vector<Shown>{{1, false, true}, {0x2001, false, true}, {0x2300, false, false},
                                           {1, true, false}, {16, false, false}, {72, false, false}}) {
    SCOPED_TRACE(c.type);
    QZRCSystermConfig::getShareClass()->setBWudangOnly(c.wudangOnly);
    make(c.type);
    // The buttons are shown or hidden during drawing, so their state says nothing before this
    // call.
    draw();
    EXPECT_EQ(!panel->btnPrice()->isHidden(), c.shown);
    EXPECT_EQ(!panel->btnWuKou()->isHidden(), c.shown);
    panel->removeFromSuperview();
  }
  QZRCSystermConfig::getShareClass()->setBWudangOnly(false);

  // Owners: YES stops the flip; NO and no implementation do not.
  struct Owner {
    std::shared_ptr<qzrHqBaseViewDelegate> owner;
    bool flips;
  };
  // The list keeps every owner alive for its pass, whether or not the panel holds on to it. A true
  // answer means the owner handled the tap and the panel stays as it is.
  for (const Owner& c : std::vector<Owner>{{std::make_shared<FlippingOwner>(true), false},
                                           {std::make_shared<FlippingOwner>(false), true},
                                           {std::make_shared<FlippingOwner>(std::nullopt), true},
                                           {std::make_shared<SilentOwner>(), true},
                                           {nullptr, true}}) {
    make(1);
    panel->setQzrdelegate(c.owner);
    EXPECT_FALSE(panel->bPrice());
    panel->OnSwitch();
    // One flag is behind all of this: bPrice, the two check marks and the hidden ladder have to
    // change together, or stay together when the owner stops the flip.
    EXPECT_EQ(panel->bPrice(), c.flips);
    EXPECT_EQ(panel->btnPrice()->checked(), c.flips);
    EXPECT_EQ(panel->btnWuKou()->checked(), !c.flips);
    EXPECT_EQ(panel->pScrollView()->isHidden(), c.flips);
    panel->removeFromSuperview();
  }

  // Styles 0, 2 and 4 ignore taps; the ladder view's tap reaches the panel.
  for (int style : {0, 2, 4}) {
    make(1);
    panel->setQzrPriceStyle(style);
    panel->OnSwitch();
    EXPECT_FALSE(panel->bPrice());
    panel->removeFromSuperview();
  }
  make(1);
  // The ladder has no flip of its own. It passes a tap to its delegate, and calling that delegate
  // must change the panel.
  ASSERT_TRUE(panel->pScrollViewIn()->qzrDelegate());
  panel->pScrollViewIn()->qzrDelegate()->OnSwitch();
  EXPECT_TRUE(panel->bPrice());
  panel->onClickPrice(panel->btnWuKou().get());
  EXPECT_FALSE(panel->bPrice());
  panel->onClickPrice(panel->btnPrice().get());
  EXPECT_TRUE(panel->bPrice());

  // Five-level-only: the next draw forces the ladder.
  QZRCSystermConfig::getShareClass()->setBWudangOnly(true);
  draw();
  EXPECT_FALSE(panel->bPrice());
}

// Runs the flips through real touch delivery instead of calling the handlers, which needs a key
// window and views that have been laid out.
TEST_F(PriceViewTest, TapsOnTheLadderAndOnThePanelFlip) {
  window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  make(1, gfx::Rect(0, 40, 160, 400));
  window->addSubview(panel);
  ui::Renderer::renderWindow(*window);  // lays out the buttons and the ladder's scroll view
  ASSERT_FALSE(panel->pScrollView()->isHidden());
  EXPECT_TRUE(ui::EventInjector::tapView(*panel->pScrollViewIn()));
  EXPECT_TRUE(panel->bPrice()) << "a tap on the ladder shows the price information";
  EXPECT_TRUE(panel->pScrollView()->isHidden());
  // The ladder is hidden now, so the touch lands on the panel itself and takes the way back.
  EXPECT_TRUE(ui::EventInjector::tapView(*panel));
  EXPECT_FALSE(panel->bPrice()) << "a touch ending on the panel flips back";
  // Rendered again so that the layout matches the ladder side before the button is tapped.
  ui::Renderer::renderWindow(*window);
  EXPECT_TRUE(ui::EventInjector::tapView(*panel->btnPrice()));
  EXPECT_TRUE(panel->bPrice());
  EXPECT_TRUE(panel->btnPrice()->checked());
  EXPECT_FALSE(panel->btnWuKou()->checked());
}

// The 0x5F40 group (恒指期货) draws the futures rows as 原油 (type 95) does, each whole, in the
// real fonts: a phone's panel is too low to share with the tick list, so the rows take it
// all; a panel with room enough shows the ticks under the rows.
TEST_F(PriceViewTest, TheHangSengFuturesRowsStayWholeBesideTheirTicks) {
  // Takes the place of the fixture's fixed metrics until the test ends; whether rows run into each
  // other depends on the height of real glyphs.
  gfx::ScopedFontMetrics real(std::make_shared<gfx::PangoMetrics>());
  // Each call replaces the panel, so the checks on the tick list that follow concern the last type
  // and frame passed in.
  auto rowsOf = [&](int type, gfx::Rect frame) {
    make(type, frame);
    std::vector<gfx::Rect> rows;
    for (const gfx::DrawOp& op : draw().ops(gfx::DrawOp::Kind::Text))
      if (op.color() == qzrThemeColor::qzrThemeHQFixTextColor()) rows.push_back(op.bounds);
    return rows;
  };
  const gfx::Rect phone(0, 0, 110, 315);
  const auto crude = rowsOf(95, phone);
  const auto hangSeng = rowsOf(0x5F41, phone);
  // Stops the test on a wrong count, because the loop below indexes both lists together.
  ASSERT_EQ(hangSeng.size(), 14u) << "前结 ... 外盘";
  ASSERT_EQ(hangSeng.size(), crude.size());
  // Equal positions show that the tick list takes no height from the rows, and each row must begin
  // at or below the end of the one above.
  for (std::size_t i = 0; i < hangSeng.size(); ++i) {
    EXPECT_DOUBLE_EQ(hangSeng[i].origin.y, crude[i].origin.y) << i;
    if (i > 0) EXPECT_GE(hangSeng[i].minY(), hangSeng[i - 1].maxY()) << "row " << i << " runs into the one above";
  }
  EXPECT_LE(hangSeng.back().maxY(), phone.maxY());
  ASSERT_TRUE(panel->pDetailView());
  // The tick list exists for this type even when there is no room; it is hidden, not left out.
  EXPECT_TRUE(panel->pDetailView()->isHidden());

  const gfx::Rect tall(0, 0, 250, 900);
  const auto beside = rowsOf(0x5F41, tall);
  ASSERT_EQ(beside.size(), 14u);
  for (std::size_t i = 1; i < beside.size(); ++i) EXPECT_GE(beside[i].minY(), beside[i - 1].maxY()) << i;
  ASSERT_TRUE(panel->pDetailView());
  EXPECT_FALSE(panel->pDetailView()->isHidden());
  // With 900 points of height the panel is halved: the ticks start at 450 and the last of the
  // fourteen rows has to end by then.
  EXPECT_DOUBLE_EQ(panel->pDetailView()->frame().origin.y, 450);
  EXPECT_LE(beside.back().maxY(), 450);
}

// ---- lifetime -----------------------------------------------------------------------------------

TEST_F(PriceViewTest, ARemovedPanelLeavesTheLinkWithItsTickListAndIsFreed) {
  // Removal must break the hold that the link and the pending work have on the panel and on its
  // tick list, or both would live on and keep sending.
  qzrtest::QuoteLinkDouble link;
  auto host = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 480));
  // Weak pointers watch both objects without keeping them alive.
  std::weak_ptr<qzrPriceView> weakPanel;
  std::weak_ptr<qzrDetailView> weakTicks;
  {
    auto p = qzrPriceView::create(gfx::Rect(0, 0, 160, 400));
    host->addSubview(p);
    // Setting a type of this group is enough to create the tick list and let it send its own
    // request, action 44, without the panel requesting anything.
    p->setPStockInfo(stockOf(0x5F41, "HSI"));
    ASSERT_TRUE(p->pDetailView());
    EXPECT_FALSE(p->pDetailView()->isHidden());
    EXPECT_TRUE(p->pDetailView()->bRequest());
    weakPanel = p;
    weakTicks = p->pDetailView();
    EXPECT_EQ(link.sentOf("44").size(), 1u);
    // The host lets go here, and the local pointer at the end of the block. Work still queued may
    // hold a reference, so expiry is checked after settle().
    p->removeFromSuperview();
  }
  qzrtest::settle();
  EXPECT_TRUE(weakPanel.expired());
  EXPECT_TRUE(weakTicks.expired());
  // The count stays at the one request sent before removal, so the tick reached no one.
  link.tick();
  EXPECT_EQ(link.sentOf("44").size(), 1u);
}

// ---- pictures ---------------------------------------------------------------------------------

struct PricePicture {
  ui::Idiom idiom;
  int style;
};

// Adds the parameter to the fixture above, so the picture tests use the same records and clean-up
// while the plain tests stay without parameters.
class PriceViewPictureTest : public PriceViewTest, public ::testing::WithParamInterface<PricePicture> {};

// The pictures are meant for looking at; the test itself checks that every screenful renders.
TEST_P(PriceViewPictureTest, EveryFamily) {
  ui::Device::current().setIdiom(GetParam().idiom);
  const bool pad = GetParam().idiom == ui::Idiom::Pad;
  window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  const double width = pad ? 250 : 150;
  const double height = pad ? 620 : 440;
  TNewPriceData futures = sampleRecord();
  // Fields that futures use for other figures than order prices get values of a fitting size,
  // since the sample's order prices would give odd-looking rows.
  futures.stockData.nBuyPrice2 = 5000000;
  futures.stockData.nSellPrice2 = 300000;
  futures.stockData.nSellPrice3 = 320000;
  futures.stockData.nBuyPrice4 = 20000;
  futures.stockData.nBuyPrice5 = 10010;
  TNewPriceData index = sampleRecord();
  index.indexData = TNewIndexData{};
  index.indexData.usUpCount = 600;
  index.indexData.usDownCount = 300;
  index.indexData.usTotalCount = 1000;
  index.indexData.nBuyHands = 123456;
  index.indexData.nSellHands = 99000;
  TNewPriceData forex = sampleRecord();
  // Forex prices are in ten-thousandths, so 71234 is 7.1234 and the record asks for four decimals.
  forex.nPreClosePrice = 71234;
  forex.nOpenPrice = 71300;
  forex.nHighPrice = 71500;
  forex.nLowPrice = 71000;
  forex.stockData.nSellPrice1 = 71260;
  forex.stockData.nBuyPrice1 = 71250;
  forex.ucDecimal = 4;
  struct Item {
    int type;
    TNewPriceData record;
    bool price;
  };
  // The stock comes twice, once with the price information and once on the ladder. The last entry
  // uses the index record for an outer market.
  const std::vector<Item> items = {{1, sampleRecord(), true}, {1, sampleRecord(), false}, {16, index, true},
                                   {0x2001, sampleRecord(), true}, {72, futures, true}, {85, forex, true},
                                   {0x5101, index, true}};
  // As many panels as the screen holds side by side, one picture per screenful.
  const double screenWidth = window->bounds().size.width;
  // Each panel takes its width plus a gap of 4, after a left margin of 4: on a screen 320 wide,
  // 316 / 154 gives 2 phone panels. The result is the step of the loop below, so it has to be at
  // least 1.
  const std::size_t perShot = static_cast<std::size_t>((screenWidth - 4) / (width + 4));
  for (std::size_t first = 0, shotNo = 0; first < items.size(); first += perShot, ++shotNo) {
    std::vector<std::shared_ptr<qzrPriceView>> panels;
    // The upper bound is cut to the list's end, so the last picture may hold fewer panels.
    for (std::size_t i = first; i < std::min(items.size(), first + perShot); ++i) {
      const Item& item = items[i];
      auto p = qzrPriceView::create(gfx::Rect(4 + (i - first) * (width + 4), 24, width, height));
      p->setQzrPriceStyle(GetParam().style);
      window->addSubview(p);
      p->setPStockInfo(stockOf(item.type));
      p->setNAmount(100);
      p->setPriceData(&item.record, sizeof item.record);
      // Flips from the ladder to the price information where the style allows it; a style that
      // shows both at once has no need of it.
      if (item.price) p->onClickPrice(p->btnPrice().get());
      panels.push_back(p);
    }
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      const std::string name = std::string("price_panel_") + (pad ? "tablet" : "phone") + "_style" +
                               std::to_string(GetParam().style) + "_" + std::to_string(shotNo);
      shot->writePng(std::filesystem::path(dir) / (name + ".png"));
    }
    // Clears the window for the next screenful, whose panels start again at the left margin.
    for (auto& p : panels) p->removeFromSuperview();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PriceViewPictureTest,
                         ::testing::Values(PricePicture{ui::Idiom::Phone, 1}, PricePicture{ui::Idiom::Phone, 2},
                                           PricePicture{ui::Idiom::Pad, 1}, PricePicture{ui::Idiom::Pad, 2}),
                         [](const auto& info) {
                           // The names must differ between instances and hold just letters and
                           // digits, hence forms such as PhoneStyle1.
                           return std::string(info.param.idiom == ui::Idiom::Phone ? "Phone" : "Tablet") + "Style" +
                                  std::to_string(info.param.style);
                         });

}  // namespace
