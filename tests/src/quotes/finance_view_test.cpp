// The finance panel on the quote-link double: the action-37 request and its counter, the
// rows drawn as 30-point name/value lines (at most 38, rows without a name leaving no gap),
// the content height, the empty text before data, the owner's redraw call, the panel with
// and without its own scroll view, and pictures on phone and tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_finance_view.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// Stands in for the panel's owner and counts how often the panel asks it to redraw, so a test can
// tell an accepted answer from an ignored one.
class FinanceOwner : public qzrHqBaseViewDelegate {
public:
  void qzrhqViewNeedsDisplay(qzrHqBaseView&) override { ++redraws; }
  int redraws = 0;
};

// Call open() first, since the other helpers work on the view it puts in list. request() must then
// come before answerRows(), which replies to the last request sent.
class FinanceViewTest : public qzrtest::QuoteViewTest<qzrFinanceView> {
protected:
  void open(bool insertToScroll = false, double height = 400) {
    show([&] {
      auto view = qzrFinanceView::create(gfx::Rect(0, 0, 320, height), insertToScroll);
      // The owner is set inside the factory, so it is already in place when show() receives the
      // view.
      view->setQzrdelegate(owner);
      return view;
    });
  }
  void request(const std::string& code) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    list->setStockInfo(stock, 1);
  }
  void answerRows(const std::vector<std::string>& rows) {
    std::string grid;
    // The bar ends column 0, so a whole "name:value" text stays in one column, and CR LF ends the
    // row.
    for (const std::string& row : rows) grid += row + "|\r\n";
    link->answerNow(lastSent(), {{"ErrorNo", "0"}, {"Grid", grid}});
  }
  // Draws the inner view straight into a fresh recording, so the texts and rectangles returned
  // come from this one pass.
  gfx::RecordingContext draw() {
    gfx::RecordingContext context;
    qzrFinaceInView* in = list->finaceInView();
    in->drawRect(context, in->bounds());
    return context;
  }

  std::shared_ptr<FinanceOwner> owner = std::make_shared<FinanceOwner>();
};

TEST_F(FinanceViewTest, RequestFieldsCounterAndRefresh) {
  open();
  request("600000");
  ASSERT_EQ(link->count("37"), 1u);
  const auto sent = lastSent();
  EXPECT_EQ(sent.field("StockCode"), "600000");
  EXPECT_EQ(sent.field("StartPos"), "0");
  EXPECT_EQ(sent.field("MaxCount"), "30");
  // The request number sent on the wire carries the view's own counter, which is how an answer is
  // matched to its request.
  EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());
  // From 65534 the next request restarts the counter at 1 instead of moving on to 65535.
  list->setNqzrHqReq(65534);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 1);
  link->clear();
  // The link was just cleared, so the one request counted here comes from the periodic refresh.
  link->tick();
  EXPECT_EQ(link->count("37"), 1u);
  link->clear();
  // With requests switched off, even a direct onRequestData call sends nothing.
  list->onSetViewRequest(false);
  list->onRequestData(true);
  EXPECT_EQ(link->count("37"), 0u);
}

TEST_F(FinanceViewTest, NoRequestWithoutACode) {
  open();
  list->onRequestData(true);
  EXPECT_EQ(link->count("37"), 0u);
}

TEST_F(FinanceViewTest, BeforeTheFirstAnswerTheEmptyTextShows) {
  open();
  EXPECT_EQ(draw().texts(), (std::vector<std::string>{"暂无资讯内容"}));
  // With no rows the height is still that of one line: 30 - 2 = 28.
  EXPECT_EQ(list->GetFinaceViewHeight(), 28);
  request("600000");
  answerRows({});
  EXPECT_EQ(draw().texts(), (std::vector<std::string>{"暂无资讯内容"}));
}

TEST_F(FinanceViewTest, FortyRowsDrawThirtyEightLines) {
  open();
  request("600000");
  std::vector<std::string> rows;
  for (int i = 0; i < 40; ++i) rows.push_back("项目" + std::to_string(i) + ":" + std::to_string(i * 3));
  answerRows(rows);
  // The height follows all 40 rows, 40 * 30 - 2 = 1198, although drawing stops after 38.
  EXPECT_EQ(list->GetFinaceViewHeight(), 1198);
  EXPECT_EQ(list->scrollView()->contentSize().height, 1198);
  const gfx::RecordingContext context = draw();
  const auto texts = context.texts();
  // Each row draws a name and then a value, so 38 rows give 76 texts and index 74 is the name of
  // row 37.
  ASSERT_EQ(texts.size(), 76u);
  EXPECT_EQ(texts[0], "项目0");
  EXPECT_EQ(texts[1], "0");
  EXPECT_EQ(texts[74], "项目37");
  const auto ops = context.ops(gfx::DrawOp::Kind::Text);
  EXPECT_EQ(ops[1].textOptions.alignment, gfx::TextAlignment::Right);
  // Even indexes are names, so ops[2] and ops[0] are the names of two neighbouring rows.
  EXPECT_DOUBLE_EQ(ops[2].rect.origin.y - ops[0].rect.origin.y, 30);
  EXPECT_DOUBLE_EQ(ops[0].rect.origin.x, 5);
  EXPECT_DOUBLE_EQ(ops[0].rect.size.width, list->finaceInView()->bounds().size.width - 10);
}

TEST_F(FinanceViewTest, NamesWithoutValuesAndRowsWithoutNames) {
  open();
  request("600000");
  // The grid parser drops empty rows; a row of only "|" gives one empty column 0.
  link->answerNow(lastSent(), {{"ErrorNo", "0"}, {"Grid", "每股收益:0.52|\r\n |x\r\n|y\r\n报告期|\r\n总股本:293亿|\r\n"}});
  const gfx::RecordingContext context = draw();
  const auto ops = context.ops(gfx::DrawOp::Kind::Text);
  std::vector<std::string> texts;
  for (const auto& op : ops) texts.push_back(op.text);
  // An empty value draws nothing.
  EXPECT_EQ(texts, (std::vector<std::string>{"每股收益", "0.52", " ", "报告期", "总股本", "293亿"}));
  ASSERT_EQ(ops.size(), 6u);
  // The row named by a single space counts as named and takes the second line. The "|y" row has an
  // empty name and is skipped, so the next names sit at 60 and 90.
  EXPECT_DOUBLE_EQ(ops[2].rect.origin.y - ops[0].rect.origin.y, 30);
  EXPECT_DOUBLE_EQ(ops[3].rect.origin.y - ops[0].rect.origin.y, 60);
  EXPECT_DOUBLE_EQ(ops[4].rect.origin.y - ops[0].rect.origin.y, 90) << "the row without a name left no gap";
}

TEST_F(FinanceViewTest, AnAnswerRedrawsThroughTheOwnerAndOthersAreLeft) {
  open();
  request("600000");
  const auto first = lastSent();
  // This second request moves the counter on, so the reply to the first one no longer matches and
  // changes neither the rows nor the redraw count.
  list->onRequestData(false);
  link->answerNow(first, {{"ErrorNo", "0"}, {"Grid", "每股收益:0.52|\r\n"}});
  EXPECT_EQ(owner->redraws, 0);
  EXPECT_TRUE(list->finaceInView()->ayData().empty());
  answerRows({"每股收益:0.52"});
  EXPECT_EQ(owner->redraws, 1);
  EXPECT_TRUE(list->finaceInView()->bHaveFinace());
  list->onClearData();
  EXPECT_TRUE(list->finaceInView()->ayData().empty());
  EXPECT_EQ(draw().texts(), (std::vector<std::string>{"暂无资讯内容"}));
}

TEST_F(FinanceViewTest, WithAndWithoutItsOwnScrollView) {
  open(false);
  ASSERT_NE(list->scrollView(), nullptr);
  EXPECT_EQ(list->finaceInView()->superview(), list->scrollView());
  // The scroll view is inset by 1 point on each side: 320 x 400 becomes 318 x 398.
  EXPECT_EQ(list->scrollView()->frame(), gfx::Rect(1, 1, 318, 398));
  // The first panel is taken out and released before open() builds another in the same fixture.
  list->removeFromSuperview();
  list.reset();
  open(true);
  EXPECT_EQ(list->scrollView(), nullptr);
  EXPECT_EQ(list->finaceInView()->superview(), list.get());
  request("600000");
  answerRows({"a:1", "b:2", "c:3"});
  // Without its own scroll view the inner view is sized to its rows: 3 * 30 - 2 = 88.
  EXPECT_EQ(list->finaceInView()->frame(), gfx::Rect(1, 1, 318, 88));
}

class FinancePictureTest : public FinanceViewTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(FinancePictureTest, AFinancePanelDrawsItsFigures) {
  // The device kind is set before open(), so the panel is built for it.
  ui::Device::current().setIdiom(GetParam());
  open(false, 420);
  request("600000");
  // Fifteen rows need 15 * 30 - 2 = 448 points, more than the 418 visible in a 420-point panel, so
  // the content runs past the bottom edge.
  answerRows({"每股收益:0.524元", "每股净资产:7.31元", "净资产收益率:7.17%", "总股本:293.52亿股", "流通股本:281.04亿股",
              "营业收入:1326.40亿元", "净利润:417.59亿元", "资产负债率:91.80%", "市盈率(动):13.05", "报告期:2026-09-30",
              "上市日期:1999-11-10", "股东人数:16.42万户", "毛利率:38.20%", "净利率:31.48%", "每股股利:0.130元"});
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  // The picture is written only when the variable is set; otherwise the test just checks that
  // rendering gave an image.
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
    shot->writePng(std::filesystem::path(dir) / ("finance_panel_" + device + ".png"));
  }
}

// The lambda names each case Phone or Tablet in place of the default index.
INSTANTIATE_TEST_SUITE_P(Devices, FinancePictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
