/*
 * Feeds sys::parseStringsTable its classic text, UTF-16 and property-list inputs and compares the
 * result with a flat object of keys and texts. A refused input gives a result that tests false,
 * which differs from the empty object returned for text without entries.
 */
#include "platform/sys/strings_table.h"

#include <gtest/gtest.h>

#include "platform/sys/plist.h"

using sys::Value;

namespace {

// Writes the byte order mark, then two bytes per unit: U+884C becomes 88 4C in big-endian order
// and 4C 88 in little-endian order.
std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

TEST(StringsTable, ClassicTextForm) {
  // The raw string passes the backslashes through to the parser, which has to decode them itself.
  // A key without a value stands for itself, as "alone" does.
  auto table = sys::parseStringsTable(R"(/* Function titles */
"Fuction:3200" = "行情";   // quotes
"Fuction:3800"="委托\"下单\"";
bare_key = bare.value;
"lines" = "a\nb\tc\\d\U4EA4\u6613";
"alone";
)");
  ASSERT_TRUE(table);
  EXPECT_EQ(*table, (Value{{"Fuction:3200", "行情"},
                           {"Fuction:3800", "委托\"下单\""},
                           {"bare_key", "bare.value"},
                           {"lines", "a\nb\tc\\d交易"},
                           {"alone", "alone"}}));
}

TEST(StringsTable, Utf16WithByteOrderMarkInBothOrders) {
  std::u16string_view text = u"\"Fuction:3200\" = \"行情\"; \"emoji\" = \"\U0001F600\";";
  for (bool bigEndian : {false, true}) {
    auto table = sys::parseStringsTable(utf16Bytes(text, bigEndian));
    ASSERT_TRUE(table) << bigEndian;
    EXPECT_EQ(*table, (Value{{"Fuction:3200", "行情"}, {"emoji", "\U0001F600"}}));
  }
  // After the mark one byte is left, half of a UTF-16 unit.
  EXPECT_FALSE(sys::parseStringsTable(std::string("\xFF\xFE\x22", 3)));
}

TEST(StringsTable, PropertyListFormOfTexts) {
  auto xml = sys::plistBytes(Value{{"Fuction:3200", "行情"}});
  auto bin = sys::plistBytes(Value{{"Fuction:3200", "行情"}}, sys::PlistFormat::Binary);
  EXPECT_EQ(sys::parseStringsTable(*xml), (Value{{"Fuction:3200", "行情"}}));
  EXPECT_EQ(sys::parseStringsTable(*bin), (Value{{"Fuction:3200", "行情"}}));
  // A well-formed property list is still refused when a value is a number.
  EXPECT_FALSE(sys::parseStringsTable(*sys::plistBytes(Value{{"n", 1}})));
}

TEST(StringsTable, MalformedTextIsRefusedAndEmptyTextIsAnEmptyTable) {
  for (const char* bad : {"\"a\" = \"b\"", "\"a\" = \"b", "/* open", "\"a\" = ;", "= \"b\";",
                          "\"a\" = \"\\U12\";", "\"a\" \"b\";"}) {
    EXPECT_FALSE(sys::parseStringsTable(bad)) << bad;
  }
  EXPECT_EQ(sys::parseStringsTable(""), Value::object());
  EXPECT_EQ(sys::parseStringsTable("  // only a comment"), Value::object());
}

}  // namespace
