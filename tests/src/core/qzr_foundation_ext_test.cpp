/*
 * Checks helpers that call methods by name, read and edit dictionaries tolerantly, change arrays
 * and measure time within a UTC day. Calls by name look up a hook registered for the target's
 * class, so the fixture registers hooks first and clears them afterwards. The dictionary setters
 * ignore missing values, and the getters ignore letter case. The array helpers are checked both on
 * dynamic values and on plain string lists.
 */
#include "core/qzr_foundation_ext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_reset.h"

namespace {

using sys::Param;
using sys::Value;

// ---- Calls by name ----

class Link : public sys::Object {
public:
  // Hooks are registered under this text, so it must equal the class name given to Hooks::add in
  // the fixture.
  std::string className() const override { return "QzrExtTestLink"; }
  std::vector<std::string> calls;
};

// Hooks outlive a single test, so TearDown clears them, and the shared state is reset on both
// sides.
class CallsByName : public ::testing::Test {
protected:
  void SetUp() override {
    sys::SharedReset::resetAll();
    sys::Hooks::add<Link>("QzrExtTestLink", "SetCommToken", [](Link& l) { l.calls.push_back("token"); });
    sys::Hooks::add<Link>("QzrExtTestLink", "addQzrCommHead:", [](Link& l, const Param& dict) {
      l.calls.push_back("head");
      // Writes into the caller's own dictionary; the test reads "Client" back from the request it
      // passed. The null check covers arguments that hold no value.
      if (Value* v = dict.asValue()) (*v)["Client"] = "qzr";
      return Param(1);
    });
    sys::Hooks::add<Link>("QzrExtTestLink", "callback:withParams:",
                          [](Link& l, const Param& a, const Param& b) {
                            return Param(a.asText() + "/" + b.asText());
                          });
  }
  void TearDown() override {
    sys::Hooks::reset();
    sys::SharedReset::resetAll();
  }
};

TEST_F(CallsByName, CallsTheNamedHookWithItsArguments) {
  Link link;
  auto none = qzrperformSelector(link, "SetCommToken");
  // Two layers of absence: an engaged optional means a hook was found and ran, and the Param
  // inside is none because this hook returns nothing.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isNone());

  Param request = Param::dictionary(Value::object());
  auto answer = qzrperformSelector(link, "addQzrCommHead:", request);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->asInt(), 1);
  EXPECT_EQ((*request.asValue())["Client"], "qzr");

  auto two = qzrperformSelector(&link, "callback:withParams:", Param("a"), Param("b"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->asText(), "a/b");
  // The two-argument hook records nothing in calls, so only the first two names appear, in call
  // order.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"token", "head"}));
}

TEST_F(CallsByName, AbsentNameOrNullTargetAnswersNothingAndDoesNothing) {
  Link link;
  // Here the optional itself is empty, unlike a hook that ran without a result. Callers can use
  // that to detect an unsupported name.
  EXPECT_EQ(qzrperformSelector(link, "AddJYCommHeaderEx:withTokenType:", Param(1), Param(2)),
            std::nullopt);
  EXPECT_EQ(qzrperformSelector(link, "qzrTradeLogin:", Param("x")), std::nullopt);
  EXPECT_EQ(qzrperformSelector(static_cast<sys::Object*>(nullptr), "SetCommToken"), std::nullopt);
  EXPECT_TRUE(link.calls.empty());
  // A hook of another class is not this class's hook.
  sys::Object plain;
  EXPECT_EQ(qzrperformSelector(plain, "SetCommToken"), std::nullopt);
}

// ---- Tolerant dictionaries ----

TEST(TolerantDictionary, NilIgnoringSettersKeepTheExistingEntry) {
  Value dict = {{"Action", "46"}};
  // A null value, an empty optional and a null C string all count as nil. Nil leaves the old entry
  // alone; it neither erases it nor stores a null.
  setQzrValue(dict, "Action", Value());
  setQzrValue(dict, "Action", std::optional<std::string>());
  setQzrObject(dict, "Action", static_cast<const char*>(nullptr));
  setQzrObject(dict, "Action", std::optional<Value>());
  EXPECT_EQ(dict, (Value{{"Action", "46"}}));

  setQzrValue(dict, "Action", "100");
  setQzrValue(dict, "Reqno", std::string("7=1"));
  setQzrObject(dict, "Count", 3);
  setQzrObject(dict, "Flag", true);
  setQzrObject(dict, "Price", 1.5);
  // An empty text is a real value, so it is stored, unlike the nil cases above.
  setQzrObject(dict, "Empty", "");
  setQzrObject(dict, "Grid", Value::array({"a"}));
  EXPECT_EQ(dict, (Value{{"Action", "100"}, {"Reqno", "7=1"}, {"Count", 3}, {"Flag", true},
                         {"Price", 1.5}, {"Empty", ""}, {"Grid", {"a"}}}));
}

TEST(TolerantDictionary, NullReceiverBecomesADictionaryOtherKindsAreLeftAlone) {
  Value fresh;
  setQzrValue(fresh, "k", "v");
  EXPECT_EQ(fresh, (Value{{"k", "v"}}));
  // Setting a key on an array does nothing and does not throw, so a caller gets no sign that the
  // value was dropped.
  Value array = Value::array();
  setQzrValue(array, "k", "v");
  EXPECT_EQ(array, Value::array());
}

TEST(TolerantDictionary, UpperKeySetters) {
  Value dict = Value::object();
  setObjectForUpperKey(dict, "stockCode", "600000");
  setValueForUpperKey(dict, "Reqno", "1");
  setValueForUpperKey(dict, "Other", Value());
  // The sharp s becomes "SS", so the key grows in letters. The literal is split because "e" is a
  // hex digit and would otherwise be read as part of the \x9F escape.
  setObjectForUpperKey(dict, "stra\xC3\x9F" "e", "x");  // full upper-casing
  EXPECT_EQ(dict, (Value{{"STOCKCODE", "600000"}, {"REQNO", "1"}, {"STRASSE", "x"}}));
}

TEST(TolerantDictionary, CaseInsensitiveGet) {
  const Value dict = {{"REQNO", "12"}, {"Action", "46"}, {"nameIndex", 1}};
  ASSERT_NE(qzrObjectForKey(dict, "reqno"), nullptr);
  EXPECT_EQ(*qzrObjectForKey(dict, "reqno"), "12");
  EXPECT_EQ(*qzrValueForKey(dict, "NameIndex"), 1);
  EXPECT_EQ(*qzrObjectForKey(dict, "Action"), "46");
  EXPECT_EQ(qzrObjectForKey(dict, "missing"), nullptr);
  // A text or a null in place of a dictionary gives a null pointer, the same answer as a missing
  // key.
  EXPECT_EQ(qzrObjectForKey(Value("text"), "reqno"), nullptr);
  EXPECT_EQ(qzrObjectForKey(Value(), "reqno"), nullptr);
  EXPECT_EQ(qzrValuedefault(dict, "dflt", "ACTION"), "46");
  EXPECT_EQ(qzrValuedefault(dict, "dflt", "none"), "dflt");
}

TEST(TolerantDictionary, ExactKeyWinsThenTheLastEqualKeyInOrder) {
  const Value dict = {{"KEY", 1}, {"Key", 2}, {"key", 3}};
  EXPECT_EQ(*qzrObjectForKey(dict, "Key"), 2);  // exact match first
  // Keys in order: "KEY", "Key", "key"; walking from the last, "key" equals first.
  EXPECT_EQ(*qzrObjectForKey(dict, "kEY"), 3);
}

TEST(TolerantDictionary, MutableGetEditsInPlace) {
  Value tree = {{"Children", Value::array()}};
  // The pointer refers to the entry inside tree, not to a copy, so the push below changes tree
  // itself.
  Value* children = qzrObjectForKey(tree, "children");
  ASSERT_NE(children, nullptr);
  children->push_back({{"Title", "a"}});
  EXPECT_EQ(tree["Children"].size(), 1u);
}

TEST(TolerantDictionary, RemovalTakesEveryCaseVariant) {
  struct Case {
    const char* name;
    Value before;
    const char* key;
    Value after;
  };
  // The cases place the matching key alone, first in order and beside its variants, because
  // erasing while walking a dictionary goes wrong most easily at those positions.
  const Case cases[] = {
      {"upper-cased key and ACTION", {{"HSSTRING", "x"}, {"ACTION", "1"}}, "HsString",
       {{"ACTION", "1"}}},
      {"only key", {{"HSSTRING", "x"}}, "HsString", Value::object()},
      {"first key in order", {{"HSSTRING", "x"}, {"ZZ", 1}}, "HsString", {{"ZZ", 1}}},
      {"exact and variants", {{"a", 1}, {"A", 2}, {"b", 3}}, "a", {{"b", 3}}},
      {"no match", {{"x", 1}}, "y", {{"x", 1}}},
      {"empty", Value::object(), "k", Value::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value dict = c.before;
    removeQzrObjectForKey(dict, c.key);
    EXPECT_EQ(dict, c.after);
  }
}

// ---- Arrays ----

TEST(ArrayHelpers, AppendTextsSkipsEmptiesDuplicatesAndNonTexts) {
  Value array = Value::array({"y"});
  // Only "x" is added: "" is empty, "y" is already there, the second "x" repeats the one just
  // added, and 5 is not a text.
  appendstrArray(array, Value::array({"x", "", "y", "x", 5}));
  EXPECT_EQ(array, Value::array({"y", "x"}));
  appendstrArray(array, Value::array());
  appendstrArray(array, Value());
  EXPECT_EQ(array, Value::array({"y", "x"}));

  std::vector<std::string> list{"y"};
  appendstrArray(list, {"x", "", "y", "x"});
  EXPECT_EQ(list, (std::vector<std::string>{"y", "x"}));
}

TEST(ArrayHelpers, MoveObjectFromIndex) {
  struct Case {
    std::size_t from;
    std::size_t to;
    Value after;
  };
  // The target index counts after the element is taken out: for 0 to 2, removing "a" leaves b, c
  // and inserting at 2 gives b, c, a. An index past the end on either side changes nothing, and -1
  // converted to size_t is the largest such index.
  const Case cases[] = {
      {0, 2, Value::array({"b", "c", "a"})},
      {2, 0, Value::array({"c", "a", "b"})},
      {0, 1, Value::array({"b", "a", "c"})},
      {1, 5, Value::array({"a", "b", "c"})},
      {5, 1, Value::array({"a", "b", "c"})},
      {1, 1, Value::array({"a", "b", "c"})},
      {static_cast<std::size_t>(-1), 0, Value::array({"a", "b", "c"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    Value array = Value::array({"a", "b", "c"});
    moveObjectFromIndex(array, c.from, c.to);
    EXPECT_EQ(array, c.after);

    std::vector<std::string> list{"a", "b", "c"};
    moveObjectFromIndex(list, c.from, c.to);
    EXPECT_EQ(Value(list), c.after);
  }
}

// ---- Dates ----

TEST(UtcDaySeconds, CountsFromMidnightUtc) {
  constexpr double kMidnight = 1704585600.0;  // 2024-01-07 00:00:00 UTC
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(kMidnight), 0.0);
  // Near 1.7 billion a double steps by about 0.00000024, so a millisecond cannot be held exactly
  // and these checks need a tolerance.
  EXPECT_NEAR(timeIntervalSinceToday(kMidnight + 0.001), 0.001, 1e-6);
  EXPECT_NEAR(timeIntervalSinceToday(kMidnight + 86399.999), 86399.999, 1e-6);
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(kMidnight + 86400.0), 0.0);
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(kMidnight + 3 * 3600 + 4 * 60 + 5.5), 11045.5);
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(978307200.0), 0.0);  // the reference date
  // Before the reference date the count still runs from the day's midnight.
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(3600.0), 3600.0);
  // One hour before the epoch is 23:00 of the previous day: 86400 - 3600 = 82800. A plain
  // remainder would give -3600, so negative times must be wrapped upwards.
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(-3600.0), 82800.0);
}

TEST(UtcDaySeconds, ReadsTheClock) {
  sys::SharedReset::resetAll();
  sys::Clock::useVirtual(1704585600.0 + 86399.5);
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(), 86399.5);
  // Moves from 86399.5 to 86400.5 seconds after the first midnight, so the count starts again at
  // 0.5.
  sys::Clock::advance(1.0);
  EXPECT_DOUBLE_EQ(timeIntervalSinceToday(), 0.5);
  sys::SharedReset::resetAll();
}

}  // namespace
