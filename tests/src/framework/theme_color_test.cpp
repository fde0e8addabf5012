#include "framework/qzr_theme_color.h"

#include <gtest/gtest.h>

#include "core/qzr_skin.h"
#include "platform/sys/shared_reset.h"

namespace {
class ThemeColor : public ::testing::Test {
protected:
  void SetUp() override { sys::SharedReset::resetAll(); }
  void TearDown() override { sys::SharedReset::resetAll(); }
};

gfx::Color rgb(int r, int g, int b) { return gfx::Color::rgb255(r, g, b); }
}  // namespace

TEST_F(ThemeColor, SkinIndexTakesOnlyZeroOrOneAndSetsTheDarkFlag) {
  EXPECT_EQ(qzrSkinIndex(), 0);
  EXPECT_EQ(qzrDarkSkinFlag(), 1);
  EXPECT_TRUE(qzrSetSkinIndex(1));
  EXPECT_EQ(qzrDarkSkinFlag(), 0);
  for (int bad : {2, -1, 7}) {
    EXPECT_FALSE(qzrSetSkinIndex(bad));
    EXPECT_EQ(qzrSkinIndex(), 1);
    EXPECT_EQ(qzrDarkSkinFlag(), 0);
  }
}

TEST_F(ThemeColor, GettersFollowTheSkinAtEachCall) {
  struct Case {
    const char* name;
    gfx::Color (*get)();
    gfx::Color dark, light;
  };
  const Case cases[] = {
      {"TableJY", qzrThemeColor::qzrThemeBackgroundColorTableJY, rgb(14, 16, 20), rgb(249, 249, 249)},
      {"Section", qzrThemeColor::qzrThemeBackgroundColorSection, rgb(41, 41, 41), rgb(241, 241, 241)},
      {"SectionText", qzrThemeColor::qzrThemeTextColorForSection, rgb(220, 220, 220), rgb(41, 41, 41)},
      {"Label", qzrThemeColor::qzrThemeTextColorLabel, gfx::Color::white(), rgb(34, 34, 34)},
      {"Button", qzrThemeColor::qzrThemeTextColorButton, gfx::Color::white(), gfx::Color::darkGrey()},
      {"ButtonSel", qzrThemeColor::qzrThemeTextColorButtonSel, rgb(56, 117, 197), gfx::Color::black()},
      {"Border", qzrThemeColor::qzrThemeBorderColor, rgb(41, 41, 41), rgb(232, 232, 232)},
      {"BorderLabel", qzrThemeColor::qzrThemeBorderColorLabel, rgb(48, 48, 48), rgb(242, 242, 242)},
      {"BorderEditor", qzrThemeColor::qzrThemeBorderColorEditor, rgb(48, 48, 48), rgb(232, 232, 232)},
      {"BorderGrid", qzrThemeColor::qzrThemeBorderColorGrid, rgb(43, 43, 43), rgb(204, 204, 204)},
      {"TagView", qzrThemeColor::qzrThemeBackgroundColorTagView, rgb(34, 35, 36), rgb(46, 52, 67)},
      {"ReportTitle", qzrThemeColor::qzrThemeTextColorReportTitle, gfx::Color::white(), gfx::Color::white()},
      {"HQTitleBack", qzrThemeColor::qzrThemeHQTitleBackColor, rgb(41, 41, 41), rgb(41, 41, 41)},
  };
  for (const Case& c : cases) {
    qzrSetSkinIndex(0);
    EXPECT_EQ(c.get(), c.dark) << c.name;
    qzrSetSkinIndex(1);
    EXPECT_EQ(c.get(), c.light) << c.name;
  }
  EXPECT_EQ(qzrThemeColor::qzrThemeGridColorString(), "242,242,242");
  qzrSetSkinIndex(0);
  EXPECT_EQ(qzrThemeColor::qzrThemeGridColorString(), "43,43,43");
  EXPECT_FALSE(qzrThemeColor::qzrThemeTextColorNormal().has_value());
}
