/*
 * Checks how a tab bar item takes its width, title colours and images from the shared profile, and
 * what it then draws. A test that needs a profile writes the plist and lets the shared profile
 * load it before building the item, because the colours and drawText are already set when the
 * constructor returns. Drawing goes to a recording context, whose operations are compared with
 * rects worked out by hand. The last test follows an item from its entry text through
 * CreateTabBarItem to a navigation controller inside a tab bar controller.
 */
#include "shell/qzr_ui_tab_bar_item.h"

#include <gtest/gtest.h>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/tab_bar_controller.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

class TabBarItemTest : public ShellTest {
protected:
  // The plist must be written first, since the first getShareInstance loads it. A test that writes
  // another profile afterwards has to call LoadTabBarItem itself.
  std::shared_ptr<QZRTabBarProfile> loadProfile(sys::Value options) {
    // One entry is needed even where no test looks at it: with an empty list the load ignores the
    // other keys and the defaults stay.
    options["qzrToolbar"] = toolbarEntries({"10001|home.png|home_sel.png|首页"});
    writeProfile("qzrTabBarProfile", options);
    return QZRTabBarProfile::getShareInstance();
  }
  static std::shared_ptr<QZRUITabBarItem> plainItem() {
    return std::make_shared<QZRUITabBarItem>("行情", nullptr, std::weak_ptr<sys::Object>(), "");
  }
};

TEST_F(TabBarItemTest, WidthTakesTheFixedIconWidthFromElevenOn) {
  struct Case {
    int fixedIconWidth;  // -1: no profile
    int defaultWidth;
    int width;
  };
  // The two limits differ: defaultWidth counts from 10 on, FixedIconWidth from 11 on, and the
  // fixed width wins when both count. So 10 / 80 gives 80, 11 / 80 gives 11, and 10 / 5 falls
  // through both to 64.
  const Case cases[] = {
      {-1, 0, 64}, {-1, 9, 64}, {-1, 10, 10}, {10, 80, 80}, {10, 5, 64}, {11, 80, 11}, {70, 5, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixedIconWidth << " / " << c.defaultWidth);
    if (c.fixedIconWidth >= 0) loadProfile({{"FixedIconWidth", c.fixedIconWidth}})->LoadTabBarItem();
    else ASSERT_EQ(QZRTabBarProfile::existingShareInstance(), nullptr);
    auto item = plainItem();
    item->defaultWidth = c.defaultWidth;
    EXPECT_EQ(item->GetWidth(), c.width);
  }
}

TEST_F(TabBarItemTest, TitleColoursBelowOneAreWhite) {
  auto none = plainItem();
  EXPECT_EQ(none->selectedColor, gfx::Color::white());
  EXPECT_FALSE(none->drawText);
  // DrawNameColor goes to the unselected title and DrawNameColorSel to the selected one.
  loadProfile({{"DrawNameColor", 0}, {"DrawNameColorSel", 0xFF0000}, {"DrawName", 1}});
  auto item = plainItem();
  EXPECT_EQ(item->unselectedColor, gfx::Color::white()) << "0 is not black";
  EXPECT_EQ(item->selectedColor, colorWithRGBULong(0xFF0000));
  EXPECT_TRUE(item->drawText);
  EXPECT_EQ(item->selectFont, 14);
  EXPECT_EQ(item->unselectFont, 14);
}

TEST_F(TabBarItemTest, TitleDrawsAtFifteenForSizeZeroAndOnlyWithDrawText) {
  auto item = plainItem();
  gfx::RecordingContext silent;
  item->DrawTitle(silent, gfx::Rect(0, 35, 64, 14), std::nullopt, 0);
  EXPECT_TRUE(silent.texts().empty());

  item->drawText = true;
  gfx::RecordingContext context;
  // Without a colour argument the title is filled white, even though no profile is loaded.
  item->DrawTitle(context, gfx::Rect(0, 35, 64, 14), std::nullopt, 0);
  auto texts = context.ops(gfx::DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "行情");
  EXPECT_EQ(texts[0].font.size, 15);
  EXPECT_EQ(texts[0].font.family, "HelveticaNeue");
  EXPECT_EQ(texts[0].textOptions.alignment, gfx::TextAlignment::Center);
  EXPECT_EQ(texts[0].textOptions.lineBreak, gfx::LineBreakMode::CharacterWrap);
  EXPECT_EQ(texts[0].state.fillColor, gfx::Color::white());
  EXPECT_EQ(texts[0].state.lineWidth, 3);
}

TEST_F(TabBarItemTest, DrawingPlacesImagesByTheProfileStyles) {
  loadProfile({{"DrawIconStyle", 2}, {"DrawSelectedStyle", 1}, {"DrawMiddleLine", 10}});
  auto item = plainItem();
  item->unselectedImage = registerImage("icon.png", 30, 20);
  item->selectedImage = registerImage("icon_sel.png", 24, 24);
  item->hightImage = registerImage("hl.png", 60, 8);
  item->backgroundImage = registerImage("bg.png", 64, 49);
  gfx::RecordingContext context;
  // The x values come out whole although the rect is 64.6 wide: the highlight sits at 64 + (64 -
  // 60) / 2 = 66 and the icon at 64 + (64 - 24) / 2 = 84. The shift of 2 moves the background up
  // to 10 - 2 = 8 and the icon down to 49 - 24 + 2 = 27, and leaves the highlight alone.
  item->DrawInRect(context, 2, gfx::Rect(64, 0, 64.6, 49), true);
  auto images = context.ops(gfx::DrawOp::Kind::Image);
  // Three images, not four: the last argument asks for the selected state, so the 30 by 20
  // unselected icon is left out. The order is back to front.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].rect, gfx::Rect(64, 8, 64, 49)) << "background at the middle line less the shift";
  EXPECT_EQ(images[1].rect, gfx::Rect(66, 0, 60, 8)) << "highlight at the top (style 1)";
  EXPECT_EQ(images[2].rect, gfx::Rect(84, 27, 24, 24)) << "selected icon bottom-aligned (style 2) plus the shift";
}

TEST_F(TabBarItemTest, CreatedItemCarriesTheEntryImagesAndSitsOnTheTabsController) {
  registerImage("hl.png", 60, 8);
  registerImage("home.png", 30, 30);
  registerImage("tab_bg.png", 64, 49);
  // The highlight comes from the profile, not from the entry text, so both items built below can
  // share it.
  loadProfile({{"HightImage", "hl.png"}});
  auto bare = QZRPageInfoItem::CreateByString("10001|home.png");
  auto item = CreateTabBarItem(*bare);
  EXPECT_EQ(item->title, "");
  EXPECT_EQ(item->selectedImage, nullptr);
  EXPECT_EQ(item->unselectedImage, nullptr) << "the normal icon is not given to the item";
  EXPECT_EQ(item->backgroundImage, nullptr);
  EXPECT_EQ(item->hightImage, imageQzrNamed("hl.png"));

  // The empty fifth field keeps the place of pRev1, so that tab_bg.png lands in the sixth field,
  // which names the background.
  auto full = CreateTabBarItem(*QZRPageInfoItem::CreateByString("10001|home.png|home.png|首页||tab_bg.png"));
  EXPECT_EQ(full->selectedImage, imageQzrNamed("home.png"));
  EXPECT_EQ(full->backgroundImage, imageQzrNamed("tab_bg.png"));

  auto nav = qzrUINavigationController::create(std::make_shared<ui::ViewController>());
  nav->setTabBarItem(full);
  EXPECT_EQ(nav->tabBarItemPtr(), full);
  EXPECT_EQ(dynamic_cast<QZRUITabBarItem*>(&nav->tabBarItem()), full.get());
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav}, false);
  EXPECT_EQ(tabs->viewControllers().front()->tabBarItemPtr(), full);
  nav->setTabBarItem(nullptr);
  EXPECT_NE(nav->tabBarItemPtr(), nullptr) << "a plain item again";
}

}  // namespace
