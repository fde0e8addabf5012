/*
 * Checks how the tab bar profile is read from its plist: the parsing of one entry text, the choice
 * of file by skin and device, the conversion of loose value types, and the status numbers. The
 * profile is one shared object that loads when it is first fetched, so the tests set up files,
 * statuses and configuration before that call. After a later change of file, skin or device they
 * call LoadTabBarItem, which replaces the earlier values instead of adding to them.
 */
#include "shell/qzr_tab_bar_profile.h"

#include <gtest/gtest.h>

#include "core/qzr_skin.h"
#include "platform/ui/device.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

class TabBarProfileTest : public ShellTest {};

TEST_F(TabBarProfileTest, ItemTextsGiveTheirFields) {
  registerImage("quote.png", 30, 30);
  registerImage("quote_sel.png", 30, 30);
  registerImage("tab_bg.png", 64, 49);
  // The three flags say whether an image was found, not whether the text names one.
  struct Case {
    const char* text;
    uint32_t pageID;
    bool normal, selected, background;
    const char* name;
    const char* rev1;
    const char* rev2;
  };
  // The fields are page ID, normal image, selected image, name, pRev1 and pRev2, and a seventh is
  // ignored. The sixth serves twice: it is kept as text in pRev2 and looked up as the background
  // image. Spelled tab_bg.PNG it finds no image, but the text stays.
  const Case cases[] = {
      {"10005|quote.png|quote_sel.png|更多||", 0x10005, true, true, false, "更多", "", ""},
      {"10001", 0x10001, false, false, false, "", "", ""},
      {"|quote.png", 0, true, false, false, "", "", ""},
      {"g1|quote.png", 0, true, false, false, "", "", ""},
      {"0x10003|||资讯|资讯中心", 0x10003, false, false, false, "资讯", "资讯中心", ""},
      {"10002|quote.png|quote_sel.png|行情|综合排名|tab_bg.PNG", 0x10002, true, true, false, "行情", "综合排名",
       "tab_bg.PNG"},
      {"10002|quote.png|quote_sel.png|行情|综合排名|tab_bg.png|more", 0x10002, true, true, true, "行情", "综合排名",
       "tab_bg.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto item = QZRPageInfoItem::CreateByString(c.text);
    // An entry with no usable page ID still gives an item, with ID 0; the empty text below gives
    // null.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nPageID, c.pageID);
    EXPECT_EQ(item->ImgNormal != nullptr, c.normal);
    EXPECT_EQ(item->ImgSelected != nullptr, c.selected);
    EXPECT_EQ(item->ImgBackground != nullptr, c.background);
    EXPECT_EQ(item->nsPageName, c.name);
    EXPECT_EQ(item->pRev1, c.rev1);
    EXPECT_EQ(item->pRev2, c.rev2);
    EXPECT_EQ(item->nStatus, 0);
  }
  EXPECT_EQ(QZRPageInfoItem::CreateByString(""), nullptr);
  // A missing image keeps its name.
  auto missing = QZRPageInfoItem::CreateByString("10001|nothing.png|nothing_sel.png");
  EXPECT_EQ(missing->nsImgNormal, "nothing.png");
  EXPECT_EQ(missing->ImgNormal, nullptr);
  EXPECT_EQ(missing->nsImgSelected, "nothing_sel.png");
}

TEST_F(TabBarProfileTest, HexPageIDsReadHexDigitsAfterAnOptionalPrefixAndSaturate) {
  // Leading spaces are skipped and reading stops at the first character that is not a hex digit,
  // so "ffzz" gives 0xff and "0xg" gives 0. Nine digits do not fit in 32 bits, so "123456789"
  // gives the largest value instead of wrapping round.
  const std::pair<const char*, uint32_t> cases[] = {
      {"10001", 0x10001}, {"0x10003", 0x10003}, {"0X4000", 0x4000}, {"  1f", 0x1f},   {"ffzz", 0xff},
      {"g", 0},           {"", 0},              {"0x", 0},          {"0xg", 0},       {"123456789", 0xFFFFFFFF},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(qzrScanHexPageID(text), id) << text;
}

TEST_F(TabBarProfileTest, TheSkinChoosesTheProfile) {
  EXPECT_EQ(QZRTabBarProfile::profileNameForSkin(0), "qzrTabBarProfile");
  EXPECT_EQ(QZRTabBarProfile::profileNameForSkin(1), "qzrTabBarProfileForWhite");
  EXPECT_EQ(QZRTabBarProfile::profileNameForSkin(2), std::nullopt);

  // The two files differ in list length and in DrawName, so values left over from the first load
  // would show up after the second. The "0" is text on purpose and has to be read as a number.
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"10001", "10002"})}, {"DrawName", 1}});
  writeProfile("qzrTabBarProfileForWhite", {{"qzrToolbar", toolbarEntries({"10003"})}, {"DrawName", "0"}});
  auto profile = QZRTabBarProfile::getShareInstance();
  ASSERT_EQ(profile->ayTabBarItem.size(), 2u);
  EXPECT_EQ(profile->nDrawName, 1);
  qzrSetSkinIndex(1);
  // The new skin takes effect in the profile through this load, which picks the file name again.
  profile->LoadTabBarItem();
  ASSERT_EQ(profile->ayTabBarItem.size(), 1u);
  EXPECT_EQ(profile->ayTabBarItem[0]->nPageID, 0x10003u);
  EXPECT_EQ(profile->nDrawName, 0);
}

TEST_F(TabBarProfileTest, LoadedProfileTakesEveryKeyAndMissingOnesCountZero) {
  // Without a profile the defaults stand.
  auto profile = QZRTabBarProfile::getShareInstance();
  // Fetching the profile gives a usable object even when there is no file; it simply holds no
  // items.
  EXPECT_FALSE(profile->HaveTabBarItem());
  EXPECT_EQ(profile->nMaxDisplay, -1);
  EXPECT_EQ(profile->nDrawNameColor, -1);
  EXPECT_EQ(profile->nDrawNameColorSel, -1);
  EXPECT_EQ(profile->nSeperatorColor, 0u);

  registerImage("hl.png", 60, 4);
  // The values have mixed types on purpose. "70px" is read up to its last leading digit, 12.7 is
  // cut to 12, true counts as 1, and 16711680 is 0xFF0000 written in decimal. "255,0" gives red
  // 255 and green 0, and the absent blue counts 255.
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"10001", "10002"})},
                                    {"DrawNameColorSel", 16711680},
                                    {"FixedIconWidth", "70px"},
                                    {"MarginHead", 12.7},
                                    {"ShowSeperator", true},
                                    {"SeperatorColor", "255,0"},
                                    {"HightImage", "hl.png"}});
  profile->LoadTabBarItem();
  EXPECT_TRUE(profile->HaveTabBarItem());
  EXPECT_EQ(profile->nMaxDisplay, 0) << "no MaxDisplay: all tabs";
  EXPECT_EQ(profile->nDrawNameColor, 0) << "no DrawNameColor: white titles";
  EXPECT_EQ(profile->nDrawNameColorSel, 0xFF0000);
  EXPECT_EQ(profile->nFixedIconWidth, 70);
  EXPECT_EQ(profile->nMarginHead, 12);
  EXPECT_EQ(profile->nSeperator, 1);
  EXPECT_EQ(profile->nSeperatorColor, 0xFF00FFu) << "a missing component counts 255";
  EXPECT_NE(profile->imgHight, nullptr);

  // Empty texts leave the colour and the image as the defaults.
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"10001"})}, {"SeperatorColor", ""}, {"HightImage", ""}});
  // The load before this one left 0xFF00FF and an image, so this also shows that each load starts
  // again from the defaults.
  profile->LoadTabBarItem();
  EXPECT_EQ(profile->nSeperatorColor, 0u);
  EXPECT_EQ(profile->imgHight, nullptr);
  // An empty list loads nothing, and keeps the defaults.
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", sys::Value::array()}, {"MaxDisplay", 3}});
  // MaxDisplay 3 is not taken over, because the load gives up on the empty list before the other
  // keys count.
  profile->LoadTabBarItem();
  EXPECT_FALSE(profile->HaveTabBarItem());
  EXPECT_EQ(profile->nMaxDisplay, -1);
}

TEST_F(TabBarProfileTest, StatusKeysFollowTheArrayPositions) {
  sys::Value list = toolbarEntries({"10001", "10002", "10003"});
  // This entry lacks the expected key, so the load skips it and the item positions no longer match
  // the array positions.
  list[1] = sys::Value{{"other", "10002"}};
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", list}});
  // Key numbers start at 1, and values may be text or numbers.
  writeStatuses({{"tab1", "0"}, {"tab2", "3"}, {"tab3", 2}});
  auto profile = QZRTabBarProfile::getShareInstance();
  ASSERT_EQ(profile->ayTabBarItem.size(), 2u);
  EXPECT_EQ(profile->ayTabBarItem[0]->nStatus, 0);
  EXPECT_EQ(profile->ayTabBarItem[1]->nPageID, 0x10003u);
  EXPECT_EQ(profile->ayTabBarItem[1]->nStatus, 2) << "the third entry reads tab3";
  // A status reload keys by item position instead.
  profile->ReloadStatuses();
  // Page 0x10003 is now the second item, so the reload reads tab2, which is 3, where the load read
  // tab3, which is 2.
  EXPECT_EQ(profile->ayTabBarItem[1]->nStatus, 3);
  EXPECT_EQ(profile->GetTabItemIndexByID(0x10003), 1);
  EXPECT_EQ(profile->GetTabItemIndexByID(0x10004), -1);
}

TEST_F(TabBarProfileTest, NoConfigurationLoadsNothing) {
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"10001"})}});
  // The configuration has to go before the first fetch, since that fetch does the loading. The
  // plist is in place, so the empty result comes from the missing configuration alone.
  QZRCSystermConfig::freeShareClass();
  EXPECT_FALSE(QZRTabBarProfile::getShareInstance()->HaveTabBarItem());
}

TEST_F(TabBarProfileTest, TabletOverlayWinsOnTheTabletOnly) {
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"10001", "10002"})}}, "qzr_iphone.bundle");
  writeProfile("qzrTabBarProfile", {{"qzrToolbar", toolbarEntries({"1", "4", "100"})}}, "qzr_iphone.bundle",
               "ipad/plist");
  auto profile = QZRTabBarProfile::getShareInstance();
  EXPECT_EQ(profile->ayTabBarItem.size(), 2u) << "phone";
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  // Changing the idiom does not touch the loaded items; this load looks for the file again and now
  // finds the one under ipad/plist.
  profile->LoadTabBarItem();
  ASSERT_EQ(profile->ayTabBarItem.size(), 3u);
  EXPECT_EQ(profile->ayTabBarItem[2]->nPageID, 0x100u);
}

}  // namespace
