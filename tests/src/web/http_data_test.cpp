// The web-data object: the local values of both tables for each kind of session on phone and
// tablet, the request building with its filters and placeholder scan, the /reqlocal fill,
// the page map, the hook target and the native actions against the real stores.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_ns_location.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_web_data_target.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/net/reachability.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/location_manager.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "quotes/qzr_user_stock.h"
#include "support/home_fixture.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_data_exten.h"
#include "web/qzr_web_registration.h"
#include "support/captured_output.h"

namespace {

using Text = std::optional<std::string>;

// A saved-account record.
qzrZJAccountInfo httpAccount(const std::string& account, const std::string& type, const std::string& name,
                             const std::string& branch, int64_t autoLogin = 0) {
  qzrZJAccountInfo record;
  record.setNsAccount(account);
  record.setNsAccountType(type);
  record.setNsAccountName(name);
  record.setNsCellIndex(branch);
  record.setNsCellName("营业部" + branch);
  // L300 is saved with 1 here, and its entry in qzrlcaccountlist ends in ";1". The other two
  // accounts keep the default 0.
  record.setNAutoLogin(autoLogin);
  return record;
}

// Filled by position in ordinarySession and creditSession, so the member order matters: a string
// added in the middle would shift the texts after it into the wrong fields. An empty {} gives a
// session with blank texts, token kind 0 and token index 1.
struct SessionFields {
  std::string password, fundAccount, userCode, khBranch, osKey, userName, lastAddr, rights, token;
  int32_t tokenKind = 0;
  int32_t tokenIndex = 1;
};

// Makes the session of a login type current and fills its fields.
std::shared_ptr<qzrJYLoginInfo> httpLogin(int64_t kind, const qzrZJAccountInfo& account, const SessionFields& f) {
  // The index passed is the number of sessions the kind already has, so one past the last: 0 when
  // there is none, 1 when there is one.
  qzrJYLoginInfo::SetCurJYLoginInfo(kind, static_cast<int64_t>(qzrJYLoginInfo::sessionsOfKind(kind).size()), &account);
  auto session = qzrJYLoginInfo::GetCurJYLoginInfo(kind);
  session->setBGetInfoSuc(true);
  session->setNsPassword(f.password);
  session->setNsFundAccount(f.fundAccount);
  session->setNsUserCode(f.userCode);
  session->setNsKHBranch(f.khBranch);
  session->setNsOsKey(f.osKey);
  session->setNsUserName(f.userName);
  session->setNsLastAddr(f.lastAddr);
  session->setNsRights(f.rights);
  session->setNTokenKind(f.tokenKind);
  session->setNTokenIndex(f.tokenIndex);
  // The token text is kept in the user data under its kind and index, while the session holds only
  // that pair. Both must be written with the same numbers: the text stored under 0 and 1 is what
  // "token" answers for a session carrying 0 and 1.
  qzrUserData::getShareClass()->setAccountToken(f.token, f.tokenKind, f.tokenIndex);
  return session;
}

// Shared ground for the tests below. The object under test and most of its sources are
// process-wide, so a test first sets the sources it needs, then makes a session current or writes
// the login flag, and only then asks for values.
class HttpData : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Registration makes the shared object and installs it as the hook target, so it has to run
    // again for each test after the base class has prepared the home.
    qzrRegisterWebClasses();
  }
  void TearDown() override {
    // Tests change the device idiom and the facts source for the whole process. Both are put back
    // here so that a tablet run doesn't leak into the next test.
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    qzrSetDeviceFactsSource(nullptr);
    HomeTest::TearDown();
  }

  std::shared_ptr<qzrHTTPData> data() { return qzrHTTPData::getShareInstance(); }

  // What a request sees for a name: the application's value, else the base value.
  static Text answer(const std::string& name, int64_t tokenType) {
    // The token type picks the session kind: 0 for the ordinary login, 1 for the credit one. Only
    // the application's table is given the session; the base table gets the name alone.
    auto session = qzrHTTPData::httpLoginInfo(tokenType);
    // The test is for presence, not for content: an empty text from the first table is an answer
    // and stops the fallback to the base table.
    if (auto value = qzrHTTPData::localValueExten(name, session)) return value;
    return qzrHTTPData::getShareInstance()->getlocalValue(name);
  }

  // Every source of the named values, set to known texts.
  void fillSources() {
    qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value("13800138000"));
    qzrKeyChain::save(qzrKeyChainUniqueIDName(), sys::Value("UID-1"));
    // Each account gets its own PID text under "<name>-<account>", so the answer to "qzrpid" shows
    // which account was resolved, for example "PID-C200" in the credit scene.
    for (const char* account : {"A100", "C200", "L300"})
      qzrKeyChain::save(qzrKeyChainPIDName() + "-" + account, sys::Value(std::string("PID-") + account));
    // The idiom is read when the facts are asked for, not when the source is installed. A later
    // setIdiom therefore still shows in isTablet.
    qzrSetDeviceFactsSource([] {
      QzrDeviceFacts facts;
      facts.machine = "x86_64";
      facts.systemVersion = "9.0";
      facts.identifier = "0123456789ABCDEF0123456789ABCDEF";
      facts.isTablet = ui::Device::current().isPad();
      return facts;
    });
    auto config = QZRCSystermConfig::getShareClass();
    config->setStrMainTitle("测试证券");
    config->setStrSysFrom("qzr.test");
    qzrSetSysFromVer("2.5");
    qzrSetSkinIndex(1);
    qzrSetApplicationIconBadgeNumber(7);
    // Runs whatever the setters above may have queued on the main loop, so the values are settled
    // before a test reads them.
    sys::MainLoop::shared().drain();
    qzrJYLoginInfo::setSysnodeid("node-9");
    qzrmsg::setLocalServerPort(43210);
    net::Reachability::makeShared()->setStatus(net::Reachability::Status::ReachableViaWiFi);
    // The list is answered in reverse order: saved as 000001 then 600036, it comes back from
    // "selfstocklist" as "600036,000001".
    qzrUserStock::SaveUserStockArray(sys::Value::parse(R"([{"Code":"000001"},{"Code":"600036"}])"));
    qzrUserData::getShareClass()->setNsCheckKEY("CK-secret");

    // These two go to the default account file and make up jyaccountlist. L300 below goes to the
    // customer file and shows up in qzrlcaccountlist instead, so the two lists can't be mistaken
    // for each other.
    httpAccount("A100", "ZJACCOUNT", "张三", "0101").SaveAccountInfo();
    httpAccount("C200", "RZRQZJACCOUNT", "李四", "0202").SaveAccountInfo();
    auto common = httpAccount("L300", "ZJACCOUNT", "王五", "0303", 1);
    common.SaveAccountInfo(kQzrCustomerFile);
    // Marks L300 as the current record of the common login. With no session and a set login flag,
    // this is the record that answers "account", "yybcode" and "qzrpid".
    common.SaveCurrentData(kQzrCommLoginType, kQzrCustomerFile);
  }

  // The texts differ from field to field and from those of creditSession, so an answer taken from
  // the wrong field or the wrong session fails the comparison.
  void ordinarySession() {
    auto s = httpLogin(0, httpAccount("A100", "ZJACCOUNT", "张三", "0101"),
                       {"pw-ord", "F100", "U1", "KB1", "OS1", "张三", "addr1", "R1", "TOK-0-1", 0, 1});
    // Both settings are needed for the answer "2" to "qzrrzrqright". The other type alone gives
    // "1", and the ZRT right alone gives "0".
    s->setOtherType(1);
    s->setHaveZRTRight(true);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  }
  // Makes no ordinary session. That is why the credit scene expects "0" for both "jyloginflag" and
  // "qzrrzrqright" while "qzrrzrqloginflag" is "1".
  void creditSession() {
    httpLogin(1, httpAccount("C200", "RZRQZJACCOUNT", "李四", "0202"),
              {"pw-cred", "F200", "U2", "KB2", "OS2", "李四", "addr2", "R2", "TOK-1-2", 1, 2});
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginMargin);
  }
  void commonLoginFlag(const std::string& text) {
    auto path = qzrDocumentPlistPath("qzrLoginFlag", true);
    // A failed ASSERT leaves only this helper. The calling test goes on with the failure recorded,
    // so its later checks may fail as a result.
    ASSERT_TRUE(path);
    ASSERT_TRUE(sys::writeFileAtomic(*path, text));
  }
};

// The login state in which the table is read. CommonFlag has no session at all, only a flag file
// that points to the saved common account.
enum class Scene { None, Ordinary, Credit, CommonFlag };

// One expected answer per scene. An empty optional means neither table knows the name, which is
// different from an empty text: "qzrgpsx" answers "" in every scene, while "account" has no answer
// without a login.
struct NameRow {
  const char* name;
  Text none, ordinary, credit, common;
};

TEST_F(HttpData, EveryNameForEachSessionOnPhoneAndTablet) {
  const Text no;
  const std::vector<NameRow> rows = {
      {"mobilecode", "13800138000", "13800138000", "13800138000", "13800138000"},
      {"qzruniqueid", "UID-1", "UID-1", "UID-1", "UID-1"},
      {"jyloginflag", "0", "2", "0", "0"},
      {"qzrrzrqloginflag", "0", "0", "1", "0"},
      {"qzrnettype", "wifi", "wifi", "wifi", "wifi"},
      {"surfMethod", "wifi", "wifi", "wifi", "wifi"},
      {"localversion", "20150528[001]", "20150528[001]", "20150528[001]", "20150528[001]"},
      {"softversion", "1.0.0", "1.0.0", "1.0.0", "1.0.0"},
      {"appname", "测试证券", "测试证券", "测试证券", "测试证券"},
      {"stockcode", "600000", "600000", "600000", "600000"},
      {"stockname", "浦发银行", "浦发银行", "浦发银行", "浦发银行"},
      {"checkkey", "CK-secret", "CK-secret", "CK-secret", "CK-secret"},
      {"cfrom", "qzr.test", "qzr.test", "qzr.test", "qzr.test"},
      {"FROM", "qzr.test", "qzr.test", "qzr.test", "qzr.test"},
      {"upversion", "2.5", "2.5", "2.5", "2.5"},
      {"selfstocklist", "600036,000001", "600036,000001", "600036,000001", "600036,000001"},
      {"jyaccountlist", "A100=张三|C200=李四", "A100=张三|C200=李四", "A100=张三|C200=李四", "A100=张三|C200=李四"},
      {"qzrjyaccountlist", "A100=张三|C200=李四", "A100=张三|C200=李四", "A100=张三|C200=李四", "A100=张三|C200=李四"},
      {"qzrgpsx", "", "", "", ""},
      {"qzrgpsy", "", "", "", ""},
      {"qzrpid", no, "PID-A100", "PID-C200", "PID-L300"},
      {"account", no, "A100", "C200", "L300"},
      {"qzrcurlcaccount", no, "A100", no, no},
      {"accounttype", no, "ZJACCOUNT", "RZRQZJACCOUNT", "ZJACCOUNT"},
      {"yybcode", no, "0101", "0202", "0303"},
      {"cellindex", no, "0101", "0202", "0303"},
      {"YYB", no, "0101", "0202", "0303"},
      {"password", no, "pw-ord", "pw-cred", no},
      {"fund_account", no, "F100", "F200", no},
      {"token", no, "TOK-0-1", "TOK-1-2", no},
      {"usercode", no, "U1", "U2", no},
      {"khbranch", no, "KB1", "KB2", no},
      {"oskey", no, "OS1", "OS2", no},
      {"username", no, "张三", "李四", no},
      {"lastnetaddr", no, "addr1", "addr2", no},
      {"qzrskintype", "1", "1", "1", "1"},
      {"qzrlcaccountlist", "L300=王五;1|", "L300=王五;1|", "L300=王五;1|", "L300=王五;1|"},
      {"qzrtraderights", no, "R1", "R2", no},
      {"qzrrzrqright", "0", "2", "0", "0"},
      {"qzrsysnodeid", "node-9", "node-9", "node-9", "node-9"},
      {"qzrbadgenumber", "7", "7", "7", "7"},
      {"maxcount", "20", "20", "20", "20"},
      {"qzrudid", "0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF",
       "0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
      {"webserverport", "43210", "43210", "43210", "43210"},
      {"nosuchname", no, no, no, no},
  };
  // Two idioms times four scenes give eight rounds, each reading the full list of names. The rows
  // hold for both idioms.
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    const bool pad = idiom == ui::Idiom::Pad;
    for (Scene scene : {Scene::None, Scene::Ordinary, Scene::Credit, Scene::CommonFlag}) {
      // The fixture is torn down and set up by hand between rounds, and the home's contents are
      // deleted, so that no session, flag file or saved account of one scene can answer in the
      // next.
      TearDown();
      for (const auto& entry : std::filesystem::directory_iterator(home())) std::filesystem::remove_all(entry.path());
      SetUp();
      // Must follow TearDown, which sets the idiom back to Phone.
      ui::Device::current().setIdiom(idiom);
      fillSources();
      // Only the credit scene asks with type 1. The common-flag scene has to ask with 0, like the
      // ordinary one, and finds no session there.
      int64_t tokenType = 0;
      if (scene == Scene::Ordinary) ordinarySession();
      if (scene == Scene::Credit) creditSession(), tokenType = 1;
      if (scene == Scene::CommonFlag) commonLoginFlag("1");
      for (const auto& row : rows) {
        const Text& expected = scene == Scene::None       ? row.none
                               : scene == Scene::Ordinary ? row.ordinary
                               : scene == Scene::Credit   ? row.credit
                                                          : row.common;
        EXPECT_EQ(answer(row.name, tokenType), expected)
            << row.name << " scene " << static_cast<int>(scene) << (pad ? " tablet" : " phone");
      }
      // These two depend on the device, so they are checked outside the table. The model is built
      // from the idiom and the system version set in fillSources: "iPad" and "9.0" give "iPad9.0".
      EXPECT_EQ(answer("tfrom", tokenType), Text(pad ? "ipad" : "iphone"));
      EXPECT_EQ(answer("devicemodel", tokenType), Text(pad ? "iPad9.0" : "iPhone9.0"));
    }
  }
}

TEST_F(HttpData, NamesOnlyOneTableAnswers) {
  fillSources();
  ordinarySession();
  // An ordinary session is current, so a missing answer below comes from the table not knowing the
  // name and not from a missing login.
  auto session = qzrHTTPData::httpLoginInfo(0);
  for (const char* baseOnly : {"devicemodel", "maxcount", "qzrudid", "webserverport"})
    EXPECT_EQ(qzrHTTPData::localValueExten(baseOnly, session), std::nullopt) << baseOnly;
  // The base table is asked directly here, without the fallback in answer(). It must stay silent
  // on names that only the application's table serves.
  for (const char* hookOnly : {"qzruniqueid", "jyloginflag", "account", "token", "qzrlcaccountlist", "checkkey"})
    EXPECT_EQ(data()->getlocalValue(hookOnly), std::nullopt) << hookOnly;
  // EXPECT_TRUE on an optional asks whether it holds a value. The two coordinates are "" here, as
  // no position has been set, and still pass.
  for (const char* both : {"mobilecode", "qzrgpsx", "qzrgpsy"}) {
    EXPECT_TRUE(qzrHTTPData::localValueExten(both, session)) << both;
    EXPECT_TRUE(data()->getlocalValue(both)) << both;
  }
}

TEST_F(HttpData, LocationOnceAFixArrived) {
  // The position is in place before updating starts, and the drain below delivers it. Without the
  // drain the coordinates could still be empty when they are read.
  sys::LocationManager::setDevicePosition(sys::Location{31.25, 120.5});
  qzrNSLocation::getShareClass()->startUpdatingLocation();
  sys::MainLoop::shared().drain();
  // The second number of the position, 120.5, is qzrgpsx and the first, 31.25, is qzrgpsy. Both
  // are written with ten decimals.
  EXPECT_EQ(answer("qzrgpsx", 0), Text("120.5000000000"));
  // Asked in capitals on purpose: names are matched in any letter case.
  EXPECT_EQ(answer("QZRGPSY", 0), Text("31.2500000000"));
  EXPECT_EQ(data()->getlocalValue("qzrgpsy"), Text("31.2500000000"));
  // The device position outlives the test, so it is cleared for the tests that expect empty
  // coordinates.
  sys::LocationManager::reset();
}

TEST_F(HttpData, NetworkKindByReachabilityAndConnectionMode) {
  struct Case {
    net::Reachability::Status status;
    int32_t mode;
    const char* netType;
    const char* surf;
  };
  using S = net::Reachability::Status;
  // WiFi decides "qzrnettype" by itself. Otherwise the connection mode does: direct gives "net"
  // and HTTP gives "wap", even with no network. "surfmethod" follows reachability alone, so the
  // two WWAN rows both give "3g".
  const Case cases[] = {{S::ReachableViaWiFi, kQzrConnModeHttp, "wifi", "wifi"},
                        {S::ReachableViaWWAN, kQzrConnModeDirect, "net", "3g"},
                        {S::ReachableViaWWAN, kQzrConnModeHttp, "wap", "3g"},
                        {S::NotReachable, kQzrConnModeDirect, "net", "unknown"}};
  for (const auto& c : cases) {
    net::Reachability::makeShared()->setStatus(c.status);
    qzrSetConnectionMode(c.mode);
    EXPECT_EQ(answer("qzrnettype", 0), Text(c.netType)) << static_cast<int>(c.status) << " " << c.mode;
    EXPECT_EQ(answer("surfmethod", 0), Text(c.surf)) << static_cast<int>(c.status);
  }
}

TEST_F(HttpData, CreditRightOfTheOrdinarySession) {
  struct Case {
    bool session;
    int64_t otherType;
    bool zrt;
    const char* right;
  };
  // Without a session, or with other type 0, the right is "0" whatever the ZRT flag says. Other
  // type 1 gives "1", and the ZRT right raises that to "2".
  const Case cases[] = {{false, 0, false, "0"}, {true, 0, true, "0"}, {true, 1, false, "1"}, {true, 1, true, "2"}};
  for (const auto& c : cases) {
    // Sessions of the row before are dropped first, so that each row is judged by its own login.
    qzrJYLoginInfo::clearAllLogins();
    if (c.session) {
      auto s = httpLogin(0, httpAccount("A100", "ZJACCOUNT", "张三", "0101"), {});
      s->setOtherType(c.otherType);
      s->setHaveZRTRight(c.zrt);
    }
    EXPECT_EQ(answer("qzrrzrqright", 0), Text(c.right)) << c.session << c.otherType << c.zrt;
  }
}

TEST_F(HttpData, CommonLoginFlagFallback) {
  fillSources();
  struct Case {
    const char* flag;
    Text account;
  };
  // The flag text behaves like a leading number: "" and "0" mean no login, " 3" skips the blank
  // and is non-zero, so L300 answers, and "x1" doesn't begin with a digit and counts as none.
  const Case cases[] = {{"", std::nullopt}, {"0", std::nullopt}, {"1", "L300"}, {" 3", "L300"}, {"x1", std::nullopt}};
  for (const auto& c : cases) {
    // No session is current in this loop, so the account can come only from the saved common
    // record. Each round overwrites the flag file of the round before.
    commonLoginFlag(c.flag);
    EXPECT_EQ(answer("account", 0), c.account) << "flag '" << c.flag << "'";
  }
  // A missing flag file is created empty.
  auto path = qzrDocumentPlistPath("qzrLoginFlag", false);
  ASSERT_TRUE(path);
  std::remove(path->c_str());
  // Asking for the account is what makes the file again. The path above was fetched with false,
  // and the file was removed just before this call.
  EXPECT_EQ(answer("account", 0), std::nullopt);
  EXPECT_EQ(sys::readFile(*path), std::optional<std::string>(""));
  // A current session wins over the flag.
  commonLoginFlag("1");
  ordinarySession();
  EXPECT_EQ(answer("account", 0), Text("A100"));
}

// ---- request building

struct HookLog {
  std::vector<std::string> calls;
};

TEST_F(HttpData, ReplaceValueFiltersAndCopies) {
  fillSources();
  ordinarySession();
  // The map key serves the "($pagekey)" placeholder below. The page map is a further source for
  // placeholders, beside the two tables that answer() reads.
  data()->setMapValue(sys::Value{{"pagekey", "fromMap"}});
  // The names dropped from the result go in any letter case, "MobileCode" and "CFROM" included,
  // and so does the entry with an empty value. The action stays, key spellings are kept, and the
  // number 5 becomes the text "5". "($FUND_ACCOUNT)" is filled although it is written in capitals.
  const sys::Value source = sys::Value::parse(R"J({
    "action": "300", "MobileCode": "1", "from": "x", "CFROM": "x", "tfrom": "x", "Reqno": "9", "zlib": "1",
    "mobiletype": "t", "Token": "t", "QZRREQUESTURL": "u", "qzrrequestcrc": "c", "QZRREQUESTPARAM": "p",
    "qzrIphoneReSend": "1", "QzrSecret": "s", "empty": "", "Account": "($account)", "fund": "($FUND_ACCOUNT)",
    "Map": "($pagekey)-($unknown)", "count": 5
  })J");
  sys::Value dest = sys::Value::object();
  // The result tells whether a placeholder was met in the values, not whether the request is
  // valid. Entries are copied either way, as the plain case below shows.
  EXPECT_TRUE(qzrHTTPData::replaceValue(dest, source, 0));
  const sys::Value expected = sys::Value::parse(R"J({
    "action": "300", "Account": "A100", "fund": "F100", "Map": "fromMap-($unknown)", "count": "5"
  })J");
  EXPECT_EQ(dest, expected);

  // Nothing to fill: NO, the values still copied.
  sys::Value plain = sys::Value::object();
  EXPECT_FALSE(qzrHTTPData::replaceValue(plain, sys::Value{{"a", "b"}}, 0));
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces, though not inside parentheses.
  EXPECT_EQ(plain, (sys::Value{{"a", "b"}}));
  // An empty source: NO, nothing asked.
  int replaceAsked = 0;
  // Added only now, so the counter belongs to the empty-source call alone. It proves that the call
  // returns before the replace hook is reached.
  sys::Hooks::add("qzrHTTPData", "qzrReplaceData:", [&](sys::Object&, const sys::Param&) { ++replaceAsked; });
  sys::Value untouched = sys::Value::object();
  EXPECT_FALSE(qzrHTTPData::replaceValue(untouched, sys::Value::object(), 0));
  EXPECT_EQ(replaceAsked, 0);
  EXPECT_TRUE(untouched.empty());
}

TEST_F(HttpData, BodyValueReplacesQueryValue) {
  sys::Value dest = sys::Value::object();
  // Query first, body second: a later call overwrites the same key in the destination and leaves
  // the others. Here "code" changes from 600000 to 000001 and "market" stays. Swapping the calls
  // would let the query win.
  qzrHTTPData::replaceValue(dest, sys::Value{{"code", "600000"}, {"market", "1"}}, 0);
  qzrHTTPData::replaceValue(dest, sys::Value{{"code", "000001"}}, 0);
  EXPECT_EQ(dest, (sys::Value{{"code", "000001"}, {"market", "1"}}));
}

TEST_F(HttpData, FilterActionHookTurnsFilteringOff) {
  std::vector<std::string> actions;
  // The hook is given the value of the action, not its key. An answer of 1 lets filtered names
  // such as "MobileCode" through; an empty answer keeps the filter on.
  sys::Hooks::add("qzrHTTPData", "isNeedFilterAction:", [&](sys::Object&, const sys::Param& action) -> sys::Param {
    actions.push_back(action.asText());
    return action.asText() == "77" ? sys::Param(1) : sys::Param();
  });
  sys::Value dest = sys::Value::object();
  // QZRREQUESTURL is dropped even for action 77, so the hook has no say over the request's own
  // control keys. The action is found under "ACTION" as well as "action".
  qzrHTTPData::replaceValue(dest, sys::Value{{"ACTION", "77"}, {"MobileCode", "139"}, {"QZRREQUESTURL", "u"}}, 0);
  EXPECT_EQ(dest, (sys::Value{{"ACTION", "77"}, {"MobileCode", "139"}}));
  sys::Value filtered = sys::Value::object();
  qzrHTTPData::replaceValue(filtered, sys::Value{{"action", "78"}, {"MobileCode", "139"}}, 0);
  EXPECT_EQ(filtered, (sys::Value{{"action", "78"}}));
  // One question per call, even though each source holds several entries.
  EXPECT_EQ(actions, (std::vector<std::string>{"77", "78"}));
}

TEST_F(HttpData, PlaceholderScan) {
  // Stands in for the application's own answers, so the cases don't depend on any store or login.
  // An empty Param means no answer, while the Param with "" for "e" is an answer.
  sys::Hooks::add("qzrHTTPData", "getlocalOtherValue:withJyLoginInfo:",
                  [](sys::Object&, const sys::Param& name, const sys::Param&) -> sys::Param {
                    const std::string& n = name.asText();
                    if (n == "s") return sys::Param("x");
                    if (n == "long") return sys::Param("LONGER-THAN-TOKEN");
                    if (n == "b") return sys::Param("B");
                    // The value holds its own placeholder, so the text grows by two characters
                    // with each fill, from 7 to 9 and so on. Only a limit can end this.
                    if (n == "self") return sys::Param("<($self)>");
                    // Adds 5000 characters with each fill, so it reaches the limit in far fewer
                    // rounds than "self".
                    if (n == "grow") return sys::Param(std::string(5000, 'g') + "($grow)");
                    if (n == "e") return sys::Param("");
                    return sys::Param();
                  });
  struct Case {
    const char* in;
    const char* out;
    // Whether a complete placeholder was found, filled or not. "($nothing)" counts, "a($b" does
    // not.
    bool met;
  };
  // Traced for "($long)($b)": the first ")" is at index 6, and the value put in is 17 characters
  // long. The second token then begins at index 17, past the point where the scan resumes, and is
  // filled too.
  const Case cases[] = {
      // A shorter first value: the scan resumes at the old index of the first ")" and misses the second.
      {"($s)($b)", "x($b)", true},
      // A longer one keeps the second in reach.
      {"($long)($b)", "LONGER-THAN-TOKENB", true},
      {"($long) ($b)", "LONGER-THAN-TOKEN B", true},
      // The same placeholder twice, in any letter case, filled by one replacement.
      {"($b)-($B)", "B-B", true},
      // No ")" ends the scan; the placeholder stays.
      {"a($b", "a($b", false},
      {"($b)($s", "B($s", true},
      // Nothing answers: the token stays, the flag is set.
      {"($nothing)", "($nothing)", true},
      // An empty answer is a value.
      {"[($e)]", "[]", true},
      {"plain", "plain", false},
      {"中文($b)文字($b)", "中文B文字B", true},
  };
  for (const auto& c : cases) {
    // The text is edited in place, so each case works on its own copy.
    std::string text = c.in;
    EXPECT_EQ(qzrHTTPData::fillPlaceholders(text, nullptr), c.met) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
  // A value answering its own placeholder ends within the bound.
  std::string self = "($self)";
  EXPECT_TRUE(qzrHTTPData::fillPlaceholders(self, nullptr));
  EXPECT_LE(self.size(), kQzrPlaceholderTextLimit);
  std::string grow = "($grow)";
  EXPECT_TRUE(qzrHTTPData::fillPlaceholders(grow, nullptr));
  EXPECT_LE(grow.size(), kQzrPlaceholderTextLimit);
  // A size above 5000 shows that at least one replacement was made, so the limit didn't simply
  // block the first fill.
  EXPECT_GT(grow.size(), 5000u);
}

TEST_F(HttpData, FileDataSignatureAndReplaceHooks) {
  std::vector<std::string> order;
  sys::Value seenByReplace;
  // The hooks capture both answers by reference. The second half of the test can thus switch from
  // text to dictionary answers without adding the hooks again.
  sys::Param fileAnswer("FILE-TEXT");
  sys::Param signAnswer("SIGNED");
  sys::Hooks::add("qzrHTTPData", "qzrDealFileData:", [&](sys::Object&, const sys::Param& dict) -> sys::Param {
    order.push_back("file:" + qzrObjectForKey(*dict.asValue(), "qzrfiledata")->get<std::string>());
    return fileAnswer;
  });
  sys::Hooks::add("qzrHTTPData", "qzrSignatureData:", [&](sys::Object&, const sys::Param& original) -> sys::Param {
    order.push_back("sign:" + original.asText());
    return signAnswer;
  });
  sys::Hooks::add("qzrHTTPData", "qzrReplaceData:", [&](sys::Object&, const sys::Param& dict) {
    order.push_back("replace");
    // Copied before "added" is written, so the copy shows exactly what the hook was handed: the
    // file and signature answers are already in.
    seenByReplace = *dict.asValue();
    (*dict.asValue())["added"] = "by-hook";
  });
  // The file hook runs because a qzrfiledata entry is present. The signature hook needs both a
  // signature entry and "original", and is handed the text of the latter.
  const sys::Value source{{"QzrFileData", "raw"}, {"Signature", "s"}, {"original", "text"}};
  sys::Value dest = sys::Value::object();
  qzrHTTPData::replaceValue(dest, source, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"file:raw", "sign:text", "replace"}));
  // The hooks' answers replace the page's entries whatever their letter case.
  EXPECT_EQ(seenByReplace,
            (sys::Value{{"qzrfiledata", "FILE-TEXT"}, {"signature", "SIGNED"}, {"original", "text"}}));
  // The hook wrote into the dictionary it was given, and the change reaches the request.
  EXPECT_EQ(dest["added"], "by-hook");

  // Dictionary answers are merged.
  order.clear();
  // A dictionary answer brings its own keys. This one has no qzrfiledata, so the page's
  // "QzrFileData" stays beside the new entries, while "signature" in the second answer takes the
  // place of "Signature".
  fileAnswer = sys::Param::dictionary(sys::Value{{"filename", "a.pdf"}, {"size", "3"}});
  signAnswer = sys::Param::dictionary(sys::Value{{"signature", "S2"}, {"cert", "C"}});
  sys::Value merged = sys::Value::object();
  qzrHTTPData::replaceValue(merged, source, 0);
  EXPECT_EQ(merged, (sys::Value{{"QzrFileData", "raw"}, {"original", "text"}, {"filename", "a.pdf"},
                                {"size", "3"}, {"signature", "S2"}, {"cert", "C"}, {"added", "by-hook"}}));

  // No "original": the signature hook is not asked; no file flag: the file hook is not asked.
  order.clear();
  // The trailing underscore is there because unsigned is a keyword.
  sys::Value unsigned_ = sys::Value::object();
  qzrHTTPData::replaceValue(unsigned_, sys::Value{{"signature", "s"}}, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"replace"}));
}

// ---- /reqlocal fill

TEST_F(HttpData, LocalValuesOfARequest) {
  // All sources are filled and a login is current, so a value that is merely echoed below is
  // echoed by rule and not for want of an answer.
  fillSources();
  ordinarySession();
  data()->setMapValue(sys::Value{{"mapped", "M"}});
  // Three outcomes are mixed here. "account" and "maxcount" get the local value in place of the
  // given one. "Password", "mapped" and "unknown" come back as sent, although a password and a map
  // entry exist. The CRC and secret entries are dropped.
  const sys::Value source{{"account", "given"}, {"Password", "p"}, {"mapped", "own"},   {"unknown", "echo"},
                          {"QZRREQUESTCRC", "c"}, {"qzrsecret", "s"},   {"maxcount", "1"}};
  sys::Value dest = sys::Value::object();
  // True as soon as one name got a local value. The call further down, with nothing but an unknown
  // name, returns false and still echoes it. Keys come out in capitals in both.
  EXPECT_TRUE(qzrHTTPData::getlocalValue(dest, source, 0));
  EXPECT_EQ(dest, (sys::Value{{"ACCOUNT", "A100"}, {"PASSWORD", "p"}, {"MAPPED", "own"}, {"UNKNOWN", "echo"},
                              {"MAXCOUNT", "20"}}));
  sys::Value none = sys::Value::object();
  EXPECT_FALSE(qzrHTTPData::getlocalValue(none, sys::Value{{"unknown", "u"}}, 0));
  EXPECT_EQ(none, (sys::Value{{"UNKNOWN", "u"}}));
}

// ---- page map

TEST_F(HttpData, PageMapKeysUpperCasedControlKeysSkipped) {
  // The number 3 is stored as the text "3" and the null entry is skipped, so only two of the five
  // entries remain.
  data()->setMapValue(sys::Value{{"pageKey", "v1"}, {"QZRREQUESTURL", "u"}, {"qzrSecret", "s"}, {"n", 3}, {"z", nullptr}});
  EXPECT_EQ(data()->getMapValue(), (sys::Value{{"PAGEKEY", "v1"}, {"N", "3"}}));
  EXPECT_EQ(data()->getmapValue("pagekey"), Text("v1"));
  EXPECT_EQ(data()->getmapValue("PAGEKEY"), Text("v1"));
  EXPECT_EQ(data()->getmapValue("qzrrequesturl"), std::nullopt);
  // The key is already there in capitals, so this overwrites the value set through "pageKey" and
  // adds no second entry.
  data()->setMapValue(sys::Value{{"PAGEKEY", "v2"}});
  EXPECT_EQ(data()->getmapValue("pageKey"), Text("v2"));
}

TEST_F(HttpData, PageMapWritesFromAQueueRaceMainReads) {
  auto shared = data();
  auto queue = sys::Queue::create("reqsavemap-race");
  // Both flags are read on one thread and written on the other, hence atomics.
  std::atomic<bool> done{false};
  std::atomic<bool> reading{false};
  queue->async([&] {
    // The writes begin once the main thread reads, so the two always overlap.
    while (!reading) std::this_thread::yield();
    // 2000 writes go round 50 keys, k0 to k49. Each call brings a single entry, so the final size
    // of 50 also proves that setMapValue merges into the map and doesn't replace it.
    for (int i = 0; i < 2000; ++i) shared->setMapValue(sys::Value{{"k" + std::to_string(i % 50), std::to_string(i)}});
    done = true;
  });
  int reads = 0;
  // The body has to run before the condition is tested: the writer waits for "reading", which is
  // set only in here. The loop then keeps both kinds of read going until the last write is done.
  do {
    shared->getmapValue("K7");
    shared->getMapValue();
    ++reads;
    reading = true;
  } while (!done);
  EXPECT_EQ(shared->getMapValue().size(), 50u);
  EXPECT_GT(reads, 0);
}

// ---- the hook target

TEST_F(HttpData, SharedInstanceIsTheHookTarget) {
  auto shared = qzrHTTPData::getShareInstance();
  EXPECT_EQ(qzrWebDataHookTarget(), shared);
  EXPECT_EQ(shared->className(), "qzrHTTPData");
  EXPECT_TRUE(sys::Hooks::responds(*shared, "qzrInitWithRootViewController:"));
  // These are answered by the object itself, with no hook added.
  for (const char* hook : {"getHTTPJYLoginInfo:", "isHttpFilterKey:", "getlocalValueExten:withJyLoginInfo:",
                           "setlocalValueExten:"})
    EXPECT_TRUE(sys::Hooks::responds(*shared, hook)) << hook;
  // These are left for the application to supply. Until one is added, as other tests here do, the
  // object must report that it doesn't respond.
  for (const char* hook : {"isNeedFilterAction:", "getlocalOtherValue:withJyLoginInfo:", "qzrDealFileData:",
                           "qzrSignatureData:", "qzrReplaceData:", "qzrHttpGetSignatureData:"})
    EXPECT_FALSE(sys::Hooks::responds(*shared, hook)) << hook;
  EXPECT_EQ(qzrHTTPData::getShareInstance(), shared);

  // The navigation offers its pops to this object.
  std::vector<sys::Object*> dealtOn;
  sys::Hooks::add("qzrHTTPData", "qzrShouldDealLeftViewController:",
                  [&](sys::Object& target, const sys::Param&) { dealtOn.push_back(&target); });
  auto nav = qzrUINavigationController::create(std::make_shared<ui::ViewController>());
  // A second controller is pushed because the pop has to leave the root in place. With the root
  // alone there would be nothing to pop.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  ASSERT_TRUE(nav->popViewControllerAnimated(false));
  // Compares addresses: exactly one offer was made, and to this very object.
  EXPECT_EQ(dealtOn, std::vector<sys::Object*>{shared.get()});
  EXPECT_TRUE(qzrperformSelector(*shared, "qzrInitWithRootViewController:", sys::Param(nav)));

  // After a test reset the next registration makes and installs a new one.
  sys::SharedReset::resetAll();
  qzrRegisterWebClasses();
  EXPECT_EQ(qzrWebDataHookTarget(), qzrHTTPData::existingShareInstance());
  // Needed beside the comparison above, which would also hold if both sides were null.
  EXPECT_NE(qzrHTTPData::existingShareInstance(), nullptr);
}

// ---- native actions

TEST_F(HttpData, NativeActionsOnTheRealStores) {
  fillSources();
  std::vector<std::pair<int64_t, sys::Param>> sent;
  std::vector<bool> onMain;
  // Records the message number, its first parameter and the thread it arrived on. The test then
  // checks both which actions notify and from where.
  qzrPageHub::setOnMsg([&](int64_t id, const sys::Param& w, const sys::Param&) {
    sent.emplace_back(id, w);
    onMain.push_back(sys::MainLoop::isMainThread());
    return true;
  });
  // An action call counts as done when the selector answers 1. An unknown action beside a known
  // one, and even an empty dictionary, are answered that way too.
  auto perform = [&](const sys::Value& params) {
    auto answer = qzrperformSelector(*data(), "setlocalValueExten:", sys::Param::dictionary(params));
    return answer && answer->asInt() == 1;
  };
  EXPECT_TRUE(perform(sys::Value{{"qzrdeljyaccount", "A100"}}));
  EXPECT_EQ(qzrZJAccountInfo::GetWebAccountList(), "C200=李四");
  // The size is asserted before the element is read, since an index into an empty vector would be
  // undefined behaviour.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, kQzrMsgAccountsChanged);
  EXPECT_EQ(sent[0].second, sys::Param("A100"));

  EXPECT_TRUE(perform(sys::Value{{"qzrdellcaccount", "L300"}}));
  EXPECT_EQ(qzrBaseExten::commonLoginAccountList(), "");
  ASSERT_EQ(sent.size(), 2u);
  // Same message as for a trade account, but without naming the account removed.
  EXPECT_TRUE(sent[1].second.isNone());

  // Deletes the account as qzrdeljyaccount does but sends no message, so the count stays at 2. The
  // key is matched in any letter case.
  EXPECT_TRUE(perform(sys::Value{{"QZRDeleteJYAccount", "C200"}, {"unknownaction", "1"}}));
  EXPECT_EQ(qzrZJAccountInfo::GetWebAccountList(), "");
  EXPECT_EQ(sent.size(), 2u);

  auto user = qzrUserData::getShareClass();
  EXPECT_TRUE(perform(sys::Value{{"savesharesetting", "0"}}));
  EXPECT_FALSE(user->bCGFenXiang());
  EXPECT_TRUE(perform(sys::Value{{"savesharesetting", "1"}}));
  EXPECT_TRUE(user->bCGFenXiang());
  // An empty value does not turn the setting off; only "0" does so in this test.
  EXPECT_TRUE(perform(sys::Value{{"savesharesetting", ""}}));
  EXPECT_TRUE(user->bCGFenXiang());
  EXPECT_TRUE(perform(sys::Value::object()));
  for (bool main : onMain) EXPECT_TRUE(main);
}

TEST_F(HttpData, NativeActionsFromTheConnectionQueueRunOnTheMainLoop) {
  fillSources();
  std::vector<bool> onMain;
  qzrPageHub::setOnMsg([&](int64_t, const sys::Param&, const sys::Param&) {
    onMain.push_back(sys::MainLoop::isMainThread());
    return true;
  });
  auto queue = sys::Queue::create("reqsofttodo");
  std::atomic<bool> done{false};
  queue->async([&] {
    // Both delete actions travel in one dictionary. Only qzrdeljyaccount sends a message, which is
    // why a single entry is expected in onMain although two accounts go.
    qzrperformSelector(*data(), "setlocalValueExten:",
                       sys::Param::dictionary(sys::Value{{"qzrdeljyaccount", "A100"}, {"qzrdeletejyaccount", "C200"}}));
    done = true;
  });
  // The test runs on the main thread, so it must keep the main loop turning while the queue works.
  // Merely blocking on the flag would leave the actions with no loop to run on. The 10 bounds the
  // wait.
  sys::MainLoop::shared().pumpUntil([&] { return done.load(); }, 10);
  ASSERT_TRUE(done);
  EXPECT_EQ(onMain, std::vector<bool>{true});
  EXPECT_EQ(qzrZJAccountInfo::GetWebAccountList(), "");
}

TEST_F(HttpData, TradeRightReplacesOnlyExistingRights) {
  // The empty field set leaves the rights blank. The first action must therefore change nothing,
  // and the second, after "OLD" is set, must replace the text.
  auto session = httpLogin(0, httpAccount("A100", "ZJACCOUNT", "张三", "0101"), {});
  qzrperformSelector(*data(), "setlocalValueExten:", sys::Param::dictionary(sys::Value{{"qzrtraderight", "NEW"}}));
  EXPECT_EQ(session->nsRights(), "");
  session->setNsRights("OLD");
  qzrperformSelector(*data(), "setlocalValueExten:", sys::Param::dictionary(sys::Value{{"qzrtraderight", "NEW"}}));
  EXPECT_EQ(session->nsRights(), "NEW");
}

// ---- the stores as written outside this code (tests/fixtures/web/make_web_stores.sh)

class HttpDataFixtureStores : public HttpData {
protected:
  // Puts ready-made store files into the fresh home. The base set-up must come first, since the
  // target folders belong to the home it prepares.
  void SetUp() override {
    HttpData::SetUp();
    namespace fs = std::filesystem;
    const fs::path from = fs::path(QZR_FIXTURE_DIR) / "web";
    // copy_file doesn't create parent folders, so the documents folder has to exist first.
    fs::create_directories(documents());
    for (const char* store : {"qzrAccountData.plist", "qzrCustomerFile.plist"})
      fs::copy_file(from / store, documents() / store, fs::copy_options::overwrite_existing);
    const fs::path secrets = sys::Home::secretsDir();
    for (const auto& item : fs::directory_iterator(from / "secrets")) {
      fs::copy_file(item.path(), secrets / item.path().filename(), fs::copy_options::overwrite_existing);
      // copy_file brings the source's permissions along. They are replaced afterwards so that each
      // secret can be read and written by its owner only.
      fs::permissions(secrets / item.path().filename(), fs::perms::owner_read | fs::perms::owner_write);
    }
  }
};

TEST_F(HttpDataFixtureStores, ValuesFromTheStores) {
  EXPECT_EQ(answer("jyaccountlist", 0), Text("310000101=张三|320000202=李四"));
  // The second entry has an empty name and automatic login off. It still keeps its "=" and ";", so
  // the shape of an entry doesn't change with missing parts.
  EXPECT_EQ(answer("qzrlcaccountlist", 0), Text("330000303=王五;1|340000404=;0|"));
  EXPECT_EQ(answer("mobilecode", 0), Text("13912345678"));
  EXPECT_EQ(data()->getlocalValue("MobileCode"), Text("13912345678"));
  EXPECT_EQ(answer("qzruniqueid", 0), Text("PUSH-DEVICE-0042"));
  // Saved accounts alone don't answer "account": there is neither a session nor a login flag yet.
  EXPECT_EQ(answer("account", 0), std::nullopt);

  commonLoginFlag("1");
  EXPECT_EQ(answer("account", 0), Text("330000303"));
  EXPECT_EQ(answer("yyb", 0), Text("0303"));

  // Loads the trade accounts from the file into memory, where the loop below takes them by
  // position: the first for the ordinary kind, the second for the credit kind. The count is
  // asserted first to keep those indexes in range.
  qzrZJAccountInfo::ReadAccountInfo();
  ASSERT_EQ(qzrZJAccountInfo::savedAccounts().size(), 2u);
  for (int64_t kind : {0, 1}) {
    qzrJYLoginInfo::SetCurJYLoginInfo(kind, 0, qzrZJAccountInfo::savedAccounts()[static_cast<std::size_t>(kind)].get());
  }
  EXPECT_EQ(answer("qzrpid", 0), Text("PID-FIXTURE-310000101"));
  EXPECT_EQ(answer("accounttype", 0), Text("ZJACCOUNT"));
  EXPECT_EQ(answer("cellindex", 1), Text("0202"));
  EXPECT_EQ(answer("accounttype", 1), Text("RZRQZJACCOUNT"));
  // A session exists for this account, but no PID is found for it, and that gives no answer at all
  // instead of an empty text.
  EXPECT_EQ(answer("qzrpid", 1), std::nullopt);
}

TEST_F(HttpDataFixtureStores, NativeActionsChangeTheStores) {
  std::vector<std::pair<int64_t, sys::Param>> sent;
  qzrPageHub::setOnMsg([&](int64_t id, const sys::Param& w, const sys::Param&) {
    sent.emplace_back(id, w);
    return true;
  });
  // The selector's answer is ignored here. Success is judged by reading the lists back, which
  // shows that the stores themselves changed.
  auto act = [&](const char* key, const char* value) {
    qzrperformSelector(*data(), "setlocalValueExten:", sys::Param::dictionary(sys::Value{{key, value}}));
  };
  act("qzrdeljyaccount", "310000101");
  EXPECT_EQ(answer("jyaccountlist", 0), Text("320000202=李四"));
  act("qzrdellcaccount", "330000303");
  EXPECT_EQ(answer("qzrlcaccountlist", 0), Text("340000404=;0|"));
  act("qzrdeletejyaccount", "320000202");
  EXPECT_EQ(answer("jyaccountlist", 0), Text(""));
  // Three actions but two messages, as qzrdeletejyaccount is silent. The first message names its
  // account and the second, for the common login, carries nothing.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_pair(kQzrMsgAccountsChanged, sys::Param("310000101")));
  EXPECT_EQ(sent[1], std::make_pair(kQzrMsgAccountsChanged, sys::Param()));
}

// ---- secrets stay out of the logs

TEST_F(HttpData, EveryLogBitOnWritesNoSecret) {
  fillSources();
  ordinarySession();
  // Sets the lowest eight log bits. It comes after the sources are filled, so the output checked
  // below stems from the request handling.
  qzrSetLogMask(0xFF);
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  sys::Value local = sys::Value::object();
  // Asks for the secret names as a page would, so the local fill has their values in hand while
  // logging is on.
  qzrHTTPData::getlocalValue(local, sys::Value{{"password", "x"}, {"token", "x"}, {"checkkey", "x"}, {"Signature", "x"}},
                             0);
  sys::Value request = sys::Value::object();
  // Here the secrets enter through placeholders, so the filled request text holds them as well.
  // The direct call further down takes the same path with an explicit session.
  qzrHTTPData::replaceValue(request,
                            sys::Value{{"pw", "($password)"}, {"t", "($token)"}, {"c", "($checkkey)"}, {"signature", "1"}},
                            0);
  std::string self = "($password)";
  qzrHTTPData::fillPlaceholders(self, qzrHTTPData::httpLoginInfo(0));
  // The console text is collected before the checks, so the messages of a failing check can't
  // become part of it.
  const std::string console = captured.take();
  EXPECT_EQ(request["pw"], "pw-ord");  // the request itself carries it
  const std::string file = sys::readFile(*qzrDocumentPlistPath("qzrlog", true)).value_or("");
  // Proof that logging really took place. Without a known line in the output, the searches below
  // would also pass on an empty console.
  EXPECT_NE(console.find("遍历KEY的值"), std::string::npos);
  // Each secret is looked for in both places a log line can end up, the console and the log file.
  // A log file that can't be read counts as empty.
  for (const char* secret : {"pw-ord", "TOK-0-1", "CK-secret"}) {
    EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    EXPECT_EQ(file.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
