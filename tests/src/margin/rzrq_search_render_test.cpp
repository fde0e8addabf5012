// The margin query and cancel pages drawn on both devices, written as PNG files to
// QZR_UI_SAMPLE_DIR when it is set, to look at: 查询资金 (3932), 查询股票 (3933) with rising
// and falling rows, and 当日委托 (3934) with the cancel confirmation open.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/renderer.h"

namespace {

using margintest::MarginTest;

// Each render opens a page through the hub, answers its query with canned fields and draws the
// screen once. The only check on the picture is that it encodes to some bytes, so layout mistakes
// have to be found by eye in the files.
class MarginSearchRenderTest : public MarginTest {
protected:
  // Draws the screen once and uses that drawing for both the file and the returned bytes. A failed
  // encoding comes back as an empty string, which the caller's check turns into a test failure
  // even when no directory is set.
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }
  // Opens the page of the ID and answers its first query with the fields.
  void render(bool pad, int64_t id, const char* action, qzrtest::AnswerFields answer, const std::string& file,
              bool confirm = false) {
    // Stays in force until the function returns, so layout and drawing below run under the same
    // font metrics.
    gfx::ScopedFontMetrics pango(nullptr);
    window_->setHidden(true);
    usePad(pad);
    // With this flag on, the bottom bar of 3932 also offers 股票 and that of 3933 also offers 资金, so
    // the pictures show the longer bars.
    QZRCSystermConfig::getShareClass()->setBGPAndZJ(true);
    QZRUIBaseVCMsg::OnMsg(id);
    // The page must be open and its query sent before answerLast can find a request to answer.
    sys::MainLoop::shared().drain();
    answerLast(action, answer);
    if (confirm) {
      auto pages = shownPagesOf<qzrUIRZRQWithDrawViewController>();
      ASSERT_EQ(pages.size(), 1u);
      // The cancel handler works on the selected row and shows no box without one; row 0 is
      // contract 1, still 已报.
      pages[0]->pWithDrawView()->pGridView()->setCurIndexRow(0);
      auto cancel = std::make_shared<ui::Button>();
      cancel->setTag(6807);
      pages[0]->OnToolbarMenuClick(cancel.get());
      ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
      // The box's appearance runs its course.
      sys::Clock::advance(0.5);
      sys::MainLoop::shared().drain();
    }
    window_->layoutNow();
    EXPECT_FALSE(shot(file).empty());
  }
  // The index fields count grid columns from 0 and must match the header text beside them. The
  // device name goes only into the file names.
  void renderAll(bool pad, const std::string& device) {
    // The figures agree with each other: 300000.00 less 10487.60 frozen leaves 289512.40, and
    // 300000.00 plus 21342.00 of stock makes 321342.00.
    render(pad, 3932, "402",
           {{"ErrorNo", "0"},
            {"Grid", "币种|资金余额|可用资金|冻结资金|可取资金|证券市值|总资产|\r\n人民币|300000.00|289512.40|10487.60|289512.40|"
                     "21342.00|321342.00|"},
            {"MaxCount", "1"},
            {"UsableIndex", "2"}},
           "margin_query_funds_" + device + ".png");
    // YKIndex 7 is 浮动盈亏, which decides the row colour: 1000 shares bought at 9.800 and now 10.01
    // gain 210.00, while 2000 bought at 5.100 and now 4.92 lose 360.00.
    render(pad, 3933, "403",
           {{"ErrorNo", "0"},
            {"Grid",
             "证券代码|证券名称|股份余额|可卖数量|成本价|最新价|市值|浮动盈亏|股东账号|\r\n"
             "600000|浦发银行|1000|1000|9.800|10.01|10010.00|210.00|E200000001|\r\n"
             "600006|东风汽车|2000|2000|5.100|4.92|9840.00|-360.00|E200000001|\r\n"
             "600036|招商银行|200|0|30.120|31.35|6270.00|246.00|E200000001|"},
            {"MaxCount", "3"},
            {"StockCodeIndex", "0"},
            {"StockNameIndex", "1"},
            {"YKIndex", "7"},
            {"AccountIndex", "8"}},
           "margin_query_holdings_" + device + ".png");
    // The final argument asks for the confirmation box, which is opened over the first of these
    // two orders.
    render(pad, 3934, "404",
           {{"ErrorNo", "0"},
            {"Grid",
             "合同号|证券代码|证券名称|委托类别|委托价格|委托数量|成交数量|委托状态|可撤标志|股东账号|委托日期|\r\n"
             "1|600000|浦发银行|担保品买入|9.01|1000|0|已报|1|E200000001|20261215|\r\n"
             "2|600036|招商银行|融资买入|31.36|200|200|已成|0|E200000001|20261215|"},
            {"MaxCount", "2"},
            {"ContactIndex", "0"},
            {"StockCodeIndex", "1"},
            {"StockNameIndex", "2"},
            {"DrawIndex", "8"},
            {"AccountIndex", "9"}},
           "margin_cancel_confirm_" + device + ".png", true);
  }
};

TEST_F(MarginSearchRenderTest, QueryAndCancelPagesOnThePhone) { renderAll(false, "phone"); }
TEST_F(MarginSearchRenderTest, QueryAndCancelPagesOnATablet) { renderAll(true, "tablet"); }

}  // namespace
