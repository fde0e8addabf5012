// The trade forms drawn on both devices, written as PNG files to QZR_UI_SAMPLE_DIR when it
// is set, to look at: a tablet page of forms with each of the seven tool-bar sets, the row
// detail over a grid of 12-column rows (phone), and the row-detail page (phone pushed,
// tablet pop-over).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_ui_list_detail_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade_form_fixture.h"

namespace {

// Three sample deals of 12 cells each. Cell order must match renderTitles, and cells 0 and 1 must
// stay code and name, because showDetailPage passes those two column numbers on.
std::vector<QZRGridRowPtr> renderRows() {
  const std::vector<std::vector<std::string>> rows = {
      {"600000", "浦发银行", "买入", "10.52", "1000", "10520.00", "已成", "09:31:05", "A123456789", "1001", "0", "上海A股"},
      {"000001", "平安银行", "卖出", "12.30", "500", "6150.00", "已成", "10:02:44", "0123456789", "1002", "0", "深圳A股"},
      {"600519", "贵州茅台", "买入", "1688.00", "100", "168800.00", "部成", "13:15:20", "A123456789", "1003", "50", "上海A股"},
  };
  std::vector<QZRGridRowPtr> out;
  for (const auto& texts : rows) {
    auto row = std::make_shared<QZRGridRow>();
    for (const auto& t : texts) row->push_back(QZRGridData::make(t));
    out.push_back(row);
  }
  return out;
}

// One title for each cell of a renderRows row, in the same order. A new column has to be added in
// both functions and in the count of 12 that the phone grid test expects.
std::vector<QZRGridDataTitlePtr> renderTitles() {
  std::vector<QZRGridDataTitlePtr> out;
  for (const char* t : {"证券代码", "证券名称", "买卖方向", "成交价格", "成交数量", "成交金额", "状态", "成交时间",
                        "股东代码", "合同序号", "撤单数量", "交易市场"}) {
    out.push_back(QZRGridDataTitle::make(t));
  }
  return out;
}

class TradeRenderTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrPageHub::setOnMsg({});
    qzrSetBundleName("WKVN_iphone");
    setConfig(sys::Value::object());
  }
  // Renders the screen; the PNG's bytes (empty when drawing failed).
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    // The folder only decides whether a file is written. The bytes are returned either way, so the
    // tests check the drawing without it too.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }
  // The row-detail page of a 12-column row through hub message 6808.
  void showDetailPage(bool pad) {
    // A named variable, so the metrics setting lasts through layout and drawing to the end of the
    // function; a temporary would be gone before the page is built.
    gfx::ScopedFontMetrics pango(nullptr);
    if (pad) window_->setHidden(true);  // the phone window of the set-up
    useDevice(pad);
    sys::Value rows = sys::Value::array();
    // The message carries plain texts, not grid cells, so rows and titles both go through textsOf.
    for (const auto& row : renderRows()) rows.push_back(sys::Value(qzrListDetailView::textsOf(*row)));
    // Row and column numbers travel as text and columns count from 0: in the row of 000001,
    // StockCodeIndex 0 is "000001" and StockNameIndex 1 is "平安银行".
    sys::Value dict = {{"GridDATA", rows},
                       {"TitleData", sys::Value(qzrListDetailView::textsOf(renderTitles()))},
                       {"CurIndex", "1"},
                       {"MaxColNum", "0"},
                       {"qzrMsgType", "12342"},
                       {"qzrDictIndex", {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}}},
                       {"qzrToolBarBtn", {"行情|3300", "卖出|3804"}}};
    QZRUIBaseVCMsg::OnMsg(6808, sys::Param::dictionary(dict), sys::Param());
    auto pages = shownPagesOf<qzrUIListDetailViewController>();
    // A failed ASSERT leaves only this helper, not the test that called it. That is enough while
    // the call is the test's last statement.
    ASSERT_EQ(pages.size(), 1u);
    window_->layoutNow();
    EXPECT_FALSE(shot(std::string("trade_row_detail_page_") + (pad ? "tablet" : "phone") + ".png").empty());
  }
  // Shows a page on the current tab.
  void show(const std::shared_ptr<ui::ViewController>& page) {
    current()->pushViewController(page, false);
    // Laid out at once, since callers go on to read the page's base view or form and its bounds.
    window_->layoutNow();
  }
};

TEST_F(TradeRenderTest, TabletFormsWithEachToolBarSet) {
  gfx::ScopedFontMetrics pango(nullptr);
  window_->setHidden(true);  // the phone window of the set-up
  useDevice(true);
  auto page = std::make_shared<QZRUIBaseViewController>();
  show(page);
  auto base = page->qzrBaseView();
  ASSERT_TRUE(base);
  const int64_t ids[] = {3803, 3805, 3808, 3810, 3844, 3928, 50025};
  // Forms are 86 high and start 94 apart, which leaves a gap of 8. The seventh starts at 70 + 6 *
  // 94 = 634 and ends at 720.
  double y = 70;
  for (int64_t id : ids) {
    auto form = std::make_shared<tradetest::RecordingTradeForm>();
    form->setNMsgType(id);
    form->setFrame(gfx::Rect(20, y, 984, 86));
    auto label = std::make_shared<ui::Label>(gfx::Rect(12, 8, 400, 24));
    label->setText("页面 " + std::to_string(id));
    form->addSubview(label);
    base->addSubview(form);
    ASSERT_TRUE(form->pTradeToolBar());
    // Only the number of buttons is compared with the id's entries; their captions and order are
    // left to the picture.
    EXPECT_EQ(form->pTradeToolBar()->buttons().size(), qzrTradeToolBarEntries(id).size());
    y += 94;
  }
  window_->layoutNow();
  EXPECT_FALSE(shot("trade_tool_bars_tablet.png").empty());
}

TEST_F(TradeRenderTest, RowDetailOverAGridOnThePhone) {
  gfx::ScopedFontMetrics pango(nullptr);
  auto host = std::make_shared<tradetest::FormHostPage>();
  show(host);
  auto form = host->form;
  ASSERT_TRUE(form);
  auto grid = QZRUIReportGridView::create(gfx::Rect(0, 0, 320, form->bounds().size.height));
  form->addSubview(grid);
  grid->CreatePageData(renderRows(), renderTitles(), 0);
  // Rows count from 0, so this is the third one, 600519, the partly filled order. It is set after
  // the data because it refers to a row of that data.
  grid->setCurIndexRow(2);
  std::weak_ptr<tradetest::FormHostPage> weak = host;
  // The tap handler is empty because the bar is here only to be drawn. The page is passed as a
  // weak pointer, so this call is given no ownership of it.
  qzrUIBarButtonItem::getTradeBottomItemByArray({"详细|6808", "刷新|6802", "撤单|3805"}, weak, [](ui::Control&) {},
                                                *host->qzrBaseView());
  window_->layoutNow();
  // Drawn before OnDetail, as the detail then lies over the grid.
  EXPECT_FALSE(shot("trade_grid_phone.png").empty());
  ASSERT_TRUE(form->OnDetail(grid.get(), renderTitles()));
  ASSERT_TRUE(form->detailView());
  EXPECT_EQ(form->detailView()->pAyTitle().size(), 12u);
  // The detail was added after the last layout, so a second one is needed before drawing.
  window_->layoutNow();
  EXPECT_FALSE(shot("trade_row_detail_view_phone.png").empty());
}

TEST_F(TradeRenderTest, RowDetailPagePushedOnThePhone) { showDetailPage(false); }

// Separate from the phone case because showDetailPage expects exactly one detail page to be shown.
TEST_F(TradeRenderTest, RowDetailPageInATabletPopover) { showDetailPage(true); }

}  // namespace
