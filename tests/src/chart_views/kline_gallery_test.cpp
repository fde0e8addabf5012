// Pictures of K-line panes over the simulator's market data, on phone and tablet: price
// pane with candles and moving averages over volume, MACD, KDJ, BOLL over American lines,
// fund net-value panes, the indicator picker and the parameter editor over a chart. With
// QZR_UI_SAMPLE_DIR set the pictures are written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_obj.h"
#include "chart_views/qzr_ui_edit_value_view.h"
#include "chart_views/qzr_ui_picker_view.h"
#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "sim/engine/sim_market.h"
#include "support/home_fixture.h"

namespace {

// One K-line answer of the simulator, read with the client's decoders.
struct GalleryKLine {
  std::vector<qzrTechValue> bars;
  TNewKLineHead head{};
  TNewPriceData quote{};
};

GalleryKLine galleryKLine(const std::string& code, int cycle, int count) {
  sim::SimRequest request;
  request.role = sim::Role::Quotes;
  request.action = 64;
  request.fields = {{"StockCode", code}, {"StartPos", "0"}, {"MaxCount", std::to_string(count)},
                    {"StockIndex", std::to_string(cycle)}};
  sim::SimAnswer answer;
  for (const sim::SimHandlerRow& row : sim::marketHandlers()) {
    if (row.action == 64) answer = row.handler(request);
  }
  auto field = [&](std::string_view name) {
    for (const auto& [key, value] : answer.fields) {
      if (key == name) return value;
    }
    return std::string();
  };
  GalleryKLine out;
  qzrAppendKLineBars(out.bars, sys::base64Decode(field("Grid")).value_or(""),
                     sys::base64Decode(field("price")).value_or(""), sys::intValue(field("Volume")));
  qzrMergeKLineBars(out.bars);
  qzrParseKLineHead(out.head, field("BinData"));
  qzrParsePriceData(out.quote, field("WTAccount"));
  return out;
}

// A K-line chart as the pane's owner sees it: panes stacked in the view, each drawing its
// frame and then itself.
class GalleryChart : public ui::View, public qzrTechObjDelegate {
public:
  struct Pane {
    std::shared_ptr<qzrTechObj> pane;
    double share;  // of the chart's height
  };
  std::vector<qzrTechValue> bars;
  std::vector<Pane> panes;
  const TNewPriceData* fundRecord = nullptr;
  TNewKLineHead head{};
  bool moneyFund = false;

  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }

  std::shared_ptr<qzrTechObj> addPane(int32_t id, double share, int32_t axisStyle) {
    auto pane = std::make_shared<qzrTechObj>();
    pane->setTechView(std::static_pointer_cast<GalleryChart>(shared_from_this()));
    pane->setKLineAxisStyle(axisStyle);
    pane->setKLineZhibiao(id);
    panes.push_back({pane, share});
    return pane;
  }

  // Lays the panes out over the view and shows the newest bars that fit.
  void layoutPanes(bool cursor) {
    const bool pad = ui::isPad();
    const int32_t cell = pad ? 8 : 6, width = pad ? 6 : 4;
    double y = 0;
    for (Pane& p : panes) {
      const gfx::Rect rect(0, y, bounds().width(), bounds().height() * p.share);
      y += rect.height();
      p.pane->setBShowLeftInSide(!pad);
      p.pane->setYAxisWidth(pad ? 80 : 52);
      p.pane->setKLineCellWidth(cell);
      p.pane->setKLineWidth(width);
      p.pane->setDiv(head.ucDivPower, head.ucDecimal);
      p.pane->drawBackGround(rect, 1);
      const int32_t visible = static_cast<int32_t>(p.pane->getDrawRect().width()) / cell;
      const int32_t end = static_cast<int32_t>(bars.size());
      const int32_t start = std::max(0, end - visible);
      const gfx::Rect draw = p.pane->getDrawRect();
      const gfx::Point at(draw.minX() + cell * ((end - start) * 2 / 3) + width / 2, draw.minY() + draw.height() * 0.4);
      const bool shown = cursor && &p == &panes.front();
      p.pane->setDrawcursor(shown, at, shown ? start + (end - start) * 2 / 3 : end - 1, start, end);
    }
  }

  void drawRect(gfx::Context& context, gfx::Rect) override {
    double y = 0;
    for (Pane& p : panes) {
      const gfx::Rect rect(0, y, bounds().width(), bounds().height() * p.share);
      y += rect.height();
      p.pane->drawBackGround(rect, 1, context);
      p.pane->drawKLine(1, context);
      if (fundRecord && ui::isPad() && p.pane->kLineOutFund() != 0) {
        p.pane->onDrawOutFundParams_ipadAdd(context, fundRecord, head, moneyFund);
      }
    }
  }
};

class GalleryPickerRows : public qzrPickerViewDelegate {
public:
  std::vector<int32_t> ids;
  int32_t chosen = 0;
  std::optional<int64_t> qzrPickerView_numberOfRowsInComponent(qzrUIPickerView&, int64_t) override {
    return static_cast<int64_t>(ids.size());
  }
  std::optional<std::string> qzrPickerView_titleForRow(qzrUIPickerView&, int64_t r, int64_t) override {
    return qzrTechIndexName(ids[static_cast<std::size_t>(r)]);
  }
  std::optional<bool> qzrPickerView_isSelectForRow(qzrUIPickerView&, int64_t r, int64_t) override {
    return ids[static_cast<std::size_t>(r)] == chosen;
  }
};

class GalleryEditorOwner : public qzrEditViewDelegate {};

class KLineGalleryTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
  }
  void TearDown() override {
    chart.reset();
    window.reset();
    ui::resetPlatformState();
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  // A window of the device with the chart under a 20-point status bar.
  void makeChart(ui::Idiom idiom, const GalleryKLine& data) {
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    qzrTechSetting::resetForTests();  // sizes by device, measured with the fonts in use
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    window->makeKeyAndVisible();
    chart = std::make_shared<GalleryChart>();
    chart->setFrame(gfx::Rect(0, 20, screen.width(), screen.height() - 20));
    chart->bars = data.bars;
    chart->head = data.head;
    window->addSubview(chart);
  }

  void shoot(const std::string& name, ui::Idiom idiom) {
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      shot->writePng(std::filesystem::path(dir) / (name + (idiom == ui::Idiom::Pad ? "_tablet.png" : "_phone.png")));
    }
  }

  // What the first pane drew, recorded: each visible bar has its body or bar.
  void expectBarsDrawn(std::size_t pane, gfx::DrawOp::Kind kind, std::size_t perBar) {
    gfx::RecordingContext rec;
    auto& p = *chart->panes.at(pane).pane;
    p.onDrawKLineValues(rec);
    const int32_t visible = std::min<int32_t>(p.KLineCount(), static_cast<int32_t>(chart->bars.size()) - p.KLineStart());
    EXPECT_GT(visible, 20);
    EXPECT_EQ(rec.ops(kind).size(), static_cast<std::size_t>(visible) * perBar);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<GalleryChart> chart;
};

const ui::Idiom kGalleryIdioms[] = {ui::Idiom::Phone, ui::Idiom::Pad};

TEST_F(KLineGalleryTest, PaneStylesOverSimulatorBars) {
  gfx::ScopedFontMetrics pango(nullptr);  // real text: the pictures show what a device would
  const GalleryKLine day = galleryKLine("600519", 0, 300);
  ASSERT_GE(day.bars.size(), 200u);
  struct Screen {
    const char* name;
    int32_t top;
    int32_t bottom;
    bool cursor;
  };
  const Screen screens[] = {
      {"kline_price_vol", kTechKLine, kTechVOL, true},
      {"kline_macd", kTechKLine, kTechMACD, false},
      {"kline_kdj", kTechKLine, kTechKDJ, false},
      {"kline_boll", kTechBOLL, kTechVOL, false},
  };
  for (ui::Idiom idiom : kGalleryIdioms) {
    for (const Screen& s : screens) {
      SCOPED_TRACE(s.name);
      makeChart(idiom, day);
      chart->addPane(s.top, 0.62, 2);
      chart->addPane(s.bottom, 0.38, 3);
      chart->layoutPanes(s.cursor);
      shoot(s.name, idiom);
      expectBarsDrawn(0, s.top == kTechBOLL ? gfx::DrawOp::Kind::Stroke : gfx::DrawOp::Kind::Fill,
                      s.top == kTechBOLL ? 3 : 1);
    }
  }
}

TEST_F(KLineGalleryTest, FundNetValuePanes) {
  gfx::ScopedFontMetrics pango(nullptr);
  struct Fund {
    const char* code;
    int mode;  // 1 net value, 2 money-market fund
    const char* name;
  };
  const Fund funds[] = {{"161005", 1, "kline_fund"}, {"519888", 2, "kline_money_fund"}};
  for (ui::Idiom idiom : kGalleryIdioms) {
    for (const Fund& f : funds) {
      SCOPED_TRACE(f.code);
      const GalleryKLine fund = galleryKLine(f.code, 0, 300);
      ASSERT_GE(fund.bars.size(), 200u);
      makeChart(idiom, fund);
      chart->fundRecord = &fund.quote;
      chart->moneyFund = f.mode == 2;
      auto pane = chart->addPane(kTechKLine, 1.0, 3);
      pane->setKLineOutFund(f.mode);
      chart->layoutPanes(false);
      shoot(f.name, idiom);
      gfx::RecordingContext rec;
      pane->onDrawKLineValues(rec);
      EXPECT_EQ(rec.ops(gfx::DrawOp::Kind::Stroke).size(), static_cast<std::size_t>(f.mode));
    }
  }
}

TEST_F(KLineGalleryTest, PickerAndEditorOverAChart) {
  gfx::ScopedFontMetrics pango(nullptr);
  const GalleryKLine day = galleryKLine("600000", 0, 300);
  for (ui::Idiom idiom : kGalleryIdioms) {
    makeChart(idiom, day);
    chart->addPane(kTechKLine, 0.62, 2);
    chart->addPane(kTechMACD, 0.38, 3);
    chart->layoutPanes(false);
    const gfx::Rect screen = ui::Device::current().screenBounds();

    auto rows = std::make_shared<GalleryPickerRows>();
    for (int32_t id = kTechVOL; id <= kTechBIAS; ++id) rows->ids.push_back(id);
    rows->chosen = kTechMACD;
    ASSERT_EQ(rows->ids.size(), 18u);
    auto picker = std::make_shared<qzrUIPickerView>();
    picker->setPickerDelegate(rows);
    window->addSubview(picker);
    picker->setFrame(gfx::Rect(screen.width() - 80, 60, 70, 300));
    picker->reloadAllComponents();
    EXPECT_TRUE(picker->isScrollEnabled());
    EXPECT_EQ(picker->contentSize(), gfx::Size(70, 575));
    shoot("kline_picker", idiom);
    picker->setHidden(true);

    auto owner = std::make_shared<GalleryEditorOwner>();
    auto editor = std::make_shared<qzrUIEditValueView>();
    editor->setDelegate(owner);
    window->addSubview(editor);
    sys::Value params = sys::Value::array();
    for (const char* name : {"SHORT", "LONG", "MID"}) params.push_back({{"title", name}, {"value", ""}});
    const qzrtechParamSet set = *qzrTechSetting::getInstance().paramSet(kTechMACD);
    for (std::size_t i = 0; i < 3; ++i) params[i]["value"] = std::to_string(set.ayParams()[i]);
    editor->setTag(kTechMACD);
    editor->setTitleTip("MACD参数设置");
    editor->setArrayData(params);
    const double w = idiom == ui::Idiom::Pad ? 320 : 220;
    editor->setFrame(gfx::Rect((screen.width() - w) / 2, 120, w, 300));
    editor->reloadAllComponents();
    editor->setHidden(false);
    EXPECT_LT(editor->frame().height(), 300);
    shoot("kline_editor", idiom);
  }
}

}  // namespace
