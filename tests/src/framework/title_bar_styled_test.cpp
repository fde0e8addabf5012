// The phone bar laid out from a style text and the "qzrUINavTitleSetting" setting, and the
// hand-laid title forms.
#include <gtest/gtest.h>

#include "platform/sys/plist.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/window.h"
#include "title_bar_fixture.h"

namespace {

using gfx::Rect;
using qzrtest::shown;
using qzrtest::TitlePage;

// Checks the bar that is assembled from a style text, then the older bar whose forms are laid out
// by direct calls. A style has five codes: left button, previous arrow, kind of title, next arrow
// and right button. Button codes are looked up in the setting returned here, which gives a
// picture, a background picture or a caption, while 09 leaves its place empty. The same text can
// mean two things: 00 is the search button in the last place but a plain title in the middle one.
// Presses and taps are checked through the calls the owner page records.
sys::Value buttonSetting() {
  sys::Value s = sys::Value::object();
  s["10"] = {{"bkimage", "QZRnavbarbackbg.png"}};
  s["00"] = {{"image", "QZRnavbarsearch.png"}};
  s["11"] = {{"image", "QZRArrow_Left.png"}};
  s["12"] = {{"image", "QZRArrow_Right.png"}};
  s["20"] = {{"title", "交易"}, {"bkimage", "TallBack.png"}};
  s["21"] = {{"bkimage", "NormalBack.png"}};
  return s;
}

class StyledTitleBar : public qzrtest::TitleBarTest {
protected:
  // Setting, owner and style go in before the type and the frame, since both of those lay the bar
  // out and need the other three. Tests that depend on picture sizes must register their pictures
  // before calling this.
  std::shared_ptr<QZRUIBaseTitleView> styledBar(const std::string& style, const std::shared_ptr<TitlePage>& page) {
    auto bar = std::make_shared<QZRUIBaseTitleView>();
    bar->setDicttitle(buttonSetting());
    bar->setPDelegate(page);
    bar->setNsType(style);
    bar->setNType(8465);
    bar->setFrame(Rect(0, 0, 320, 64));
    return bar;
  }
};

TEST_F(StyledTitleBar, SettingIsReadFromTheDocumentsCopy) {
  // The file is written before the bar exists, and setDicttitle is not called, so the setting can
  // only come from the documents folder. A fresh bar starts with type 1.
  ASSERT_TRUE(sys::writePlist(documents() / "qzrUINavTitleSetting.plist", buttonSetting()));
  QZRUIBaseTitleView bar;
  EXPECT_EQ(bar.dicttitle(), buttonSetting());
  EXPECT_EQ(bar.nType(), 1);
}

TEST_F(StyledTitleBar, DefaultCodesGiveLeftAndRightButtonsAroundAPlainTitle) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = styledBar("10|09|00|09|00", page);
  bar->setTitle("行情");
  EXPECT_EQ(bar->firstBtn(), nullptr) << "the type-driven layout does not run";
  ASSERT_TRUE(shown(bar->firstTitleBtn()));
  ASSERT_TRUE(shown(bar->secondTitleBtn()));
  EXPECT_EQ(bar->firstTitleBtn()->tag(), 10);
  // The buttons keep 2 points from the sides and are centred in the height: (64 - 30) / 2 = 17,
  // and 320 - 30 - 2 = 288 on the right. The title fills the gap from 32 to 288, which is 256
  // wide.
  EXPECT_EQ(bar->firstTitleBtn()->frame(), Rect(2, 17, 30, 30));
  EXPECT_EQ(bar->secondTitleBtn()->frame(), Rect(288, 17, 30, 30));
  EXPECT_EQ(bar->preTitleBtn(), nullptr);
  EXPECT_EQ(bar->nextTitleBtn(), nullptr);
  ASSERT_TRUE(shown(bar->titleLab()));
  EXPECT_EQ(bar->titleLab()->frame(), Rect(32, 14.5, 256, 35));
  EXPECT_EQ(bar->titleLab()->text(), "行情");
  EXPECT_FALSE(shown(bar->topLab()));
  press(bar->firstTitleBtn());
  press(bar->secondTitleBtn());
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnReturnBack", "OnBtnSearch"}));

  // Missing codes take their defaults.
  auto shortStyle = styledBar("10", page);
  EXPECT_TRUE(shown(shortStyle->secondTitleBtn()));
  EXPECT_EQ(shortStyle->preTitleBtn(), nullptr);
}

TEST_F(StyledTitleBar, StockTitleStepsToNeighboursFromEitherHalf) {
  auto window = makeKeyWindow();
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = styledBar("10|11|01|12|00", page);
  window->addSubview(bar);
  // Each arrow sits 10 points inside its outer button: 32 + 10 = 42 on the left, 288 - 10 - 10 =
  // 268 on the right. The title takes what is left between them, from 52 to 268.
  EXPECT_EQ(bar->preTitleBtn()->frame(), Rect(42, 22, 10, 20));
  EXPECT_EQ(bar->nextTitleBtn()->frame(), Rect(268, 22, 10, 20));
  // The two tap areas meet at the middle of the bar, x 160. The left one starts 5 points before
  // its arrow and the right one ends where the search button begins, so neither covers an outer
  // button.
  EXPECT_EQ(bar->preHideBtn()->frame(), Rect(37, 0, 123, 64));
  EXPECT_EQ(bar->nextHideBtn()->frame(), Rect(160, 0, 128, 64));
  EXPECT_EQ(bar->titleLab()->frame(), Rect(52, 14.5, 216, 35));

  // Until a stock is set the halves take no taps.
  ASSERT_TRUE(ui::EventInjector::tapPoint({120, 32}));
  EXPECT_TRUE(page->calls.empty());

  bar->setCurrentStockInfo("600000", "SH.浦发银行");
  EXPECT_EQ(bar->topLab()->text(), "浦发银行");
  EXPECT_EQ(bar->bottomLab()->text(), "600000");
  EXPECT_TRUE(shown(bar->topLab()) && shown(bar->bottomLab()));
  ASSERT_TRUE(ui::EventInjector::tapPoint({120, 32}));
  ASSERT_TRUE(ui::EventInjector::tapPoint({200, 32}));
  // x 46 lies on the arrow itself (42 to 52), inside the left tap area as well, and must still
  // give a single call.
  ASSERT_TRUE(ui::EventInjector::tapPoint({46, 32}));
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnBtnPreStock", "OnBtnNextStock", "OnBtnPreStock"}));

  // A new title stops the halves again.
  bar->setTitle("个股");
  page->calls.clear();
  ASSERT_TRUE(ui::EventInjector::tapPoint({120, 32}));
  EXPECT_TRUE(page->calls.empty());
}

TEST_F(StyledTitleBar, ButtonsTakeTheirPictureSizeAtHalfForTallPictures) {
  // 120 by 88 is halved to 60 by 44, while a picture 44 high keeps its full size.
  registerImage("TallBack.png", 120, 88);
  registerImage("NormalBack.png", 40, 44);
  auto bar = styledBar("20|09|00|09|21", std::make_shared<TitlePage>());
  EXPECT_EQ(bar->firstTitleBtn()->frame().size, gfx::Size(60, 44));
  EXPECT_EQ(bar->firstTitleBtn()->currentTitle(), "交易");
  EXPECT_EQ(bar->secondTitleBtn()->frame().size, gfx::Size(40, 44));

  // A code without an entry: a new button without picture keeps a zero frame.
  auto bare = styledBar("77|09|00|09|09", std::make_shared<TitlePage>());
  // With no height, the button is centred at 64 / 2 = 32.
  EXPECT_EQ(bare->firstTitleBtn()->frame(), Rect(2, 32, 0, 0));
  EXPECT_EQ(bare->firstTitleBtn()->currentTitle(), "");
}

TEST_F(StyledTitleBar, RepeatedLayoutsAttachEachActionOnce) {
  auto bar = styledBar("10|11|01|12|00", std::make_shared<TitlePage>(qzrtest::allOwnerOps()));
  // Each setFrame is meant as one more layout of the same buttons. If a layout added its action
  // again, one press would call the page several times.
  for (int i = 0; i < 3; ++i) bar->setFrame(Rect(0, 0, 320, 64));
  for (ui::Button* b : {bar->firstTitleBtn(), bar->secondTitleBtn(), bar->preTitleBtn(), bar->nextTitleBtn(),
                        bar->preHideBtn(), bar->nextHideBtn()}) {
    EXPECT_EQ(b->targetActionCount(), 1u);
  }
}

TEST_F(StyledTitleBar, ImageTitleSpansTheSpaceBetweenTheButtons) {
  auto bar = styledBar("10|09|02|09|00", std::make_shared<TitlePage>());
  EXPECT_FALSE(shown(bar->titleLab()));
  ASSERT_NE(bar->titleImage(), nullptr);
  // Unlike the text title, which is 35 high and centred, the image view takes the full height of
  // the bar.
  EXPECT_EQ(bar->titleImage()->frame(), Rect(32, 0, 256, 64));
  auto logo = registerImage("Logo.png", 90, 30);
  bar->setTitleWithImage(logo);
  EXPECT_EQ(bar->titleImage()->image(), logo);
}

TEST_F(StyledTitleBar, TabletOrEmptyStyleBehavesAsTheTypeDrivenBar) {
  auto phone = styledBar("", std::make_shared<TitlePage>());
  EXPECT_TRUE(shown(phone->firstBtn()));
  EXPECT_EQ(phone->firstTitleBtn(), nullptr);
  phone->setCurrentStockInfo("600000", "SH.浦发银行");
  EXPECT_EQ(phone->titlelabel()->viewWithTagAs<ui::Label>(39030)->text(), "浦发银行");

  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto tablet = std::make_shared<QZRUIBaseTitleView>();
  // The style is set just as on a phone, but the tablet ignores it: type 257 alone decides, giving
  // the back button and the search field.
  tablet->setNsType("10|09|00|09|00");
  tablet->setNType(257);
  tablet->setFrame(Rect(0, 0, 1024, 64));
  tablet->setTitle("行情");
  EXPECT_TRUE(shown(tablet->firstBtn()));
  EXPECT_TRUE(shown(tablet->pSearchBar()));
  EXPECT_EQ(tablet->firstTitleBtn(), nullptr);
  EXPECT_EQ(tablet->titleLab(), nullptr);
}

// ---- hand-laid forms

class HandLaidTitle : public qzrtest::TitleBarTest {};

TEST_F(HandLaidTitle, PhoneListTitleAddsAStockThroughThePage) {
  registerImage("QZRAddButton.png", 30, 30);
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = std::make_shared<QZRUIBaseTitleViewOld>(Rect(0, 0, 320, 64), 513);
  bar->setPDelegate(page);
  bar->setTitle("自选股");
  bar->DealWithReportTitle_iphone(Rect(0, 20, 320, 44));
  // Both buttons keep 5 points from the sides, so the add button starts at 320 - 30 - 5 = 285. The
  // title is centred at (320 - 150) / 2 = 85, and rows start at 20 + (44 - 30) / 2 = 27.
  EXPECT_EQ(bar->viewWithTag(4371)->frame(), Rect(5, 27, 30, 30));
  auto* title = bar->viewWithTagAs<ui::Label>(4369);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->frame(), Rect(85, 27, 150, 30));
  EXPECT_EQ(title->text(), "自选股");
  EXPECT_EQ(bar->viewWithTag(3302)->frame(), Rect(285, 27, 30, 30));
  press(bar->viewWithTag(3302));
  press(bar->viewWithTag(4371));
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnBtnAddStock", "OnReturnBack"}));
}

TEST_F(HandLaidTitle, TabletDetailTitleMakesTheEditButtonOnlyForType260) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = std::make_shared<QZRUIBaseTitleViewOld>(Rect(0, 0, 1024, 64), 8465);
  bar->setPDelegate(page);
  bar->setNLeftViewWidth(210);
  bar->setNsStockCode("600000");
  bar->setNsStockName("浦发银行");
  bar->DealWithDetailTitle(Rect(0, 20, 1024, 44));
  EXPECT_EQ(bar->viewWithTag(4374), nullptr);
  // The title is centred at (1024 - 200) / 2 = 412, and the arrows start 15 points before it and 5
  // points after it. The back button follows the left view instead: 210 - 40 = 170.
  EXPECT_EQ(bar->viewWithTag(4370)->frame(), Rect(412, 24.5, 200, 35));
  EXPECT_EQ(bar->viewWithTagAs<ui::Label>(4370)->text(), "浦发银行 600000");
  EXPECT_EQ(bar->viewWithTag(4371)->frame(), Rect(170, 27, 30, 30));
  EXPECT_EQ(bar->viewWithTag(4372)->frame(), Rect(397, 24.5, 20, 35));
  EXPECT_EQ(bar->viewWithTag(4373)->frame(), Rect(617, 24.5, 20, 35));

  bar->setNType(260);
  bar->DealWithDetailTitle(Rect(0, 20, 1024, 44));
  ASSERT_NE(bar->viewWithTag(4374), nullptr);
  EXPECT_EQ(bar->viewWithTag(4374)->frame(), Rect(5, 26, 50, 32));
  bar->setNType(8465);
  // Going back to another type neither removes the edit button nor moves it, even with a new rect.
  // It also still works: its press reports 3303 to the hub, not to the page.
  bar->DealWithDetailTitle(Rect(100, 20, 900, 44));
  EXPECT_EQ(bar->viewWithTag(4374)->frame(), Rect(5, 26, 50, 32)) << "left where it was";
  press(bar->viewWithTag(4374));
  EXPECT_EQ(hubMessages(), std::vector<int64_t>{3303});
}

TEST_F(HandLaidTitle, SearchFieldIsPlacedFromTheRectWidthAlone) {
  auto bar = std::make_shared<QZRUIBaseTitleViewOld>();
  bar->DealSearchBar(Rect(100, 10, 600, 44));
  ASSERT_NE(bar->pSearchBar(), nullptr);
  // x is 600 - 160 - 15 = 425; the rect's own x of 100 is not added. Once the field is not wanted,
  // a further call leaves the old frame as it was.
  EXPECT_EQ(bar->pSearchBar()->frame(), Rect(425, 18, 160, 28));
  bar->setBShowSearchBar(false);
  bar->DealSearchBar(Rect(0, 0, 300, 44));
  EXPECT_EQ(bar->pSearchBar()->frame(), Rect(425, 18, 160, 28));
}

}  // namespace
