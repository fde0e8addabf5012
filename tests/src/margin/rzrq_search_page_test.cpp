// The margin query page as the date page and the hub open it: a margin history id goes
// through the date page, whose OK opens the margin query page with both dates; a direct
// query id opens the page itself.
#include <memory>

#include <gtest/gtest.h>

#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_fixture.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"

namespace {

using margintest::MarginTest;

TEST_F(MarginTest, AMarginHistoryIdGoesThroughTheDatePageToTheMarginQueryPage) {
  QZRUIBaseVCMsg::OnMsg(3940);
  sys::MainLoop::shared().drain();
  auto dates = shownPagesOf<QZRUIDateViewController>();
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0]->nsTitle(), "查询交割");
  auto view = dates[0]->pDateView();
  view->SetBegDate(view->pEndDate().value() - 10 * 86400.0);
  auto* cell = view->pTableV()->cellForRowAtIndexPath({0, 2});
  ASSERT_NE(cell, nullptr);
  auto* ok = dynamic_cast<ui::Control*>(cell->contentView()->viewWithTag(qzrUIDateView::kOkButtonTag));
  ASSERT_NE(ok, nullptr);
  ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIRZRQSearchViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 3940);
  EXPECT_EQ(pages[0]->nsBeginDate(), std::to_string(view->pBeginDateStr()));
  EXPECT_EQ(pages[0]->nsEndDate(), std::to_string(view->pEndDateStr()));
  EXPECT_EQ(pages[0]->nsTitle(), "查询交割");
  EXPECT_EQ(current()->topViewController(), pages[0].get());
  auto list = std::dynamic_pointer_cast<qzrTradeSearchView>(pages[0]->pForm());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->nMsgType(), 3940);
  EXPECT_EQ(list->nsBeginDate(), pages[0]->nsBeginDate());
  EXPECT_EQ(list->nsEndDate(), pages[0]->nsEndDate());
}

TEST_F(MarginTest, AMarginQueryIdOpensTheMarginQueryPage) {
  QZRUIBaseVCMsg::OnMsg(3932);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIRZRQSearchViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 3932);
  EXPECT_EQ(shownOf(*pages[0]), hubtest::Shown::Pushed);
}

}  // namespace
