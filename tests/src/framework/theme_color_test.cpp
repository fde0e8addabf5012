/*
 * Checks the colours and the ladder font that the theme hands out under its two skins, 0 (dark)
 * and 1 (light). The skin index is shared state that the getters read when they are called, so a
 * test sets the skin first and asks for the colour afterwards. Some colours are a fixed pair,
 * others are passed on from the shared chart settings and must follow a change made there. Where
 * the exact shade may vary, the tests measure contrast or compare channels instead. The last test
 * follows a colour object that knows which skin it was made under.
 */
#include "framework/qzr_theme_color.h"

#include <gtest/gtest.h>

#include "core/image_ext.h"
#include "core/qzr_skin.h"
#include "platform/sys/shared_reset.h"

namespace {
// The skin index and the black title flag outlive a test, and several tests end on skin 1.
// Resetting on both sides gives the next test the starting state that the first one spells out:
// index 0 with the flag set.
class ThemeColor : public ::testing::Test {
protected:
  void SetUp() override { sys::SharedReset::resetAll(); }
  void TearDown() override { sys::SharedReset::resetAll(); }
};

gfx::Color rgb(int r, int g, int b) { return gfx::Color::rgb255(r, g, b); }
}  // namespace

TEST_F(ThemeColor, SkinIndexTakesOnlyZeroOrOneAndSetsTheBlackTitleFlag) {
  EXPECT_EQ(qzrSkinIndex(), 0);
  EXPECT_TRUE(qzrBlackTitle());
  EXPECT_TRUE(qzrSetSkinIndex(1));
  EXPECT_FALSE(qzrBlackTitle());
  // A refused index must change nothing: the skin stays at 1 and the flag stays false, as the
  // accepted call above left them.
  for (int bad : {2, -1, 7}) {
    EXPECT_FALSE(qzrSetSkinIndex(bad));
    EXPECT_EQ(qzrSkinIndex(), 1);
    EXPECT_FALSE(qzrBlackTitle());
  }
  // The launch parameter may set the flag on its own; the next skin change sets it again.
  qzrSetBlackTitle(true);
  EXPECT_TRUE(qzrBlackTitle());
  EXPECT_EQ(qzrSkinIndex(), 1);
  // The index is already 1 here, yet the call must still succeed and clear the flag. A shortcut
  // that returns early on an unchanged index would leave the flag true.
  EXPECT_TRUE(qzrSetSkinIndex(1));
  EXPECT_FALSE(qzrBlackTitle());
}

TEST_F(ThemeColor, GettersFollowTheSkinAtEachCall) {
  struct Case {
    const char* name;
    gfx::Color (*get)();
    gfx::Color dark, light;
  };
  // Rows with the same colour twice, such as HQTitleBack or Editor, pin colours that must not
  // change with the skin.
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
      {"HQTableSelect", qzrThemeColor::qzrThemeHQTableSelectColor, rgb(56, 56, 56), rgb(56, 56, 56)},
      {"Editor", qzrThemeColor::qzrThemeBackgroundColorEditor, rgb(255, 255, 255), rgb(255, 255, 255)},
      {"EditorText", qzrThemeColor::qzrThemeTextColorEditor, gfx::Color::black(), gfx::Color::black()},
      {"TabBar", qzrThemeColor::qzrThemeTextColorTabBar, rgb(183, 183, 183), rgb(95, 95, 95)},
      {"SelectedRow", qzrThemeColor::qzrThemeTextColorSelectedRow, gfx::Color::white(), gfx::Color::white()},
      {"SegmentBar", qzrThemeColor::qzrThemeBackgroundColorSegmentBar, rgb(20, 20, 20), rgb(250, 250, 250)},
  };
  // The same function is called under both skins in turn, so a getter that kept its first result
  // would return the dark colour again and fail on the light one.
  for (const Case& c : cases) {
    qzrSetSkinIndex(0);
    EXPECT_EQ(c.get(), c.dark) << c.name;
    qzrSetSkinIndex(1);
    EXPECT_EQ(c.get(), c.light) << c.name;
  }
  // The loop above ends on skin 1, so the light value is checked first. The string is not simply
  // BorderGrid's colour: both give 43 on the dark skin, but on the light one this is 242 where
  // BorderGrid is 204.
  EXPECT_EQ(qzrThemeColor::qzrThemeGridColorString(), "242,242,242");
  qzrSetSkinIndex(0);
  EXPECT_EQ(qzrThemeColor::qzrThemeGridColorString(), "43,43,43");
  EXPECT_FALSE(qzrThemeColor::qzrThemeTextColorNormal().has_value());
}

#include "charts/qzr_tech_setting.h"
#include "core/qzr_systerm_config.h"
#include "framework_ui_fixture.h"

namespace {

// Tests that also use the chart settings, the configuration or registered pictures. They too need
// a fresh start: one of them ends with a blue rise colour on skin 1, while the title test reads a
// dark colour before it has chosen a skin.
class ThemeColorResources : public qzrtest::FrameworkUiTest {};

TEST_F(ThemeColorResources, ChartColoursForwardToTheChartSettingsInBothSkins) {
  struct Case {
    const char* name;
    gfx::Color (*get)();
    gfx::Color expected;
  };
  // One expected colour per row serves both skins, because these values come from the chart
  // settings and not from the skin.
  const Case cases[] = {
      {"HQ", qzrThemeColor::qzrThemeBackgroundColorHQ, rgb(27, 27, 27)},
      {"HideGrid", qzrThemeColor::qzrThemeHQHideGridColor, rgb(96, 96, 96)},
      {"Grid", qzrThemeColor::qzrThemeHQGridColor, rgb(40, 40, 40)},
      {"Balance", qzrThemeColor::qzrThemeHQBalanceColor, rgb(255, 255, 255)},
      {"Up", qzrThemeColor::qzrThemeHQUpColor, rgb(255, 64, 64)},
      {"Down", qzrThemeColor::qzrThemeHQDownColor, rgb(0, 187, 51)},
      {"KLineUp", qzrThemeColor::qzrThemeHQKLineUpColor, rgb(255, 0, 0)},
      {"KLineDown", qzrThemeColor::qzrThemeHQKLineDownColor, rgb(0, 255, 255)},
      {"Cursor", qzrThemeColor::qzrThemeHQCursorColor, rgb(255, 255, 255)},
      {"FixText", qzrThemeColor::qzrThemeHQFixTextColor, rgb(204, 204, 204)},
      {"AxisText", qzrThemeColor::qzrThemeHQAxisTextColor, rgb(255, 255, 204)},
      {"TipBack", qzrThemeColor::qzrThemeHQTipBackColor, rgb(17, 17, 17)},
      {"CursorBack", qzrThemeColor::qzrThemeHQCursorBackColor, rgb(27, 27, 27)},
      {"CursorText", qzrThemeColor::qzrThemeHQCursorTextColor, rgb(255, 255, 204)},
      {"ReportCell", qzrThemeColor::qzrThemeHQReportCellColor, rgb(27, 27, 27)},
      {"ReportCellEx", qzrThemeColor::qzrThemeHQReportCellColorEx, rgb(27, 27, 27)},
  };
  for (int skin : {0, 1}) {
    qzrSetSkinIndex(skin);
    for (const Case& c : cases) EXPECT_EQ(c.get(), c.expected) << c.name << " skin " << skin;
    EXPECT_EQ(qzrThemeColor::qzrThemeHQParamColors(), qzrTechSetting::getInstance().ayParamColors());
  }
  // A changed chart setting shows through at the next call.
  qzrTechSetting::getInstance().setUpColor(rgb(1, 2, 3));
  EXPECT_EQ(qzrThemeColor::qzrThemeHQUpColor(), rgb(1, 2, 3));
}

// Texts drawn in these colours on these backgrounds stay readable (WCAG's 4.5:1) in both skins.
// Backgrounds are the theme's own getters, so each case reads the skin it runs under.
TEST_F(ThemeColorResources, TextColoursReadOnTheBackgroundsTheyAreDrawnOn) {
  using Get = gfx::Color (*)();
  using T = qzrThemeColor;
  // Text and background are kept as functions, not colours, since the table is built before the
  // loop chooses a skin. Stored colours would all belong to the skin in force at that moment.
  struct Case {
    const char* what;
    Get text;
    Get background;
  };
  // A lambda without captures converts to a plain function pointer, so this fixed grey can stand
  // in the table beside the theme's getters.
  const Get darkestQuotePane = [] { return rgb(32, 32, 32); };
  const Case cases[] = {
      {"rising price on a quote pane", T::qzrThemeHQUpColor, T::qzrThemeBackgroundColorHQ},
      {"falling price on a quote pane", T::qzrThemeHQDownColor, T::qzrThemeBackgroundColorHQ},
      {"level price on a quote pane", T::qzrThemeHQBalanceColor, T::qzrThemeBackgroundColorHQ},
      {"rising price on the darkest quote pane", T::qzrThemeHQUpColor, darkestQuotePane},
      {"falling price on the darkest quote pane", T::qzrThemeHQDownColor, darkestQuotePane},
      {"chart labels on a quote pane", T::qzrThemeHQFixTextColor, T::qzrThemeBackgroundColorHQ},
      {"axis figures on a quote pane", T::qzrThemeHQAxisTextColor, T::qzrThemeBackgroundColorHQ},
      {"rising figure on a trade page", T::qzrThemeTextColorUp, T::qzrThemeBackgroundColorJY},
      {"falling figure on a trade page", T::qzrThemeTextColorDown, T::qzrThemeBackgroundColorJY},
      {"amount on a trade page", T::qzrThemeTextColorAmount, T::qzrThemeBackgroundColorJY},
      {"amount in a query table", T::qzrThemeTextColorAmount, T::qzrThemeBackgroundColorTableJY},
      {"rising figure in a query table", T::qzrThemeTextColorUp, T::qzrThemeBackgroundColorTableJY},
      {"falling figure in a query table", T::qzrThemeTextColorDown, T::qzrThemeBackgroundColorTableJY},
      {"rising figure on a news page", T::qzrThemeTextColorUp, T::qzrThemeBackgroundColorZX},
      {"falling figure on a news page", T::qzrThemeTextColorDown, T::qzrThemeBackgroundColorZX},
      {"labels on a page", T::qzrThemeTextColorLabel, T::qzrThemeBackgroundColor},
      {"section titles", T::qzrThemeTextColorForSection, T::qzrThemeBackgroundColorSection},
      {"codes and times on a page", T::qzrThemeTextColorMinor, T::qzrThemeBackgroundColor},
      {"codes and times in a query table", T::qzrThemeTextColorMinor, T::qzrThemeBackgroundColorTableJY},
      {"codes and times on a section row", T::qzrThemeTextColorMinor, T::qzrThemeBackgroundColorSection},
      {"button titles on a page", T::qzrThemeTintColor, T::qzrThemeBackgroundColor},
      {"plain button titles on a page", T::qzrThemeTextColorButton, T::qzrThemeBackgroundColor},
      {"typed text in an editor", T::qzrThemeTextColorEditor, T::qzrThemeBackgroundColorEditor},
      {"a login's segment titles on their band", T::qzrThemeTextColorLabel, T::qzrThemeBackgroundColorSegmentBar},
  };
  for (int skin : {0, 1}) {
    qzrSetSkinIndex(skin);
    for (const Case& c : cases) {
      const gfx::Color text = c.text(), background = c.background();
      // The margin is small for some pairs. By WCAG's formula the chart's red 255,64,64 gives
      // about 4.97 on the quote background's grey 27 and 4.70 on grey 32, but on grey 36 it would
      // already fall below 4.5. Lightening a pane slightly can therefore break this check.
      EXPECT_GE(gfx::contrastRatio(text, background), 4.5)
          << c.what << " in skin " << skin << ": " << std::hex << text.toRGB() << " on " << background.toRGB();
    }
  }
  qzrSetSkinIndex(0);
  // Selected rows are drawn from pictures, so their colours are typed in here as numbers. Nothing
  // ties them to the picture files: after a picture changes, its colour has to be measured again.
  EXPECT_GE(gfx::contrastRatio(T::qzrThemeTextColorMinor(), rgb(41, 59, 92)), 4.5) << "codes on a selected row";
  // The pictures behind some texts: the marked menu row's navy (its lightest line) on both
  // skins; the light skin's pale blue selected row (its darkest line), its pale tab bar and the
  // pale red mark of its chosen tab.
  for (int skin : {0, 1}) {
    // The line chosen from a picture is the hardest one for its text: white has the least contrast
    // with the lightest navy, and dark text has the least with the darkest pale blue.
    qzrSetSkinIndex(skin);
    EXPECT_GE(gfx::contrastRatio(T::qzrThemeTextColorSelectedRow(), rgb(48, 67, 102)), 4.5) << "skin " << skin;
  }
  qzrSetSkinIndex(1);
  EXPECT_GE(gfx::contrastRatio(T::qzrThemeTextColorMinor(), rgb(202, 219, 245)), 4.5) << "times on a selected row";
  EXPECT_GE(gfx::contrastRatio(T::qzrThemeTextColorTabBar(), rgb(241, 242, 245)), 4.5) << "tab names on the bar";
  EXPECT_GE(gfx::contrastRatio(T::qzrThemeTextColorTabBar(), rgb(240, 222, 222)), 4.5) << "the chosen tab's name";
  qzrSetSkinIndex(0);
}

// On the dark skin the figures on pages take the chart's colours unchanged; on the light skin
// they keep the hue (red up, green down, orange amounts) and follow a changed chart setting.
TEST_F(ThemeColorResources, RiseAndFallOnPagesKeepTheirMeaningInBothSkins) {
  auto& chart = qzrTechSetting::getInstance();
  qzrSetSkinIndex(0);
  EXPECT_EQ(qzrThemeColor::qzrThemeTextColorUp(), chart.upColor());
  EXPECT_EQ(qzrThemeColor::qzrThemeTextColorDown(), chart.downColor());
  EXPECT_EQ(qzrThemeColor::qzrThemeTextColorAmount(), gfx::Color::orange());

  qzrSetSkinIndex(1);
  const gfx::Color up = qzrThemeColor::qzrThemeTextColorUp(), down = qzrThemeColor::qzrThemeTextColorDown();
  const gfx::Color amount = qzrThemeColor::qzrThemeTextColorAmount();
  // By WCAG's formula the chart's 255,64,64 gives only about 3.3 on the light page's grey 249,
  // below the 4.5 asked for, so pages need a darker red there.
  EXPECT_NE(up, chart.upColor()) << "the dark skin's red does not read on white";
  // The hue is checked by comparing channels, which leaves the exact shade free. Red must be more
  // than twice green and twice blue; the chart's own red would pass with 255 against 2 x 64 = 128.
  EXPECT_GT(up.r, 2 * up.g);
  EXPECT_GT(up.r, 2 * up.b);
  EXPECT_GT(down.g, 2 * down.r);
  EXPECT_GT(down.g, down.b);
  // Orange lies between the two: red leads, green comes second and is still more than twice blue.
  // A red or a yellow-white would break one of the two conditions.
  EXPECT_GT(amount.r, amount.g);
  EXPECT_GT(amount.g, 2 * amount.b);
  EXPECT_NE(up, down);
  EXPECT_EQ(qzrThemeColor::qzrThemeHQUpColor(), chart.upColor()) << "quote panes stay dark and keep the chart's red";

  // Blue is far from the usual red, so a light skin that returned a fixed dark red would be found
  // out here. Pure blue already has a contrast of about 7.6 with the section's grey 241.
  chart.setUpColor(rgb(0, 0, 255));
  const gfx::Color changed = qzrThemeColor::qzrThemeTextColorUp();
  EXPECT_GT(changed.b, 2 * changed.r) << "a changed chart colour shows through, darkened if need be";
  // The section band is the harder ground for dark text: its light grey is 241, against 249 and
  // 255 for the page backgrounds.
  EXPECT_GE(gfx::contrastRatio(changed, qzrThemeColor::qzrThemeBackgroundColorSection()), 4.5);
}

TEST_F(ThemeColorResources, PageBackgroundsFollowTheSkinButTheQuoteBackgroundDoesNot) {
  struct Case {
    const char* name;
    gfx::Color (*get)();
    gfx::Color light;
  };
  const Case cases[] = {
      {"Page", qzrThemeColor::qzrThemeBackgroundColor, rgb(249, 249, 249)},
      {"JY", qzrThemeColor::qzrThemeBackgroundColorJY, rgb(249, 249, 249)},
      {"ZX", qzrThemeColor::qzrThemeBackgroundColorZX, rgb(255, 255, 255)},
      {"HQ", qzrThemeColor::qzrThemeBackgroundColorHQ, rgb(27, 27, 27)},
  };
  // The dark value is the same grey 27 for these four backgrounds, so the table holds the light
  // one alone. HQ is listed with 27 there as well, which shows that quote panes stay dark.
  for (const Case& c : cases) {
    qzrSetSkinIndex(0);
    EXPECT_EQ(c.get(), rgb(27, 27, 27)) << c.name;
    qzrSetSkinIndex(1);
    EXPECT_EQ(c.get(), c.light) << c.name;
  }
}

TEST_F(ThemeColorResources, TitleColourIsTheBarImageWhenPresentElseASkinColour) {
  // The plain colours have to be read before the picture is registered, since from then on the
  // getter returns the picture under both skins.
  EXPECT_EQ(qzrThemeColor::qzrThemeBackgroundColorTitle(), rgb(34, 35, 36));
  qzrSetSkinIndex(1);
  EXPECT_EQ(qzrThemeColor::qzrThemeBackgroundColorTitle(), rgb(35, 38, 52));
  auto image = registerImage("QZRnavbarbg.png", 4, 64);
  for (int skin : {0, 1}) {
    qzrSetSkinIndex(skin);
    gfx::Color c = qzrThemeColor::qzrThemeBackgroundColorTitle();
    // A pattern colour carries an image instead of channel values, so the check is that it holds
    // the very image registered above.
    ASSERT_TRUE(c.isPattern());
    EXPECT_EQ(c.pattern, image);
  }
}

TEST_F(ThemeColorResources, LadderFontTakesAPositiveWholeConfiguredSizeElseTheChartFont) {
  // Taken before a configuration exists and used as the expected result for the sizes that are
  // refused.
  const gfx::Font chartFont = qzrTechSetting::getInstance().drawTxtFont();
  EXPECT_EQ(qzrThemeFont::qzrThemeHQWudangFont(), chartFont) << "no configuration";
  auto config = QZRCSystermConfig::getShareClass();
  struct Case {
    sys::Value value;
    std::optional<double> size;
  };
  // Text and number are both accepted, as "13" and 15 show. Zero, a negative size and text that is
  // no number fall back to the chart font; since they follow the good sizes, a size left over from
  // an earlier row would be noticed.
  const Case cases[] = {
      {sys::Value("13"), 13}, {sys::Value(15), 15}, {sys::Value("0"), std::nullopt},
      {sys::Value("-4"), std::nullopt}, {sys::Value("big"), std::nullopt},
  };
  for (const Case& c : cases) {
    sys::Value dict = sys::Value::object();
    dict["fwudangfontsize"] = c.value;  // looked up ignoring letter case
    config->setPDict(dict);
    gfx::Font f = qzrThemeFont::qzrThemeHQWudangFont();
    if (c.size) {
      EXPECT_EQ(f, gfx::Font::named("HelveticaNeue", *c.size)) << c.value.dump();
    } else {
      EXPECT_EQ(f, chartFont) << c.value.dump();
    }
  }
}

}  // namespace

// Texts on the skin's pictures: the finance rows' colour reads on the report rows' picture in
// both skins and is the fixed text colour itself on the dark skin's rows (the control); the
// tab titles read on the tab picture, white on both skins as on the dark one.
TEST_F(ThemeColor, TextsOnTheSkinsPicturesRead) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    // Both pictures are asked for again after the skin is set, because the row colour measured
    // below must belong to the skin being tested.
    auto band = imageQzrNamed("QZRReportContentBG.png");
    auto tab = imageQzrNamed("QZRTabButtonBg.png");
    ASSERT_TRUE(band && tab);
    // The middle pixel stands for the whole picture. Integer division keeps the index inside it: a
    // width of 5 gives column 2, a width of 1 gives column 0.
    const gfx::Color row = band->pixel(band->pixelWidth() / 2, band->pixelHeight() / 2);
    const gfx::Color tabMiddle = tab->pixel(tab->pixelWidth() / 2, tab->pixelHeight() / 2);
    EXPECT_GE(gfx::contrastRatio(qzrThemeColor::qzrThemeTextColorReportRow(), row), 4.5);
    EXPECT_GE(gfx::contrastRatio(qzrThemeColor::qzrThemeTextColorTabButton(), tabMiddle), 4.5);
    EXPECT_EQ(qzrThemeColor::qzrThemeTextColorTabButton(), gfx::Color::white());
    if (skin == 0) EXPECT_EQ(qzrThemeColor::qzrThemeTextColorReportRow(), qzrThemeColor::qzrThemeHQFixTextColor());
  }
}

// A colour made by the skin is made again after a skin change while the view still shows it;
// one set otherwise since, or the same skin, gives nothing.
TEST_F(ThemeColor, SkinColourIsMadeAgainOnlyWhileItIsShown) {
  qzrSkinColour colour(&qzrThemeColor::qzrThemeBackgroundColor);
  // The object notes the colour it made and the skin it was made for; renewed() is then told the
  // colour the view shows now and compares both.
  const gfx::Color dark = colour.colour();
  EXPECT_FALSE(colour.renewed(dark)) << "the same skin";
  qzrSetSkinIndex(1);
  // The view still shows the dark colour and the skin has changed, so a new colour comes back.
  // This call also moves the object's memory to skin 1, which is why the next one returns nothing.
  EXPECT_EQ(colour.renewed(dark), rgb(249, 249, 249));
  EXPECT_FALSE(colour.renewed(rgb(249, 249, 249))) << "made for this skin already";
  qzrSetSkinIndex(0);
  // Red is not the colour this object made last, so somebody else set it, and a skin change must
  // not overwrite it.
  EXPECT_FALSE(colour.renewed(gfx::Color::red())) << "a colour set since stays";
  qzrSetSkinIndex(1);
  EXPECT_FALSE(colour.renewed(gfx::Color::red()));
  EXPECT_FALSE(qzrSkinColour().renewed(dark)) << "no colour from the skin";
}
