// The push object: its requests on a fake trading link, its answers, and its states as the
// platform's notifications drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_status_bar.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/app_info.h"
#include "platform/sys/resources.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "platform/sys/value_text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "shell/qzr_push_data_obj.h"
#include "shell_fixture.h"
#include "src/comm/fake_link_server.h"

namespace {

using linktest::answerFrame;
using linktest::FakeLinkServer;
using linktest::pumpUntil;
using linktest::ReceivedRequest;

// One message caught by the watcher. `w` and `l` are kept so that a test can check them after the
// hub has handled the message. `stockCode` tells two cases apart: "<no stock>" when `w` holds no
// `qzrStockInfo`, and an empty text when it holds one without a code.
struct HubMessage {
  int64_t id;
  sys::Param w;
  sys::Param l;
  std::string stockCode;  // of a stock wParam, read while the message is handled
};

// Each test calls the push object, the request travels over a real local connection to `links`,
// and `respond` builds the answer from what the test put into `answers`. Effects come back as hub
// messages in `messages`, as posted notifications, or as requests read through `sent`.
class PushDataObjTest : public shelltest::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    links = FakeLinkServer::start();
    links->setResponder([this](const ReceivedRequest& r) { return respond(r); });
    auto list = QZRServerListDeal::getShareClass();
    // Address and port are set before the link is opened below, so that it connects to the fake
    // server.
    list->SetAllAddress("127.0.0.1");
    list->SetAllPort(links->port());
    qzrmsg::setMessageWatcher([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      auto stock = w.asObject<qzrStockInfo>();
      // A stock without a code gives "", so the marker text is needed to tell it from a parameter
      // that is no stock.
      messages.push_back({id, w, l, stock ? stock->stockCode().value_or("") : "<no stock>"});
    });
    pushMessages = sys::NotificationCenter::shared().addObserver(kQzrGetPushMessage, [this](const sys::Notification&) {
      ++pushMessageCount;
    });
    push = qzrPushDataObj::getShareInstance();
    // The trading link is up before the first request, as after start-up.
    qzrMoblieStockComm::getShareInstance()->onInitGCDDataSocket();
    // A heartbeat seen by the server proves that the link carries requests.
    ASSERT_TRUE(pumpUntil([this] { return links->countAction(kQzrHeartbeatAction) >= 1; }));
    linktest::settle();
  }
  void TearDown() override {
    // The watcher and the observer capture `this`, so they go before anything that might still
    // send a message.
    qzrmsg::setMessageWatcher({});
    pushMessages.reset();
    qzrStatusBar::dismiss();
    // The fixture's own reference is dropped before the shared one is freed; otherwise it would
    // keep the old object alive into the next test.
    push.reset();
    qzrPushDataObj::freeShareInstance();
    qzrMoblieStockComm::freeAllCommInstance();
    linktest::settle();
    ShellTest::TearDown();
  }

  std::string respond(const ReceivedRequest& r) {
    if (r.action == kQzrHeartbeatAction) return answerFrame(kQzrHeartbeatAction, {});
    auto it = answers.find(r.action);
    // An action with no entry in `answers` gets no bytes back: the request counts as received but
    // stays unanswered.
    if (it == answers.end()) return {};
    // The request's own number is echoed, because the push object ignores an answer that carries
    // an older one.
    return answerFrame(r.action, it->second, r.reqno);
  }

  // The requests of an action that reached the server, waiting for `count` of them.
  std::vector<ReceivedRequest> sent(uint16_t action, int count = 1) {
    // Waits for at least `count`, so a caller that needs an exact number checks the size of the
    // result. The requests come back from the start of the test, oldest first: after a second send
    // the new one is at index 1.
    EXPECT_TRUE(pumpUntil([&] { return links->countAction(action) >= count; })) << action;
    std::vector<ReceivedRequest> out;
    for (const auto& r : links->requests()) {
      if (r.action == action) out.push_back(r);
    }
    return out;
  }
  // Nothing of the action went out: a heartbeat-answered marker request settles the link.
  bool nothingSent(uint16_t action) {
    linktest::settle();
    // The count runs from the start of the test, so this check has to come before the first
    // expected request of the same action.
    return links->countAction(action) == 0;
  }
  static std::string field(const ReceivedRequest& r, const std::string& key) {
    for (const auto& [k, v] : r.fields) {
      if (k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          })) {
        return v;
      }
    }
    return "<none>";
  }

  std::shared_ptr<FakeLinkServer> links;
  // Looked up when a request arrives, so an entry must be in place before the request is sent and
  // may be changed between two requests.
  std::map<uint16_t, std::vector<std::pair<std::string, std::string>>> answers;
  std::shared_ptr<qzrPushDataObj> push;
  std::vector<HubMessage> messages;
  sys::ObserverToken pushMessages;
  int pushMessageCount = 0;
};

// Doubled brackets go as well, while the space between the groups stays: "<ab12cd34 ef56ab78>"
// gives "ab12cd34 ef56ab78".
TEST(PushDeviceToken, TextIsTheDescriptionWithoutBrackets) {
  EXPECT_EQ(qzrDeviceTokenFromDescription("<ab12cd34 ef56ab78>"), "ab12cd34 ef56ab78");
  EXPECT_EQ(qzrDeviceTokenFromDescription("<<ab12>>"), "ab12");
  EXPECT_EQ(qzrDeviceTokenFromDescription("ab12"), "ab12");
  EXPECT_EQ(qzrDeviceTokenFromDescription("<>"), "");
}

TEST_F(PushDataObjTest, DeviceTokenRequestCarriesTheTokenAndTheStoredId) {
  push->qzrRegistPushSucc("<ab12cd34 ef56ab78>");
  EXPECT_EQ(qzrDeviceTokenText(), "ab12cd34 ef56ab78");
  push->qzrSendDeviceToken();
  auto first = sent(10120);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(field(first[0], "devicetoken"), "ab12cd34 ef56ab78");
  EXPECT_EQ(field(first[0], "devicetype"), "0");
  // Nothing is in the keychain yet, so the field is left out rather than sent empty; once "U-77"
  // is saved the next request carries it.
  EXPECT_EQ(field(first[0], "uniqueid"), "<none>");
  EXPECT_NE(first[0].reqno, "");

  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value("U-77")));
  push->qzrSendDeviceToken();
  auto both = sent(10120, 2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(field(both[1], "uniqueid"), "U-77");
}

// The stored id alone is not enough: without a token neither the token request nor the device
// registration goes out.
TEST_F(PushDataObjTest, NoTokenSendsNothing) {
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value("U-77")));
  push->OnGetDeviceToken();
  EXPECT_TRUE(nothingSent(10120));
  EXPECT_TRUE(nothingSent(44804));
}

// The tablet gives "3" even though its own bundle is in the sibling list, so the idiom is decided
// before the siblings. On a phone a listed bundle gives "4" and an unlisted one "1".
TEST_F(PushDataObjTest, CertTypeByIdiomAndBundle) {
  struct Case {
    const char* name;
    bool pad;
    std::vector<std::string> siblings;
    const char* expected;
  };
  writeProfile("Info", sys::Value{{"CFBundleIdentifier", "com.qzr.mobile"}}, ".", ".");
  sys::AppInfo::reset();
  const std::string bundle = sys::AppInfo::value("CFBundleIdentifier");
  ASSERT_EQ(bundle, "com.qzr.mobile");
  // The upper-case copy shows that the sibling list is matched without regard to case.
  std::string upper = bundle;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<Case> cases = {
      {"tablet", true, {bundle}, "3"},
      {"phone", false, {"other.app"}, "1"},
      {"phone sibling", false, {"other.app", upper}, "4"},
  };
  sys::AppInfo::reset();
  for (const auto& c : cases) {
    ui::Device::current().setIdiom(c.pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    qzrSetPushSiblingBundleIdentifiers(c.siblings);
    EXPECT_EQ(qzrPushCertType(), c.expected) << c.name << " bundle " << bundle;
  }
  // A bundle without an identifier.
  std::filesystem::remove(sys::Resources::root() / "Info.plist");
  // The last case left the phone idiom and the list {"other.app", upper} in place. An empty
  // identifier matches neither entry, so the type falls back from "4" to "1".
  sys::AppInfo::reset();
  EXPECT_EQ(qzrPushCertType(), "1");
}

TEST_F(PushDataObjTest, DeviceRegistrationNeedsTokenAndUniqueId) {
  qzrSetDeviceTokenText("ab12");
  push->qzrSendUniqueIdWithDeviceToken();
  EXPECT_TRUE(nothingSent(44804));
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value("U-1")));
  // With both token and id present this one call sends the registration 44804 and the token
  // request 10120.
  push->OnGetDeviceToken();
  auto r = sent(44804);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(field(r[0], "uniqueid"), "U-1");
  EXPECT_EQ(field(r[0], "devicetoken"), "ab12");
  EXPECT_EQ(field(r[0], "platform"), ui::Device::current().model());
  EXPECT_EQ(field(r[0], "mobileversion"), ui::Device::current().systemVersion());
  EXPECT_NE(field(r[0], "resolution"), "<none>");
  auto token = sent(10120);
  ASSERT_EQ(token.size(), 1u);
  // Sent together with the same number: their texts still differ, so each request object
  // takes its own answer.
  EXPECT_EQ(qzrReqnoNumber(token[0].reqno), qzrReqnoNumber(r[0].reqno));
  EXPECT_NE(token[0].reqno, r[0].reqno);
}

// Each binding takes the next number, so the two carry 1 and 2. The sign-out reuses the current
// number and also carries 2.
TEST_F(PushDataObjTest, AccountBindingAdvancesTheNumberOthersKeepIt) {
  push->qzrSendUniqueIdWithAccount(sys::Value{{"account", "1001"}, {"khbranch", "12"}});
  push->qzrSendUniqueIdWithAccount(sys::Value{{"account", "1002"}});
  push->qzrRequestSignOutTrade("1002");
  auto binds = sent(44800, 2);
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(qzrReqnoNumber(binds[0].reqno), 1);
  EXPECT_EQ(qzrReqnoNumber(binds[1].reqno), 2);
  EXPECT_EQ(field(binds[0], "khbranch"), "12");
  EXPECT_EQ(field(binds[1], "khbranch"), "<none>");
  auto out = sent(44801);
  EXPECT_EQ(qzrReqnoNumber(out[0].reqno), 2);
  EXPECT_EQ(field(out[0], "Account"), "1002");
}

// The application returns from the background and reconnects the trading link just as an
// opened push asks for its detail: the request waits for the link and then goes out once.
TEST_F(PushDataObjTest, ARequestWaitsForTheTradingLinkToOpen) {
  qzrMoblieStockComm::freeAllCommInstance();
  linktest::settle();
  // The server's counter still holds the heartbeats of the first link, so the new link is
  // recognised by a count above this one.
  const int heartbeats = links->countAction(kQzrHeartbeatAction);
  qzrMoblieStockComm::getShareInstance()->onInitGCDDataSocket();
  push->qzrRequestDetailOfPushInfo("S1|7");
  ASSERT_TRUE(pumpUntil([&] { return links->countAction(kQzrHeartbeatAction) > heartbeats; }));
  auto r = sent(41048);
  linktest::settle();
  // `sent` is content with one or more; settling first gives a repeated request time to arrive
  // before the exact count is taken.
  EXPECT_EQ(links->countAction(41048), 1);
  EXPECT_EQ(field(r[0], "socid"), "S1");
}

TEST_F(PushDataObjTest, EmptyAccountAndShortAttachmentSendNothing) {
  push->qzrRequestSignOutTrade("");
  push->qzrRequestDetailOfPushInfo("one-field");
  push->qzrRequestDetailOfPushInfo("");
  EXPECT_TRUE(nothingSent(44801));
  EXPECT_TRUE(nothingSent(41048));
  // The attachment is split at "|": "S9" becomes `socid` and "T3" becomes `type`, while
  // `strPushInfo` keeps the whole text. "one-field" has no second part and is dropped.
  push->qzrRequestDetailOfPushInfo("S9|T3");
  auto r = sent(41048);
  EXPECT_EQ(field(r[0], "socid"), "S9");
  EXPECT_EQ(field(r[0], "type"), "T3");
  EXPECT_EQ(push->strPushInfo(), "S9|T3");
}

// The answer's `oper` and `modify` choose the message: with `oper` 4, `modify` 24, 23 and 22 give
// 12051, 12363 and 12361, while `oper` 3 with `modify` 24 gives 3216. That last one passes on the
// whole attachment instead of a stock.
TEST_F(PushDataObjTest, DetailAnswersReachTheHub) {
  struct Case {
    const char* oper;
    const char* modify;
    int64_t message;
  };
  const std::vector<Case> cases = {{"4", "24", 12051}, {"4", "23", 12363}, {"4", "22", 12361}, {"3", "24", 3216}};
  int n = 0;
  for (const auto& c : cases) {
    answers[41048] = {{"ErrorNo", "0"}, {"oper", c.oper}, {"modify", c.modify}, {"stockcode", "600000"}};
    // Emptied so that the wait below ends on this case's message and not on one left from the case
    // before.
    messages.clear();
    // A badge other than zero makes the later check for 0 show a real reset.
    ui::Application::shared().setApplicationIconBadgeNumber(5);
    push->qzrRequestDetailOfPushInfo("S1|7|x");
    ++n;
    ASSERT_TRUE(pumpUntil([&] { return links->countAction(41048) == n; }));
    ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); })) << c.oper << "/" << c.modify;
    EXPECT_EQ(messages[0].id, c.message);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    if (c.message == 12051) {
      EXPECT_EQ(messages[0].stockCode, "600000");
    }
    if (c.message == 3216) {
      EXPECT_EQ(messages[0].w.asText(), "S1|7|x");
      EXPECT_EQ(messages[0].l.asInt(), 6);
    }
  }
}

TEST_F(PushDataObjTest, UniqueIdAnswerStoresItAndMovesStartUpOn) {
  int finished = 0;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrOnInitFinish, [&](const sys::Notification& n) {
    // The notification's object names the start-up step, so other steps reporting under the same
    // name are not counted.
    if (n.object.asText() == "QZROnInitReqUniqueId") ++finished;
  });
  qzrSetDeviceTokenText("ab12");
  answers[44802] = {{"ErrorNo", "0"}, {"uniqueid", "U-NEW"}};
  push->qzrRequestUniqueId();
  ASSERT_TRUE(pumpUntil([&] { return finished == 1; }));
  auto stored = qzrKeyChain::load(kQzrKeyChainUniqueID);
  ASSERT_TRUE(stored);
  EXPECT_EQ(sys::asText(&*stored), "U-NEW");
  // The answer also triggers the device registration, which can go out because the token was set
  // before the request.
  auto r = sent(44804);
  EXPECT_EQ(field(r[0], "uniqueid"), "U-NEW");
  // Stored now: no request, the step moves on at once.
  push->qzrRequestUniqueId();
  // Checked without pumping: with an id stored, the step is reported inside the call itself.
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(links->countAction(44802), 1);
}

TEST_F(PushDataObjTest, AnAnswerToAnOlderNumberIsIgnored) {
  answers[41048] = {{"ErrorNo", "0"}, {"oper", "3"}, {"modify", "1"}};
  // The detail request is left unanswered here, so that its number can be reused for a late
  // answer.
  links->setResponder([this](const ReceivedRequest& r) {
    if (r.action == 41048) {
      // The number moves on before the answer arrives.
      return std::string();
    }
    return respond(r);
  });
  push->qzrRequestDetailOfPushInfo("S1|7");
  auto r = sent(41048);
  push->qzrSendUniqueIdWithAccount(sys::Value::object());
  sent(44800);
  // `old` is a copy, since the responder may still be called after `r` is gone. The late 41048
  // frame rides on a heartbeat answer and so arrives after the binding has advanced the number.
  links->setResponder([this, old = r[0]](const ReceivedRequest& req) {
    std::string bytes = respond(req);
    if (req.action == kQzrHeartbeatAction) bytes += answerFrame(41048, answers[41048], old.reqno);
    return bytes;
  });
  push->qzrSendUniqueIdWithAccount(sys::Value::object());
  sent(44800, 2);
  linktest::settle();
  EXPECT_TRUE(messages.empty());
}

// ---- states and arriving pushes

sys::Value pushPayload(const std::string& alert, const std::string& att, std::optional<int> badge) {
  sys::Value aps{{"alert", alert}, {"att", att}};
  // Without a badge the key is missing altogether, which is not the same as a badge of 0.
  if (badge) aps["badge"] = *badge;
  return sys::Value{{"aps", aps}};
}

TEST_F(PushDataObjTest, PushInUseShowsTheBannerAndATapAsksTheDetail) {
  auto& app = ui::Application::shared();
  const auto sounds = app.playedSystemSounds().size();
  push->qzrDidRecivePushData(pushPayload("新消息", "S1|7|a|b|1", 3));
  EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
  auto bar = qzrStatusBar::sharedView();
  EXPECT_EQ(pushMessageCount, 1);
  ASSERT_EQ(app.playedSystemSounds().size(), sounds + 1);
  EXPECT_EQ(app.playedSystemSounds().back(), qzrPushDataObj::kVibrateSound);
  // Arrival alone asks for nothing; this must be checked before the tap, which does send the
  // request.
  EXPECT_TRUE(nothingSent(41048));
  push->qzrStatusBarClicked(bar.get());
  auto r = sent(41048);
  EXPECT_EQ(field(r[0], "socid"), "S1");
}

// `bOpenPush` decides whether an arriving push counts as opened by the user. It is set between the
// return to the foreground and the activation, and also by a second activation with no background
// before it. The first activation after launch leaves it unset.
TEST_F(PushDataObjTest, StatesDecideBannerOrDetail) {
  struct Case {
    const char* name;
    std::vector<int> events;  // 0 background, 1 will-enter-foreground, 2 became active
    bool detail;
  };
  const std::vector<Case> cases = {
      {"in use after launch", {2}, false},
      {"between foreground and active", {0, 1}, true},
      {"after the full return", {0, 1, 2}, false},
      {"activation without background", {2, 2}, true},
  };
  int details = 0;
  for (const auto& c : cases) {
    // Both references are dropped so that each case starts from a new object, without the states
    // of the case before.
    push.reset();
    qzrPushDataObj::freeShareInstance();
    push = qzrPushDataObj::getShareInstance();
    auto& center = sys::NotificationCenter::shared();
    for (int e : c.events) {
      center.post(e == 0   ? ui::ApplicationDidEnterBackgroundNotification
                  : e == 1 ? ui::ApplicationWillEnterForegroundNotification
                           : ui::ApplicationDidBecomeActiveNotification);
    }
    EXPECT_EQ(push->bOpenPush(), c.detail) << c.name;
    push->qzrDidRecivePushData(pushPayload("x", "S2|9", std::nullopt));
    // The flag serves one push: handling it clears the flag, so the next push is not taken for an
    // opened one.
    EXPECT_FALSE(push->bOpenPush()) << c.name;
    if (c.detail) ++details;
    // The server's count is cumulative, so the expected totals over the four cases are 0, 1, 1 and
    // 2.
    EXPECT_TRUE(pumpUntil([&] { return links->countAction(41048) == details; })) << c.name;
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0) << c.name;
  }
}

TEST_F(PushDataObjTest, MalformedPayloadLevelsAreIgnored) {
  // Entering the foreground marks the next push as opened, so the malformed payload takes the path
  // that would otherwise ask for the detail. The mark is used up by one push and is set again
  // below.
  push->willEnterForeground();
  push->qzrDidRecivePushData(sys::Value{{"aps", "text"}});
  push->willEnterForeground();
  push->qzrDidRecivePushData(sys::Value{{"aps", {{"att", 5}, {"badge", "x"}}}});
  push->qzrDidRecivePushData(sys::Value::array());
  EXPECT_TRUE(nothingSent(41048));
  // Malformed payloads are still announced. The total is for the whole test, with both
  // `willEnterForeground` calls included.
  EXPECT_EQ(pushMessageCount, 5);
}

TEST_F(PushDataObjTest, SimulatorRegistersNothing) {
  auto& app = ui::Application::shared();
  // Compared with the count before, so registrations made earlier in the same process do not
  // matter.
  const int before = app.remoteNotificationRegistrations();
  ui::Device::current().setModel("iPhone Simulator");
  push->qzrRegistPush();
  EXPECT_EQ(app.remoteNotificationRegistrations(), before);
  ui::Device::current().setModel("iPhone");
  push->qzrRegistPush();
  EXPECT_EQ(app.remoteNotificationRegistrations(), before + 1);
  // 7 is 1 + 2 + 4, so three type bits are set in one registration.
  EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7u);
  // The device object is shared, so the model is cleared to keep it from reaching later tests.
  ui::Device::current().setModel("");
}

}  // namespace
