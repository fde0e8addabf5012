// The start-up screen's state machine on the virtual clock, against fake balancing servers
// and a fake quote server on 127.0.0.1: one table of runs (balancing off and on, silent,
// answering and failing servers, start-up notices), each checked by the step reached at given
// times, the attempts made, what the balancing answer stored and how often start-up finished.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/timer.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_update.h"
#include "shell_fixture.h"
#include "src/comm/fake_link_server.h"

namespace {

using linktest::answerFrame;
using linktest::FakeLinkServer;
using linktest::ReceivedRequest;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A balancing server on every local address that takes connections (the kernel completes
// them) and never reads or answers: each attempt waits for its time limit.
class SilentAnyAddressServer {
public:
  SilentAnyAddressServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentAnyAddressServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentAnyAddressServer(const SilentAnyAddressServer&) = delete;
  SilentAnyAddressServer& operator=(const SilentAnyAddressServer&) = delete;
  int port() const { return port_; }

private:
  int fd_;
  int port_ = 0;
};

enum class Balancer { Off, Silent, Answers };

struct Checkpoint {
  double at;
  int32_t step;
};

struct MachineCase {
  const char* name;
  Balancer balancer;
  std::vector<std::string> addresses;  // the balancing servers
  std::vector<std::pair<int, Fields>> answers;  // what the answering server sends back, in order
  std::vector<std::pair<double, std::string>> notices;  // "QZR_OnInitFinish" objects posted at a time
  std::vector<Checkpoint> checkpoints;
  std::vector<double> attempts;  // when each balancing attempt started
  double finishedAt;             // when step 8 was reached
  // After the run: the balancing servers stored, the server date, the update object (none
  // when the sign is absent).
  std::vector<std::string> balancingList;
  int64_t date = 0;
  std::optional<int32_t> updateSign{};
  std::string updateURL{};
  std::string updateTip{};
};

void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class InitMachineTest : public shelltest::ShellTest, public ::testing::WithParamInterface<MachineCase> {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    window = makeKeyWindow();
    links = FakeLinkServer::start();
    links->setResponder(linktest::answerHeartbeat);
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetAllPort(links->port());
    QZRAppObj::setRealRootBuilder([this] { ++rootBuilds; });
    tokens = sys::NotificationCenter::shared().addObserver(kQzrOnSendDeviceToken, [this](const sys::Notification& n) {
      if (n.object.asText() == "FinishInit") ++deviceTokens;
    });
  }
  void TearDown() override {
    // Back to the shell's own end of start-up, as its registration installed it.
    QZRAppObjService::install();
    tokens.reset();
    if (window) window->setRootViewController(nullptr);
    screen.reset();
    QZRInitReportMarketMenu::freeShareInstance();
    qzrMoblieStockComm::freeAllCommInstance();
    linktest::settle();
    ShellTest::TearDown();
  }

  void start(bool open = true) {
    screen = QZRInitViewController::create();
    t0 = sys::Clock::now();
    screen->setStepObserver([this](int32_t step, const std::string&) {
      if (step == QZRInitViewController::kStepBalancing && screen->nStepCount() != lastCount) {
        attemptTimes.push_back(sys::Clock::now() - t0);
      }
      lastCount = step == QZRInitViewController::kStepBalancing ? screen->nStepCount() : 0;
      if (step == QZRInitViewController::kStepFinished && !finishedAt) finishedAt = sys::Clock::now() - t0;
    });
    window->setRootViewController(screen);
    window->layoutNow();
    screen->OpenInit(open);
  }
  void runTo(double seconds) {
    const double left = t0 + seconds - sys::Clock::now();
    if (left > 0) sys::MainLoop::shared().runFor(left);
    sys::MainLoop::shared().drain();
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<FakeLinkServer> links;
  std::shared_ptr<QZRInitViewController> screen;
  sys::ObserverToken tokens;
  double t0 = 0;
  int32_t lastCount = 0;
  std::vector<double> attemptTimes;
  std::optional<double> finishedAt;
  int deviceTokens = 0;
  int rootBuilds = 0;
};

TEST_P(InitMachineTest, RunsTheStepsOnTime) {
  const MachineCase& c = GetParam();
  auto config = QZRCSystermConfig::getShareClass();
  auto list = QZRServerListDeal::getShareClass();
  SilentAnyAddressServer silent;
  std::shared_ptr<FakeLinkServer> answering;
  config->setBJHOpen(c.balancer == Balancer::Off ? 0 : 1);
  if (c.balancer == Balancer::Silent) config->setQzrJHPort(silent.port());
  if (c.balancer == Balancer::Answers) {
    answering = FakeLinkServer::start();
    answering->setResponder([answers = c.answers](const ReceivedRequest& r) {
      std::string bytes;
      if (r.action != 2) return bytes;
      for (const auto& [action, fields] : answers) bytes += answerFrame(static_cast<uint16_t>(action), fields);
      return bytes;
    });
    config->setQzrJHPort(answering->port());
  }
  std::string joined;
  for (const std::string& address : c.addresses) joined += (joined.empty() ? "" : "&") + address;
  list->SetQzrJHServer(joined);
  const int64_t dateBefore = QZRServerListDeal::GetJHSysDate();

  start();
  std::vector<std::pair<double, std::string>> notices = c.notices;
  std::size_t nextNotice = 0;
  for (const Checkpoint& point : c.checkpoints) {
    while (nextNotice < notices.size() && notices[nextNotice].first <= point.at) {
      runTo(notices[nextNotice].first);
      sys::NotificationCenter::shared().post(kQzrOnInitFinish, sys::Param(notices[nextNotice].second));
      ++nextNotice;
    }
    runTo(point.at);
    EXPECT_EQ(screen->nInitStep(), point.step) << "at " << point.at << " s";
  }
  runTo(40);
  EXPECT_EQ(screen->nInitStep(), QZRInitViewController::kStepFinished);
  ASSERT_EQ(attemptTimes.size(), c.attempts.size());
  for (std::size_t i = 0; i < c.attempts.size(); ++i) EXPECT_NEAR(attemptTimes[i], c.attempts[i], 1e-3) << i;
  ASSERT_TRUE(finishedAt);
  EXPECT_NEAR(*finishedAt, c.finishedAt, 1e-3);
  EXPECT_EQ(deviceTokens, 1) << "start-up finishes once";
  EXPECT_EQ(rootBuilds, 1) << "the application object builds the real root once";
  EXPECT_FALSE(screen->hasSendTimer());
  EXPECT_EQ(links->countAction(20190), 1) << "the market menu is asked once, when the new quote link has opened";

  EXPECT_EQ(list->ayJHAddList(), c.balancingList);
  EXPECT_EQ(QZRServerListDeal::GetJHSysDate(), c.date ? c.date : dateBefore);
  auto update = qzrUpdate::existing();
  if (c.updateSign) {
    ASSERT_TRUE(update);
    EXPECT_EQ(update->nUpdateSin(), *c.updateSign);
    EXPECT_EQ(update->nsUpdateURL(), c.updateURL);
    EXPECT_EQ(update->nsTips(), c.updateTip);
    EXPECT_EQ(screen->nsUpdateURL(), c.updateURL);
  } else {
    EXPECT_FALSE(update) << "nothing was applied";
  }
  if (c.balancer == Balancer::Off) { EXPECT_FALSE(qzrMoblieStockComm::getjhInstance()) << "no balancing link"; }
}

const std::vector<std::string> kTwo = {"127.0.0.1", "127.0.0.2"};
const std::vector<std::string> kThree = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
const Fields kFullAnswer = {{"ErrorNo", "0"},
                            {"Server", "127.0.0.1&127.0.0.1"},
                            {"ServerMr", "127.0.0.5&127.0.0.6"},
                            {"BeginDate", "20261214"},
                            {"UpdateAddr", "http://127.0.0.1:17778/update.htm"},
                            {"UpdateSign", "1"},
                            {"ErrorMessage", "发现新版本"}};

INSTANTIATE_TEST_SUITE_P(
    Runs, InitMachineTest,
    ::testing::Values(
        // No balancing link; the market-menu request waits its 1 s.
        MachineCase{"BalancingOff", Balancer::Off, kTwo, {}, {}, {{0, 3}, {0.99, 3}, {1, 8}}, {}, 1, kTwo},
        // The menu's notice within the wait runs steps 4 to 8 at once.
        MachineCase{"MarketAnswerWithinTheWait", Balancer::Off, kTwo, {}, {{0.4, "QZROnInitReportMarketInfo"}},
                    {{0.3, 3}, {0.4, 8}}, {}, 0.4, kTwo},
        // Attempts at 0 s and 8 s, the second on the next address; balancing ends at 16 s.
        MachineCase{"TwoSilentAddresses", Balancer::Silent, kTwo, {}, {},
                    {{7.9, 1}, {8, 1}, {15.9, 1}, {16, 3}, {17, 8}}, {0, 8}, 17, kTwo},
        // A balancing connect failure starts the 6 s resend; each resend counts as an attempt.
        MachineCase{"BalancingConnectFailResends", Balancer::Silent, kThree, {}, {{2, "QZRSysOnConnectFail_4"}},
                    {{2, 1}, {7.9, 1}, {8, 1}, {13.9, 1}, {14, 3}, {15, 8}}, {0, 2, 8}, 15, kThree},
        // Without "_" the link type is 0: no resend while balancing.
        MachineCase{"ConnectFailWithoutTypeDuringBalancing", Balancer::Silent, kTwo, {}, {{2, "QZRSysOnConnectFail"}},
                    {{7.9, 1}, {16, 3}}, {0, 8}, 17, kTwo},
        // Type 0 in the market-menu step moves on at once, as the quote link's (16) does.
        MachineCase{"ConnectFailWithoutTypeInMarketStep", Balancer::Off, kTwo, {}, {{0.3, "QZRSysOnConnectFail"}},
                    {{0.3, 8}}, {}, 0.3, kTwo},
        MachineCase{"QuoteLinkFailInMarketStep", Balancer::Off, kTwo, {}, {{0.2, "QZRSysOnConnectFail_16"}},
                    {{0.1, 3}, {0.2, 8}}, {}, 0.2, kTwo},
        // Every field stored: server groups, balancing servers, date, the update object.
        MachineCase{"AnswerWithEveryField", Balancer::Answers, kTwo, {{2, kFullAnswer}}, {}, {{0.5, 3}, {0.99, 3}},
                    {0}, 1, {"127.0.0.5", "127.0.0.6"}, 20261214, 1,
                    "http://127.0.0.1:17778/update.htm", "发现新版本"},
        // A second answer after the first is ignored (the machine has left step 1).
        MachineCase{"TheSameAnswerTwice", Balancer::Answers, kTwo,
                    {{2, kFullAnswer},
                     {2, {{"ErrorNo", "0"}, {"ServerMr", "127.0.0.9"}, {"BeginDate", "20991231"}, {"UpdateSign", "2"}}}},
                    {}, {{0.5, 3}}, {0}, 1, {"127.0.0.5", "127.0.0.6"}, 20261214, 1,
                    "http://127.0.0.1:17778/update.htm", "发现新版本"},
        // A refusal and a 25026 answer end balancing with nothing applied.
        MachineCase{"NegativeErrorNumber", Balancer::Answers, kTwo,
                    {{2, {{"ErrorNo", "-1"}, {"ServerMr", "127.0.0.9"}, {"BeginDate", "20991231"}}}}, {}, {{0.5, 3}},
                    {0}, 1, kTwo},
        MachineCase{"Action25026", Balancer::Answers, kTwo,
                    {{25026, {{"ErrorNo", "0"}, {"ServerMr", "127.0.0.9"}, {"BeginDate", "20991231"}}}}, {},
                    {{0.5, 3}}, {0}, 1, kTwo},
        // Notices after step 8 change nothing: the device-token notice stays single.
        MachineCase{"LateNoticesAfterTheEnd", Balancer::Off, kTwo, {},
                    {{1.5, "QZROnInitReportMarketInfo"}, {2, "QZROnInitRequestUrl"}, {2.5, "QZROnInitStockCode"}},
                    {{1, 8}, {3, 8}}, {}, 1, kTwo}),
    [](const auto& info) { return std::string(info.param.name); });

// While a balancing attempt waits, the main loop goes on with other work (no nested wait):
// a repeating main-loop timer ticks all through the 8 s, and the splash view's tip is set.
TEST_F(InitMachineTest, TheMainLoopRunsOtherWorkWhileBalancingWaits) {
  SilentAnyAddressServer silent;
  auto config = QZRCSystermConfig::getShareClass();
  config->setBJHOpen(1);
  config->setQzrJHPort(silent.port());
  QZRServerListDeal::getShareClass()->SetQzrJHServer("127.0.0.1");
  int ticks = 0;
  auto ticker = sys::Timer::every(nullptr, 0.5, [&] { ++ticks; });
  start();
  EXPECT_EQ(screen->nInitStep(), QZRInitViewController::kStepBalancing) << "OpenInit returns during balancing";
  ASSERT_TRUE(screen->pInitView());
  EXPECT_EQ(screen->pInitView()->tipinfo(), std::string(QZRInitViewController::kTipBalancing) + "\r\n点击取消");
  runTo(7.9);
  EXPECT_EQ(screen->nInitStep(), QZRInitViewController::kStepBalancing);
  EXPECT_EQ(ticks, 15);
  ticker->cancel();
}

// The update prompt's answer on the start-up screen: "确定" opens an http(s) address and
// ends the process; "取消" of the optional prompt goes on with start-up; the forced prompt
// has no other way out, and an address of another scheme is never opened.
TEST_F(InitMachineTest, TheUpdatePromptAnswerOpensAndEndsOrGoesOn) {
  struct Case {
    long tag;
    long index;
    const char* url;
    bool opened;
    bool goesOn;
  };
  const Case cases[] = {
      {34952, 0, "http://127.0.0.1/up", true, false},  {34952, 1, "http://127.0.0.1/up", false, true},
      {39321, 0, "https://127.0.0.1/up", true, false}, {39321, 1, "http://127.0.0.1/up", false, false},
      {39321, 0, "tel:10086", false, false},          {34952, 0, "", false, false},
      {4660, 1, "http://127.0.0.1/up", false, false},
  };
  SilentAnyAddressServer silent;
  auto config = QZRCSystermConfig::getShareClass();
  config->setBJHOpen(1);
  config->setQzrJHPort(silent.port());
  for (const Case& c : cases) {
    QZRServerListDeal::getShareClass()->SetQzrJHServer("127.0.0.1");
    auto opener = std::make_shared<ui::RecordingURLOpener>();
    ui::Application::shared().setURLOpener(opener);
    int ended = 0;
    ui::Application::shared().setTerminateHandler([&] { ++ended; });
    start();
    ASSERT_EQ(screen->nInitStep(), QZRInitViewController::kStepBalancing);
    screen->setNsUpdateURL(c.url);
    ui::AlertView alert("", "", {}, std::nullopt, {"确定"});
    alert.setTag(c.tag);
    screen->clickedButtonAtIndex(alert, c.index);
    EXPECT_EQ(opener->opened.size(), c.opened ? 1u : 0u) << c.tag << " " << c.index << " " << c.url;
    EXPECT_EQ(ended, c.opened ? 1 : 0) << c.tag << " " << c.index;
    EXPECT_EQ(screen->nInitStep() >= QZRInitViewController::kStepMarketMenu, c.goesOn) << c.tag << " " << c.index;
    ui::Application::shared().setTerminateHandler({});
    window->setRootViewController(nullptr);
    screen.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    linktest::settle();
  }
}

// A balancing answer that arrives once the machine has left step 1 is not taken.
TEST_F(InitMachineTest, ALateBalancingAnswerIsNotTaken) {
  QZRCSystermConfig::getShareClass()->setBJHOpen(0);
  start();
  ASSERT_GE(screen->nInitStep(), QZRInitViewController::kStepMarketMenu);
  auto answer = std::make_shared<qzrNewMSParse>();
  answer->setDictvalue({{"ACTION", "2"}, {"ERRORNO", "0"}, {"SERVERMR", "127.0.0.9"}});
  ASSERT_TRUE(answer->IsAction("2"));
  EXPECT_EQ(screen->OnCommNotify(answer.get(), nullptr), std::optional<uint64_t>(0));
  EXPECT_NE(QZRServerListDeal::getShareClass()->ayJHAddList(), std::vector<std::string>{"127.0.0.9"});
}

}  // namespace
