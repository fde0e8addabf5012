// The communication object: answer fan-out, refresh timer, reconnect masks, special
// actions, shared instances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "charts/qzr_tech_setting.h"
#include "comm/comm_log.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "fake_link_server.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "support/home_fixture.h"

namespace {

using linktest::pumpUntil;
using linktest::settle;

std::string answerBuffer(int action, std::vector<std::pair<std::string, std::string>> fields = {}) {
  std::string out;
  auto u16 = [&](uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); };
  u16(static_cast<uint16_t>(action));
  u16(0);
  u16(0);
  u16(0);
  out += std::string(4, '\0');
  for (auto& [k, v] : fields) qzrAppendBodyRecord(out, k, v);
  return out;
}

struct Listener : qzrSocketDataDelegate {
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    actions.push_back(answer ? answer->GetAction() : -1);
    if (onAnswer) onAnswer(*this);
    return 0;
  }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++refreshes;
    if (onRefresh) onRefresh(*this);
    return 0;
  }
  std::optional<uint64_t> OnNotify(uint64_t w, const qzrMessageEvent*) override {
    notified.push_back(static_cast<int>(w));
    if (onNotify) onNotify(*this);
    return 0;
  }
  bool wantsRefreshTicks() const override { return wantsTicks; }
  bool wantsTicks = true;
  std::vector<int> actions;
  std::vector<int> notified;
  int refreshes = 0;
  std::function<void(Listener&)> onAnswer;
  std::function<void(Listener&)> onRefresh;
  std::function<void(Listener&)> onNotify;
};

class CommTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    HomeTest::TearDown();
  }
  void deliver(qzrMoblieStockComm& comm, int action, std::vector<std::pair<std::string, std::string>> fields = {}) {
    const std::string buffer = answerBuffer(action, std::move(fields));
    qzrMessageEvent event;
    event.size = 65;
    event.event = kQzrEventAnswer;
    event.status = 4;
    event.total = buffer.size();
    event.transmited = buffer.size();
    event.data = buffer.data();
    comm.OnCommNotify(kQzrEventAnswer, &event);
  }
};

// Answers, failures and refresh ticks reach every listener; one that removes itself during
// its call makes no other miss the call.
TEST_F(CommTest, EveryListenerIsCalledAndSelfRemovalSkipsNobody) {
  struct FanOut {
    const char* name;
    std::function<void(qzrMoblieStockComm&)> run;
    std::function<std::size_t(const Listener&)> calls;
  };
  const FanOut fanOuts[] = {
      {"answer", [&](qzrMoblieStockComm& comm) { deliver(comm, 1000); },
       [](const Listener& l) { return l.actions.size(); }},
      {"failure",
       [](qzrMoblieStockComm& comm) {
         qzrMessageEvent event;
         event.event = kQzrEventConnectFail;
         comm.OnCommNotify(kQzrEventConnectFail, &event);
       },
       [](const Listener& l) { return l.notified.size(); }},
      {"refresh", [](qzrMoblieStockComm& comm) { comm.OnRequestData(0, 0); },
       [](const Listener& l) { return static_cast<std::size_t>(l.refreshes); }},
  };
  for (const FanOut& fanOut : fanOuts) {
    SCOPED_TRACE(fanOut.name);
    auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    auto c = std::make_shared<Listener>();
    a->onAnswer = a->onNotify = a->onRefresh = [&](Listener& self) { comm->removeObj(&self); };
    comm->addObj(a);
    comm->addObj(b);
    comm->addObj(c);
    fanOut.run(*comm);
    fanOut.run(*comm);
    EXPECT_EQ(fanOut.calls(*a), 1u);
    EXPECT_EQ(fanOut.calls(*b), 2u);
    EXPECT_EQ(fanOut.calls(*c), 2u);
  }
}

TEST_F(CommTest, AListenerRemovedBeforeItsTurnIsSkipped) {
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  auto b = std::make_shared<Listener>();
  a->onAnswer = [&](Listener&) { comm->removeObj(b.get()); };
  comm->addObj(a);
  comm->addObj(b);
  deliver(*comm, 1000);
  EXPECT_TRUE(b->actions.empty());
}

// An object and its listeners live on the main thread; only the shared-instance getters may
// be called from anywhere.
TEST_F(CommTest, InstanceOperationsOffTheMainThreadStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  EXPECT_DEATH(std::thread([&] { comm->addObj(a); }).join(),
               "thread rule broken: qzrMoblieStockComm::addObj must run on the main thread");
  sys::Value request = sys::Value::object();
  EXPECT_DEATH(std::thread([&] { comm->onSendDataAction("1000", request); }).join(),
               "qzrMoblieStockComm::onSendDataAction must run on the main thread");
  std::shared_ptr<qzrMoblieStockComm> fromThread;
  std::thread([&] { fromThread = qzrMoblieStockComm::getSharezxInstance(); }).join();
  EXPECT_EQ(fromThread, qzrMoblieStockComm::getSharezxInstance());
}

// A listener still on a shared link's list when the process ends goes with the link; its
// destructor, which takes it off that link's list as the quote views do, finds no link
// there (the link is being released) and the process ends cleanly, on every link type.
TEST_F(CommTest, ListenersLeftOnTheSharedLinksWhenTheProcessEndsAreReleasedOnce) {
  using Getter = std::shared_ptr<qzrMoblieStockComm> (*)();
  struct SelfRemoving : qzrSocketDataDelegate {
    explicit SelfRemoving(Getter existing) : existing(existing) {}
    ~SelfRemoving() override {
      if (auto comm = existing()) comm->removeObj(this);
    }
    Getter existing;
  };
  const std::pair<Getter, Getter> links[] = {
      {&qzrMoblieStockComm::getSharehqInstance, &qzrMoblieStockComm::gethqInstance},
      {&qzrMoblieStockComm::getShareInstance, &qzrMoblieStockComm::getInstance},
      {&qzrMoblieStockComm::getSharezxInstance, &qzrMoblieStockComm::getzxInstance},
      {&qzrMoblieStockComm::getSharejhInstance, &qzrMoblieStockComm::getjhInstance},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (const auto& [make, existing] : links) make()->addObj(std::make_shared<SelfRemoving>(existing));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CommTest, AddingTwiceKeepsOneEntryAtTheEnd) {
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  auto b = std::make_shared<Listener>();
  comm->addObj(a);
  comm->addObj(b);
  comm->addObj(a);
  EXPECT_EQ(comm->listenerCount(), 2u);
}

// The two special answers act in the communication object and still reach the listeners.
TEST_F(CommTest, SpecialActionsActAndStillReachListeners) {
  struct Case {
    const char* name;
    int action;
    std::vector<std::pair<std::string, std::string>> fields;
    bool badgeCleared;
    bool mobileLoginEnded;
  };
  const Case cases[] = {
      {"41046 clears the badge", 41046, {}, true, false},
      {"41048 clears the badge", 41048, {}, true, false},
      {"20401 with -202008 ends the mobile login", 20401, {{"ErrorNo", "-202008"}, {"ErrorMessage", "请重新登录"}},
       false, true},
      {"20401 with another error", 20401, {{"ErrorNo", "-1"}, {"ErrorMessage", "x"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto comm = qzrMoblieStockComm::create(kQzrLinkInfo);
    auto a = std::make_shared<Listener>();
    comm->addObj(a);
    int pushes = 0;
    std::vector<std::string> loginFailures;
    auto pushToken =
        sys::NotificationCenter::shared().addObserver(kQzrGetPushMessage, [&](const auto&) { ++pushes; });
    auto failToken = sys::NotificationCenter::shared().addObserver(
        kQzrNotifiCheckUserLoginFail, [&](const sys::Notification& n) { loginFailures.push_back(n.object.asText()); });
    qzrSetApplicationIconBadgeNumber(5);
    qzrSetLogVolume(3);
    qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value("13800138000"));

    deliver(*comm, c.action, c.fields);
    EXPECT_EQ(a->actions, std::vector<int>({c.action}));
    EXPECT_EQ(qzrApplicationIconBadgeNumber(), c.badgeCleared ? 0 : 5);
    EXPECT_EQ(pushes, c.badgeCleared ? 1 : 0);
    EXPECT_EQ(qzrLogVolume(), c.mobileLoginEnded ? -1 : 3);
    const std::optional<sys::Value> mobile = qzrKeyChain::load(kQzrKeyChainMobileCode);
    EXPECT_EQ(mobile && mobile->is_string() ? mobile->get<std::string>() : std::string(),
              c.mobileLoginEnded ? "" : "13800138000");
    EXPECT_EQ(loginFailures, c.mobileLoginEnded ? std::vector<std::string>({"请重新登录"}) : std::vector<std::string>());
  }
}

TEST_F(CommTest, RefreshTable) {
  struct Case {
    int interval;
    int ticks;
    int refreshes;
  };
  const Case cases[] = {{0, 4, 0}, {5, 4, 4}, {6, 4, 2}, {10, 4, 2}, {11, 6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    qzrTechSetting::getInstance().setNRequestTimer(c.interval);
    auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
    auto a = std::make_shared<Listener>();
    comm->addObj(a);
    comm->setupsendTimerWithTime(qzrMoblieStockComm::kRefreshPeriod);
    for (int i = 0; i < c.ticks; ++i) sys::Clock::advance(5);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(a->refreshes, c.refreshes);
    comm->endsendTimer();
  }
}

// With an interval of 6 s or more, a request since the last tick postpones the refresh (with
// 5 s every tick refreshes: the count after a request, 1 + 5, is already past 5).
TEST_F(CommTest, ARequestInTheLastSecondsPostponesTheRefresh) {
  qzrTechSetting::getInstance().setNRequestTimer(10);
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  comm->addObj(a);
  comm->setupsendTimerWithTime(5);
  for (int i = 0; i < 5; ++i) {
    sys::Clock::advance(3);
    sys::Value request = sys::Value::object();
    comm->onSendDataAction("1000", request);  // resets the count (nothing connects: no server)
    sys::Clock::advance(2);
  }
  sys::MainLoop::shared().drain();
  EXPECT_EQ(a->refreshes, 0);
  comm->endsendTimer();
}

TEST_F(CommTest, RefreshRunsOnTheMainThread) {
  qzrTechSetting::getInstance().setNRequestTimer(5);
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  bool onMain = false;
  a->onRefresh = [&](Listener&) { onMain = sys::MainLoop::isMainThread(); };
  comm->addObj(a);
  comm->setupsendTimerWithTime(5);
  sys::Clock::advance(5);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(a->refreshes, 1);
  EXPECT_TRUE(onMain);
  comm->endsendTimer();
}

// The refresh timer runs only while the link is open and a listener has something to ask
// at a tick: a link whose listeners only take answers makes no wake-ups at all.
TEST_F(CommTest, RefreshTimerRunsOnlyWhileAListenerWantsTicks) {
  struct Case {
    const char* name;
    int32_t type;
    std::vector<bool> listeners;  // each listener's wish for refresh ticks
    bool armed;
  };
  const Case cases[] = {
      {"no listener", kQzrLinkQuotes, {}, false},
      {"only answer takers", kQzrLinkInfo, {false, false}, false},
      {"one asker among them", kQzrLinkQuotes, {false, true}, true},
      {"trade link with an asker", kQzrLinkTrade, {true}, true},
      {"balancing link", kQzrLinkBalancing, {true}, false},
  };
  qzrMessageEvent event;
  event.event = kQzrEventOpen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto comm = qzrMoblieStockComm::create(c.type);
    comm->setSendSink([](std::string_view, const sys::Value&) { return uint64_t{1}; });
    std::vector<std::shared_ptr<Listener>> listeners;
    for (bool wants : c.listeners) {
      listeners.push_back(std::make_shared<Listener>());
      listeners.back()->wantsTicks = wants;
      comm->addObj(listeners.back());
    }
    EXPECT_FALSE(comm->hasSendTimer()) << "nothing runs before the link opens";
    comm->OnCommNotify(kQzrEventOpen, &event);
    EXPECT_EQ(comm->hasSendTimer(), c.armed);
    for (auto& listener : listeners) comm->removeObj(listener.get());
    EXPECT_FALSE(comm->hasSendTimer()) << "the last asker left";
  }
}

// What the user sees keeps refreshing: an asker joining an open, quiet link starts the
// timer, and it gets a tick every period until it leaves or the link fails.
TEST_F(CommTest, AnAskerJoiningAnOpenLinkIsRefreshedUntilItLeavesOrTheLinkFails) {
  qzrTechSetting::getInstance().setNRequestTimer(5);
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto taker = std::make_shared<Listener>();
  taker->wantsTicks = false;
  comm->addObj(taker);
  qzrMessageEvent event;
  event.event = kQzrEventOpen;
  comm->OnCommNotify(kQzrEventOpen, &event);
  ASSERT_FALSE(comm->hasSendTimer());
  sys::Clock::advance(20);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(taker->refreshes, 0);

  auto strip = std::make_shared<Listener>();
  comm->addObj(strip);
  EXPECT_TRUE(comm->hasSendTimer());
  for (int i = 0; i < 3; ++i) sys::Clock::advance(qzrMoblieStockComm::kRefreshPeriod);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(strip->refreshes, 3);
  EXPECT_EQ(taker->refreshes, 3) << "a tick still reaches every listener";

  event.event = kQzrEventConnectFail;
  comm->OnCommNotify(kQzrEventConnectFail, &event);
  EXPECT_FALSE(comm->hasSendTimer());
  comm->addObj(strip);  // re-listed while the link is down: still no timer
  EXPECT_FALSE(comm->hasSendTimer());
  sys::Clock::advance(20);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(strip->refreshes, 3);

  event.event = kQzrEventOpen;
  comm->OnCommNotify(kQzrEventOpen, &event);
  EXPECT_TRUE(comm->hasSendTimer()) << "the link is back";
  comm->removeObj(strip.get());
  EXPECT_FALSE(comm->hasSendTimer());
}

TEST_F(CommTest, ConnectFailureFansOutAndPostsTheLinkType) {
  auto comm = qzrMoblieStockComm::create(kQzrLinkQuotes);
  auto a = std::make_shared<Listener>();
  comm->addObj(a);
  std::string object;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrOnInitFinish, [&](const sys::Notification& n) { object = n.object.asText(); });
  qzrMessageEvent event;
  event.event = kQzrEventConnectFail;
  comm->OnCommNotify(kQzrEventConnectFail, &event);
  EXPECT_EQ(a->notified, std::vector<int>({8}));
  EXPECT_EQ(object, "QZRSysOnConnectFail_16");
}

// Reconnect masks: which shared objects reconnect for a "QZRNotifi_OnSetServerAddPort" mask.
TEST_F(CommTest, ReconnectMasks) {
  auto server = linktest::FakeLinkServer::start();
  auto list = QZRServerListDeal::getShareClass();
  list->SetAllAddress("127.0.0.1");
  list->SetAllPort(server->port());
  list->SetJHAddress("127.0.0.1");
  list->setNJHPort(server->port());
  std::vector<std::shared_ptr<qzrMoblieStockComm>> comms = {
      qzrMoblieStockComm::getShareInstance(), qzrMoblieStockComm::getSharehqInstance(),
      qzrMoblieStockComm::getSharezxInstance(), qzrMoblieStockComm::getSharekhInstance(),
      qzrMoblieStockComm::getSharejhInstance()};
  for (auto& comm : comms) comm->onInitGCDDataSocket();
  ASSERT_TRUE(pumpUntil([&] { return server->connectionCount() == 5; }));
  struct Case {
    const char* mask;
    int reconnects;
  };
  const Case cases[] = {{"16", 1}, {"47", 4}, {"4", 1}, {"20", 2}, {"64", 0}};
  int total = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    sys::NotificationCenter::shared().post(kQzrNotifiOnSetServerAddPort, sys::Param(std::string(c.mask)));
    total += c.reconnects;
    EXPECT_TRUE(pumpUntil([&] { return server->connectionCount() == total; }));
    settle();
    EXPECT_EQ(server->connectionCount(), total);
  }
}

TEST_F(CommTest, FreeAllInstanceSocketThenGetAllInstanceRemakesAllButBalancing) {
  auto jh = qzrMoblieStockComm::getSharejhInstance();
  auto hq = qzrMoblieStockComm::getSharehqInstance();
  jh->onInitGCDDataSocket();
  hq->onInitGCDDataSocket();
  qzrMoblieStockComm::freeAllInstanceSocket();
  EXPECT_FALSE(jh->dataSocket());
  EXPECT_FALSE(hq->dataSocket());
  EXPECT_FALSE(hq->bCanSend());
  qzrMoblieStockComm::getAllInstance();
  EXPECT_TRUE(hq->dataSocket());
  EXPECT_TRUE(hq->bCanSend());
  EXPECT_FALSE(jh->dataSocket());
}

TEST_F(CommTest, HeartbeatCarriesNoHeaderFieldsOtherRequestsDo) {
  auto server = linktest::FakeLinkServer::start();
  auto list = QZRServerListDeal::getShareClass();
  list->SetHQAddress("127.0.0.1");
  list->SetHQPort(server->port());
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  comm->onInitGCDDataSocket();
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(46) == 1; }));
  sys::Value request = sys::Value::object();
  EXPECT_GT(comm->onSendDataAction("1000", request), 0u);
  ASSERT_TRUE(pumpUntil([&] { return server->countAction(1000) == 1; }));
  for (const auto& r : server->requests()) {
    if (r.action == 46) {
      EXPECT_TRUE(r.fields.empty());
    }
    if (r.action == 1000) {
      EXPECT_EQ(r.fields.count("Cfrom"), 1u);
    }
  }
}

TEST_F(CommTest, LogLinesHideSecrets) {
  sys::Value v = {{"Token", "t"}, {"PassWord", "p"}, {"CheckKey", "k"}, {"Name", "n"}, {"grid", {{{"token", "x"}}}}};
  qzrRedactSecrets(v);
  EXPECT_EQ(v["Token"], "***");
  EXPECT_EQ(v["PassWord"], "***");
  EXPECT_EQ(v["CheckKey"], "***");
  EXPECT_EQ(v["Name"], "n");
  EXPECT_EQ(v["grid"][0]["token"], "***");

  struct Case {
    const char* line;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"TOKEN": "abc\"d", "NAME": "x"})", R"({"TOKEN": "***", "NAME": "x"})"},
      {"TradePassword=123456&Code=600000", "TradePassword=***&Code=600000"},
      {"A=1\r\ntoken=T9\r\ncheckkey=K", "A=1\r\ntoken=***\r\ncheckkey=***"},
      {"GetHTTPSProxySetting:http://user:secret@proxy:3128", "GetHTTPSProxySetting:http://***@proxy:3128"},
      {"10=连接服务器：127.0.0.1:7778", "10=连接服务器：127.0.0.1:7778"},
      {R"({"UserPwd" :  "a b", "IsSecure":"x\\", "Note": "token"})",
       R"({"UserPwd" :  "***", "IsSecure":"***", "Note": "token"})"},
      {"pwd=1 token=2&x=3 Code=4", "pwd=*** token=***&x=3 Code=4"},
      {"url=svn+ssh://u:p@h/x and http://h/p@q", "url=svn+ssh://***@h/x and http://h/p@q"},
      {"/index.htm?a=1&qzrsecret=0A1B&b=2", "/index.htm?a=1&qzrsecret=***&b=2"},
      {"HTTP/1.0 200 OK\r\nSet-Cookie: qzrsecret=0A1B; Path=/; HttpOnly\r\nConnection: Keep-Alive\r\n",
       "HTTP/1.0 200 OK\r\nSet-Cookie: ***\r\nConnection: Keep-Alive\r\n"},
      {"cookie: a=b; other=c\nHost: 127.0.0.1:9", "cookie: ***\nHost: 127.0.0.1:9"},
      {R"({"Cookie": "a=b", "QzrSecret": "0A1B"})", R"({"Cookie": "***", "QzrSecret": "***"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(qzrRedactLogText(c.line), c.logged) << c.line;
}

}  // namespace
