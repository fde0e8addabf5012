// Pictures of K-line panes as the chart draws them: the chart in its test page against qzr-sim
// in-process, on phone and tablet, with real fonts. The price pane with its moving averages
// over each indicator pane style (volume bars, MACD bars, KDJ lines, BOLL over American lines,
// TRIX, WVAD and BIAS in their units), fund net-value panes, the indicator picker and the
// parameter editor over a chart. Nothing is set by hand that the chart sets itself: each pane's
// scale is the one the answers gave it. With QZR_UI_SAMPLE_DIR set the pictures are written
// there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "framework/qzr_stock_info.h"
#include "page_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/renderer.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "tech_view_host.h"

namespace {

class KLineGalleryTest : public qzrtest::PageTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    PageTest::SetUp();
    qzrTechSetting::resetForTests();
    ASSERT_TRUE(startSimulator({{sim::Role::Quotes, 0}}));
    ASSERT_TRUE(openQuoteLink());
  }
  void TearDown() override {
    host.close();
    stopSimulator();
    qzrTechSetting::resetForTests();
    PageTest::TearDown();
  }

  // Opens the chart page on the device with the security and waits for its first answer.
  void show(ui::Idiom idiom, const std::string& code, int32_t type) {
    host.close();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    qzrTechSetting::resetForTests();  // sizes by device, measured with the fonts in use
    host.open();
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockName(std::string());
    stock->setStockType(type);
    const int before = host.owner->updates;
    host.chart->setStockInfo(stock, 1);
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return host.owner->updates > before; }));
    qzrtest::settle();
  }
  // The cursor two thirds across the chart, in the price pane.
  void showCursor() {
    qzrTechView& chart = *host.chart;
    const gfx::Rect b = chart.bounds();
    chart.setTechCursorDraw(true);
    chart.setTechCursorPoint({b.width() * 0.66, b.height() * 0.3});
  }
  void shoot(const std::string& name, ui::Idiom idiom) {
    auto shot = ui::Renderer::renderScreen();
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      shot->writePng(std::filesystem::path(dir) / (name + (idiom == ui::Idiom::Pad ? "_tablet.png" : "_phone.png")));
    }
  }
  // What one pane drew of its bars in the last pass: each visible bar has `perBar` shapes.
  static void expectBarsDrawn(qzrTechObj& pane, gfx::DrawOp::Kind kind, std::size_t perBar, std::size_t bars) {
    gfx::RecordingContext rec;
    pane.onDrawKLineValues(rec);
    const int64_t visible =
        std::min<int64_t>(pane.KLineCount(), static_cast<int64_t>(bars) - pane.KLineStart());
    EXPECT_GT(visible, 20);
    EXPECT_EQ(rec.ops(kind).size(), static_cast<std::size_t>(visible) * perBar);
  }

  techviewtest::TechViewHost host;
};

const ui::Idiom kGalleryIdioms[] = {ui::Idiom::Phone, ui::Idiom::Pad};

TEST_F(KLineGalleryTest, PaneStylesOverSimulatorBars) {
  gfx::ScopedFontMetrics pango(nullptr);  // real text: the pictures show what a device would
  struct Screen {
    const char* name;
    int32_t indicator;
    bool cursor;
    gfx::DrawOp::Kind bars;  // how the indicator pane draws its bars, when it has some
    std::size_t perBar;
  };
  const Screen screens[] = {
      {"kline_price_vol", kTechVOL, true, gfx::DrawOp::Kind::Fill, 1},
      {"kline_macd", kTechMACD, false, gfx::DrawOp::Kind::Stroke, 0},
      {"kline_kdj", kTechKDJ, false, gfx::DrawOp::Kind::Fill, 0},
      {"kline_boll", kTechBOLL, false, gfx::DrawOp::Kind::Stroke, 3},
      {"kline_trix", kTechTRIX, false, gfx::DrawOp::Kind::Fill, 0},
      {"kline_wvad", kTechWVAD, false, gfx::DrawOp::Kind::Fill, 0},
      {"kline_bias", kTechBIAS, true, gfx::DrawOp::Kind::Fill, 0},
  };
  for (ui::Idiom idiom : kGalleryIdioms) {
    show(idiom, "600519", sim::kShanghaiAShare);
    qzrTechView& chart = *host.chart;
    for (const Screen& s : screens) {
      SCOPED_TRACE(s.name);
      chart.qzrChangeZhiBiao(s.indicator);
      chart.setTechCursorDraw(false);
      if (s.cursor) showCursor();
      shoot(s.name, idiom);
      // Candles in the price pane; the indicator pane's bars in its style.
      expectBarsDrawn(*chart.TechObjPKLine(), gfx::DrawOp::Kind::Fill, 1, chart.ayTechValue().size());
      if (s.perBar > 0) expectBarsDrawn(*chart.TechObjMACD(), s.bars, s.perBar, chart.ayTechValue().size());
    }
  }
}

TEST_F(KLineGalleryTest, FundNetValuePanes) {
  gfx::ScopedFontMetrics pango(nullptr);
  struct Fund {
    const char* code;
    int32_t type;
    int mode;  // 1 net value, 2 money-market fund
    const char* name;
  };
  const Fund funds[] = {{"161005", 113, 1, "kline_fund"}, {"519888", 116, 2, "kline_money_fund"}};
  for (ui::Idiom idiom : kGalleryIdioms) {
    for (const Fund& f : funds) {
      SCOPED_TRACE(f.code);
      show(idiom, f.code, f.type);
      qzrTechObj& pane = *host.chart->TechObjPKLine();
      ASSERT_EQ(pane.kLineOutFund(), f.mode);
      shoot(f.name, idiom);
      gfx::RecordingContext rec;
      pane.onDrawKLineValues(rec);
      EXPECT_EQ(rec.ops(gfx::DrawOp::Kind::Stroke).size(), static_cast<std::size_t>(f.mode));
    }
  }
}

TEST_F(KLineGalleryTest, PickerAndEditorOverAChart) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (ui::Idiom idiom : kGalleryIdioms) {
    show(idiom, "600000", sim::kShanghaiAShare);
    qzrTechView& chart = *host.chart;
    chart.qzrChangeZhiBiao(kTechMACD);
    chart.onClickZhiBiao(chart.btnZhiBiao().get());
    ASSERT_NE(chart.pickerView(), nullptr);
    EXPECT_FALSE(chart.pickerView()->isHidden());
    shoot("kline_picker", idiom);

    // The MACD parameters in the editor (the chart is not in drag mode here).
    chart.pickerView()->setHidden(true);
    chart.onDbClickParam(*chart.TechObjMACD());
    ASSERT_NE(chart.editView(), nullptr);
    EXPECT_FALSE(chart.editView()->isHidden());
    shoot("kline_editor", idiom);
  }
}

}  // namespace
