/*
 * Pins down the text helpers: lenient number and boolean readings, UTF-16 indexing over UTF-8
 * strings, splitting, replacing, trimming, case handling and UTF-8 validation. The number tests
 * run one table through four readings, then check the same rules for the other argument types. The
 * UTF-16 tests count in units, so a character outside the basic plane takes two positions, and
 * their results are again UTF-8. Many literals are spelled as hex bytes to make the exact encoding
 * visible.
 */
#include "platform/sys/text.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// One input with the result expected from each of the four readings. They may differ for the same
// text: "1e3" is 1 as an integer, which stops at the "e", but 1000 as a double.
struct Reading {
  const char* text;
  int i;
  long long ll;
  double d;
  bool b;
};

// The platform's readings of texts that callers meet: blanks, signs, trailing garbage,
// exponents, words, other scripts' digits, times of day.
const Reading kReadings[] = {
    {" 12abc", 12, 12, 12.0, true},
    {"-0", 0, 0, -0.0, false},
    {"+5", 5, 5, 5.0, true},
    {"1e3", 1, 1, 1000.0, true},
    {"YES", 0, 0, 0.0, true},
    {"yes", 0, 0, 0.0, true},
    {"true", 0, 0, 0.0, true},
    {"no", 0, 0, 0.0, false},
    {"NO", 0, 0, 0.0, false},
    {"", 0, 0, 0.0, false},
    {"\xD9\xA3", 0, 0, 0.0, false},  // Arabic-Indic digit three
    {"7:05", 7, 7, 7.0, true},
    {"\t\r\n 42", 42, 42, 42.0, true},
    {"\xE3\x80\x80" "8", 8, 8, 8.0, true},  // ideographic space first
    {"0", 0, 0, 0.0, false},
    {"007", 7, 7, 7.0, true},
    {"-7", -7, -7, -7.0, true},
    {"- 7", 0, 0, 0.0, false},
    {"+-5", 0, 0, 0.0, false},
    {"3.99", 3, 3, 3.99, true},
    {".5", 0, 0, 0.5, false},
    {"-.5e1x", 0, 0, -5.0, false},
    {"1.2.3", 1, 1, 1.2, true},
    {"0x1A", 0, 0, 0.0, false},
    {"inf", 0, 0, 0.0, false},
    {"abc", 0, 0, 0.0, false},
    {"2147483647", INT_MAX, 2147483647LL, 2147483647.0, true},
    {"2147483648", INT_MAX, 2147483648LL, 2147483648.0, true},
    {"-2147483648", INT_MIN, -2147483648LL, -2147483648.0, true},
    {"-2147483649", INT_MIN, -2147483649LL, -2147483649.0, true},
    {"99999999999999999999", INT_MAX, LLONG_MAX, 1e20, true},
    {"-9223372036854775808", INT_MIN, LLONG_MIN, -9223372036854775808.0, true},
    {"00y", 0, 0, 0.0, true},
    {"-t", 0, 0, 0.0, true},
};

TEST(TextReadings, TableOfTrickyInputs) {
  for (const auto& r : kReadings) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(sys::intValue(std::string_view(r.text)), r.i);
    // The integer readings clamp to their own range: "2147483648" gives INT_MAX as an int but
    // keeps its value as a long long.
    EXPECT_EQ(sys::longLongValue(std::string_view(r.text)), r.ll);
    // This comparison treats -0.0 and 0.0 as equal, so the sign of "-0" is checked in a separate
    // test.
    EXPECT_DOUBLE_EQ(sys::doubleValue(std::string_view(r.text)), r.d);
    // The rows fit one rule: after blanks, a sign and zeros, the next character must be 1 to 9, Y,
    // y, T or t. So "00y" and "-t" are true, while ".5" is false although its double is not zero.
    EXPECT_EQ(sys::boolValue(std::string_view(r.text)), r.b);
  }
}

TEST(TextReadings, DoubleOverflowIsHugeValAndNegativeZeroKeepsItsSign) {
  EXPECT_EQ(sys::doubleValue("1e400"), HUGE_VAL);
  EXPECT_EQ(sys::doubleValue("-1e400"), -HUGE_VAL);
  EXPECT_TRUE(std::signbit(sys::doubleValue("-0")));
}

TEST(TextReadings, StdStringAndCStringPickTheTextRules) {
  const std::string s = "12abc";
  EXPECT_EQ(sys::intValue(s), 12);
  EXPECT_EQ(sys::intValue("12abc"), 12);
  EXPECT_TRUE(sys::boolValue(std::string("y")));
  // The cast gives the null the C-string type; that reading answers 0 for it.
  EXPECT_EQ(sys::intValue(static_cast<const char*>(nullptr)), 0);
}

TEST(TextReadings, ValuesReadNumbersBooleansAndTexts) {
  using sys::Value;
  EXPECT_EQ(sys::intValue(Value(42)), 42);
  EXPECT_EQ(sys::intValue(Value(3.99)), 3);
  // Fractions are cut towards zero, so -3.99 gives -3, not -4.
  EXPECT_EQ(sys::intValue(Value(-3.99)), -3);
  EXPECT_EQ(sys::intValue(Value(1e12)), INT_MAX);
  EXPECT_EQ(sys::intValue(Value(5000000000LL)), INT_MAX);
  EXPECT_EQ(sys::longLongValue(Value(5000000000LL)), 5000000000LL);
  // The largest unsigned 64-bit number is clamped; a plain conversion to a signed type would turn
  // it into -1.
  EXPECT_EQ(sys::longLongValue(Value(18446744073709551615ULL)), LLONG_MAX);
  EXPECT_EQ(sys::intValue(Value(true)), 1);
  EXPECT_EQ(sys::intValue(Value(" 12abc")), 12);
  EXPECT_EQ(sys::intValue(Value()), 0);
  // An array reads as 0 even when its one element is a number.
  EXPECT_EQ(sys::intValue(Value::array({1})), 0);
  EXPECT_DOUBLE_EQ(sys::doubleValue(Value("1e3")), 1000.0);
  EXPECT_DOUBLE_EQ(sys::doubleValue(Value(7)), 7.0);
  EXPECT_TRUE(sys::boolValue(Value("YES")));
  EXPECT_FALSE(sys::boolValue(Value("no")));
  EXPECT_TRUE(sys::boolValue(Value(2)));
  EXPECT_FALSE(sys::boolValue(Value(0)));
  EXPECT_TRUE(sys::boolValue(Value(true)));
  EXPECT_FALSE(sys::boolValue(Value(nullptr)));
}

TEST(Utf16, LengthCountsUtf16Units) {
  EXPECT_EQ(sys::utf16Length(""), 0u);
  EXPECT_EQ(sys::utf16Length("abc"), 3u);
  EXPECT_EQ(sys::utf16Length("\xE4\xB8\xAD\xE6\x96\x87"), 2u);  // 中文
  EXPECT_EQ(sys::utf16Length("\xF0\x9F\x98\x80"), 2u);          // emoji: a surrogate pair
  // The literal is split because a hex escape takes in following hex digits, and "b" is one. The
  // same split appears in other literals here.
  EXPECT_EQ(sys::utf16Length("a\xFF" "b"), 3u);                 // invalid byte counts as one
}

TEST(Utf16, SubstringsNeverCutACharacter) {
  const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a 中 😀 z: units 0,1,2-3,4
  EXPECT_EQ(sys::utf16SubstringTo(text, 2), "a\xE4\xB8\xAD");
  EXPECT_EQ(sys::utf16SubstringTo(text, 3), "a\xE4\xB8\xAD");  // inside the pair: rounds down
  EXPECT_EQ(sys::utf16SubstringTo(text, 4), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(sys::utf16SubstringTo(text, 99), text);
  EXPECT_EQ(sys::utf16SubstringFrom(text, 1), "\xE4\xB8\xAD\xF0\x9F\x98\x80z");
  EXPECT_EQ(sys::utf16SubstringFrom(text, 4), "z");
  // A start past the end gives an empty text, and a length past the end is cut to what is there.
  EXPECT_EQ(sys::utf16SubstringFrom(text, 9), "");
  EXPECT_EQ(sys::utf16Substring(text, 1, 1), "\xE4\xB8\xAD");
  EXPECT_EQ(sys::utf16Substring(text, 2, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(sys::utf16Substring(text, 4, 100), "z");
  EXPECT_EQ(sys::utf16Substring(text, 1), "\xE4\xB8\xAD\xF0\x9F\x98\x80z");
  // Two units cover "a" with one byte and the next character with three, hence byte 4.
  EXPECT_EQ(sys::utf16ToByteOffset(text, 2), 4u);
}

TEST(Utf16, UnitsAtIndexesAndFind) {
  const std::string text = "a\xF0\x9F\x98\x80" "b";
  EXPECT_EQ(sys::utf16At(text, 0), u'a');
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D, and its
  // lower ten, 0x200, added to 0xDC00 give 0xDE00.
  EXPECT_EQ(sys::utf16At(text, 1), 0xD83D);
  EXPECT_EQ(sys::utf16At(text, 2), 0xDE00);
  EXPECT_EQ(sys::utf16At(text, 3), u'b');
  // The text has four units, so index 4 is past the end and reads as 0.
  EXPECT_EQ(sys::utf16At(text, 4), 0);
  // The position is in units: "b" is unit 3 although it is byte 5.
  EXPECT_EQ(sys::utf16Find(text, "b"), 3u);
  EXPECT_EQ(sys::utf16Find(text, "c"), std::nullopt);
  EXPECT_EQ(sys::utf16Find(text, ""), std::nullopt);
}

TEST(Utf16, RoundTripAndLoneSurrogates) {
  const std::string text = "x\xE4\xB8\xAD\xF0\x9F\x98\x80";
  EXPECT_EQ(sys::fromUtf16(sys::toUtf16(text)), text);
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  // A surrogate without its partner has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(sys::fromUtf16(std::u16string_view(lone, 3)), "a\xEF\xBF\xBD" "b");
}

TEST(TextSplit, KeepsEmptyPieces) {
  using V = std::vector<std::string>;
  // Two separators give three pieces, the last one empty. An empty text likewise gives one empty
  // piece, and an empty separator leaves the text whole.
  EXPECT_EQ(sys::split("a|b|", "|"), (V{"a", "b", ""}));
  EXPECT_EQ(sys::split("|a||b", "|"), (V{"", "a", "", "b"}));
  EXPECT_EQ(sys::split("", "|"), (V{""}));
  EXPECT_EQ(sys::split("abc", "|"), (V{"abc"}));
  EXPECT_EQ(sys::split("a&&b&&", "&&"), (V{"a", "b", ""}));
  EXPECT_EQ(sys::split("abc", ""), (V{"abc"}));
}

TEST(TextReplace, LiteralReplacement) {
  EXPECT_EQ(sys::replaceAll("a\\r\\nb\\r\\n", "\\r\\n", "\r\n"), "a\r\nb\r\n");
  // Inserted text is not searched again: three matches become six letters, where a rescan would
  // never end.
  EXPECT_EQ(sys::replaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(sys::replaceAll("abc", "", "x"), "abc");
}

TEST(TextTrim, GivenCharactersFromBothEnds) {
  EXPECT_EQ(sys::trim("<1a2b>", "<>"), "1a2b");
  EXPECT_EQ(sys::trim("<<>>", "<>"), "");
  EXPECT_EQ(sys::trim(" \r\n x y \n", " \r\n"), "x y");
  // The three bytes of the ideographic space count as one character to trim.
  EXPECT_EQ(sys::trim("\xE3\x80\x80\xE4\xB8\xAD\xE3\x80\x80", "\xE3\x80\x80"), "\xE4\xB8\xAD");
  EXPECT_EQ(sys::trim("abc", ""), "abc");
  EXPECT_EQ(sys::trimWhitespace("\t \xC2\xA0 text\r\n"), "text");
  // Trimming works on characters: a byte of a multi-byte character is not a match.
  EXPECT_EQ(sys::trim("\xE4\xB8\xAD", "\xAD"), "\xE4\xB8\xAD");
}

TEST(TextCase, CompareAndUpperCase) {
  EXPECT_TRUE(sys::equalsIgnoreCase("reqno", "REQNO"));
  EXPECT_TRUE(sys::equalsIgnoreCase("HsString", "HSSTRING"));
  EXPECT_FALSE(sys::equalsIgnoreCase("reqno", "reqn"));
  EXPECT_TRUE(sys::equalsIgnoreCase("\xC3\x84pfel", "\xC3\xA4PFEL"));  // Äpfel
  EXPECT_TRUE(sys::equalsIgnoreCase("\xE4\xB8\xAD", "\xE4\xB8\xAD"));
  // Case is folded before comparing; by raw bytes "a" (0x61) would sort after "A" (0x41) and the
  // sign would be reversed.
  EXPECT_LT(sys::compareIgnoreCase("abc", "ABD"), 0);
  EXPECT_GT(sys::compareIgnoreCase("b", "A"), 0);
  EXPECT_EQ(sys::compareIgnoreCase("", ""), 0);
  EXPECT_EQ(sys::toUpper("stockCode"), "STOCKCODE");
  // Upper case can add characters: the sharp s becomes two letters, so six characters turn into
  // seven.
  EXPECT_EQ(sys::toUpper("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_EQ(sys::toUpper("\xE8\x82\xA1" "code"), "\xE8\x82\xA1" "CODE");  // 股code
  EXPECT_EQ(sys::toLower("ABC\xC3\x84"), "abc\xC3\xA4");
}

TEST(TextUtf8, StrictValidation) {
  struct Case {
    // A std::string carries its length, so the case with a NUL in the middle is checked over all
    // three bytes.
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
      {std::string("a\0b", 3), true},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE4\xB8", false},          // cut
      {"\x80", false},              // stray continuation
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(sys::isValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
