/*
 * Exercises the property-string helpers, from splitting "key=value|" text into a table to turning
 * single values into typed results. The parsing and rectangle tests run through case tables and
 * print the failing input, while the others assert on the helpers directly. Expected tables are
 * compared whole, so an extra entry fails a case just as a missing one does. No state is shared
 * between tests.
 */
#include <gtest/gtest.h>

#include "controls/qzr_property_string.h"
#include "controls_fixture.h"

namespace {

struct ParseCase {
  const char* text;
  QzrPropertyTable expected;
};

TEST(PropertyStringTest, ParsesKeyValuePiecesWithLowerCaseKeysAndTheLastValueWinning) {
  // A piece splits at its first '=', so "url=x=y" keeps "x=y" as the value. A piece without '=' is
  // dropped, while an empty key or an empty value is kept, and spaces in a key are not trimmed.
  const ParseCase cases[] = {
      {"", {}},
      {"|||", {}},
      {"abc|", {}},
      {"a=1|a=2|", {{"a", "2"}}},
      {"A=1|a=2", {{"a", "2"}}},
      {"url=x=y|", {{"url", "x=y"}}},
      {"tag=|text=x", {{"tag", ""}, {"text", "x"}}},
      {" tag=1", {{" tag", "1"}}},
      {"=x", {{"", "x"}}},
      {"Title=Buy Now|RECT=1,2,3,4|", {{"title", "Buy Now"}, {"rect", "1,2,3,4"}}},
  };
  for (const auto& c : cases) {
    // The stale entry proves that parsing replaces the table's earlier contents, even for empty
    // text.
    QzrPropertyTable table{{"stale", "1"}};
    setqzrProperty(table, c.text);
    EXPECT_EQ(table, c.expected) << c.text;
  }
}

TEST(PropertyStringTest, PresenceRuleSkipsEmptyValues) {
  auto table = qzrParseProperty("tag=|text=x|");
  // An empty value and a missing key both give null here; only the raw lookup tells them apart.
  EXPECT_EQ(qzrPropertyValue(table, "tag"), nullptr);
  ASSERT_NE(qzrPropertyRaw(table, "tag"), nullptr);
  ASSERT_NE(qzrPropertyValue(table, "text"), nullptr);
  EXPECT_EQ(*qzrPropertyValue(table, "text"), "x");
  EXPECT_EQ(qzrPropertyValue(table, "missing"), nullptr);
}

TEST(PropertyStringTest, ValueFormsReadLeadingNumbersAndColours) {
  EXPECT_EQ(qzrPropertyInt("  -12abc"), -12);
  EXPECT_EQ(qzrPropertyInt("abc"), 0);
  // Too large a number is held at the 32-bit maximum instead of wrapping.
  EXPECT_EQ(qzrPropertyInt("99999999999"), 2147483647);
  EXPECT_TRUE(qzrPropertyFlag("-1"));
  EXPECT_FALSE(qzrPropertyFlag("abc"));
  EXPECT_DOUBLE_EQ(qzrPropertyNumber("12.5pt"), 12.5);
  EXPECT_DOUBLE_EQ(qzrPropertyNumber("50%"), 50);
  // A size of 0 falls back to 15 points.
  EXPECT_DOUBLE_EQ(qzrPropertyFontSize("0"), 15);
  EXPECT_DOUBLE_EQ(qzrPropertyFontSize("12"), 12);

  // Components left out read as 255 and unreadable ones as 0, so "red" gives 0, 255, 255.
  EXPECT_EQ(qzrPropertyColor("0,0"), gfx::Color::rgb255(0, 0, 255));
  EXPECT_EQ(qzrPropertyColor("red"), gfx::Color::rgb255(0, 255, 255));
  EXPECT_TRUE(qzrPropertyBackgroundColor("ClearColor").isClear());
  // The image suffix is case-sensitive: "bg.PNG" is read as a colour text.
  EXPECT_EQ(qzrPropertyBackgroundColor("bg.PNG"), gfx::Color::rgb255(0, 255, 255));
}

TEST(PropertyStringTest, AlignmentAndFlagLists) {
  EXPECT_EQ(qzrPropertyAlignment("right"), gfx::TextAlignment::Right);
  EXPECT_EQ(qzrPropertyAlignment("center"), gfx::TextAlignment::Center);
  // Names match by exact case unless the second argument is true.
  EXPECT_EQ(qzrPropertyAlignment("CENTER"), gfx::TextAlignment::Left);
  EXPECT_EQ(qzrPropertyAlignment("CENTER", true), gfx::TextAlignment::Center);
  // Flag names match in either case; empty and unknown pieces add no bits. The second argument
  // gives the starting bits, which are kept.
  EXPECT_EQ(qzrPropertyFlagList("ISNUMBER&nodot&&foo", 0), kQzrKeyIsNumber | kQzrKeyNoDot);
  EXPECT_EQ(qzrPropertyFlagList("issys", kQzrKeyNoAbc), kQzrKeyNoAbc | kQzrKeyIsSys);
}

struct RectCase {
  const char* value;
  gfx::Rect expected;
};

TEST(PropertyStringTest, RectanglesKeepDefaultsAndTakePercentagesOfTheirBases) {
  // The default rectangle comes first, then the bases for horizontal and vertical percentages. In
  // "5,10%,50%," y is 10% of 44 = 4.4, the width is 50% of 290 = 145, and the empty height keeps
  // 30. Unreadable text such as "x" gives 0, not the default.
  const QzrRectRule rule{gfx::Rect(10, 7, 290, 30), 290, 44};
  const RectCase cases[] = {
      {",,,", gfx::Rect(10, 7, 290, 30)},
      {"", gfx::Rect(10, 7, 290, 30)},
      {"10,20", gfx::Rect(10, 20, 290, 30)},
      {"0,0,100%,100%", gfx::Rect(0, 0, 290, 44)},
      {"5,10%,50%,", gfx::Rect(5, 4.4, 145, 30)},
      {"1,2,3,4,5", gfx::Rect(1, 2, 3, 4)},
      {"x,,,", gfx::Rect(0, 7, 290, 30)},
  };
  for (const auto& c : cases) {
    gfx::Rect r = qzrPropertyRect(c.value, rule);
    EXPECT_DOUBLE_EQ(r.origin.x, c.expected.origin.x) << c.value;
    EXPECT_DOUBLE_EQ(r.origin.y, c.expected.origin.y) << c.value;
    EXPECT_DOUBLE_EQ(r.size.width, c.expected.size.width) << c.value;
    EXPECT_DOUBLE_EQ(r.size.height, c.expected.size.height) << c.value;
  }
}

}  // namespace
