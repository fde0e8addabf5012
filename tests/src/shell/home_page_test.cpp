// The phone home page: its three parts under the title bar, the grid's columns from the
// configured cells, the news box's full screen by press parity and its tabs, the ranking
// strip's refresh while visible, the messages its parts send, and the "more" panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/qzr_base_title_view.h"
#include "function_pages_fixture.h"
#include "platform/gfx/image.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "quotes/qzr_report_page.h"
#include "shell/qzr_home_page_view_controller.h"
#include "shell/qzr_nine_grid_view.h"
#include "controls/qzr_ui_check_button.h"
#include "web/qzr_info_table_view.h"

namespace {

using shelltest::FunctionPagesTest;

// The fixture for the home page tests. strips_, link_ and sent_ come from the base class and
// record what the strip was asked, what went out on the link and which messages the page sent.
class HomePageTest : public FunctionPagesTest {
protected:
  // Shows a new home page with the given number of grid cells. The strip class and the cells must
  // be in place before showAsRoot, because the page has built its three parts by the time that
  // returns.
  std::shared_ptr<qzrHomePageViewController_iphone> openHome(int cells = 12) {
    // The full-screen test tells the button's two states apart by comparing images, so the store
    // needs a separate one under each name.
    for (const char* name : {"QZRUpPageImg.png", "QZRDownpPageImg.png", "QZRTabSelectBtnImg.png"})
      gfx::ImageStore::shared().add(name, gfx::Image::blank({30, 33}, 2));
    registerReportStrip();
    // Zero still writes an empty list. A negative count leaves QZRMainGrid as the test set it, so
    // a test can cover the missing key.
    if (cells >= 0) config({{"QZRMainGrid", cellTexts(cells)}});
    return showAsRoot(std::make_shared<qzrHomePageViewController_iphone>(), kQzrTabHome);
  }
  // Gives 0 when there is no title view. The frame checks would then still add up from 0, which is
  // why the first test asserts a height above 0.
  static double titleHeight(qzrHomePageViewController_iphone& page) {
    return page.qzrTitleView() ? page.qzrTitleView()->frame().size.height : 0;
  }
};

TEST_F(HomePageTest, StripGridAndNewsBoxStackUnderTheTitle) {
  auto page = openHome();
  const gfx::Rect bounds = page->qzrBounds();
  const double T = titleHeight(*page);
  ASSERT_GT(T, 0);
  ASSERT_TRUE(page->pReportPageView());
  EXPECT_EQ(page->pReportPageView()->frame(), gfx::Rect(0, T, bounds.size.width, 48));
  EXPECT_EQ(page->pNineGridView()->frame(), gfx::Rect(0, T + 48, bounds.size.width, 150));
  // 198 is the strip's 48 plus the grid's 150, and the box takes what is left. With a title of 44
  // and bounds 460 high, it starts at 242 and is 218 high.
  EXPECT_EQ(page->pInfoTableView()->frame(), gfx::Rect(0, T + 198, bounds.size.width, bounds.size.height - T - 198));
  EXPECT_EQ(page->qzrTitleView()->nType(), 258);
  // The strip was asked for its list without a stock; the news list requested.
  ASSERT_EQ(strips_.size(), 1u);
  ASSERT_FALSE(strips_[0]->requests.empty());
  EXPECT_EQ(strips_[0]->requests.back().stock, nullptr);
  EXPECT_EQ(strips_[0]->requests.back().request, 1);
  EXPECT_FALSE(link_->sent().empty());
  EXPECT_TRUE(page->bLoad());
  EXPECT_FALSE(page->toolBar());
}

// Two rows hold the cells, so the columns are half the count rounded up: 7 cells give 4, 9 give 5
// and 12 give 6. Four columns fit on a page, so 4 need no indicator, while 5 and 6 take two pages.
TEST_F(HomePageTest, GridColumnsAreHalfTheCellsWithFourVisible) {
  struct Case {
    int cells;
    int64_t columns;
    long pages;  // 0: no indicator
  };
  for (const Case& c : {Case{7, 4, 0}, Case{9, 5, 2}, Case{12, 6, 2}}) {
    SCOPED_TRACE(c.cells);
    useDevice(false);
    auto page = openHome(c.cells);
    auto grid = page->pNineGridView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->colCount(), c.columns);
    EXPECT_EQ(grid->nFixCol(), 4);
    EXPECT_DOUBLE_EQ(grid->fCellSize(), 46);
    EXPECT_EQ(grid->aycelldata().size(), static_cast<std::size_t>(c.cells));
    if (c.pages == 0) {
      EXPECT_FALSE(grid->pageControl());
    } else {
      ASSERT_TRUE(grid->pageControl());
      EXPECT_EQ(grid->pageControl()->numberOfPages(), c.pages);
    }
  }
}

TEST_F(HomePageTest, WithoutConfiguredCellsTheGridIsEmpty) {
  auto config = QZRCSystermConfig::getShareClass();
  // The stored value may not be an object yet, so an empty one stands in. Just the one key is
  // erased and the other settings are kept.
  sys::Value dict = config->pDict().is_object() ? config->pDict() : sys::Value::object();
  dict.erase("QZRMainGrid");
  config->setPDict(dict);
  // -1 keeps openHome from writing the key back.
  auto page = openHome(-1);
  ASSERT_TRUE(page->pNineGridView());
  EXPECT_TRUE(page->pNineGridView()->aycelldata().empty());
  EXPECT_TRUE(page->pNineGridView()->aycelldataAll().empty());
}

// An odd press count means full screen and an even one the normal frame. The test makes four
// presses, and one of its folds adds to the count as well.
TEST_F(HomePageTest, FullScreenFollowsPressParityAndTheTabBarFoldsIt) {
  auto page = openHome();
  auto box = page->pInfoTableView();
  const gfx::Rect normal = box->frame();
  const gfx::Rect bounds = page->qzrBounds();
  const double T = titleHeight(*page);
  const gfx::Rect full(0, T, bounds.size.width, bounds.size.height - T);
  // Reads the button's image afresh on each call, so it can be compared with the one kept in "up".
  auto image = [&] { return box->pBtnFullScreen()->backgroundImageForState(ui::ControlStateNormal); };
  const auto up = image();

  box->OnBtnFullScreen();
  EXPECT_TRUE(page->bIsFull());
  // The frame is checked before the clock moves, so it must already hold its final value when the
  // press returns.
  EXPECT_EQ(box->frame(), full);
  EXPECT_NE(image(), up);
  sys::Clock::advance(0.2);
  box->OnBtnFullScreen();
  EXPECT_FALSE(page->bIsFull());
  EXPECT_EQ(box->frame(), normal);
  EXPECT_EQ(image(), up);
  sys::Clock::advance(0.2);

  // Choosing the home tab again folds a full-screen box, and leaves a normal one alone.
  page->setInfoViewFrame();
  // The count is even after two presses, so the call had nothing to fold and must not count as a
  // press.
  EXPECT_EQ(box->nClickCount(), 2);
  box->OnBtnFullScreen();
  // Called by its name as text, so the page has to answer to exactly this string; renaming the
  // method alone would fail here.
  ASSERT_TRUE(sys::perform(*page, "setInfoViewFrame"));
  EXPECT_FALSE(page->bIsFull());
  EXPECT_EQ(box->frame(), normal);
  // The third press made the count 3 and the fold made it 4. If folding left it at 3, the next
  // press would give an even count and not open the box.
  EXPECT_EQ(box->nClickCount(), 4);
  // A relayout keeps the box where it is.
  box->OnBtnFullScreen();
  page->CreateSigleView();
  // The fifth press made the count odd, so the relayout must choose the full frame again.
  EXPECT_EQ(box->frame(), full);
  sys::Clock::advance(0.2);
}

TEST_F(HomePageTest, TabPressesSetTheListCategoryAndSelection) {
  auto page = openHome();
  auto box = page->pInfoTableView();
  auto list = box->pTableInfoView();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->hsString(), "0");
  EXPECT_TRUE(box->tabButton(0)->checked());
  // Indexed by tab, not by the order of the presses: the middle tab asks for category "3" and the
  // last for "2".
  const char* expected[] = {"0", "3", "2"};
  // Tab 0 is selected at the start, so this order makes every press a real change and ends by
  // returning to the first tab.
  for (int i : {1, 2, 0}) {
    SCOPED_TRACE(i);
    // Cleared on each round, so that an earlier request cannot satisfy the check below.
    link_->clear();
    box->OnBtnTab(i);
    EXPECT_EQ(list->hsString(), expected[i]);
    EXPECT_FALSE(link_->sent().empty());
    for (int j = 0; j < 3; ++j) EXPECT_EQ(box->tabButton(j)->checked(), i == j);
  }
  // A tap on a tab goes the same way.
  box->tabButton(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(list->hsString(), "3");
  EXPECT_TRUE(box->tabButton(1)->checked());
  EXPECT_FALSE(box->tabButton(0)->checked());
  EXPECT_EQ(box->pView()->frame(), gfx::Rect(0, 0, box->frame().size.width, 33));
  EXPECT_EQ(box->tabButton(2)->frame(), gfx::Rect(190, 0, 80, 33));
  EXPECT_EQ(box->pBtnMore()->frame(), gfx::Rect(box->frame().size.width - 30, 0, 30, 33));
  EXPECT_EQ(list->frame(), gfx::Rect(0, 33, box->frame().size.width, box->frame().size.height - 33));
  EXPECT_EQ(list->nMaxCount(), 20);
  EXPECT_EQ(list->nCellRow(), 2);
}

TEST_F(HomePageTest, PartsSendTheirMessages) {
  auto page = openHome();
  // Recording starts once the page is open, so the indexes into sent_ follow the steps below.
  recordSentMessages();
  // A grid cell: its message ID, no stock.
  auto* cell = page->pNineGridView()->cellViewAt(1);
  ASSERT_TRUE(cell);
  cell->onClicked();
  // A ranking row: the stock detail page of the row's stock.
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  page->qzrhqView_setStockCode(*strips_[0], stock);
  // "更多" and a news item.
  auto box = page->pInfoTableView();
  box->pBtnMore()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  auto item = std::make_shared<qzrInfoItem>();
  item->nIsIndex = 0;
  box->SetInfoItem(*box->pTableInfoView(), item);
  // An item from another list is not the box's.
  box->SetInfoItem(*box, item);
  // Five steps but four messages: the last call names the box itself as the sender instead of its
  // inner list, and must add nothing.
  ASSERT_EQ(sent_.size(), 4u);
  EXPECT_EQ(sent_[0].id, 3201);
  EXPECT_EQ(sent_[0].w, "-");
  EXPECT_EQ(sent_[1].id, 3300);
  EXPECT_EQ(sent_[1].w, "stock:600000");
  EXPECT_EQ(sent_[2].id, 3601);
  EXPECT_EQ(sent_[3].id, 3602);
  EXPECT_EQ(sent_[3].w, "object:qzrInfoItem");
  EXPECT_EQ(sent_[3].l, "object:qzrInfoTableView");
}

TEST_F(HomePageTest, TheStripRefreshesOnlyWhileThePageIsVisible) {
  auto page = openHome();
  ASSERT_EQ(strips_.size(), 1u);
  page->viewWillAppear(false);
  link_->tick();
  // Exactly one: a strip joined twice would count 2 for a single tick.
  EXPECT_EQ(strips_[0]->ticks, 1);
  // Emptied here so that the check after the page returns sees only requests sent from now on.
  link_->clear();
  page->viewDidDisappear(false);
  EXPECT_FALSE(page->bLoad());
  link_->tick();
  EXPECT_EQ(strips_[0]->ticks, 1);
  // Back on screen: the news list asks again and the strip rejoins.
  page->viewWillAppear(false);
  EXPECT_TRUE(page->bLoad());
  EXPECT_FALSE(link_->sent().empty());
  link_->tick();
  // Three ticks were sent and two arrived; the one sent while the page was hidden is not made up
  // later.
  EXPECT_EQ(strips_[0]->ticks, 2);
  page->viewDidDisappear(false);
}

TEST_F(HomePageTest, TheRealStripSitsUnderTheTitleAndAsksForTheRanking) {
  config({{"QZRMainGrid", cellTexts(4)}});
  auto page = showAsRoot(std::make_shared<qzrHomePageViewController_iphone>(), kQzrTabHome);
  auto strip = std::dynamic_pointer_cast<qzrReportPage>(page->pReportPageView());
  ASSERT_TRUE(strip);
  const double T = titleHeight(*page);
  EXPECT_EQ(strip->frame().origin.y, T);
  EXPECT_EQ(strip->frame().size.height, 48);
  auto request = link_->last("20401");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("StartPos"), "1");
  EXPECT_EQ(request->field("MaxCount"), "2");
  // Hides the page first, which ends the strip's refresh, and then takes the strip out of the view
  // tree.
  page->viewDidDisappear(false);
  strip->removeFromSuperview();
}

TEST_F(HomePageTest, WithoutTheStripClassNothingIsDrawnInItsPlace) {
  // The registry is shared by the whole process, so the class must be gone before the page is
  // built and put back afterwards for later tests.
  sys::ClassRegistry::shared().remove(qzrReportPage::kClassName);
  config({{"QZRMainGrid", cellTexts(4)}});
  auto page = showAsRoot(std::make_shared<qzrHomePageViewController_iphone>(), kQzrTabHome);
  qzrRegisterReportPageStrip();
  EXPECT_FALSE(page->pReportPageView());
  const double T = titleHeight(*page);
  // The strip's 48 stays reserved, so the grid does not move up.
  EXPECT_EQ(page->pNineGridView()->frame().origin.y, T + 48);
  // The box still goes full screen and back.
  auto box = page->pInfoTableView();
  const gfx::Rect normal = box->frame();
  box->OnBtnFullScreen();
  EXPECT_EQ(box->frame().origin.y, T);
  box->OnBtnFullScreen();
  EXPECT_EQ(box->frame(), normal);
  sys::Clock::advance(0.2);
}

TEST_F(HomePageTest, MoreTogglesThePanelWithTheSystemEntries) {
  registerMorePanel();
  // Each entry is one text of three parts split by "|": image, title and number. The panel must
  // receive the array unchanged.
  sys::Value sys = sys::Value::array({"qzr_more_set.png|系统设置|5801", "qzr_more_about.png|关于|5803"});
  config({{"QZRToolbarMoreSys", sys}});
  auto page = openHome();
  page->OnMore();
  // Finds the panel by its tag in the page's view; the cast gives null if another class was built.
  auto* panel = dynamic_cast<shelltest::MorePanelStandIn*>(page->view()->viewWithTag(kQzrTagMorePanel));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->position, 1);
  EXPECT_EQ(panel->cells, sys);
  // The panel holds its delegate weakly, so it is locked first. The cast brings both sides to the
  // same base pointer for the comparison.
  EXPECT_EQ(panel->delegate.lock().get(), static_cast<sys::Object*>(page.get()));
  page->OnMore();
  // The second call removes the panel from the view, so the third has to add it again.
  EXPECT_FALSE(page->view()->viewWithTag(kQzrTagMorePanel));
  page->OnMore();
  EXPECT_TRUE(page->view()->viewWithTag(kQzrTagMorePanel));
}

}  // namespace
