// Client request headers and the trade tokens of answers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_comm_head.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_web_data_target.h"
#include "platform/sys/hooks.h"
#include "support/home_fixture.h"

namespace {

// A missing key and a value that is not a string both read as "<absent>". That lets a case list a
// field that must not be set in the same map as the expected values, and keeps it apart from a
// field set to an empty string.
std::string text(const sys::Value& dict, std::string_view key) {
  const sys::Value* v = qzrObjectForKey(dict, key);
  return v && v->is_string() ? v->get<std::string>() : std::string("<absent>");
}

class CommHeadTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The source reads the member on each call, so a test can change facts after SetUp, as
    // CommonFields does with isTablet.
    qzrSetDeviceFactsSource([this] { return facts; });
  }
  QzrDeviceFacts facts{"iPhone4,1", "9.0", "ABCDEF0123456789ABCDEF0123456789", false};
};

TEST_F(CommHeadTest, CommonFields) {
  struct Case {
    const char* name;
    sys::Value request;
    std::string storedMobile;
    bool tablet;
    std::map<std::string, std::string> expected;
    // The default lets rows leave the source out. An empty source leads to "qzr.iphone", as the
    // first row expects.
    std::string sysFrom = {};  // the configured client source
  };
  // The first number is the listener key, which the Reqno case expects back as IphoneKey "4321";
  // without a Reqno the field is "0".
  const std::string reqno = qzrMakeReqno(4321, 7);
  const Case cases[] = {
      {"caller's Cfrom is replaced", {{"Cfrom", "mine"}}, "", false,
       {{"Cfrom", "qzr.iphone"}, {"from", "qzr.iphone"}, {"TFrom", "iphone"}, {"IphoneKey", "0"},
        {"MobileCode", "<absent>"}}},
      {"stored valid mobile fills an empty MobileCode", {{"MobileCode", ""}}, "13800138000", false,
       {{"MobileCode", "13800138000"}}},
      {"invalid stored mobile is not used", sys::Value::object(), "138", false, {{"MobileCode", "<absent>"}}},
      {"caller's MobileCode stays", {{"MobileCode", "13900000000"}}, "13800138000", false,
       {{"MobileCode", "13900000000"}}},
      {"tablet", sys::Value::object(), "", true, {{"TFrom", "ipad"}}},
      {"IphoneKey from Reqno", {{"Reqno", reqno}}, "", false, {{"IphoneKey", "4321"}}},
      {"configured client source", {{"Cfrom", "mine"}, {"from", "mine"}}, "", false,
       {{"Cfrom", "qzr.test"}, {"from", "qzr.test"}}, "qzr.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The configuration object is shared, so it is set for each case, also to the empty string, to
    // keep one row's source out of the next.
    QZRCSystermConfig::getShareClass()->setStrSysFrom(c.sysFrom);
    if (!c.storedMobile.empty()) {
      qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(c.storedMobile));
    } else {
      // The keychain entry outlives a case. Writing an empty value removes the effect of a mobile
      // saved by an earlier row, which would otherwise fill MobileCode.
      qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(""));
    }
    facts.isTablet = c.tablet;
    // AddCommHead changes the request in place, so each case works on a copy of its constant row.
    sys::Value request = c.request;
    qzrCommHead::AddCommHead(request);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(text(request, key), value) << key;
  }
}

TEST_F(CommHeadTest, TradeFieldsAndTokenRules) {
  auto user = qzrUserData::getShareClass();
  // The token is filed under kind 0 and index 3. The login below carries the same index and is the
  // current one of kind 0, which is how AddCommJYHead finds both the token and the account.
  user->setAccountToken("TOKEN-0-3", 0, 3);
  auto login = std::make_shared<qzrJYLoginInfo>();
  login->setNsAccount("880001");
  login->setNTokenIndex(3);
  qzrJYLoginInfo::sessionsOfKind(0).push_back(login);
  qzrJYLoginInfo::setCurrentIndex(0, 0);
  const std::string reqno = qzrMakeReqno(55, 9);

  struct Case {
    const char* name;
    sys::Value request;
    std::map<std::string, std::string> expected;
    // When the header code looks up a token it also writes the token's index into Reqno. A request
    // that already has a Token, even an empty one, keeps its Reqno text unchanged, marked by -1.
    int tokenIndexInReqno;  // -1: Reqno unchanged
  };
  const Case cases[] = {
      {"token, account and device", {{"Reqno", reqno}, {"Action", "303"}},
       {{"Token", "TOKEN-0-3"}, {"Account", "880001"}, {"IMEI", facts.identifier},
        {"MobileCode", facts.identifier}, {"mobilekind", "iPhone4S-9.0"}},
       3},
      {"needToken 0 gets no Token", {{"Reqno", reqno}, {"needToken", "0"}}, {{"Token", "<absent>"}}, 3},
      {"present Token keeps Reqno", {{"Reqno", reqno}, {"Token", ""}}, {{"Token", ""}}, -1},
      {"action 20106 gets no Account", {{"Reqno", reqno}, {"action", "20106"}}, {{"Account", "<absent>"}}, 3},
      {"caller's Account stays", {{"Reqno", reqno}, {"Account", "1"}}, {{"Account", "1"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::Value request = c.request;
    qzrCommHead::AddCommJYHead(request);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(text(request, key), value) << key;
    const qzrNewReqno after(text(request, "Reqno"));
    // The listener key and the request number must survive the rewriting of Reqno, since an answer
    // is matched by these two.
    EXPECT_EQ(after.getIphoneKey(), 55);
    EXPECT_EQ(after.getReqno(), 9);
    if (c.tokenIndexInReqno >= 0) {
      EXPECT_EQ(after.getTokenIndex(), c.tokenIndexInReqno);
      EXPECT_EQ(after.getTokenKind(), 0);
    } else {
      EXPECT_EQ(text(request, "Reqno"), reqno);
    }
  }
}

// The web subsystem's object, as it installs itself.
class FakeWebData : public sys::Object {
public:
  // This must be the class name the hook is added under below, or the installed object would not
  // receive the call.
  std::string className() const override { return "qzrHTTPData"; }
};

TEST_F(CommHeadTest, TradeFieldsAreOfferedToTheWebDataObjectWhenItImplementsTheHook) {
  qzrUserData::getShareClass()->setAccountToken("TOKEN-2-0", 2, 0);
  struct Call {
    const sys::Object* target;
    std::string tokenType;
    std::string tokenSeen;
  };
  std::vector<Call> calls;
  // Takes the request by value and returns the changed copy, so the fields can be inspected after
  // the call.
  auto send = [](sys::Value request) {
    qzrCommHead::AddCommJYHead(request);
    return request;
  };

  EXPECT_EQ(text(send({{"tokentype", "2"}}), "WebField"), "<absent>") << "no hook: nothing is called";

  sys::Hooks::add("qzrHTTPData", "AddJYCommHeaderEx:withTokenType:",
                  [&](sys::Object& target, const sys::Param& request, const sys::Param& tokenType) {
                    // The token is recorded during the call, not afterwards, which proves that the
                    // hook runs once the Token field is in place.
                    calls.push_back({&target, tokenType.asText(), text(*request.asValue(), "Token")});
                    // The hook receives the request itself and not a copy, so a field written here
                    // shows up in what the caller sends.
                    setQzrValue(*request.asValue(), "WebField", "from the web data");
                  });
  // The stand-in answers until the web subsystem installs its object.
  sys::Value request = send({{"tokentype", "2"}, {"Reqno", qzrMakeReqno(5, 1)}});
  EXPECT_EQ(text(request, "WebField"), "from the web data");
  EXPECT_EQ(text(request, "Token"), "TOKEN-2-0") << "the fields added before stay";
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, qzrWebDataHookTarget().get());
  EXPECT_EQ(calls[0].tokenType, "2") << "the token kind as decimal text";
  EXPECT_EQ(calls[0].tokenSeen, "TOKEN-2-0") << "called after the token is set";

  auto webData = std::make_shared<FakeWebData>();
  qzrSetWebDataHookTarget(webData);
  // A request without tokentype counts as kind 0, so the hook gets "0".
  send(sys::Value::object());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].target, webData.get());
  EXPECT_EQ(calls[1].tokenType, "0");
}

TEST_F(CommHeadTest, DeviceStringTable) {
  const std::pair<const char*, const char*> table[] = {
      {"iPhone1,1", "iPhone1G"},       {"iPhone1,2", "iPhone3G"},  {"iPhone2,1", "iPhone3GS"},
      {"iPhone3,1", "iPhone4"},        {"iPhone4,1", "iPhone4S"},  {"iPhone5,2", "iPhone5"},
      {"iPhone3,2", "VerizoniPhone4"}, {"iPod1,1", "iPodTouch1G"}, {"iPod2,1", "iPodTouch2G"},
      {"iPod3,1", "iPodTouch3G"},      {"iPod4,1", "iPodTouch4G"}, {"iPad1,1", "iPad1"},
      {"iPad2,1", "iPad2(WiFi)"},      {"iPad2,2", "iPad2(GSM)"},  {"iPad2,3", "iPad2(CDMA)"},
      {"i386", "Simulator"},           {"x86_64", "Simulator"},
      // Identifiers the table does not know come back unchanged.
      {"aarch64", "aarch64"},          {"iPhone5,1", "iPhone5,1"}, {"", ""},
  };
  // The lookup needs the whole identifier: "iPhone5,2" is known, while "iPhone5,1" comes back as
  // it is, and so does an empty string.
  for (auto [machine, model] : table) EXPECT_EQ(qzrCommHead::deviceStringForMachine(machine), model) << machine;
}

// Builds an answer as it looks after decoding: action, a zero field, reqno length and text, a zero
// token length, four zero bytes for the raw length, then plain records. The trade token travels as
// a body record here, not in the header's token field.
std::string answerBuffer(int action, std::string_view reqno, std::vector<std::pair<std::string, std::string>> fields) {
  std::string out;
  // Appends the low byte first: 303 is 0x012F and becomes 2F 01.
  auto u16 = [&](uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); };
  u16(static_cast<uint16_t>(action));
  u16(0);
  u16(static_cast<uint16_t>(reqno.size()));
  out += reqno;
  u16(0);
  out += std::string(4, '\0');
  for (auto& [k, v] : fields) qzrAppendBodyRecord(out, k, v);
  return out;
}

TEST_F(CommHeadTest, SetCommTokenStoresOnlyAfterAMatchAndNeverForLoginAnswers) {
  auto user = qzrUserData::getShareClass();
  // The reqno carries listener key 77, request number 5, token kind 2 and token index 4, so a
  // stored token must land in slot (2, 4).
  const std::string reqno = qzrMakeReqnoEx(77, 5, 2, 4, 0);
  struct Case {
    const char* name;
    int action;
    bool match;
    bool stored;
  };
  const Case cases[] = {
      {"matching answer stores", 303, true, true},
      {"no match, nothing stored", 303, false, false},
      {"login answer 100", 100, true, false},
      {"login answer 104", 104, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the slot first, so a token stored by an earlier case cannot pass for this one's.
    user->setAccountToken("", 2, 4);
    qzrNewMSParse answer;
    answer.setActionAns2013(answerBuffer(c.action, reqno, {{"Reqno", reqno}, {"Token", "NEW"}}));
    // This is more than a query: on a match of key and request number it also stores the answer's
    // token. Asking for number 6 against the reqno's 5 gives the case without a match.
    answer.IsIphoneKey(77, c.match ? 5 : 6);
    EXPECT_EQ(user->getAccountTokenOfKind(2, 4), c.stored ? "NEW" : "");
  }
}

}  // namespace
