// The title bar on a tablet: layouts per title type, the left title area, the full-screen
// button and the stock search field.
#include <gtest/gtest.h>

#include "platform/ui/event_injector.h"
#include "platform/ui/window.h"
#include "title_bar_fixture.h"

namespace {

using gfx::Rect;
using qzrtest::shown;
using qzrtest::TitlePage;

// Checks which parts of the bar a tablet shows, where they sit and whom they notify. The cases fit
// a type read as hex digits: the last picks the left button (1 back, 4 edit), the third from the
// right is 1 for the search field, the fourth gives the title and the fifth is 1 for the
// full-screen button. Setting the type lays the bar out at once, so the tests change it on a
// living bar and look again. Buttons call the owner page, while the search field reports to the
// hub.
class TabletTitleBar : public qzrtest::TitleBarTest {
protected:
  // The idiom is set after the base set-up, so that nothing done there can undo it, and before a
  // test makes its first bar.
  void SetUp() override {
    TitleBarTest::SetUp();
    ui::Device::current().setIdiom(ui::Idiom::Pad);
  }
};

TEST_F(TabletTitleBar, LayoutsPerTitleType) {
  // The title is centred on x 512 (432 + 80), and the field ends at 849 + 160 = 1009, which is 15
  // points short of 1024.
  const Rect back(5, 27, 30, 30), title(432, 24.5, 160, 35), field(849, 28, 160, 28);
  struct Case {
    int32_t type;
    bool back;
    bool title;
    bool field;
    bool arrows;
  };
  // 8465 is 0x2111 and shows all four parts; 8209 is 0x2011, so only the field drops out. 769 is
  // 0x301: its third digit is 3, not 1, and the back button stands alone.
  const Case cases[] = {
      {257, true, false, true, false},  {8465, true, true, true, true},   {8209, true, true, false, true},
      {4352, false, true, true, false}, {4096, false, true, false, false}, {0, false, false, false, false},
      {769, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto bar = makeBar(c.type, std::make_shared<TitlePage>(qzrtest::allOwnerOps()), "报价");
    EXPECT_EQ(shown(bar->firstBtn()), c.back);
    if (c.back) {
      EXPECT_EQ(bar->firstBtn()->frame(), back);
    }
    EXPECT_EQ(shown(bar->titlelabel()), c.title);
    if (c.title) {
      EXPECT_EQ(bar->titlelabel()->frame(), title);
    }
    EXPECT_EQ(shown(bar->pSearchBar()), c.field);
    if (c.field) {
      EXPECT_EQ(bar->pSearchBar()->frame(), field);
    }
    EXPECT_EQ(shown(bar->secondBtn()), c.arrows);
    if (c.arrows) {
      // The arrows are their own hit areas, twice the picture's width.
      EXPECT_EQ(bar->secondBtn()->frame(), Rect(417, 24.5, 20, 35));
      // The title ends at 432 + 160 = 592 and this arrow starts 5 points later. The left one
      // starts 15 points before the title, so its 20 points reach 5 into it.
      EXPECT_EQ(bar->thirdBtn()->frame(), Rect(597, 24.5, 20, 35));
    }
    EXPECT_EQ(bar->fourthBtn(), nullptr) << "tablets have no right button";
    EXPECT_EQ(bar->leftTitlelabel(), nullptr);
  }
}

// A tablet's left field knows edit (a frame of its own) but no market button.
TEST_F(TabletTitleBar, EditButtonOnTheLeftAndNoMarketButton) {
  auto edit = makeBar(0x1004, std::make_shared<TitlePage>(qzrtest::allOwnerOps()), "自选");
  ASSERT_TRUE(shown(edit->firstBtn()));
  EXPECT_EQ(edit->firstBtn()->frame(), Rect(5, 26, 51, 30));
  EXPECT_EQ(edit->firstBtn()->currentTitle(), "编辑");
  EXPECT_FALSE(shown(makeBar(0x1008, std::make_shared<TitlePage>(qzrtest::allOwnerOps()), "市场")->firstBtn()));
}

TEST_F(TabletTitleBar, StockTitleIsOneLineAndArrowsCallThePage) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = makeBar(8465, page, "个股");
  EXPECT_EQ(bar->titlelabel()->text(), "个股");
  bar->setCurrentStockInfo("600000", "SH.浦发银行");
  EXPECT_EQ(bar->titlelabel()->text(), "浦发银行 600000");
  press(bar->secondBtn());
  press(bar->thirdBtn());
  press(bar->firstBtn());
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnBtnPreStock", "OnBtnNextStock", "OnReturnBack"}));

  // A page that offers no operations still gets its buttons, but with no action attached, so a
  // press has nothing to call.
  auto silent = makeBar(8465, std::make_shared<TitlePage>());
  EXPECT_EQ(silent->secondBtn()->targetActionCount(), 0u);
  EXPECT_EQ(silent->firstBtn()->targetActionCount(), 0u);
}

TEST_F(TabletTitleBar, SetNTypeLaysOutAtOnce) {
  auto bar = makeBar(4096, nullptr, "报价");
  EXPECT_EQ(bar->pSearchBar(), nullptr);
  // No setFrame follows, so what appears here comes from setNType alone.
  bar->setNType(257);
  EXPECT_TRUE(shown(bar->firstBtn()));
  EXPECT_TRUE(shown(bar->pSearchBar()));
  EXPECT_FALSE(shown(bar->titlelabel()));
  bar->setTitle("新标题");
  EXPECT_EQ(bar->nsTitle(), "新标题");
  EXPECT_EQ(bar->titlelabel()->text(), "新标题") << "written into the hidden label";
}

TEST_F(TabletTitleBar, LeftTitleAreaAndFullScreenButton) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = std::make_shared<QZRUIBaseTitleView>();
  bar->setPDelegate(page);
  // The left view's width places both parts: the label fills all 210 points, and the button starts
  // at 210 - 40 = 170.
  bar->setNLeftViewWidth(210);
  bar->setTitle("沪深排行");
  bar->setFrame(Rect(0, 0, 1024, 64));
  bar->setNType(0x11100);
  ASSERT_TRUE(shown(bar->fullBtn()));
  EXPECT_EQ(bar->fullBtn()->frame(), Rect(170, 27, 30, 30));
  ASSERT_TRUE(shown(bar->leftTitlelabel()));
  EXPECT_EQ(bar->leftTitlelabel()->frame(), Rect(0, 20, 210, 44));
  EXPECT_EQ(bar->leftTitlelabel()->text(), "沪深排行");
  bar->setTitle("港股");
  EXPECT_EQ(bar->leftTitlelabel()->text(), "港股") << "a visible left area takes the title";
  press(bar->fullBtn());
  EXPECT_EQ(page->calls, std::vector<std::string>{"OnBtnFullScreen"});
  bar->setNType(0x11100);
  press(bar->fullBtn());
  EXPECT_EQ(page->calls.size(), 2u) << "attached again at layouts, but once";

  // Full-screen values 0 and 2-15 hide the button and the left area.
  for (int32_t type : {0x01100, 0x21100}) {
    bar->setNType(type);
    EXPECT_FALSE(shown(bar->fullBtn()));
    EXPECT_FALSE(shown(bar->leftTitlelabel()));
  }
}

TEST_F(TabletTitleBar, MissingFullScreenPictureGivesADefaultButton) {
  // Emptied before the bar is made, so the button finds no picture. It keeps its x of 170 but
  // becomes 44 by 44 and starts at y 20.
  gfx::ImageStore::shared().reset();
  auto bar = std::make_shared<QZRUIBaseTitleView>();
  bar->setNLeftViewWidth(210);
  bar->setNType(0x10000);
  bar->setFrame(Rect(0, 0, 1024, 64));
  EXPECT_EQ(bar->fullBtn()->frame(), Rect(170, 20, 44, 44));
}

TEST_F(TabletTitleBar, SearchFieldOpensTheSearchPageAndNeverTheKeyboard) {
  auto window = makeKeyWindow();
  auto bar = makeBar(257);
  // Unlike press, a tap is sent through the window, so the bar must be in it and laid out first.
  window->addSubview(bar);
  window->layoutIfNeeded();
  ui::SearchBar* field = bar->pSearchBar();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholder(), "代码或拼音");
  ASSERT_TRUE(ui::EventInjector::tapView(*field));
  EXPECT_FALSE(field->searchField()->isFirstResponder());
  ASSERT_EQ(hubMessages(), std::vector<int64_t>{3302});
  EXPECT_EQ(hub[0].wParam.asObject<ui::SearchBar>().get(), field);
}

TEST_F(TabletTitleBar, SearchFieldStaysWhileWantedAndMakesRoomForTheCloseButton) {
  auto bar = makeBar(257);
  ui::SearchBar* field = bar->pSearchBar();
  bar->setNType(0x1001);
  EXPECT_TRUE(shown(field)) << "a right field of 0 leaves it while it is wanted";
  bar->setBShowSearchBar(false);
  // The same type is set again so that a layout runs with the field no longer wanted.
  bar->setNType(0x1001);
  EXPECT_FALSE(shown(field));
  bar->setNType(257);
  EXPECT_FALSE(shown(field)) << "not wanted: the search types leave it alone";

  auto closing = std::make_shared<QZRUIBaseTitleView>();
  closing->setBHasCloseBtn(true);
  closing->setNType(257);
  closing->setFrame(Rect(0, 0, 1024, 64));
  // Without a close button the field ends 15 points from the edge; here it gives up 40 more and
  // ends at 969. The close button takes 992 to 1024.
  EXPECT_EQ(closing->pSearchBar()->frame().maxX(), 1024 - 55);
  EXPECT_EQ(closing->viewWithTag(4376)->frame(), Rect(992, 26, 32, 32));
}

TEST_F(TabletTitleBar, TabletOnlyActionsDoNothingHere) {
  // The page offers its operations, so the silence comes from the handlers themselves: called
  // directly on a tablet, these four reach neither page nor hub.
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = makeBar(257, page);
  bar->OnBtnSearch(nullptr);
  bar->OnBtnUserInfo(nullptr);
  bar->OnSetButton(nullptr);
  bar->onFunction(nullptr);
  EXPECT_TRUE(page->calls.empty());
  EXPECT_TRUE(hub.empty());
}

}  // namespace
