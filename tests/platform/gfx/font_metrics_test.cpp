/*
 * Checks font naming, line splitting and text measuring, the last through two implementations of
 * the same calls. FixedMetrics is plain arithmetic, so its results are compared exactly: a narrow
 * character is half the font size wide, a wide one the full size, and a line is 1.25 times the
 * size. PangoMetrics measures with real fonts, so its results are mostly held to ranges and
 * ratios. One test swaps the current metrics for a scope and checks that the swap ends with it.
 */
#include "platform/gfx/font_metrics.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace gfx {
namespace {

// The "-Bold" ending is taken off the family and kept as a flag, and name() puts it back.
TEST(FontTest, NamedFacesAndBold) {
  Font bold = Font::named("HelveticaNeue-Bold", 9);
  EXPECT_EQ(bold.family, "HelveticaNeue");
  EXPECT_TRUE(bold.bold);
  EXPECT_EQ(bold.name(), "HelveticaNeue-Bold");
  EXPECT_FALSE(Font::named("HelveticaNeue", 12).bold);
  EXPECT_TRUE(Font::boldSystem(13).bold);
  EXPECT_EQ(Font::system(14).family, Font::boldSystem(14).family);
  // The family list must name a CJK face even for a Latin font, or Chinese text would have no face
  // to be drawn from.
  EXPECT_NE(Font::named("HelveticaNeue", 12).installedFamilies().find("WenQuanYi Micro Hei"),
            std::string::npos);
}

// "\r\n" is one break, so the text gives a, b, c and d rather than five lines. A break at the end
// opens one more, empty line.
TEST(SplitLinesTest, AllBreakKinds) {
  auto lines = splitLines("a\r\nb\rc\nd");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "d");
  EXPECT_EQ(splitLines("x\n").size(), 2u);
}

// The width is that of the widest line. In the two-line row "100%" takes 4 x 5.5 = 22 and the four
// wide characters 4 x 11 = 44, so 44 is expected, with a height of 2 x 13.75 = 27.5. Empty text
// has no height at all, not that of one line.
TEST(FixedMetricsTest, SingleLineSizes) {
  FixedMetrics m;
  struct Case {
    const char* text;
    double size;
    Size expected;
  } cases[] = {
      {"999.99", 12, {36, 15}},
      {"\xe6\x96\xb0", 13, {13, 16.25}},                   // 新
      {"\xe5\x8d\x96" "5", 10, {15, 12.5}},                // 卖5
      {"\xe5\x8d\x96" "10", 10, {20, 12.5}},               // 卖10
      {"100%\r\n\xe4\xb8\xbb\xe5\x8a\x9b\xe6\xb5\x81\xe5\x85\xa5", 11, {44, 27.5}},  // 100%\r\n主力流入
      {"", 12, {0, 0}},
      {"\xc3\xa9", 10, {5, 12.5}},  // é is narrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(m.measure(c.text, Font::named("HelveticaNeue", c.size)), c.expected);
  }
  // Bold does not change the line height: 9 x 1.25 = 11.25.
  EXPECT_EQ(m.lineHeight(Font::named("HelveticaNeue-Bold", 9)), 11.25);
}

// The space at a break is not counted: "ab cd" within 20 breaks after "ab " and still reports 10.
// Character wrap puts "ab c" on the first line, which is 20. A height of 30 holds two lines (25)
// but not a third (37.5), and a height of 3 still gives one.
TEST(FixedMetricsTest, WrappingTable) {
  FixedMetrics m;
  Font f = Font::named("HelveticaNeue", 10);  // narrow 5, wide 10, line 12.5
  struct Case {
    const char* name;
    const char* text;
    // A height of 0 sets no limit.
    Size constraint;
    LineBreakMode mode;
    Size expected;
  } cases[] = {
      {"fits on one line", "ab cd", {100, 0}, LineBreakMode::WordWrap, {25, 12.5}},
      {"breaks after the space", "ab cd", {20, 0}, LineBreakMode::WordWrap, {10, 25}},
      {"long word breaks by character", "abcdefgh", {20, 0}, LineBreakMode::WordWrap, {20, 25}},
      {"character wrap ignores words", "ab cd", {20, 0}, LineBreakMode::CharacterWrap, {20, 25}},
      {"wide characters break anywhere", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", {25, 0},
       LineBreakMode::WordWrap, {20, 25}},
      {"height keeps whole lines", "a b c d", {5, 30}, LineBreakMode::WordWrap, {5, 25}},
      {"at least one line", "a b c d", {5, 3}, LineBreakMode::TruncatingTail, {5, 12.5}},
      {"explicit breaks", "ab\ncd", {100, 0}, LineBreakMode::WordWrap, {10, 25}},
      {"width capped", "\xe4\xb8\xad", {4, 0}, LineBreakMode::CharacterWrap, {4, 12.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.measureIn(c.text, f, c.constraint, c.mode), c.expected);
  }
  // "ab cd" is exactly 25 wide and an exact fit does not wrap, so only "ef" moves to a second
  // line.
  EXPECT_EQ(m.wrappedHeight("ab cd ef", f, 25), 25);
}

// The size shrinks in proportion to the width: at 20 the text is 40 wide, so a width of 30 gives
// 20 x 30 / 40 = 15. A width of 10 would ask for 5, which the lower limits stop.
TEST(FixedMetricsTest, FittingFontSizeShrinksToTheWidth) {
  FixedMetrics m;
  Font f = Font::named("HelveticaNeue", 20);
  EXPECT_EQ(m.fittingFontSize("abcd", f, 40, 8), 20);  // 4 x 10 fits
  EXPECT_EQ(m.fittingFontSize("abcd", f, 30, 8), 15);
  EXPECT_EQ(m.fittingFontSize("abcd", f, 10, 12), 12);  // never below the minimum asked for
  // Nor below the smallest readable size, whatever the caller allows.
  EXPECT_EQ(m.fittingFontSize("abcd", f, 10, 2), kSmallestTextSize);
  EXPECT_EQ(m.fittingFontSize("abcd", f, 10, 0), kSmallestTextSize);
  // A font already that small is left as it is.
  EXPECT_EQ(m.fittingFontSize("abcd", f.withSize(8), 10, 2), 8);
}

// The scope's end must put back what was current before, or later tests would measure with the
// fixed metrics. The shared pointer outlives the scope, so its address can still be compared
// afterwards.
TEST(FontMetricsTest, ScopedMetricsPutBackThePrevious) {
  auto fixed = std::make_shared<FixedMetrics>();
  {
    ScopedFontMetrics scope(fixed);
    EXPECT_EQ(&FontMetrics::current(), fixed.get());
  }
  EXPECT_NE(&FontMetrics::current(), fixed.get());
}

// GoogleTest builds a new fixture for each test, so measures kept by one test are not there in the
// next.
class PangoMetricsTest : public ::testing::Test {
 protected:
  PangoMetrics m;
};

// The limits are loose because the exact widths depend on the installed faces.
TEST_F(PangoMetricsTest, LatinAndCjkMeasureSanely) {
  Font f = Font::named("HelveticaNeue", 12);
  Size digits = m.measure("999.99", f);
  EXPECT_GT(digits.width, 15);
  EXPECT_LT(digits.width, 50);
  EXPECT_GT(m.lineHeight(f), 12);
  EXPECT_LT(m.lineHeight(f), 20);
  EXPECT_NEAR(digits.height, m.lineHeight(f), 0.5);
  // A CJK character is about one em wide, and drawn from the CJK face (not a fallback box).
  Size cjk = m.measure("\xe4\xb8\xbb\xe5\x8a\x9b\xe6\xb5\x81\xe5\x85\xa5", f);  // 主力流入
  // Four characters of one em at size 12 make 48.
  EXPECT_NEAR(cjk.width, 48, 4);
  EXPECT_GT(m.ascent(f), 6);
  EXPECT_LT(m.ascent(f), m.lineHeight(f));
}

TEST_F(PangoMetricsTest, WidthGrowsWithSizeAndBold) {
  Size small = m.measure("HelveticaNeue", Font::named("HelveticaNeue", 11));
  Size large = m.measure("HelveticaNeue", Font::named("HelveticaNeue", 22));
  EXPECT_NEAR(large.width, 2 * small.width, 0.1 * small.width);
  Size bold = m.measure("HelveticaNeue", Font::named("HelveticaNeue-Bold", 11));
  // Equal widths are accepted, so a bold face no wider than the regular one passes.
  EXPECT_GE(bold.width, small.width);
}

// Wrapping within 60 must give at least three lines. Adding a height of two lines and one point
// then cuts the result to two whole lines.
TEST_F(PangoMetricsTest, WrapsAndLimitsHeight) {
  Font f = Font::named("HelveticaNeue", 14);
  std::string text = "\xe4\xb8\x8a\xe8\xaf\x81\xe6\x8c\x87\xe6\x95\xb0 stock index rises today";
  double line = m.lineHeight(f);
  Size one = m.measure(text, f);
  Size wrapped = m.measureIn(text, f, {60, 0}, LineBreakMode::WordWrap);
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GE(wrapped.height, 3 * line - 1);
  EXPECT_EQ(m.wrappedHeight(text, f, 60), wrapped.height);
  Size limited = m.measureIn(text, f, {60, 2 * line + 1}, LineBreakMode::TruncatingTail);
  EXPECT_NEAR(limited.height, 2 * line, 1);
  // With room to spare, wrapping must change nothing, so the size equals the one-line measure
  // exactly.
  Size wide = m.measureIn(text, f, {1500, 1500}, LineBreakMode::WordWrap);
  EXPECT_EQ(wide, one);
  EXPECT_EQ(m.measure("", f), Size{});
}

// Measures are kept per font, text, constraint and mode: asked again in any order, each
// answers what a new metrics object answers for it alone.
TEST_F(PangoMetricsTest, KeptMeasuresMatchFreshOnes) {
  struct Case {
    std::string text;
    Font font;
    Size constraint;  // width 0 and height -1: the one-line measure
    LineBreakMode mode;
  };
  const std::string longText = "\xe4\xb8\x8a\xe8\xaf\x81 stock index rises today";
  const Case cases[] = {
      {"999.99", Font::named("HelveticaNeue", 12), {0, -1}, LineBreakMode::WordWrap},
      {"999.99", Font::named("HelveticaNeue", 13), {0, -1}, LineBreakMode::WordWrap},
      {"999.99", Font::named("HelveticaNeue-Bold", 12), {0, -1}, LineBreakMode::WordWrap},
      {"999.99", Font::named("Courier", 12), {0, -1}, LineBreakMode::WordWrap},
      {"999.990", Font::named("HelveticaNeue", 12), {0, -1}, LineBreakMode::WordWrap},
      {longText, Font::named("HelveticaNeue", 14), {0, -1}, LineBreakMode::WordWrap},
      {longText, Font::named("HelveticaNeue", 14), {60, 0}, LineBreakMode::WordWrap},
      {longText, Font::named("HelveticaNeue", 14), {80, 0}, LineBreakMode::WordWrap},
      {longText, Font::named("HelveticaNeue", 14), {60, 40}, LineBreakMode::WordWrap},
      {longText, Font::named("HelveticaNeue", 14), {60, 0}, LineBreakMode::CharacterWrap},
  };
  // A negative height selects the one-line measure, because 0 is already taken as "no height
  // limit".
  auto ask = [](const FontMetrics& metrics, const Case& c) {
    return c.constraint.height < 0 ? metrics.measure(c.text, c.font)
                                   : metrics.measureIn(c.text, c.font, c.constraint, c.mode);
  };
  // The first pass leaves a kept measure for each row. The second asks in reverse, so a key that
  // left out the size or the constraint, say, would hand one row another row's answer.
  for (const Case& c : cases) ask(m, c);
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    // The temporary PangoMetrics has kept nothing yet, so it has to measure afresh.
    EXPECT_EQ(ask(m, *it), ask(PangoMetrics(), *it))
        << it->text << " " << it->font.name() << " " << it->font.size << " " << it->constraint.width;
  }
  // Different keys did give different answers (so the comparison above means something).
  EXPECT_NE(ask(m, cases[0]), ask(m, cases[1]));
  // These two rows differ only in the constraint's width, 60 against 80.
  EXPECT_NE(ask(m, cases[6]), ask(m, cases[7]));
}

// The bytes FF and FE never occur in UTF-8. They must add width rather than be dropped or make the
// whole text fail, and the text must stay one line high.
TEST_F(PangoMetricsTest, InvalidUtf8MeasuresWithReplacementCharacters) {
  Font f = Font::named("HelveticaNeue", 12);
  Size bad = m.measure("ab\xff\xfe", f);
  EXPECT_GT(bad.width, m.measure("ab", f).width);
  EXPECT_NEAR(bad.height, m.lineHeight(f), 0.5);
  FixedMetrics fixed;
  EXPECT_EQ(fixed.measure("ab\xff", f).width, 6 + 6 + 12);  // U+FFFD counts as wide
}

}  // namespace
}  // namespace gfx
