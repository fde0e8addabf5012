// The fund query page on phone and tablet, on a fake trading link: the hub opens it for every
// fund query ID (pushed, a new page each time) and the date page for every dated ID (its OK
// opens the page with both dates); the title table; the bottom buttons of every ID; the click
// routing between the grid, the base page and the hub; the row detail's arrows; the filters;
// the risk level's box closing the page; portrait only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund_fixture.h"
#include "fund_query_ids.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/button.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade/qzr_ui_date_view.h"
#include "trade/qzr_ui_date_view_controller.h"

namespace {

using fundtest::FundTest;
using fundtest::Strings;
using Page = qzrUIFountSearchWTVC;


// Checks the fund query page against a fake trading link, every test running once as phone and
// once as tablet through the bool parameter. Pages come either from the hub by ID or from
// `showPage`, which also sets filters; once the view has loaded the page sends its query, which
// `link_` records and `answerOrders` or `answerLast` then answers. `press` sends a button's tag
// into the page, and the tests watch where it ends: in the grid's state, in a new request, or in
// `sent_` once recording is on. The order to keep is show, drain, answer, then select a row and
// press.
class FundQueryPageTest : public FundTest, public ::testing::WithParamInterface<bool> {
protected:
  // The base set-up comes first, then the switch to a tablet, so that every page of the test is
  // made after the device is settled.
  void SetUp() override {
    FundTest::SetUp();
    if (pad()) usePad(true);
  }
  static bool pad() { return GetParam(); }

  std::shared_ptr<Page> topPage() const {
    auto nav = current();
    // Null with no navigation, with an empty stack, or when the page on top is of another type,
    // such as the date page.
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<Page>(nav->viewControllers().back());
  }
  // A page given the ID directly (made by name, as the hub makes it), pushed and laid out.
  std::shared_ptr<Page> showPage(int64_t id, const std::vector<std::pair<const char*, std::string>>& setters = {}) {
    // Null if the name is not registered or makes another class; callers assert on the result.
    auto page = std::dynamic_pointer_cast<Page>(sys::ClassRegistry::shared().create("qzrUIFountSearchWTVC"));
    if (!page) return nullptr;
    page->setNMsgType(id);
    // The ID and the filters go in before the push, because the first query leaves once the view
    // has loaded and would miss anything set later. The setters are called by name, with the
    // trailing colon.
    for (const auto& [name, value] : setters) sys::perform(*page, name, {sys::Param(value)});
    current()->pushViewController(page, false);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    return page;
  }
  // The "title|tag" texts of the row of buttons on the page's base view.
  static Strings bottomBar(const Page& page) {
    Strings out;
    // A page without a row of buttons gives a null list, read here as an empty bar; views in the
    // row that are not buttons are passed over.
    if (const auto* bars = page.GetAyToolBar())
      for (const auto& v : *bars)
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b->currentTitle() + "|" + std::to_string(b->tag()));
    return out;
  }
  static bool press(Page& page, long tag) {
    // A bare view carrying only the tag stands for the button, so a test can also press an ID that
    // the page's row does not have, such as 6811 on page 4008.
    ui::View button;
    button.setTag(tag);
    return page.OnToolbarMenuClick(&button);
  }
  // Answers the page's last query with three orders of 000001..000003.
  void answerOrders(const char* action) {
    // The grid text has its headings in the first line, lines split by \r\n and cells by a bar.
    // The index fields count columns from 0: 1 is 合同号, 2 基金代码, 3 基金名称, 5 可撤, which is 1 in the
    // first two rows and 0 in the third. A query of this action must have been sent before.
    answerLast(action, {{"ErrorNo", "0"},
                        {"Grid", "日期|合同号|基金代码|基金名称|金额|可撤\r\n20261201|1|000001|甲|100|1\r\n"
                                 "20261201|2|000002|乙|200|1\r\n20261201|3|000003|丙|300|0"},
                        {"MaxCount", "3"},
                        {"ContactIndex", "1"},
                        {"StockCodeIndex", "2"},
                        {"StockNameIndex", "3"},
                        {"DrawIndex", "5"}});
  }
};

TEST_P(FundQueryPageTest, EveryFundQueryIdOpensANewQueryPagePushed) {
  // Held weakly so the test does not itself keep the old page alive. If that page is gone, `lock`
  // gives null, which also differs from the new one.
  std::weak_ptr<Page> previous;
  for (int64_t id : fundtest::kHubQueryIds) {
    SCOPED_TRACE(id);
    // Emptied for each ID, so the count of 1 below covers this page's query alone. The pages are
    // not closed between IDs, which is what lets the loop see the open one replaced.
    link_->clear();
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto page = topPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), id);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    EXPECT_NE(page, previous.lock()) << "not kept: a new page each time";
    EXPECT_EQ(shownPagesOf<Page>().size(), 1u) << "the open one replaced";
    EXPECT_FALSE(page->nsTitle().empty());
    EXPECT_EQ(page->nsTitle(), Page::TitleFor(id));
    ASSERT_TRUE(page->pSearchView());
    EXPECT_EQ(page->pSearchView()->nMsgType(), id);
    // The first query, once, after the view loaded.
    const std::string action = qzrFundQueryActionFor(id).value_or("");
    // An ID with no action in the catalogue stops here, before an empty action could be counted.
    ASSERT_FALSE(action.empty());
    EXPECT_EQ(link_->count(action), 1u);
    previous = page;
  }
}

TEST_P(FundQueryPageTest, EveryDatedIdPassesTheDatePageAndQueriesWithBothDates) {
  for (int64_t id : fundtest::kDatedQueryIds) {
    SCOPED_TRACE(id);
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto dates = shownPagesOf<QZRUIDateViewController>();
    ASSERT_FALSE(dates.empty());
    auto datePage = dates.back();
    EXPECT_EQ(datePage->nMsgType(), id);
    // While the date page is up no query page may be on top: either none is shown at all, or the
    // top one is not the newest shown.
    EXPECT_TRUE(shownPagesOf<Page>().empty() || topPage() != shownPagesOf<Page>().back());
    auto view = datePage->pDateView();
    // Dates are in seconds, so this sets the beginning five days before the end. With an end of
    // 20261206 the page should ask from 20261201. Two different dates also show up a swap of the
    // fields.
    view->SetBegDate(view->pEndDate().value() - 5 * 86400.0);
    // Cleared just before OK, so the request read below can only come from the page that OK opens.
    link_->clear();
    view->goOk();
    sys::MainLoop::shared().drain();
    auto page = topPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), id);
    // The view gives each date as a number, year, month and day run together, while the page and
    // the request carry it as text of eight digits.
    const std::string begin = std::to_string(view->pBeginDateStr());
    const std::string end = std::to_string(view->pEndDateStr());
    EXPECT_EQ(begin.size(), 8u);
    EXPECT_EQ(page->nsBeginDate(), begin);
    EXPECT_EQ(page->nsEndDate(), end);
    EXPECT_EQ(page->nsTitle(), Page::TitleFor(id));
    // For an ID without an action "-" is looked up, which should match no request, so the
    // assertion below fails.
    const auto request = link_->last(qzrFundQueryActionFor(id).value_or("-").c_str());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("BeginDate"), begin);
    EXPECT_EQ(request->field("EndDate"), end);
    // Back to the root, so the next ID starts with neither this query page nor its date page on
    // the stack.
    current()->popToRootViewControllerAnimated(false);
    sys::MainLoop::shared().drain();
  }
}

TEST_P(FundQueryPageTest, TheGridSitsUnderTheTitleAndLeavesTheButtonsTheirRow) {
  // Switched off on purpose: the page's row of buttons has to appear all the same.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
  auto page = showPage(4007);
  ASSERT_TRUE(page && page->pSearchView());
  auto grid = page->pSearchView();
  const gfx::Rect b = page->qzrBounds();
  const double title = page->qzrTitleView()->frame().size.height;
  // The grid takes what is left between the title and a row of 44 at the foot: with bounds 480
  // high and a title of 50 it gets 386. The title's height is read from the page, as the tablet
  // uses another title type.
  EXPECT_EQ(grid->frame(), gfx::Rect(b.origin.x, b.origin.y + title, b.size.width, b.size.height - title - 44));
  EXPECT_EQ(grid->superview(), page->qzrBaseView().get());
  EXPECT_EQ(grid->delegate(), page);
  EXPECT_EQ(page->qzrTitleView()->nType(), pad() ? Page::kTabletTitleType : Page::kTitleType);
  // The grid's own tool bar may be missing or hidden; either way there is just one visible row of
  // buttons.
  EXPECT_TRUE(!grid->pTradeToolBar() || grid->pTradeToolBar()->isHidden()) << "the page's row has the buttons";
  EXPECT_EQ(grid->pGridView()->frame(), grid->bounds()) << "the grid fills the view";
  EXPECT_EQ(bottomBar(*page), (Strings{"详细|6808", "刷新|6802", "撤单|6807"})) << "whatever bShowbottomTool says";
  // A later layout only moves the same grid.
  page->LoadLayoutView();
  EXPECT_EQ(page->pSearchView(), grid);
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

TEST_P(FundQueryPageTest, TheTitleIsTheStringsTablesElseTheCataloguesAndNeverEmpty) {
  // Both sources are covered, so losing either the strings table or the catalogue's fallback fails
  // at least one case.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {3822, "查询股票"},          // the strings table only
      {4007, "委托查询"},          // the catalogue only
      {4011, "持仓基金"},          // the catalogue only
      {4025, "定时定额转账查询"},  // authored in the strings table
      {4027, "现金产品签约查询"},
      {4030, "定时转账流水"},
  };
  for (const auto& [id, title] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Page::TitleFor(id), title);
  }
  for (int64_t id : fundtest::kHubQueryIds) EXPECT_FALSE(Page::TitleFor(id).empty()) << id;
  for (int64_t id : fundtest::kDatedQueryIds) EXPECT_FALSE(Page::TitleFor(id).empty()) << id;
  // `TitleFor` alone does not prove what is displayed, so one page is made to see the text reach
  // both the controller and its title view.
  auto page = showPage(4027);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nsTitle(), "现金产品签约查询");
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "现金产品签约查询");
}

TEST_P(FundQueryPageTest, TheBottomButtonsOfEveryId) {
  const Strings base = {"详细|6808", "刷新|6802"};
  // Appends the extra buttons to the two common ones, and the order counts in the comparison: with
  // 转换|4021 the row is 详细, 刷新, 转换.
  auto with = [&](Strings more) {
    Strings out = base;
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  struct Case {
    std::vector<int64_t> ids;
    Strings buttons;
  };
  // `{}` and `base` are different cases: 4048 and 12828 have no buttons at all, not even the two
  // common ones, while the last group has just those two.
  const std::vector<Case> cases = {
      {{3822, 12342}, with({"卖出|3804"})},
      {{4007, 4008, 4047, 4052, 4054, 4348, 12800, 12801, 12804, 12805, 12806, 13440, 13441, 14040, 19051, 19103,
        50005, 50068, 50071, 50105, 50106, 50125, 50126},
       with({"撤单|6807"})},
      {{4009, 12824}, with({"认购|4001", "申购|4002"})},
      {{4011, 12802}, with({"赎回|4003", "申购|4002"})},
      {{4013}, with({"开户|6811"})},
      {{4015}, with({"设置|6812"})},
      {{4023}, with({"编辑|4039", "删除|6813"})},
      {{4038}, with({"申请|4024", "已定投|4023"})},
      {{4055}, with({"转换|4021"})},
      {{4057}, with({"申请|4058", "修改|4060", "撤销|6813"})},
      {{4059, 12742}, with({"取消|6813"})},
      {{4068}, with({"开户|6811", "认购|4001", "申购|4002"})},
      {{12842, 12843}, with({"设置|6801"})},
      {{50129}, with({"赎回|50124", "申购|50123"})},
      {{4048, 12828}, {}},
      {{4010, 4012, 4020, 4025, 4027, 4030, 4053, 12823, 50122}, base},
  };
  for (const auto& c : cases) {
    for (int64_t id : c.ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(Page::ToolBarEntries(id), c.buttons);
    }
  }
  // On the page: the row at the foot of the base view, tapped to the page.
  for (int64_t id : {4057, 4048, 50129}) {
    SCOPED_TRACE(id);
    auto page = showPage(id);
    ASSERT_TRUE(page);
    EXPECT_EQ(bottomBar(*page), Page::ToolBarEntries(id));
  }
  // Without the plan's modify button.
  QZRCSystermConfig::getShareClass()->setBJJDTWithoutModify(true);
  EXPECT_EQ(Page::ToolBarEntries(4057), with({"申请|4058", "撤销|6813"}));
  auto page = showPage(4057);
  ASSERT_TRUE(page);
  EXPECT_EQ(bottomBar(*page), with({"申请|4058", "撤销|6813"}));
  // The configuration object is shared, so the switch is put back.
  QZRCSystermConfig::getShareClass()->setBJJDTWithoutModify(false);
}

TEST_P(FundQueryPageTest, AButtonGoesToTheGridFirstAndWhatItLeavesToTheBasePageAndTheHub) {
  auto page = showPage(4008);
  ASSERT_TRUE(page);
  // 157 is the action of this page's first query; the three rows are needed before one can be
  // selected.
  answerOrders("157");
  auto grid = page->pSearchView();
  ASSERT_EQ(grid->pGridView()->ayData().size(), 3u);
  recordSentMessages();

  // Handled by the grid: the refresh asks again and nothing reaches the hub.
  link_->clear();
  EXPECT_TRUE(press(*page, 6802));
  EXPECT_EQ(link_->count("157"), 1u);
  EXPECT_TRUE(sent_.empty());

  // The row detail (on a phone over the grid; a tablet opens a page of its own), then the
  // cancel: the grid asks for the confirmation and the base page closes the detail.
  answerOrders("157");
  // The cancel works on the current row, so one is selected first; row 0 is marked 1 in the 可撤
  // column.
  grid->pGridView()->setCurIndexRow(0);
  if (!pad()) {
    EXPECT_TRUE(press(*page, 6808));
    ASSERT_TRUE(grid->detailView());
  }
  EXPECT_TRUE(press(*page, 6807));
  EXPECT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
  // The loop runs before the check, so a closing that was queued on it has taken place.
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(grid->detailView()) << "the base page closed the detail";
  EXPECT_TRUE(sent_.empty()) << "the cancel never reaches the hub";
  answerMessage(1);
  EXPECT_EQ(bottomBar(*page), (Strings{"详细|6808", "刷新|6802", "撤单|6807"})) << "the page's own row again";

  // Not handled by the grid: to the hub through the base page.
  EXPECT_TRUE(press(*page, 6811));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_.back().id, 6811);
  EXPECT_TRUE(press(*page, 3804));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_.back().id, 3804);
}

TEST_P(FundQueryPageTest, AnUnhandledButtonOpensItsPageThroughTheHub) {
  // 4038's "已定投" is the plans' query page.
  auto page = showPage(4038);
  ASSERT_TRUE(page);
  EXPECT_TRUE(press(*page, 4023));
  sys::MainLoop::shared().drain();
  auto top = topPage();
  ASSERT_TRUE(top);
  EXPECT_EQ(top->nMsgType(), 4023);
  // The link was not cleared after the first page, so this counts from the start of the test: only
  // the newly opened page has sent 553.
  EXPECT_EQ(link_->count("553"), 1u);
}

TEST_P(FundQueryPageTest, TheTitleBarsArrowsStepThroughTheRowDetails) {
  auto page = showPage(4007);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnBtnNextStock));
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnBtnPreStock));
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnToolbarMenuClick));
  answerOrders("134");
  auto grid = page->pSearchView();
  // The stepping starts from row 0 of three, so two steps forward end on the last row, index 2,
  // and never run past the end.
  grid->pGridView()->setCurIndexRow(0);
  if (!pad()) {
    EXPECT_TRUE(press(*page, 6808));
    ASSERT_TRUE(grid->detailView());
  }
  // A tablet's detail is a page with arrows of its own: the query page's step nothing there.
  const int64_t step = pad() ? 0 : 1;
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(grid->pGridView()->curIndexRow(), step);
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(grid->pGridView()->curIndexRow(), 2 * step);
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(grid->pGridView()->curIndexRow(), step);
}

TEST_P(FundQueryPageTest, TheFiltersAndDatesReachTheGridOnlyWhenGiven) {
  // Six setters are called, one with an empty text, and the end date is not set at all, to tell an
  // empty filter from one never given.
  auto page = showPage(4068, {{"setNsJJGSDM:", "80"},
                              {"setNsJJCode:", "000001"},
                              {"setNsJJKind:", ""},
                              {"setNsJJName:", "青岚"},
                              {"setNsJJState:", "0"},
                              {"setNsBeginDate:", "20261101"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nsJJGSDM(), "80");
  const auto request = link_->last("10213");
  ASSERT_TRUE(request);
  auto own = fundtest::ownFields(*request);
  EXPECT_EQ(own["jjgsdm"], "80");
  EXPECT_EQ(own["jjdm"], "000001");
  // `count` tells a field that was left out from one sent with an empty text, which comparing the
  // value with "" might not.
  EXPECT_EQ(own.count("jjtype"), 0u) << "an empty filter is left out";
  EXPECT_EQ(own["jjmc"], "青岚");
  EXPECT_EQ(own["jjstate"], "0");
  EXPECT_EQ(own["BeginDate"], "20261101");
  // The two dates are independent: a beginning alone is sent without an end being filled in for
  // it.
  EXPECT_EQ(own.count("EndDate"), 0u);
  // Asked for by name, the page gives the same grid object as its typed getter.
  EXPECT_EQ(sys::perform(*page, "pSearchView")->asObject<qzrUIFundSearchView>(), page->pSearchView());
}

TEST_P(FundQueryPageTest, TheRiskLevelsBoxClosesThePage) {
  QZRUIBaseVCMsg::OnMsg(4048);
  sys::MainLoop::shared().drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(bottomBar(*page).empty());
  // The answer carries a message and no grid, and the page has no buttons, so the box is what the
  // user closes the page with.
  answerLast("189", {{"ErrorNo", "0"}, {"ErrorMessage", "您的风险等级为:稳健型"}});
  EXPECT_EQ(shownMessage(), "您的风险等级为:稳健型");
  ASSERT_TRUE(answerMessage(0));
  sys::MainLoop::shared().drain();
  // Null also passes, when no query page is left on top. The local pointer keeps the closed page
  // alive, so a new page cannot share its address.
  EXPECT_NE(topPage(), page);
}

TEST_P(FundQueryPageTest, TheFourthTitleButtonHidesWithTheSearchSwitch) {
  // Set before the page is made, so the title view is built with the switch already on.
  QZRCSystermConfig::getShareClass()->setBNSearchFuncJY(true);
  auto page = showPage(4011);
  ASSERT_TRUE(page);
  // A title view without a fourth button passes as well: the rule is that none is visible.
  if (auto* fourth = page->qzrTitleView()->fourthBtn()) EXPECT_TRUE(fourth->isHidden());
}

// The parameter becomes the end of the test's name, as in
// Devices/FundQueryPageTest.TheBottomButtonsOfEveryId/Tablet, so one device can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Devices, FundQueryPageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
