// Details a customer meets on the screens, in the whole client against qzr-sim on phone and
// tablet:
// - a tap beside an open drop list closes the list and goes no further (on a tablet it would
//   swap the chart under the form, on a phone reach the field beside it, with the list left
//   open); a row of the list is still chosen by its tap, and with no list open the tap reaches
//   what it lands on;
// - while 资讯's lists are on their way their panes say so ("正在加载...") and the tablet's
//   article pane shows its loading sign, none stands blank; once answered the rows show;
// - the tablet's fund pop-overs keep their row of order buttons (确定/刷新/清空) inside the
//   pop-over, clear of its edge; the trading tab's own form keeps its row along its foot;
// - the tablet's quote pages keep the stock search field, the trading tab's pages carry none
//   (every trading page: the trading entries' walk).
// With QZR_UI_SAMPLE_DIR set, the screens are written there.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "fund/qzr_ui_fund_base_view_controller.h"
#include "menu_walk.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/table_view.h"
#include "sim/engine/sim_faults.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_info_table_view_cell.h"
#include "web/qzr_zx_center_view_controller.h"

namespace {

using apptest::ClientSimTest;
using apptest::MenuWalkTest;
using apptest::shownOnScreen;

// The tab of 资讯 in the strip (its button's tag is kFirstTabTag plus the index).
constexpr long kInfoTabIndex = 3;
// How long qzr-sim holds the information answers back, in milliseconds of the client's clock.
constexpr int kInfoDelayMs = 5000;
// The least room between a pop-over's edge and the buttons inside it, in points.
constexpr double kEdgeRoom = 4;

class ScreenDetailsSimTest : public MenuWalkTest {
protected:
  void picture(const std::string& name) const { ClientSimTest::picture("screen", name); }

  // The drop list of the order form on the screen with at least two entries (报价方式).
  static qzrUIDroplistView* orderFormDropList() {
    auto* form = shownOrderForm();
    if (!form) return nullptr;
    std::vector<qzrUIDroplistView*> lists;
    apptest::collectViews(*form, lists);
    for (auto* list : lists)
      if (list->ayValue && list->ayValue->size() >= 2 && shownOnScreen(*list) && tappable(*list->dropbtn())) return list;
    return nullptr;
  }
  static bool listOpen(const qzrUIDroplistView& list) { return !list.listView()->isHidden(); }

  // The text of the first row a list shows ("" when none is shown).
  static std::string firstRowText(const qzrInfoTableView& list) {
    auto* cell = dynamic_cast<qzrInfoTableViewCell*>(list.tableView()->cellForRowAtIndexPath({0, 0}));
    return cell ? cell->nsTitle() : std::string();
  }
  // The information lists on the screen, left to right.
  static std::vector<qzrInfoTableView*> infoLists() {
    std::vector<qzrInfoTableView*> shown;
    for (auto* list : shownViews<qzrInfoTableView>())
      if (shownOnScreen(*list)) shown.push_back(list);
    std::sort(shown.begin(), shown.end(),
              [](auto* a, auto* b) { return apptest::onScreen(*a).minX() < apptest::onScreen(*b).minX(); });
    return shown;
  }
  bool tapTab(long index) {
    for (const auto& window : ui::Application::shared().windows())
      if (ui::View* button = window->viewWithTag(kFirstTabTag + index); button && shownOnScreen(*button))
        return ui::EventInjector::tapView(*button);
    return false;
  }
};

// The tablet: 报价方式's list open over the order form, a tap on the chart under it; the phone:
// the same list, a tap on the 委托价格 field beside it. Each closes the list and nothing else;
// then the same tap with no list open reaches its place, and a row's tap chooses it.
TEST_P(ScreenDetailsSimTest, ATapBesideAnOpenDropListClosesItAndGoesNoFurther) {
  ASSERT_TRUE(follow({{tablet() ? "委托买入" : "买入"}})) << "the order form";
  // A code typed: 报价方式 then offers the market's price types.
  auto* form = shownOrderForm();
  ASSERT_TRUE(form) << "the order form";
  typeInto(*form, kQzrOrderCode, "600000");
  ASSERT_FALSE(HasFatalFailure());
  auto* list = orderFormDropList();
  ASSERT_TRUE(list) << "报价方式 on the screen";
  std::shared_ptr<qzrHqBaseView> trend;
  ui::View* field = nullptr;
  if (tablet()) {
    auto page = shownPage<qzrUITradeViewController_iPad>();
    ASSERT_TRUE(page && page->pTrendView()) << "the trading tab's chart";
    trend = page->pTrendView();
    ASSERT_FALSE(trend->isHidden()) << "the trend chart shown";
  } else {
    field = shownOrderForm()->qzrTradeView()->getViewWithTag(kQzrOrderPrice).get();
    ASSERT_TRUE(field && tappable(*field)) << "委托价格";
  }
  // Where the customer taps: the middle of the chart, or of the field.
  const gfx::Point beside = apptest::onScreen(trend ? *trend : *field).center();
  auto tapBesideTheList = [&] { return ui::EventInjector::tapPoint(beside); };
  auto tapReached = [&] {
    return trend ? trend->isHidden() : ui::Keyboard::isVisible();
  };

  ASSERT_TRUE(ui::EventInjector::tapView(*list->dropbtn()));
  settle(0.5);
  ASSERT_TRUE(listOpen(*list)) << "the list opened";
  picture("drop_list_open");
  tapBesideTheList();
  settle(0.5);
  picture("drop_list_tap_beside");
  EXPECT_FALSE(listOpen(*list)) << "the list still open after a tap beside it";
  EXPECT_FALSE(tapReached()) << "the tap beside the list went on to what lay under it";

  // The control: a row's tap chooses it; with no list open the same tap reaches its place.
  const std::string before = list->text();
  ASSERT_TRUE(ui::EventInjector::tapView(*list->dropbtn()));
  settle(0.5);
  ASSERT_TRUE(listOpen(*list));
  const long other = list->selectindex() == 1 ? 0 : 1;
  auto* row = list->listView()->cellForRowAtIndexPath({0, other});
  ASSERT_TRUE(row) << "the list's row";
  ui::EventInjector::tapView(*row);
  settle(0.5);
  EXPECT_FALSE(listOpen(*list));
  EXPECT_EQ(list->selectindex(), other) << "the row tapped is chosen";
  EXPECT_NE(list->text(), before);
  tapBesideTheList();
  settle(0.5);
  EXPECT_TRUE(tapReached()) << "with no list open the tap reaches its place";
}

// qzr-sim holds every information answer back a few seconds: the 资讯 tab's lists say that
// their rows are on the way (the tablet's column list too, which waits for the tree, and its
// article pane shows its loading sign); once answered they show the rows.
TEST_P(ScreenDetailsSimTest, InformationPanesShowTheirWait) {
  for (int action : {80, 81, 82})
    simulator.faults().addGlobal({sim::Fault::Delay, 0, action, kInfoDelayMs});
  goHome();
  ASSERT_TRUE(tapTab(kInfoTabIndex)) << "the 资讯 tab";
  settle(0.5);
  picture("info_wait");
  const auto lists = infoLists();
  ASSERT_EQ(lists.size(), tablet() ? 2u : 1u) << "the information lists on the screen";
  for (auto* list : lists) {
    EXPECT_TRUE(list->showsWait());
    EXPECT_EQ(firstRowText(*list), list->loadingText()) << "what the list's first row says while it waits";
  }
  std::shared_ptr<qzrInfoContentView> pane;
  if (tablet()) {
    auto centre = shownPage<qzrZXCenterViewController>();
    ASSERT_TRUE(centre) << "the information centre";
    pane = centre->qzrContentInfoView();
    ASSERT_TRUE(pane && pane->loadingSign()) << "the article pane's loading sign";
    EXPECT_TRUE(pane->loadingSign()->isAnimating() && shownOnScreen(*pane->loadingSign())) << "the article pane waits";
  }
  // The tree, then the column list (on the tablet), then the article are answered.
  for (int step = 0; step < 4; ++step) settle(kInfoDelayMs / 1000.0);
  picture("info_answered");
  for (auto* list : infoLists()) {
    EXPECT_FALSE(list->showsWait());
    EXPECT_FALSE(list->ayInfoData().empty()) << "the rows";
    EXPECT_NE(firstRowText(*list), list->loadingText());
  }
  if (pane) EXPECT_FALSE(pane->awaitingList()) << "the lists answered";
}

// The tablet's fund purchase in its pop-over: its row of order buttons inside the pop-over and
// clear of its foot. The control: the trading tab's own order form keeps the row along its foot.
TEST_P(ScreenDetailsSimTest, TheTabletFundPopoversKeepTheirButtonsInside) {
  if (!tablet()) GTEST_SKIP() << "the phone pushes its fund forms";
  ASSERT_TRUE(follow({{"委托买入"}})) << "the trading tab";
  auto* form = shownOrderForm();
  ASSERT_TRUE(form && form->pTradeToolBar()) << "the order form's tool bar";
  EXPECT_DOUBLE_EQ(apptest::onScreen(*form->pTradeToolBar()).maxY(), apptest::onScreen(*form).maxY())
      << "the trading tab's form keeps its row along its foot";

  ASSERT_TRUE(follow({{"基金交易 > 基金申购"}})) << "基金申购";
  ui::ViewController* top = topPage();
  auto* page = dynamic_cast<qzrUIFundBaseViewController*>(top);
  ASSERT_TRUE(page && page->popoverController() && page->popoverController()->isPopoverVisible())
      << "基金申购 in a pop-over: " << (top ? top->className() : "none");
  picture("fund_popover");
  const gfx::Rect panel = page->popoverController()->panelFrame();
  std::vector<qzrUITradeToolBarView*> bars;
  apptest::collectViews(*page->view(), bars);
  ASSERT_FALSE(bars.empty()) << "the form's row of order buttons";
  std::size_t buttons = 0;
  for (auto* bar : bars) {
    for (ui::Button* button : bar->buttons()) {
      ++buttons;
      const gfx::Rect at = button->convertRectTo(button->bounds(), nullptr);
      EXPECT_LE(at.maxY(), panel.maxY() - kEdgeRoom)
          << button->currentTitle() << " stands on the pop-over's foot";
      EXPECT_GE(at.minX(), panel.minX());
      EXPECT_LE(at.maxX(), panel.maxX());
    }
  }
  EXPECT_GE(buttons, 3u) << "确定, 刷新, 清空";
}

// The tablet's own-stock page keeps its stock search field; the trading tab's 融资融券 list
// carries none.
TEST_P(ScreenDetailsSimTest, TheTabletsTradingPagesCarryNoStockSearch) {
  if (!tablet()) GTEST_SKIP() << "the phone's title bars have a search button of their own";
  goHome();
  EXPECT_TRUE(stockSearchShown()) << "the quote page's stock search";
  ASSERT_TRUE(follow({{"融资融券"}})) << "融资融券";
  picture("margin_list");
  EXPECT_FALSE(stockSearchShown()) << "the stock search over the trading tab's 融资融券 list";
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenDetailsSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
