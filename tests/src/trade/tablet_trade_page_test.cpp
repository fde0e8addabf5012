// The tablet trade page (qzrUITradeViewController_iPad) on the tablet's tab stacks, with
// fixed metrics: its frames, the content table, the function rules (same id, widths, 1234,
// 3802), the first-section rule, orientations, and the two-pane order view with the charts.
// Charts and fund views are recording stand-ins registered under their class names (their
// libraries lie beside or above the trade library); the trading link is a recording double.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_grid_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_msg_tables.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "support/comm/quote_link_double.h"
#include "tablet_trade_fixture.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_right_search_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

// A content view of a library above this one that records what the page asks of it.
template <const char* Name>
class ContentStandIn : public qzrBaseTradeView {
public:
  // The name comes from the template argument, so a view made by the registry answers with the
  // same name it was registered under, which the content table test compares.
  std::string className() const override { return Name; }
  void SetLeftViewByPageType() override { calls.push_back("left"); }
  void ShowRightView(bool show) override { calls.push_back(show ? "right:1" : "right:0"); }
  void OnRequestData() override { calls.push_back("request"); }
  void OnRefresh() override { calls.push_back("refresh"); }
  // Kept in call order and not cleared here, so comparing the whole list checks the order of the
  // page's calls and also that nothing extra was asked.
  std::vector<std::string> calls;
};
// Named arrays, because a string literal cannot be a template argument. Each array gives its own
// ContentStandIn type, so a dynamic_cast to one fails for a view registered under another of the
// names.
constexpr char kFundSplit[] = "qzrFundSearchView";
constexpr char kFundList[] = "qzrUIFundSearchView";
constexpr char kFundDated[] = "qzrFundSearchDateView";

using Page = qzrUITradeViewController_iPad;

class TabletTradePageTest : public tablettest::TabletTradeTest {
protected:
  // The fixed metrics go in before a page exists, so its first layout is already measured with
  // them. The registrations come after the base set-up and before openPage(), since the page finds
  // its content views by class name.
  void SetUp() override {
    TabletTradeTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    prepareLoggedInTablet();
    auto& registry = sys::ClassRegistry::shared();
    registry.addClass<ContentStandIn<kFundSplit>>(kFundSplit, "qzrBaseTradeView");
    registry.addClass<ContentStandIn<kFundList>>(kFundList, "qzrBaseTradeView");
    registry.addClass<ContentStandIn<kFundDated>>(kFundDated, "qzrBaseTradeView");
  }
  // The base tear-down closes the page and lays the window out again, so the metrics have to
  // outlive it; resetting them first would run that last layout with other fonts.
  void TearDown() override {
    TabletTradeTest::TearDown();
    metrics_.reset();
  }
  static QZRGridRow row(const std::vector<std::string>& cells) { return tablettest::gridRow(cells); }
  // The page may still hold a content view it has taken off the screen, as after the log-out, so a
  // non-null pointer is not enough; the superview tells whether it is shown.
  bool contentShown() const { return page->pBaseView() && page->pBaseView()->superview() != nullptr; }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(TabletTradePageTest, TheTitleListContentAndChartsTakeTheirFrames) {
  openPage();
  const gfx::Rect B = page->qzrBounds();
  ASSERT_FALSE(B.isEmpty());
  auto bar = page->qzrTitleView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(page->nsTitle(), "委托交易");
  EXPECT_EQ(bar->nType(), 4096);
  EXPECT_EQ(bar->nLeftViewWidth(), 210);
  // The bar's height, taken from the top of the page's bounds. The list, the content and the
  // charts' position are all reckoned from it.
  const double T = page->titleBarBottom() - B.origin.y;
  EXPECT_EQ(page->pTableView()->frame(), gfx::Rect(B.origin.x, B.origin.y + T, 210, B.size.height - T));
  EXPECT_TRUE(page->pTableView()->bExpandALL());
  // The content height does not depend on T, so a taller title bar shortens the charts instead.
  // They start 8 below the content and end 12 above the bottom: their height comes to 315 - T,
  // which would be 271 for a T of 44.
  const double contentHeight = B.size.height - 335;
  const gfx::Rect charts(B.origin.x + 210, B.origin.y + T + contentHeight + 8, B.size.width - 210,
                         B.size.height - T - contentHeight - 20);
  EXPECT_EQ(trend().frame(), charts);
  EXPECT_EQ(tech().frame(), charts);
  EXPECT_EQ(trend().loads, std::vector<std::string>{"1A0001"});
  EXPECT_EQ(tech().loads, std::vector<std::string>{"1A0001"});
  EXPECT_FALSE(trend().isHidden());
  EXPECT_TRUE(tech().isHidden());
  // The frame is checked on a function that takes the full width, because some others, such as
  // 3807, are only 400 wide.
  page->DealWithMenu(3821, {}, std::nullopt);
  EXPECT_EQ(page->pBaseView()->frame(), gfx::Rect(B.origin.x + 210, B.origin.y + T, B.size.width - 210, contentHeight));
}

TEST_F(TabletTradePageTest, EveryRowOfTheContentTableGivesItsViewWithThePageId) {
  struct Case {
    std::vector<int64_t> ids;
    std::string className;
    std::vector<std::string> calls;  // of the recording fund views
  };
  // The ids are chosen one after another on one page. The page already shows 3803 after opening,
  // so the first step chooses the current function again. An id must not follow itself among the
  // fund rows: the second choice would add "refresh" to the calls and the exact comparison would
  // fail.
  const std::vector<Case> cases = {
      {{3803, 3804, 3808, 3809, 3811, 3901, 3902, 3903, 3904, 3905, 3906, 13010, 13011, 13012, 13013, 13014, 13015},
       "qzrUIRightSearchView", {}},
      {{3805, 3823}, "qzrTradeWithDrawView", {}},
      {{3807}, "qzrChangePWView", {}},
      {{3810, 3821, 3822, 3824, 3825, 12336, 12360, 12366}, "qzrTradeSearchView", {}},
      {{3827, 3828, 3829}, "qzrTradeSearchDateView", {}},
      {{3845, 3847, 3848, 3850}, "qzrBankDealerView", {}},
      {{3907, 3908, 13040, 13041}, "qzrSBTradeWithDrawView", {}},
      {{3909}, "qzrSBTradeHQView", {}},
      {{4001, 4002, 4003, 4004, 4005, 4006}, kFundSplit, {"left", "request"}},
      {{4014, 4015, 12713}, kFundSplit, {"left", "right:0", "request"}},
      {{4007, 4008, 4011, 4012, 4013, 4023, 4025, 4027, 4030, 4038, 12800, 12801, 12802, 12823, 12824, 12825, 12828},
       kFundList,
       {"request"}},
      {{4010, 4020, 12840, 12841}, kFundDated, {"request"}},
  };
  openPage();
  for (const auto& c : cases) {
    for (int64_t id : c.ids) {
      SCOPED_TRACE(id);
      // The static lookup and the view actually made are checked separately, so a right table
      // entry with a wrong view behind it still shows up.
      EXPECT_EQ(Page::ContentClassFor(id), c.className);
      page->DealWithMenu(id, {}, std::nullopt);
      auto view = page->pBaseView();
      ASSERT_TRUE(view);
      EXPECT_EQ(view->className(), c.className);
      EXPECT_EQ(view->nMsgType(), id);
      EXPECT_EQ(view->delegate().get(), page.get());
      EXPECT_TRUE(contentShown());
      // The two-pane view wraps a form of its own, and the id has to reach that inner form too,
      // not just the outer view.
      if (auto* right = dynamic_cast<qzrUIRightSearchView*>(view.get())) {
        ASSERT_TRUE(right->pBaseView());
        EXPECT_EQ(right->pBaseView()->nMsgType(), id);
      }
      if (auto* bank = dynamic_cast<qzrBankDealerView*>(view.get())) EXPECT_EQ(bank->nTransferType(), id);
      // The cast is to a reference, so a view of another type throws and fails the test. An exact
      // match also shows that each id got a new view: a reused one would still carry the calls of
      // the id before it.
      if (c.className == kFundSplit) EXPECT_EQ(dynamic_cast<ContentStandIn<kFundSplit>&>(*view).calls, c.calls);
      if (c.className == kFundList) EXPECT_EQ(dynamic_cast<ContentStandIn<kFundList>&>(*view).calls, c.calls);
      if (c.className == kFundDated) EXPECT_EQ(dynamic_cast<ContentStandIn<kFundDated>&>(*view).calls, c.calls);
    }
  }
  // Ids the lookup does not know. A known function is opened before each, so there is content to
  // take away, and another one after it shows that the empty state does not shift the next view.
  for (int64_t id : {0, 3806, 3826, 4009, 12310, 99999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Page::ContentClassFor(id), "");
    page->DealWithMenu(3822, {}, std::nullopt);
    page->DealWithMenu(id, {}, std::nullopt);
    EXPECT_FALSE(contentShown()) << "the content area stays empty";
    page->DealWithMenu(3821, {}, std::nullopt);
    EXPECT_EQ(page->pBaseView()->frame().origin.x, page->qzrBounds().origin.x + 210) << "and keeps its place";
  }
}

TEST_F(TabletTradePageTest, TheSameFunctionAgainOnlyRefreshesAndWidthsFollowTheFunction) {
  openPage();
  page->DealWithMenu(4011, {}, std::nullopt);
  auto list = page->pBaseView();
  page->DealWithMenu(4011, {}, std::nullopt);
  EXPECT_EQ(page->pBaseView(), list);
  // The first choice makes the view and asks for data; the second keeps the same object and only
  // refreshes it.
  EXPECT_EQ(dynamic_cast<ContentStandIn<kFundList>&>(*list).calls, (std::vector<std::string>{"request", "refresh"}));
  page->DealWithMenu(3822, {}, std::nullopt);
  auto holdings = page->pBaseView();
  // Drops what the holdings sent on being opened, so the count below covers only the repeated
  // choice.
  link_->clear();
  page->DealWithMenu(3822, {}, std::nullopt);
  EXPECT_EQ(page->pBaseView(), holdings);
  EXPECT_EQ(link_->sent().size(), 0u) << "no new list, no new query";

  const double wide = page->qzrBounds().size.width - 210;
  // Narrow and wide functions are mixed on purpose of the check: going from 3807 to 3821 the
  // content must widen, going on to 3845 it must shrink again, so a width left over from the
  // function before is caught.
  for (auto [id, width] : std::vector<std::pair<int64_t, double>>{
           {3807, 400}, {3821, wide}, {3845, 400}, {3847, 400}, {3848, 400}, {3850, 400}, {3803, wide}, {3829, wide}}) {
    SCOPED_TRACE(id);
    page->DealWithMenu(id, {}, std::nullopt);
    EXPECT_EQ(page->pBaseView()->frame().size.width, width);
  }
}

TEST_F(TabletTradePageTest, MenuItem1234DoesNothingAndEveryItemIsMarkedChosen) {
  openPage();
  page->DealWithMenu(3821, {}, std::nullopt);
  auto before = page->pBaseView();
  // The answer true lets the list mark the item, although no content is opened for it.
  EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pTableView(), 1234, std::string("x")), std::optional<bool>(true));
  EXPECT_EQ(page->pBaseView(), before);
  // The page compares the calling list with its own. The same id 3822 is sent from both lists, so
  // the different results can only come from which list asked.
  auto other = qzrUITableListView::create(gfx::Rect(0, 0, 100, 100));
  EXPECT_EQ(page->qzrUITableListView_withMsgType(*other, 3822, std::nullopt), std::optional<bool>(true));
  EXPECT_EQ(page->pBaseView(), before) << "another list's items are not the page's functions";
  EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pTableView(), 3822, std::nullopt), std::optional<bool>(true));
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3822);
}

TEST_F(TabletTradePageTest, LogOutEndsTheLoginSelectsTheFirstTabAndOpensTheFirstSectionNextTime) {
  openPage();
  page->DealWithMenu(3822, {}, std::nullopt);
  // Cleared here so that the true expected after the log-out can only have been set by the log-out
  // itself.
  page->setBIsFirst(false);
  // Recording starts after the page is open, so the first message recorded is the log-out's and
  // not one from opening.
  recordSentMessages();
  page->DealWithMenu(3802, {}, std::nullopt);
  settle();
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_[0].id, 3802);
  EXPECT_EQ(sent_[0].w, "-");
  EXPECT_EQ(sent_[0].l, "int:1");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_EQ(shownMessage(), "交易登录已经退出！");
  EXPECT_EQ(current(), tab(kQzrTabHome));
  EXPECT_TRUE(page->bIsFirst());
  EXPECT_EQ(page->pBaseView()->superview(), nullptr) << "the content goes with the login";
  EXPECT_EQ(page->resumeFunction(), 0) << "the customer's own log-out leaves nothing to come back to";

  // The log-out message is answered before the customer logs in again and returns to the trading
  // tab.
  answerMessage(0);
  setLogin(kQzrLoginStock);
  root_->bar->setSelectedIndex(3);
  qzrmsg::didSelectNavController(kQzrTabTrade);
  // The fixture has already set the per-run flag, so SetDefaultData would not open the section
  // here. It is the page's own bIsFirst, set by the log-out, that brings back 3803 when the page
  // appears.
  page->viewDidAppear(false);
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3803) << "the first section: the buy form";
  EXPECT_FALSE(page->bIsFirst());
}

TEST_F(TabletTradePageTest, TheFirstSectionOpensOncePerRun) {
  // The flag is static and outlives the page, and the fixture sets it to true for every test. It
  // is put back to false here to play a run in which nothing has been opened yet.
  Page::firstSectionOpened() = false;
  openPage();
  ASSERT_TRUE(page->pTableView());
  EXPECT_TRUE(Page::firstSectionOpened()) << "the first appearance opened it";
  // Both flags are put back and another function is chosen, so the 3803 expected below can only
  // come from SetDefaultData.
  Page::firstSectionOpened() = false;
  page->setBIsFirst(true);
  page->DealWithMenu(3821, {}, std::nullopt);
  page->SetDefaultData();
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3803);
  EXPECT_TRUE(Page::firstSectionOpened());
  EXPECT_FALSE(page->bIsFirst());
  // With the per-run flag now used up, the same call must leave 3821 in place.
  page->DealWithMenu(3821, {}, std::nullopt);
  page->SetDefaultData();
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3821) << "not a second time in this run";

  auto fresh = std::make_shared<Page>();
  EXPECT_TRUE(fresh->bIsFirst());
  fresh->SetDefaultData();
  EXPECT_TRUE(fresh->bIsFirst()) << "without a list nothing is done";
}

TEST_F(TabletTradePageTest, TheFirstAppearanceChoosesTheFirstFunction) {
  openPage();
  ASSERT_TRUE(page->pBaseView());
  EXPECT_EQ(page->pBaseView()->className(), "qzrUIRightSearchView");
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3803);
  EXPECT_FALSE(page->bIsFirst());
  // Moves off the default function first; otherwise a second opening of 3803 could not be told
  // from keeping the content.
  page->DealWithMenu(3822, {}, std::nullopt);
  page->viewDidAppear(false);
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3822) << "a later appearance keeps the function";
}

TEST_F(TabletTradePageTest, TheListShowsTheFundFunctionsOrTheStockFunctionsAndOpensTheFirst) {
  openPage();
  // 3822 is neither list's first function, so it shows both that the fund list leaves the content
  // alone and that the stock list replaces it with 3803.
  page->DealWithMenu(3822, {}, std::nullopt);
  recordSentMessages();
  page->OnShowOrHiden(2);
  ASSERT_FALSE(page->pTableView()->aylist().empty());
  EXPECT_EQ(page->pTableView()->aylist().front()->storedTitle(), "基金认购");
  // The fund list's first entry is the subscription behind the suitability check, which the
  // page never starts by itself: the content stays and the hub hears nothing.
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3822);
  EXPECT_TRUE(sent_.empty());
  page->OnShowOrHiden(1);
  EXPECT_EQ(page->pTableView()->aylist().front()->storedTitle(), "委托买入");
  EXPECT_EQ(page->pBaseView()->nMsgType(), 3803);
}

// An item's text is split at the bars: in "|基金申购|4033||4002" the title is followed by the id, an
// empty field and the value 4002, which goes to the hub as the first parameter. With nothing after
// the last bar the parameter is empty, recorded as "-".
TEST_F(TabletTradePageTest, AFunctionWithoutAViewGoesToTheHubWithItsValueOnATap) {
  openPage();
  page->DealWithMenu(3822, {}, std::nullopt);
  recordSentMessages();
  const struct {
    int64_t id;
    const char* item;
    const char* wParam;
  } cases[] = {
      {4033, "|基金申购|4033||4002", "text:4002"},
      {4032, "|风险测评|4032||", "-"},
      {4028, "|现金产品签约|4028||", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    sent_.clear();
    // The message is recorded within the call itself, so no settle is needed before counting. The
    // answer false is what stops the list from marking an item whose page opens elsewhere.
    EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pTableView(), c.id, std::string(c.item)), false)
        << "the list keeps its mark";
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].w, c.wParam);
    EXPECT_EQ(page->pBaseView()->nMsgType(), 3822) << "the content stays";
    EXPECT_TRUE(contentShown());
  }
}

TEST_F(TabletTradePageTest, OnlyTheLandscapeOrientationsOnTheTablet) {
  openPage();
  using O = ui::InterfaceOrientation;
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(O::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(O::LandscapeRight));
  // Asks the registry by name, since the parent given at registration is kept apart from the C++
  // inheritance.
  EXPECT_TRUE(sys::ClassRegistry::shared().isSubclassOf("qzrUITradeViewController_iPad", "QZRUIBaseViewController"));
}

TEST_F(TabletTradePageTest, TheBuyFormSitsBesideTheHoldingsAndATappedHoldingFillsItAndTheCharts) {
  openPage();
  page->DealWithMenu(3803, {}, std::nullopt);
  auto* twoPane = dynamic_cast<qzrUIRightSearchView*>(page->pBaseView().get());
  ASSERT_TRUE(twoPane);
  auto form = std::dynamic_pointer_cast<qzrStockBuySellView>(twoPane->pBaseView());
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->bBuyFlag());
  auto holdings = twoPane->pSearchView();
  ASSERT_TRUE(holdings);
  EXPECT_EQ(holdings->nMsgType(), 3822);
  EXPECT_FALSE(holdings->isHidden());
  const gfx::Size size = twoPane->frame().size;
  // The panes lie inside a border of 1 and meet without a gap: the form covers 1 to 399, and the
  // holdings start at 399 and end 1 before the right edge. In a view 800 wide they would be 400
  // wide and end at 799.
  EXPECT_EQ(form->frame(), gfx::Rect(1, 1, 398, size.height - 2));
  EXPECT_EQ(holdings->frame(), gfx::Rect(399, 1, size.width - 400, size.height - 2));
  EXPECT_TRUE(link_->last("117")) << "the holdings ask at once";
  EXPECT_EQ(twoPane->layer().borderWidth, 1);
  EXPECT_TRUE(twoPane->layer().borderColor.pattern) << "the colour of filetab-bg_shu.png";

  // Opening has already loaded the charts and sent queries, so these are emptied to leave only
  // what the tapped row causes.
  trend().loads.clear();
  tech().loads.clear();
  link_->clear();
  // Column 0 of the row holds 600000. From this one call the code must reach both charts and also
  // the form, which sends its own query for the stock.
  twoPane->DealSelectRow(row({"600000", "浦发银行"}), 0);
  EXPECT_EQ(trend().loads, std::vector<std::string>{"600000"});
  EXPECT_EQ(tech().loads, std::vector<std::string>{"600000"});
  auto info = link_->last("150");
  ASSERT_TRUE(info) << "the form asks about the holding's stock";
  EXPECT_EQ(info->field("StockCode"), "600000");

  // An empty row, a column equal to the row's length and a negative column. Each goes to the
  // two-pane view and to the page directly, as both take row taps and both must check the index.
  for (auto [cells, column] : std::vector<std::pair<std::vector<std::string>, int64_t>>{
           {{}, 0}, {{"600000"}, 1}, {{"600000"}, -1}}) {
    twoPane->DealSelectRow(row(cells), column);
    page->DealSelectRow(row(cells), column);
  }
  EXPECT_EQ(trend().loads.size(), 1u) << "empty rows and columns outside the row change nothing";

  // A code without a name, or a name without a code, is ignored; only the complete pair given
  // through the two-pane view below loads the charts.
  page->SetStockBySelectStock("000001", "");
  page->SetStockBySelectStock("", "平安银行");
  EXPECT_EQ(trend().loads.size(), 1u);
  twoPane->SetStockBySelectStock("000001", "平安银行");
  EXPECT_EQ(trend().loads.back(), "000001");
  EXPECT_EQ(tech().loads.back(), "000001");
}

TEST_F(TabletTradePageTest, ATapOnTheChartsSwapsThemUnlessTheTrendCursorShows) {
  openPage();
  ASSERT_TRUE(ui::EventInjector::tapView(trend()));
  settle();
  EXPECT_TRUE(trend().isHidden());
  EXPECT_FALSE(tech().isHidden());
  ASSERT_TRUE(ui::EventInjector::tapView(tech()));
  settle();
  EXPECT_FALSE(trend().isHidden());
  EXPECT_TRUE(tech().isHidden());
  // The page reads this through the "bTrendDrawCursor" hook that the fixture registers for the
  // trend chart, so setting the field is enough to play a visible cursor.
  trend().cursor = true;
  ui::EventInjector::tapView(trend());
  settle();
  EXPECT_FALSE(trend().isHidden()) << "the tap belongs to the cursor";
  EXPECT_TRUE(tech().isHidden());
}

}  // namespace

namespace {

// The message IDs of a menu file's list, with the IDs of its child lists, in order.
void collectMenuIds(const qzrUITableListInfo& item, std::vector<int64_t>& out) {
  // An item with no id, or with id 0, adds nothing, but its children are still visited. An item
  // comes before its children, which keeps the ids in the order of the list. Text that is not a
  // number makes stoll throw and fails the test.
  if (item.hasInfo("qzriconmsgtype")) {
    const int64_t id = std::stoll(item.infoText("qzriconmsgtype"));
    if (id != 0) out.push_back(id);
  }
  for (const auto& child : item.cellayChild()) collectMenuIds(*child, out);
}

TEST_F(TabletTradePageTest, EveryItemOfTheStockFunctionListHasAContentViewOrOpensThroughTheHub) {
  auto list = qzrUITableListView::create(gfx::Rect(0, 0, 210, 600));
  // The list is filled on its own from the page's stock menu constants, so the whole menu is
  // checked without opening a page or its functions.
  list->setPlistfile(Page::kStockMenu, Page::kMenuList);
  std::vector<int64_t> ids;
  for (const auto& section : list->aylist()) collectMenuIds(*section, ids);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 3803) << "the first section is the buy form";
  // Without a view: the log-out, the suitability check, the fund pages of their own and the
  // margin function list (3921).
  for (int64_t id : ids) {
    // These have no content view by design; the fund pages are recognised by their row in the
    // hub's table, so a new one there needs no change here.
    const bool throughHub = id == 3921 || id == 4032 || id == 4033 || qzrmsg::findRow(qzrmsg::fundRows(), id);
    EXPECT_TRUE(id == 3802 || !Page::ContentClassFor(id).empty() || throughHub) << id;
  }
  // The loop above accepts whatever the menu holds and would not notice an item that went missing,
  // so the expected ids are looked up one by one.
  for (int64_t id : {3802, 3803, 3804, 3805, 3807, 3808, 3809, 3810, 3811, 3821, 3822, 3823, 3824, 3825, 3827, 3828,
                     3829, 3845, 3847, 3848, 3850, 3901, 3902, 3903, 3904, 3905, 3906, 3907, 3908, 3909, 3921})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id << " has an item";
}

}  // namespace
