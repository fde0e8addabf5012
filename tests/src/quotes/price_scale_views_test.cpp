// One day of one security fed through every view that prints its prices, read back from what
// each view shows (labels, grid cells, the texts a recording context got): a forex pair
// (type 80, prices in ten-thousandths, a record of four decimals) whose chart and tick heads
// state thousandths and two decimals (a peer that leaves the scale to the family) or
// ten-thousandths and four decimals (as qzr-sim's do), and, as the control, a stock with the
// same integers, whose prices stay thousandths. The quote header, the price panel of
// phone and tablet, the intraday chart's axis and cursor box, the K-line's axis, averages and
// cursor box, the tick list and the price distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/crypto.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_fen_jia_view.h"
#include "quotes/qzr_price_view.h"
#include "quotes/qzr_quote_view.h"
#include "src/chart_views/trend_answers.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

// The day: USDCNY's figures in qzr-sim (收 2.2360, 开 2.2337, 高 2.2781, last 2.2667).
constexpr int32_t kPreClose = 22360, kOpen = 22337, kHigh = 22781, kLow = 22337, kLast = 22667, kAverage = 22590;
constexpr int32_t kSell1 = 22667, kBuy1 = 22645;

struct Family {
  const char* name;
  int32_t type;
  uint8_t recordDecimals;
  uint8_t headPower = 3, headDecimals = 2;  // what the chart, tick and level heads state
  // The day's figures in the security's units.
  int32_t preClose = kPreClose, open = kOpen, high = kHigh, low = kLow, last = kLast, average = kAverage;
};
const Family kForex{"forex USDCNY", 80, 4};
const Family kForexScaledHeads{"forex USDCNY, heads on its scale", 80, 4, 4, 4};
const Family kStock{"stock 600000", 4353, 2};

TNewPriceData dayRecord(const Family& f) {
  TNewPriceData r{};
  r.nPreClosePrice = f.preClose;
  r.nOpenPrice = f.open;
  r.nHighPrice = f.high;
  r.nLowPrice = f.low;
  r.nNewPrice = f.last;
  r.nAvgPrice = f.average;
  r.nChange = f.last - f.preClose;
  r.nChangeRatio = 137;
  r.nAmplitude = 198;
  r.stockData.nSellPrice1 = kSell1;
  r.stockData.nBuyPrice1 = kBuy1;
  r.stockData.ulSellVolume1 = 1800;
  r.stockData.ulBuyVolume1 = 2100;
  r.ulTotalVolume = 600000;
  r.ucDecimal = f.recordDecimals;
  r.ucHour = 15;
  return r;
}

std::shared_ptr<qzrStockInfo> dayStock(const Family& f) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(f.type == kForex.type ? "USDCNY" : "600000");
  stock->setStockName(std::string());
  stock->setStockType(f.type);
  return stock;
}

std::vector<std::string> textsOf(const gfx::RecordingContext& rec) {
  std::vector<std::string> out;
  for (const gfx::DrawOp& op : rec.ops(gfx::DrawOp::Kind::Text)) out.push_back(op.text);
  return out;
}

std::string titleOf(const std::shared_ptr<ui::Button>& b) { return b ? b->titleForState(0).value_or("") : ""; }

class PriceScaleViewsTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrTechSetting::resetForTests();
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    for (auto& view : views) view->removeFromSuperview();
    views.clear();
    window.reset();
    qzrtest::settle();
    link.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrTechSetting::resetForTests();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  void device(ui::Idiom idiom) {
    ui::Device::current().setIdiom(idiom);
    qzrTechSetting::resetForTests();
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
  }
  template <class View>
  std::shared_ptr<View> place(std::shared_ptr<View> view) {
    window->addSubview(view);
    views.push_back(view);
    return view;
  }
  void answer(const char* action, const qzrtest::AnswerFields& fields) {
    const auto sent = link->last(action);
    ASSERT_TRUE(sent) << "no request " << action;
    link->answerNow(*sent, fields);
    qzrtest::settle();
  }

  // ---- each view: what it shows of the day -----------------------------------------------

  // The phone detail page's header: last, change line, 开, 高, 低, 收.
  std::vector<std::string> phoneHeader(const Family& f) {
    device(ui::Idiom::Phone);
    auto header = place(qzrQuoteView::create(gfx::Rect(0, 0, 320, 60)));
    header->setHasNoAddBtn(true);
    header->setStockInfo(dayStock(f), 0);
    const TNewPriceData record = dayRecord(f);
    header->setPriceData(&record, sizeof record);
    return {titleOf(header->btnNewPriceValue()), header->lblRatioValue()->text(), titleOf(header->BtnOpenPriceValue()),
            titleOf(header->BtnMaxPriceValue()),  titleOf(header->BtnMinPriceValue()), titleOf(header->BtnPreColsePriceValue())};
  }

  // The price panel as a host feeds it: the phone's (style 1) or the tablet's (style 2, with
  // the big last price on top).
  std::vector<std::string> pricePanel(const Family& f, ui::Idiom idiom) {
    device(idiom);
    auto panel = place(qzrPriceView::create(gfx::Rect(0, 0, idiom == ui::Idiom::Pad ? 310 : 110, 600)));
    panel->setPStockInfo(dayStock(f));
    const TNewPriceData record = dayRecord(f);
    panel->setPriceData(&record, sizeof record);
    gfx::RecordingContext rec;
    panel->drawRect(rec, panel->bounds());
    return textsOf(rec);
  }

  // The intraday chart after a day's answer (its head on the family's head scale), its
  // cursor on the last minute: the price axis and the cursor box.
  std::vector<std::string> intradayChart(const Family& f) {
    device(ui::Idiom::Phone);
    auto chart = place(qzrTrendView::create(gfx::Rect(0, 20, 320, 400)));
    chart->setStockInfo(dayStock(f), 1);
    qzrtest::settle();
    trendtest::TrendAnswer a;
    a.marketType = f.type;
    a.preClose = f.preClose;
    a.low = f.low;
    a.high = f.high;
    a.decimals = f.headDecimals;
    a.divPower = f.headPower;
    for (int k = 0; k < 60; ++k) a.points.push_back({f.last, f.average, 100});
    qzrtest::AnswerFields fields = trendtest::fields(a);
    for (auto& [key, value] : fields) {
      if (key == "WTAccount") value = qzrFormatPriceData(dayRecord(f));
    }
    answer("20109", fields);
    chart->setBSupportTrendCursor(true);
    chart->setBTrendDrawCursor(true);
    gfx::RecordingContext first;
    chart->drawRect(first, chart->bounds());
    const gfx::Rect t = chart->TrendDrawRect();
    chart->setTrendCursor({t.minX() + t.width() * 59.5 / 241, t.minY() + 5});
    gfx::RecordingContext rec;
    chart->drawRect(rec, chart->bounds());
    return textsOf(rec);
  }

  // The tablet's K-line after an answer (head on the family's head scale): thirty bars at
  // the previous close, the last at the day's close; the price axis, the averages' row and,
  // with the cursor on the last bar, the cursor box.
  std::vector<std::string> klineChart(const Family& f) {
    device(ui::Idiom::Pad);
    auto chart = place(qzrTechView::create(gfx::Rect(0, 0, 700, 400)));
    chart->setTipsShow(true);
    chart->setStockInfo(dayStock(f), 1);
    qzrtest::settle();
    TNewKLineHead head{};
    head.ucDecimal = f.headDecimals;
    head.ucDivPower = f.headPower;
    std::vector<QzrKLineRow> rows;
    for (uint32_t k = 0; k < 30; ++k) {
      const bool last = k == 29;
      rows.push_back({20261101 + k, f.open, f.high, f.low, last ? f.last : f.preClose, 1000});
    }
    answer("64", {{"ErrorNo", "0"},
                  {"NewMarketNo", std::to_string(f.type)},
                  {"Volume", "100"},
                  {"BinData", qzrFormatKLineHead("", head)},
                  {"WTAccount", qzrFormatPriceData(dayRecord(f))},
                  {"Grid", qzrFormatKLineGrid(rows)}});
    gfx::RecordingContext first;
    chart->drawRect(first, chart->bounds());
    const qzrTechObj& pane = *chart->TechObjPKLine();
    chart->setTechCursorDraw(true);
    chart->setTechCursorPoint({pane.getDrawRect().minX() + (29 + 0.5) * pane.KLineCellWidth(), pane.getDrawRect().midY()});
    gfx::RecordingContext rec;
    chart->drawRect(rec, chart->bounds());
    return textsOf(rec);
  }

  // The tick list: one trade at the day's last price (head on the family's head decimals).
  std::vector<std::string> tickList(const Family& f) {
    device(ui::Idiom::Phone);
    auto list = place(qzrDetailView::create(gfx::Rect(0, 0, 320, 400)));
    list->setStockInfo(dayStock(f), 1);
    TNewDetailHead head{};
    head.nPreClosePrice = f.preClose;
    head.ucDecimal = f.headDecimals;
    answer("44", {{"ErrorNo", "0"},
                  {"NewMarketNo", std::to_string(f.type)},
                  {"MaxCount", "1"},
                  {"WTAccount", qzrFormatPriceData(dayRecord(f))},
                  {"BinData", qzrFormatDetailHead("", head)},
                  {"Grid", sys::base64Encode(qzrFormatTickRecords({{14, 59, f.last, 500, 2}}))}});
    std::vector<std::string> out;
    for (const auto& row : list->gridView()->ayData())
      for (const auto& cell : *row) out.push_back(cell ? cell->text : "");
    return out;
  }

  // The price distribution: the day's levels (head on the family's head decimals).
  std::vector<std::string> priceDistribution(const Family& f) {
    device(ui::Idiom::Phone);
    auto view = place(qzrFenJiaView::create(gfx::Rect(0, 0, 320, 400)));
    view->setStockInfo(dayStock(f), 1);
    TNewDetailHead head{};
    head.nPreClosePrice = f.preClose;
    head.ucDecimal = f.headDecimals;
    answer("35", {{"ErrorNo", "0"},
                  {"NewMarketNo", std::to_string(f.type)},
                  {"WTAccount", qzrFormatPriceData(dayRecord(f))},
                  {"BinData", qzrFormatDetailHead("", head)},
                  {"Grid", sys::base64Encode(qzrFormatPriceLevelRecords({{static_cast<uint32_t>(f.low), 30000},
                                                                       {static_cast<uint32_t>(f.last), 50000},
                                                                       {static_cast<uint32_t>(f.high), 1000}}))}});
    std::vector<std::string> out;
    for (const auto& row : view->gridView()->ayData())
      for (const auto& cell : *row) out.push_back(cell ? cell->text : "");
    return out;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<ui::Window> window;
  std::vector<std::shared_ptr<ui::View>> views;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// Every view prints the forex pair's prices in ten-thousandths and the stock's in
// thousandths: what each shows holds the figures of its scale and none of the other's.
TEST_F(PriceScaleViewsTest, EveryViewPrintsTheSecuritysScale) {
  struct ViewCase {
    const char* view;
    std::function<std::vector<std::string>(const Family&)> shown;
    std::vector<std::string> forex, stock;  // figures shown (in order for the header)
  };
  // What a view would print reading the pair's ten-thousandths as thousandths.
  const std::vector<std::string> forexAsThousandths = {"22.67", "22.36", "22.34", "22.78", "22.59", "22.65", "0.31",
                                                       "22.6670", "22.3600", "22.3370", "22.7810", "0.3070", "1.3700%"};
  const std::vector<std::string> stockAsTenThousandths = {"2.2667", "2.2360", "2.2337", "2.2781", "2.27", "2.24"};
  const std::vector<ViewCase> cases = {
      {"phone quote header",
       [this](const Family& f) { return phoneHeader(f); },
       {"2.2667", "0.0307  1.37%", "2.2337", "2.2781", "2.2337", "2.2360"},
       {"22.67", "0.31  1.37%", "22.34", "22.78", "22.34", "22.36"}},
      {"phone price panel",
       [this](const Family& f) { return pricePanel(f, ui::Idiom::Phone); },
       {"2.2360", "2.2337", "2.2781", "2.2667", "2.2645", "1.98%"},
       {"22.67", "22.65"}},
      {"tablet price panel",
       [this](const Family& f) { return pricePanel(f, ui::Idiom::Pad); },
       {"2.2667", "0.0307", "1.37%", "2.2360", "2.2337", "2.2781", "2.2645"},
       {"22.67", "0.31", "1.37%", "22.59", "22.65"}},
      {"intraday chart axis and cursor box",
       [this](const Family& f) { return intradayChart(f); },
       {"2.2781", "2.2360", "2.1939", "2.2667", "2.2590", "0.0307"},
       {"22.78", "22.36", "21.94", "22.67", "22.59", "0.31"}},
      {"K-line axis, averages and cursor box",
       [this](const Family& f) { return klineChart(f); },
       {"2.2781", "2.2337", "2.2421", "2.2667", "0.0307"},
       {"22.78", "22.34", "22.42", "22.67", "0.31"}},
      {"tick list",
       [this](const Family& f) { return tickList(f); },
       {"2.2667", "0.0307"},
       {"22.67", "0.31"}},
      {"price distribution",
       [this](const Family& f) { return priceDistribution(f); },
       {"2.2781", "2.2667", "2.2337"},
       {"22.78", "22.67", "22.34"}},
  };
  for (const ViewCase& c : cases) {
    for (const Family* f : {&kForex, &kForexScaledHeads, &kStock}) {
      SCOPED_TRACE(std::string(c.view) + ", " + f->name);
      const bool forex = f != &kStock;
      const std::vector<std::string> shown = c.shown(*f);
      const std::vector<std::string>& expected = forex ? c.forex : c.stock;
      if (std::string(c.view) == "phone quote header") {
        EXPECT_EQ(shown, expected);
      } else {
        for (const std::string& figure : expected) {
          EXPECT_NE(std::find(shown.begin(), shown.end(), figure), shown.end()) << "missing " << figure;
        }
      }
      for (const std::string& wrong : forex ? forexAsThousandths : stockAsTenThousandths) {
        EXPECT_EQ(std::find(shown.begin(), shown.end(), wrong), shown.end()) << "shown " << wrong;
      }
      for (auto& view : views) view->removeFromSuperview();
      views.clear();
      qzrtest::settle();
    }
  }
}


// A change printed anywhere is the printed price less the printed close: a repo whose close
// (1.555) and prices print with two decimals shows 1.56 over 收 1.56 as no change ("0.00", or
// "-" where a view prints none so) and 1.574 as 1.57, up 0.01 on 1.56, never the figures of the
// raw difference (0.01 and 0.02). The stock's whole-fen day keeps its change (the control).
TEST_F(PriceScaleViewsTest, EveryChangePrintedIsThePrintedPriceLessThePrintedClose) {
  // The value a view shows after a label ("涨" in the cursor boxes), or after the last price
  // (the tablet panel's top row).
  const auto after = [](const std::vector<std::string>& shown, const std::string& label) {
    const auto at = std::find(shown.begin(), shown.end(), label);
    return at == shown.end() || at + 1 == shown.end() ? std::string("(none)") : *(at + 1);
  };
  struct Day {
    Family family;
    const char* last;    // as printed
    const char* change;  // as printed where no change reads 0.00
    const char* none;    // where no change reads "-"
  };
  Family repoFlat{"repo 131810 at its printed close", 4611, 2};
  repoFlat.preClose = 1555, repoFlat.open = 1550, repoFlat.high = 1580, repoFlat.low = 1540, repoFlat.last = 1560,
  repoFlat.average = 1556;
  Family repoUp = repoFlat;
  repoUp.name = "repo 131810 a printed fen up";
  repoUp.last = 1574;
  const Day days[] = {{repoFlat, "1.56", "0.00", "-"}, {repoUp, "1.57", "0.01", "0.01"}, {kStock, "22.67", "0.31", "0.31"}};
  for (const Day& day : days) {
    const Family& f = day.family;
    SCOPED_TRACE(f.name);
    const auto clear = [this] {
      for (auto& view : views) view->removeFromSuperview();
      views.clear();
      qzrtest::settle();
    };
    const std::vector<std::string> header = phoneHeader(f);
    EXPECT_EQ(header.front(), day.last);
    EXPECT_EQ(header[1], std::string(day.change) + "  1.37%") << "header";
    clear();
    EXPECT_EQ(after(pricePanel(f, ui::Idiom::Pad), day.last), day.change) << "tablet price panel";
    clear();
    EXPECT_EQ(after(intradayChart(f), "涨"), day.none) << "intraday cursor box";
    clear();
    EXPECT_EQ(after(klineChart(f), "涨"), day.none) << "K-line cursor box";
    clear();
    const std::vector<std::string> tick = tickList(f);
    ASSERT_EQ(tick.size(), 4u);
    EXPECT_EQ(tick[1], day.last);
    EXPECT_EQ(tick[3], day.none) << "tick list";
    clear();
  }
}

}  // namespace
