// Chart settings: defaults, the stored values and their rules, parameter sets, font sizes.
#include <gtest/gtest.h>

#include <fstream>

#include "chart_test_util.h"
#include "core/qzr_utility.h"
#include "platform/gfx/color.h"

namespace charttest {
namespace {

// Checks the shared chart settings: the values of a fresh start, how stored values override them,
// and what is written back. The settings are one instance that reads its stored dictionary when it
// is created, so anything that should affect it, such as the file or the device type, is put in
// place before getInstance. Tests that change the store afterwards call resetForTests and fetch
// the instance again. The moving-average count, the parameter set 1900 and its title belong
// together, and several tests check that they move as one.
class TechSetting : public PaneTest {
protected:
  // Writes a stored settings dictionary, then makes the instance read it.
  qzrTechSetting& loadWith(const sys::Value& stored) {
    // Saving has to come before the reset and the new getInstance, otherwise the instance would be
    // built from the old store.
    EXPECT_TRUE(qzrSaveDictionaryPlist(stored, "qzrCustomSetting"));
    qzrTechSetting::resetForTests();
    return qzrTechSetting::getInstance();
  }
};

TEST_F(TechSetting, DefaultsForAFreshHome) {
  auto& s = qzrTechSetting::getInstance();
  EXPECT_EQ(s.nRequestTimer(), 5);
  EXPECT_EQ(s.nKLineChuQuan(), 0u);
  EXPECT_EQ(s.nTechCustomDay(), 2u);
  EXPECT_EQ(s.nTechCustomMin(), 3u);
  EXPECT_EQ(s.nDateMargin(), 6);
  EXPECT_EQ(s.nMenuType(), 0);
  EXPECT_EQ(s.nAutoTestServer(), 1);
  EXPECT_EQ(s.nAutoUseFastServer(), 1);
  // The count limits the placeholders in the title, not the parameters: set 1900 keeps five
  // periods while its title shows three.
  EXPECT_EQ(s.getTechParamSettingMAnum(), 3);
  EXPECT_EQ(*s.paramSet(1900)->kindName(), "MA(%d,%d,%d)");
  EXPECT_EQ(s.paramSet(1902)->ayParams(), (std::vector<int32_t>{9, 12, 26}));
  EXPECT_FALSE(s.paramSet(1901).has_value());
  EXPECT_EQ(s.drawTxtSize(), 12.5);
  EXPECT_EQ(s.reportTxtSize(), 15);
}

// The whole table of default parameter sets (a phone): title, lines, labels, parameters,
// and no set for the IDs that have none.
TEST_F(TechSetting, DefaultParameterSets) {
  // valueNums can be smaller than the number of names or parameters, as for 1900 with 3 against 5,
  // so the three are compared separately.
  struct Row {
    int32_t id;
    const char* kindName;
    int32_t valueNums;
    std::vector<std::string> names;
    std::vector<int32_t> params;
  };
  const Row table[] = {
      {1900, "MA(%d,%d,%d)", 3, {"%d", "%d", "%d", "%d", "%d"}, {5, 10, 20, 60, 120}},
      {1902, "", 3, {"MACD(%d,%d,%d)", "DIF", "DEA"}, {9, 12, 26}},
      {1914, "KDJ(%d)", 3, {"K", "D", "J"}, {9}},
      {1912, "RSI(%d,%d)", 3, {"%d", "%d", "%d"}, {6, 12, 24}},
      {1913, "", 1, {"WR(%d)"}, {10}},
      {1917, "BOLL(%d,%d)", 3, {"MID", "UP", "LOW"}, {20, 2}},
      {1903, "DMI(%d)", 4, {"+DI", "-DI", "ADX", "ADXR"}, {7}},
      {1904, "DMA(%d,%d)", 2, {"DMA", "AMA"}, {10, 50}},
      {1905, "TRIX(%d,%d)", 2, {"TRIX", "TMA"}, {12, 20}},
      {1919, "EXPMA(%d,%d)", 2, {"%d", "%d"}, {12, 50}},
      {1906, "BRAR(%d,%d)", 2, {"BR", "AR"}, {26}},
      {1920, "CR(%d,%d,%d,%d,%d)", 5, {"CR", "A", "B", "C", "D"}, {26, 10, 20, 40, 62}},
      {1907, "VR(%d)", 1, {" "}, {24}},
      {1908, "OBV", 1, {" "}, {}},
      {1909, "ASI", 1, {" "}, {}},
      {1910, "EMV(%d,%d)", 2, {"EMV", "EMVA"}, {14, 9}},
      {1911, "WVAD(%d)", 1, {" "}, {6}},
      {1921, "SAR(%d)", 4, {" ", " ", " ", " "}, {4}},
      {1915, "CCI(%d)", 1, {" "}, {14}},
      {1916, "ROC(%d)", 1, {" "}, {12}},
      {1918, "BIAS(%d,%d,%d)", 3, {"%d", "%d", "%d"}, {6, 12, 24}},
  };
  const auto& s = qzrTechSetting::getInstance();
  // The loop only looks up IDs in the table, so this size check is what catches an extra set.
  EXPECT_EQ(s.techParamSetting().size(), std::size(table));
  for (const Row& r : table) {
    SCOPED_TRACE(r.id);
    const auto set = s.paramSet(r.id);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->kindName().value_or("<none>"), r.kindName);
    EXPECT_EQ(set->valueNums(), r.valueNums);
    EXPECT_EQ(set->ayNames(), r.names);
    EXPECT_EQ(set->ayParams(), r.params);
  }
  for (int32_t id : {1901, 1922, 1923}) EXPECT_FALSE(s.paramSet(id).has_value()) << id;
}

TEST_F(TechSetting, DefaultColours) {
  const auto& s = qzrTechSetting::getInstance();
  // Splits 0xRRGGBB into its three bytes, so 0xFF8400 becomes 255, 132, 0.
  const auto hex = [](uint32_t v) {
    return gfx::Color::rgb255(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
  };
  std::vector<gfx::Color> lines;
  for (uint32_t v : {0xFFFFFFu, 0xFFFF00u, 0xFF00FFu, 0x00FF00u, 0x5A96FFu, 0xFF8400u, 0x00E600u}) lines.push_back(hex(v));
  EXPECT_EQ(s.ayParamColors(), lines);
  const std::pair<const char*, std::pair<gfx::Color, uint32_t>> table[] = {
      {"up", {s.upColor(), 0xFF4040}},           {"down", {s.downColor(), 0x00BB33}},
      {"balance", {s.balanceColor(), 0xFFFFFF}}, {"kLineUp", {s.kLineUpColor(), 0xFF0000}},
      {"kLineDown", {s.kLineDownColor(), 0x00FFFF}}, {"sum", {s.sumColor(), 0x11FFFF}},
      {"background", {s.backgroundColor(), 0x1B1B1B}}, {"grid", {s.gridColor(), 0x282828}},
      {"cursor", {s.cursorColor(), 0xFFFFFF}},   {"hideGrid", {s.hideGridColor(), 0x606060}},
      {"fixTxt", {s.fixTxtColor(), 0xCCCCCC}},   {"axisTxt", {s.axisTxtColor(), 0xFFFFCC}},
      {"tipBack", {s.tipBackColor(), 0x111111}},
  };
  for (const auto& [name, colour] : table) EXPECT_EQ(colour.first, hex(colour.second)) << name;
  // Index 6 is the last of the seven line colours; indexes outside the list give white instead of
  // failing.
  EXPECT_EQ(s.getparamcolor(6), hex(0x00E600));
  EXPECT_EQ(s.getparamcolor(7), gfx::Color::white());
  EXPECT_EQ(s.getparamcolor(-1), gfx::Color::white());
}

TEST_F(TechSetting, TabletStartsWithFiveAveragesAndLargerText) {
  // The device type is set before the instance is fetched because the defaults depend on it.
  // Drawing text grows from 12.5 to 15, while report text is 14.5 against 15 on the phone.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto& s = qzrTechSetting::getInstance();
  EXPECT_EQ(s.getTechParamSettingMAnum(), 5);
  EXPECT_EQ(*s.paramSet(1900)->kindName(), "MA(%d,%d,%d,%d,%d)");
  EXPECT_EQ(s.drawTxtSize(), 15);
  EXPECT_EQ(s.reportTxtSize(), 14.5);
}

TEST_F(TechSetting, StoredValuesAndTheirRules) {
  struct Case { const char* key; const char* stored; int64_t expected; };
  // A stored DateMargin of 0 or less becomes 30, not the 6 of a fresh start, while the custom day
  // and minute fall back to their defaults of 2 and 3. Text that is no number reads as 0, but an
  // empty text keeps the default of 5. Keys match regardless of case.
  for (const Case& c : {Case{"DateMargin", "0", 30}, Case{"DateMargin", "-4", 30}, Case{"DateMargin", "9", 9},
                        Case{"TechCustomDay", "0", 2}, Case{"TechCustomMin", "0", 3},
                        Case{"TechCustomMin", "15", 15}, Case{"RequestTimer", "abc", 0},
                        Case{"requesttimer", "8", 8}, Case{"RequestTimer", "", 5}}) {
    auto& s = loadWith({{c.key, c.stored}});
    const std::string key = c.key;
    // Both spellings of the timer key end in the last branch, so a new key in the table needs its
    // own branch here.
    const int64_t got = key == "DateMargin" ? s.nDateMargin()
                        : key == "TechCustomDay" ? static_cast<int64_t>(s.nTechCustomDay())
                        : key == "TechCustomMin" ? static_cast<int64_t>(s.nTechCustomMin())
                                                 : s.nRequestTimer();
    EXPECT_EQ(got, c.expected) << c.key << "=" << c.stored;
  }
}

TEST_F(TechSetting, SaveAndRestore) {
  auto& s = qzrTechSetting::getInstance();
  s.setNAutoUseFastServer(0);
  // Any nonzero value is expected to come back as 1: 7 is set, "1" is stored and 1 is read.
  s.setNKLineChuQuan(7);
  s.setTechParamSettingMAnum(4);
  s.SaveData();

  const auto stored = qzrLoadDictionaryPlist("qzrCustomSetting");
  ASSERT_TRUE(stored);
  // Numbers are stored as strings, also inside the nested parameter sets.
  EXPECT_EQ((*stored)["KLineChuQuan"], "1");
  EXPECT_EQ((*stored)["TechParamSetting"]["1900"]["valueNums"], "4");

  // Without this reset the checks below would only see the values still in memory, not the ones
  // read from the store.
  qzrTechSetting::resetForTests();
  auto& again = qzrTechSetting::getInstance();
  EXPECT_EQ(again.nAutoUseFastServer(), 0);
  EXPECT_EQ(again.nKLineChuQuan(), 1u);
  EXPECT_EQ(*again.paramSet(1900)->kindName(), "MA(%d,%d,%d,%d)");
  EXPECT_EQ(again.getTechParamSettingMAnum(), 4);
}

// Nothing is merged from the default set: the stored one has no valueNums or title, so they read
// as 0 and absent instead of 3 and "".
TEST_F(TechSetting, StoredSetReplacesTheDefaultWhole) {
  auto& s = loadWith({{"TechParamSetting", {{"1902", {{"ayParams", {5, 8}}, {"ayNames", {"X"}}}}}}});
  const auto macd = s.paramSet(1902);
  ASSERT_TRUE(macd);
  EXPECT_EQ(macd->ayParams(), (std::vector<int32_t>{5, 8}));
  EXPECT_EQ(macd->ayNames(), (std::vector<std::string>{"X"}));
  EXPECT_EQ(macd->valueNums(), 0);
  EXPECT_FALSE(macd->kindName().has_value());
  EXPECT_EQ(s.paramSet(1914)->ayParams(), (std::vector<int32_t>{9}));  // others stay
}

TEST_F(TechSetting, CorruptedFileGivesTheDefaults) {
  // The file is cut off inside a key and written directly, past the normal save. The temporary
  // stream closes at the end of this statement, so the text is on disk before the settings are
  // read. DateMargin is then 6, the fresh default, not the 30 used for a bad stored value.
  std::ofstream(documents() / "qzrCustomSetting.plist") << "<plist><dict><key>RequestTimer";
  auto& s = qzrTechSetting::getInstance();
  EXPECT_EQ(s.nRequestTimer(), 5);
  EXPECT_EQ(s.nDateMargin(), 6);
}

// Only 1 to 5 are accepted. 0 and 6 are ignored, not clamped, so the count stays at 3; an accepted
// count also rewrites the title.
TEST_F(TechSetting, MovingAverageCount) {
  auto& s = qzrTechSetting::getInstance();
  s.setTechParamSettingMAnum(0);
  s.setTechParamSettingMAnum(6);
  EXPECT_EQ(s.getTechParamSettingMAnum(), 3);
  s.setTechParamSettingMAnum(1);
  EXPECT_EQ(*s.paramSet(1900)->kindName(), "MA(%d)");
}

// The stored size stays 0 and only the font made from it falls back to 15. A line is 1.25 times
// the font size high, here 18.75.
TEST_F(TechSetting, FontSizeZeroDrawsAtFifteen) {
  auto& s = qzrTechSetting::getInstance();
  s.setDrawTxtSize(0);
  EXPECT_EQ(s.drawTxtSize(), 0);
  EXPECT_EQ(s.drawTxtFont().size, 15);
  EXPECT_EQ(s.chinaTxtSize().height, 15 * 1.25);
}

TEST_F(TechSetting, ParamColours) {
  auto& s = qzrTechSetting::getInstance();
  EXPECT_EQ(s.getparamcolor(1), gfx::Color::fromHex(0xFFFF00));
  EXPECT_EQ(s.getparamcolor(-1), gfx::Color::white());
  EXPECT_EQ(s.getparamcolor(7), gfx::Color::white());
}

// Each line's legend text ("MA120=6.29") is drawn in the line's colour on the chart: it reads on
// the chart's own background and on the darker one the application sets at start-up.
TEST_F(TechSetting, LineColoursReadOnTheChartBackgrounds) {
  auto& s = qzrTechSetting::getInstance();
  const gfx::Color backgrounds[] = {s.backgroundColor(), gfx::Color::fromHex(0x202020)};
  for (const gfx::Color& background : backgrounds) {
    for (std::size_t k = 0; k < s.ayParamColors().size(); ++k) {
      // 4.5 is the minimum contrast WCAG AA asks for normal-size text. A new line colour or
      // background has to keep this ratio for every pair.
      EXPECT_GE(gfx::contrastRatio(s.ayParamColors()[k], background), 4.5)
          << "line " << k << " on #" << std::hex << background.toRGB();
    }
  }
}

}  // namespace
}  // namespace charttest

namespace {

// Surplus parameters are ignored, so the 60 does not appear. Only %d is replaced: other sequences
// such as %s or the %R in "W%R" are copied as they are, and %% becomes a single percent sign.
TEST(ParamTitle, PlaceholdersFilledInOrderWithZeroForMissingOnes) {
  struct Case { const char* format; std::vector<int32_t> params; const char* text; };
  for (const Case& c : {Case{"MA(%d,%d,%d)", {5, 10, 20, 60}, "MA(5,10,20)"},
                        Case{"BRAR(%d,%d)", {26}, "BRAR(26,0)"},
                        Case{"W%R", {10}, "W%R"},
                        Case{"%s%n%x 100%%", {1}, "%s%n%x 100%"},
                        Case{"", {}, ""}}) {
    EXPECT_EQ(qzrFormatParamTitle(c.format, c.params), c.text) << c.format;
  }
}

}  // namespace
