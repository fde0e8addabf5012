/*
 * Checks the object model: classes registered and created by name, hooks looked up by class name
 * and selector, the Param argument type, keyed reset hooks and replaceable random numbers.
 * Registration feeds the other parts, since a hook added for a base class is found for an object
 * of a registered subclass. The registry, the hook tables, the reset hooks and the random source
 * are process-wide, so the fixture resets them around each test and registers its two page classes
 * anew.
 */
#include <string>
#include <vector>

#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/random.h"
#include "platform/sys/shared_reset.h"
#include "runtime_fixture.h"

// These classes stand outside the unnamed namespace, so their type names carry no qualifier and
// can be compared with the bare names used for registration.
class qzrBaseViewController : public sys::Object {
public:
  // Hooks append here, which lets a test check both which hooks ran and in what order.
  std::vector<std::string> calls;
};
class qzrUIStockBuySellViewController : public qzrBaseViewController {};
class qzrStockInfo : public sys::Object {
public:
  std::string code = "600000";
};

namespace {

using sys::ClassRegistry;
using sys::Hooks;
using sys::Param;
using sys::perform;

class ObjectModelTest : public qzrtest::RuntimeTest {
protected:
  ClassRegistry& registry = ClassRegistry::shared();
  void SetUp() override {
    // The base SetUp must come first: it resets the shared state, which would wipe classes
    // registered before it.
    RuntimeTest::SetUp();
    registry.addClass<qzrBaseViewController>("qzrBaseViewController");
    // The last argument names the base class. Subclass tests by name depend on this link.
    registry.addClass<qzrUIStockBuySellViewController>("qzrUIStockBuySellViewController", "qzrBaseViewController");
  }
};

TEST_F(ObjectModelTest, ClassNameIsTheTypeName) {
  qzrUIStockBuySellViewController page;
  EXPECT_EQ(page.className(), "qzrUIStockBuySellViewController");
  EXPECT_TRUE(sys::isExactly(page, "qzrUIStockBuySellViewController"));
  EXPECT_FALSE(sys::isExactly(page, "qzrBaseViewController"));
}

TEST_F(ObjectModelTest, RegistryCreatesByNameAndTestsSubclasses) {
  auto page = registry.create("qzrUIStockBuySellViewController");
  ASSERT_NE(page, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<qzrBaseViewController>(page), nullptr);
  // An unregistered name gives a null pointer, so callers must check the result before using it.
  EXPECT_EQ(registry.create("qzrUIDVQViewController"), nullptr);
  EXPECT_FALSE(registry.has("qzrUIDVQViewController"));

  struct Case {
    const char* name;
    const char* base;
    bool expected;
  };
  // The relation includes the class itself but does not run from base to subclass. An unknown name
  // is not even a subclass of itself.
  const Case cases[] = {
      {"qzrUIStockBuySellViewController", "qzrBaseViewController", true},
      {"qzrUIStockBuySellViewController", "qzrUIStockBuySellViewController", true},
      {"qzrBaseViewController", "qzrUIStockBuySellViewController", false},
      {"qzrUIDVQViewController", "qzrBaseViewController", false},  // unknown matches nothing
      {"qzrUIDVQViewController", "qzrUIDVQViewController", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.base);
    EXPECT_EQ(registry.isSubclassOf(c.name, c.base), c.expected);
  }
}

TEST_F(ObjectModelTest, ResetKeepsOnlyBuiltinClasses) {
  registry.addBuiltin("qzrStockInfo", [] { return std::make_shared<qzrStockInfo>(); });
  // An ordinary add under a built-in name hides the built-in factory without destroying it. After
  // resetAll the same name creates a qzrStockInfo again, while the page classes, added the
  // ordinary way, are gone.
  registry.add("qzrStockInfo", [] { return std::make_shared<qzrBaseViewController>(); });  // a test fake
  EXPECT_NE(std::dynamic_pointer_cast<qzrBaseViewController>(registry.create("qzrStockInfo")), nullptr);
  sys::SharedReset::resetAll();
  EXPECT_FALSE(registry.has("qzrUIStockBuySellViewController"));
  EXPECT_NE(std::dynamic_pointer_cast<qzrStockInfo>(registry.create("qzrStockInfo")), nullptr);
  // Even an explicit remove lasts only until the next reset, which restores the built-in entry.
  registry.remove("qzrStockInfo");
  registry.reset();
  EXPECT_TRUE(registry.has("qzrStockInfo"));
}

TEST_F(ObjectModelTest, HooksByNameWithZeroOneOrTwoArguments) {
  // This hook returns nothing, yet perform answers an optional that holds a none Param. That
  // separates a hook that ran without a result from a hook that does not exist, for which the
  // optional is empty.
  Hooks::add<qzrBaseViewController>("qzrBaseViewController", "OnReturnBack",
                                    [](qzrBaseViewController& page) { page.calls.push_back("back"); });
  Hooks::add<qzrBaseViewController>("qzrBaseViewController", "SetCommToken", [](qzrBaseViewController& page, const Param& token) {
    page.calls.push_back("token " + token.asText());
    return Param(1);
  });
  // Registered under the subclass name although the handler takes the base type, so a plain base
  // object does not respond to it.
  Hooks::add<qzrBaseViewController>("qzrUIStockBuySellViewController", "qzrSystermLogin:",
                                    [](qzrBaseViewController&, const Param& w, const Param& l) -> std::optional<Param> {
                                      // The fallback of -1 applies when the second argument is
                                      // absent: 5 and 2 give 7, while 5 alone gives 5 - 1 = 4.
                                      return Param(w.asInt() + l.asInt(-1));
                                    });
  qzrUIStockBuySellViewController page;
  qzrBaseViewController base;

  auto back = perform(page, "OnReturnBack");  // inherited from the base class's table
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->isNone());
  EXPECT_EQ(perform(page, "SetCommToken", {"abc"}), std::optional<Param>(Param(1)));
  EXPECT_EQ(perform(page, "qzrSystermLogin:", {Param(5), Param(2)})->asInt(), 7);
  EXPECT_EQ(perform(page, "qzrSystermLogin:", {Param(5)})->asInt(), 4);  // missing argument reads as none
  EXPECT_EQ(page.calls, (std::vector<std::string>{"back", "token abc"}));

  EXPECT_FALSE(perform(base, "qzrSystermLogin:").has_value());  // only the subclass has it
  EXPECT_FALSE(perform(page, "AddJYCommHeaderEx:withTokenType:").has_value());
  EXPECT_TRUE(Hooks::responds(page, "OnReturnBack"));
  EXPECT_FALSE(Hooks::responds(page, "qzrMsgBoxSetProperties:"));
  // Still two entries, since the login hook records nothing and the missing ones never ran.
  EXPECT_EQ(page.calls.size(), 2u);  // absent hooks did nothing

  qzrStockInfo stranger;  // a class with no table and no registration
  EXPECT_FALSE(perform(stranger, "OnReturnBack").has_value());

  sys::SharedReset::resetAll();
  EXPECT_FALSE(perform(page, "OnReturnBack").has_value());
}

TEST_F(ObjectModelTest, ParamReadsAsNeutralValueForWrongKind) {
  struct Case {
    Param param;
    Param::Kind kind;
    int64_t asInt;
    std::string asText;
    bool hasValue;
  };
  // Each row reads one Param through every accessor. Asking for the wrong kind yields 0, empty
  // text or null instead of failing, so code that must tell a real 0 from a mismatch has to look
  // at kind().
  const std::vector<Case> cases = {
      {Param(), Param::Kind::None, 0, "", false},
      {Param(3400), Param::Kind::Int, 3400, "", false},
      {Param("qzrStockInfo"), Param::Kind::Text, 0, "qzrStockInfo", false},
      {Param::dictionary(sys::Value{{"ShowAll", "1"}}), Param::Kind::Dictionary, 0, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.param.kind(), c.kind);
    EXPECT_EQ(c.param.asInt(), c.asInt);
    EXPECT_EQ(c.param.asText(), c.asText);
    EXPECT_EQ(c.param.asValue() != nullptr, c.hasValue);
    EXPECT_EQ(c.param.asObject(), nullptr);
  }
  EXPECT_EQ(Param().asInt(-1), -1);
}

TEST_F(ObjectModelTest, ParamHoldsObjectsWeaklyAndChecksKind) {
  auto info = std::make_shared<qzrStockInfo>();
  Param word(info);
  // The count stays at 1 because the Param holds no ownership. The sender must keep the object
  // alive until the receiver has read it.
  EXPECT_EQ(info.use_count(), 1);  // not retained by the message
  EXPECT_EQ(word.asObject<qzrStockInfo>(), info);
  EXPECT_EQ(word.asObject<qzrBaseViewController>(), nullptr);  // wrong kind
  Param copy = word;
  info.reset();
  // The kind survives the object: an expired Param still says it is an object, but asObject gives
  // null.
  EXPECT_TRUE(copy.isObject());
  EXPECT_TRUE(copy.isExpiredObject());
  EXPECT_EQ(copy.asObject<qzrStockInfo>(), nullptr);
}

TEST_F(ObjectModelTest, ParamDictionaryIsSharedAndMutable) {
  Param message = Param::dictionary(sys::Value::object());
  // Copying the Param copies a handle to the same dictionary, so a receiver can pass an answer
  // back by writing into it.
  Param received = message;
  (*received.asValue())["FunctionID"] = "3400";
  EXPECT_EQ((*message.asValue())["FunctionID"], "3400");
}

TEST_F(ObjectModelTest, SharedResetRunsHooksAndReplacesKeyedOnes) {
  std::vector<std::string> runs;
  sys::SharedReset::add("skin", [&] { runs.push_back("skin v1"); });
  // The same key replaces the earlier hook instead of adding a second, so one reset gives a single
  // entry.
  sys::SharedReset::add("skin", [&] { runs.push_back("skin v2"); });
  sys::SharedReset::resetAll();
  EXPECT_EQ(runs, (std::vector<std::string>{"skin v2"}));
  // TearDown resets once more after this body has ended, and a hook still capturing runs would
  // then write to a destroyed vector.
  sys::SharedReset::add("skin", [] {});  // the captured vector goes out of scope after this test
}

TEST_F(ObjectModelTest, RandomSourcesAreInjectable) {
  uint32_t next = 7;
  sys::setRandomSource([&] { return next++; });
  EXPECT_EQ(sys::random32(), 7u);
  EXPECT_EQ(sys::random32(), 8u);

  // Seeding replaces the injected source, and the same seed must repeat the same eight draws.
  sys::seedRandom(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(sys::randomBelow(10));
  sys::seedRandom(42);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sys::randomBelow(10), first[i]);
  for (uint32_t v : first) EXPECT_LT(v, 10u);
  // A bound of 0 leaves no valid result below it, and 0 is the defined answer.
  EXPECT_EQ(sys::randomBelow(0), 0u);

  sys::SharedReset::resetAll();
  sys::random32();  // the system source again: the captured counter is no longer used
  // Two draws moved the counter from 7 to 9. It is still 9, so neither the seeded draws nor the
  // one after the reset touched it.
  EXPECT_EQ(next, 9u);
}

}  // namespace
