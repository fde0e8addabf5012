// The fund query page as the date page and the hub open it: a fund history id goes through
// the date page, whose OK opens the fund query page with both dates; a direct fund query id
// opens the page itself.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund_fixture.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"

namespace {

using fundtest::FundTest;

TEST_F(FundTest, AFundHistoryIdGoesThroughTheDatePageToTheFundQueryPage) {
  QZRUIBaseVCMsg::OnMsg(4010);
  sys::MainLoop::shared().drain();
  auto dates = shownPagesOf<QZRUIDateViewController>();
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0]->nMsgType(), 4010);
  EXPECT_EQ(dates[0]->nsTitle(), "历史成交");
  auto view = dates[0]->pDateView();
  view->SetBegDate(view->pEndDate().value() - 5 * 86400.0);
  view->goOk();
  auto pages = shownPagesOf<qzrUIFountSearchWTVC>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 4010);
  EXPECT_EQ(pages[0]->nsBeginDate(), std::to_string(view->pBeginDateStr()));
  EXPECT_EQ(pages[0]->nsEndDate(), std::to_string(view->pEndDateStr()));
  EXPECT_EQ(pages[0]->nsTitle(), "历史成交");
  EXPECT_EQ(current()->topViewController(), pages[0].get());
  ASSERT_TRUE(pages[0]->pSearchView());
  EXPECT_EQ(pages[0]->pSearchView()->nMsgType(), 4010);
  EXPECT_EQ(pages[0]->pSearchView()->nsBeginDate(), pages[0]->nsBeginDate());
  EXPECT_EQ(pages[0]->pSearchView()->nsEndDate(), pages[0]->nsEndDate());
  EXPECT_EQ(pages[0]->pSearchView()->frame().origin.y, pages[0]->titleBarBottom());
}

TEST_F(FundTest, AFundQueryIdOpensTheFundQueryPage) {
  QZRUIBaseVCMsg::OnMsg(4007);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIFountSearchWTVC>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 4007);
  EXPECT_EQ(shownOf(*pages[0]), hubtest::Shown::Pushed);
  EXPECT_TRUE(pages[0]->pSearchView());
}

}  // namespace
