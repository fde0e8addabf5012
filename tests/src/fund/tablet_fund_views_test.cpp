// The fund views the tablet trade page embeds: the split view (form by page id, list beside
// it, rows into the form), the dated view (bar and list, dates into the list), and the fund
// function list, every entry of which opens a page on the phone and, where the tablet page
// has one, a content view there.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_grid_data.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_msg_tables.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "fund/qzr_fund_search_date_view.h"
#include "fund/qzr_fund_search_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund_fixture.h"
#include "fund_query_ids.h"
#include "platform/sys/class_registry.h"
#include "trade/qzr_two_pane_trade_view.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

// A host that records the rows and stocks its content views hand it.
class FundViewHost : public sys::Object, public qzrUIRightSearchDelegate {
public:
  std::string className() const override { return "fundtestViewHost"; }
  void DealSelectRow(const QZRGridRow& row, int64_t column) override { rows.push_back(row[column]->text); }
  void SetStockBySelectStock(const std::string& code, const std::string& name) override {
    stocks.push_back(code + "/" + name);
  }
  std::vector<std::string> rows, stocks;
};

class TabletFundViewsTest : public fundtest::FundTest {
protected:
  void SetUp() override {
    FundTest::SetUp();
    usePad(true);
  }
  static QZRGridRow row(const std::vector<std::string>& cells) {
    QZRGridRow out;
    for (const auto& text : cells) {
      auto cell = std::make_shared<QZRGridData>();
      cell->text = text;
      out.push_back(cell);
    }
    return out;
  }
  // The view as the tablet trade page makes it.
  std::shared_ptr<qzrBaseTradeView> makeAsThePageDoes(int64_t id) {
    auto view = std::dynamic_pointer_cast<qzrBaseTradeView>(
        sys::ClassRegistry::shared().create(qzrUITradeViewController_iPad::ContentClassFor(id)));
    if (!view) return nullptr;
    view->setNMsgType(id);
    if (id == 4014 || id == 4015 || id == 12713 || (id >= 4001 && id <= 4006)) view->SetLeftViewByPageType();
    if (id == 4014 || id == 4015 || id == 12713) view->ShowRightView(false);
    view->setFrame(gfx::Rect(210, 64, 814, 369));
    view->OnRequestData();
    view->setDelegate(host);
    window_->addSubview(view);
    return view;
  }
  std::shared_ptr<FundViewHost> host = std::make_shared<FundViewHost>();
};

TEST_F(TabletFundViewsTest, TheSplitViewPutsTheFormOfTheIdBesideItsList) {
  struct Case {
    int64_t id;
    std::string form;  // "" while the form of the id is not built
    int64_t list;
    bool listShown;
  };
  const std::vector<Case> cases = {
      {4001, "qzrUIFundTradeRGSGView", 4066, true}, {4002, "qzrUIFundTradeRGSGView", 4067, true},
      {4003, "qzrUIFundTradeRGSGView", 4011, true}, {4004, "qzrUIFundCNTradeView", 3822, true},
      {4005, "qzrUIFundCNTradeView", 3822, true},   {4006, "qzrUIFundCNTradeView", 3822, true},
      {4014, "qzrUIFundKHView", 0, false},          {4015, "qzrUIFundFHView", 0, false},
      {12713, "qzrUIFundFHView", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    link_->clear();
    auto view = std::dynamic_pointer_cast<qzrFundSearchView>(makeAsThePageDoes(c.id));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->pFundSearch());
    EXPECT_EQ(view->pFundSearch()->nMsgType(), c.list);
    EXPECT_EQ(view->pFundSearch()->isHidden(), !c.listShown);
    // The list of a view without one asks nothing (4015's own id would ask for holdings).
    const std::string listAction = qzrFundQueryActionFor(c.list).value_or("");
    EXPECT_EQ(listAction.empty(), !c.listShown);
    if (!listAction.empty()) EXPECT_EQ(link_->count(listAction), 1u);
    if (!c.listShown) EXPECT_EQ(link_->count("137"), 0u);
    EXPECT_TRUE(!view->pTradeToolBar() || view->pTradeToolBar()->isHidden()) << "the trade tool bar hidden";
    EXPECT_EQ(view->pFundSearch()->frame(), gfx::Rect(400, 0, 414, 369));
    ASSERT_TRUE(view->pBaseView());
    EXPECT_EQ(view->pBaseView()->frame(), gfx::Rect(0, 0, 400, 369));
    EXPECT_EQ(view->pBaseView()->delegate(), view);
    if (c.form.empty()) {
      EXPECT_EQ(view->pBaseView()->className(), "qzrBaseTradeView") << "an empty placeholder";
    } else {
      EXPECT_EQ(view->pBaseView()->className(), c.form);
      EXPECT_EQ(view->pBaseView()->nMsgType(), c.id);
    }
    view->removeFromSuperview();
  }
}

TEST_F(TabletFundViewsTest, ATappedFundRowGoesToTheHostAndIntoTheForm) {
  auto view = std::dynamic_pointer_cast<qzrFundSearchView>(makeAsThePageDoes(4002));
  ASSERT_TRUE(view);
  auto form = std::dynamic_pointer_cast<qzrUIFundTradeRGSGView>(view->pBaseView());
  ASSERT_TRUE(form);
  link_->clear();
  view->DealSelectRow(row({"110011", "易方达中小盘"}), 0);
  EXPECT_EQ(host->rows, std::vector<std::string>{"110011"});
  EXPECT_FALSE(link_->sent().empty()) << "the form asks about the fund";
  view->DealSelectRow(row({"110011"}), 3);
  view->DealSelectRow(row({}), 0);
  EXPECT_EQ(host->rows.size(), 1u);
  view->SetStockBySelectStock("110011", "易方达中小盘");
  EXPECT_EQ(host->stocks, std::vector<std::string>{"110011/易方达中小盘"});
}

TEST_F(TabletFundViewsTest, ATappedHoldingOn4004FillsTheOnExchangeFormAndRefreshesIt) {
  auto view = std::dynamic_pointer_cast<qzrFundSearchView>(makeAsThePageDoes(4004));
  ASSERT_TRUE(view);
  auto form = std::dynamic_pointer_cast<qzrUIFundCNTradeView>(view->pBaseView());
  ASSERT_TRUE(form);
  ASSERT_EQ(view->pFundSearch()->nMsgType(), 3822);
  // A holding row as the list hands it: the code in column 1.
  link_->clear();
  view->DealSelectRow(row({"A123456789", "161725", "招商白酒", "1000"}), 1);
  EXPECT_EQ(host->rows, std::vector<std::string>{"161725"});
  EXPECT_EQ(form->CurStockCode(), "161725");
  EXPECT_EQ(form->qzrTradeTable()->GetEidtorText(kFundCNCode).value_or(""), "161725");
  const auto info = link_->last("150");
  ASSERT_TRUE(info) << "the form refreshes: its information request";
  EXPECT_EQ(info->field("StockCode"), "161725");
  // A row without the code column: nothing reaches the host or the form.
  link_->clear();
  view->DealSelectRow(row({"A123456789"}), 1);
  view->DealSelectRow(row({"A123456789", "161726"}), -1);
  EXPECT_EQ(host->rows.size(), 1u);
  EXPECT_EQ(form->CurStockCode(), "161725");
  EXPECT_TRUE(link_->sent().empty());
}

TEST_F(TabletFundViewsTest, TheDatedViewHandsTheBarsDatesToItsList) {
  for (int64_t id : {4010, 4020}) {
    SCOPED_TRACE(id);
    auto view = std::dynamic_pointer_cast<qzrFundSearchDateView>(makeAsThePageDoes(id));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->pDateView() && view->pSearchView());
    EXPECT_EQ(view->pDateView()->frame(), gfx::Rect(0, 0, 814, 40));
    EXPECT_EQ(view->pSearchView()->frame(), gfx::Rect(0, 40, 814, 329));
    EXPECT_EQ(view->pSearchView()->nMsgType(), id);
    EXPECT_EQ(view->pSearchView()->nsBeginDate(), view->pDateView()->GetBegDate());
    EXPECT_EQ(view->pSearchView()->nsEndDate(), view->pDateView()->GetEndDate());
    EXPECT_EQ(view->pSearchView()->nsEndDate().size(), 8u);
    const std::string action = qzrFundQueryActionFor(id).value_or("-");
    auto first = link_->last(action.c_str());
    ASSERT_TRUE(first) << "the first query";
    EXPECT_EQ(first->field("BeginDate"), view->pDateView()->GetBegDate());
    EXPECT_EQ(first->field("EndDate"), view->pDateView()->GetEndDate());
    // A confirmed range: asked again with the new dates from the same start.
    view->pSearchView()->setNStartIndex(7);
    link_->clear();
    view->OnSetData_NextData("20261101", "20261130");
    EXPECT_EQ(view->pSearchView()->nsBeginDate(), "20261101");
    EXPECT_EQ(view->pSearchView()->nsEndDate(), "20261130");
    auto again = link_->last(action.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->field("BeginDate"), "20261101");
    EXPECT_EQ(again->field("EndDate"), "20261130");
    EXPECT_EQ(again->field("StartPos"), "7");
    view->removeFromSuperview();
  }
}

// The message IDs of a menu list and its child lists.
void collectFundMenuIds(const qzrUITableListInfo& item, std::vector<int64_t>& out) {
  if (item.hasInfo("qzriconmsgtype")) {
    const int64_t id = std::stoll(item.infoText("qzriconmsgtype"));
    if (id != 0) out.push_back(id);
  }
  for (const auto& child : item.cellayChild()) collectFundMenuIds(*child, out);
}

TEST_F(TabletFundViewsTest, EveryFundFunctionOpensAPageOnThePhoneAndAViewOnTheTablet) {
  auto list = qzrUITableListView::create(gfx::Rect(0, 0, 210, 600));
  list->setPlistfile(qzrUITradeViewController_iPad::kFundMenu, qzrUITradeViewController_iPad::kMenuList);
  std::vector<int64_t> ids;
  for (const auto& section : list->aylist()) collectFundMenuIds(*section, ids);
  ASSERT_EQ(ids.size(), 30u);
  // Pages of their own on both devices, which the tablet page opens through the hub: fund
  // conversion, split and merge, the portfolio purchase and redemption, the timed transfer
  // and cash-product sign-ups, and the suitability check.
  const std::vector<int64_t> pageOnly = {4021, 4022, 4026, 4028, 4032, 4033, 4036, 4037};
  for (int64_t id : ids) {
    SCOPED_TRACE(id);
    const bool check = id == 4032 || id == 4033;
    EXPECT_TRUE(check || qzrmsg::findRow(qzrmsg::fundRows(), id)) << "a hub row opens it";
    const bool viewless = std::find(pageOnly.begin(), pageOnly.end(), id) != pageOnly.end();
    EXPECT_EQ(qzrUITradeViewController_iPad::ContentClassFor(id).empty(), viewless);
  }
}

TEST_F(TabletFundViewsTest, TheFundFunctionListsReachEveryFundQuery) {
  std::vector<int64_t> ids;
  for (const char* profile : {qzrUITradeViewController_iPad::kFundMenu, "qzrUIFundTradeListSetting"}) {
    auto list = qzrUITableListView::create(gfx::Rect(0, 0, 320, 600));
    list->setPlistfile(profile, qzrUITradeViewController_iPad::kMenuList);
    for (const auto& section : list->aylist()) collectFundMenuIds(*section, ids);
  }
  // Both ID sets: the open-end list uses the first, the trade fund list the second.
  for (const auto* set : {&fundtest::kHubQueryIds, &fundtest::kDatedQueryIds})
    for (int64_t id : *set) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

}  // namespace
