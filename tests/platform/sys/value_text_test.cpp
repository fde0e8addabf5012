/*
 * Checks that reading text out of a loosely typed value gives "" for whatever has no text to
 * offer. One table drives both the lookups by key and the readings through a pointer, so the two
 * routes must agree.
 */
#include "platform/sys/value_text.h"

#include <gtest/gtest.h>

namespace {

// Both readings of one entry, by kind of value; "" wherever there is no text to read.
TEST(ValueText, EachKindOfEntryReadsAsTextOrNothing) {
  // "big" is the largest unsigned 64-bit number; read as signed it would print as -1.
  const sys::Value dict = {{"text", "12ab"},     {"empty", ""},        {"int", -42},
                           {"big", 18446744073709551615ULL},           {"real", 1.5},
                           {"flag", true},       {"null", nullptr},    {"list", {"a"}},
                           {"dict", {{"text", "inner"}}}};
  struct Case {
    const char* key;
    const char* text;
    const char* textOrInteger;
  };
  const Case cases[] = {
      {"text", "12ab", "12ab"},
      {"empty", "", ""},
      {"int", "", "-42"},
      {"big", "", "18446744073709551615"},
      {"real", "", ""},
      {"flag", "", ""},
      {"null", "", ""},
      {"list", "", ""},
      {"dict", "", ""},
      {"absent", "", ""},
      {"TEXT", "", ""},  // the key is exact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(sys::dictText(dict, c.key), c.text);
    EXPECT_EQ(sys::dictTextOrInteger(dict, c.key), c.textOrInteger);
    // An absent key becomes a null pointer here, which the pointer readings must answer with "" as
    // well.
    const auto it = dict.find(c.key);
    const sys::Value* found = it == dict.end() ? nullptr : &*it;
    EXPECT_EQ(sys::asText(found), c.text);
    EXPECT_EQ(sys::asTextOrInteger(found), c.textOrInteger);
  }
}

TEST(ValueText, ValuesThatAreNoDictionaryHaveNoEntries) {
  // An empty value, a text, a number and a list: a lookup by key must not throw on them.
  for (const sys::Value& notDict : {sys::Value(), sys::Value("text"), sys::Value(7), sys::Value::array({"text"})}) {
    EXPECT_EQ(sys::dictText(notDict, "text"), "");
    EXPECT_EQ(sys::dictTextOrInteger(notDict, "text"), "");
  }
}

}  // namespace
