// The server settings view (the force flag and the address and port lists, applied by its
// button) and the server speed test, against qzr-sim in-process listening on three loopback
// addresses, each with its own probe answer, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_label.h"
#include "core/qzr_user_info_deal.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "settings_fixture.h"
#include "shell/qzr_add_or_delet_server_view.h"
#include "shell/qzr_check_server_list_view.h"
#include "shell/qzr_server_setting_view.h"
#include "support/comm/sim_trade_link.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the settings form and the speed test against real loopback sockets while timers follow the
// virtual clock. SetUp points the shared server list at the simulator; a view then changes that
// list, and the reconnect notification it posts is collected in reconnected. Tests alternate
// between moving the clock and letting socket traffic settle, since neither does the other's work.
// SpeedTestTest adds helpers for the probe rows, and ServerPagesRenderTest builds on those to draw
// the pages for phone and tablet.
class ServerSettingsTest : public shelltest::SettingsTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(simulator.addresses().setHosts({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    // Port 0 lets the system pick free ports, so the real numbers are read back below and put into
    // the list.
    ASSERT_TRUE(startTradeSimulator({{sim::Role::Trade, 0}, {sim::Role::Quotes, 0}}));
    list = QZRServerListDeal::getShareClass();
    tradePort = simulator.port(sim::Role::Trade);
    quotePort = simulator.port(sim::Role::Quotes);
    list->ayAddList() = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    list->ayPortList() = {std::to_string(tradePort), std::to_string(quotePort)};
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(tradePort);
    list->SetHQPort(quotePort);
    // The callback writes into this fixture, so the token is kept and dropped first in TearDown.
    reconnects = sys::NotificationCenter::shared().addObserver(
        "QZRNotifi_OnSetServerAddPort", [this](const sys::Notification& n) { reconnected.push_back(n.object.asText()); });
  }
  void TearDown() override {
    reconnects = {};
    // The pages go while the simulator still runs, so no view outlives the servers it talks to.
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    stopSimulator();
    list.reset();
    SettingsTest::TearDown();
  }
  std::shared_ptr<qzrServerSettingView> openServerSettings() {
    page = openSettings(5810);
    return viewOf<qzrServerSettingView>(page);
  }
  static void tapApply(qzrServerSettingView& view) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(view.qzrTableView()->getViewWithTag(4000));
    ASSERT_TRUE(button);
    view.OnButtonClick(*button);
  }
  // Writes the text of a combo box without making a selection; the "no selection" case below
  // depends on that difference.
  static void choose(qzrUIVCBaseView& form, int64_t tag, const std::string& text) {
    form.setComBoxText(text, tag);
  }

  std::shared_ptr<QZRServerListDeal> list;
  std::shared_ptr<qzrBaseSetViewController> page;
  int tradePort = 0, quotePort = 0;
  sys::ObserverToken reconnects;
  Strings reconnected;
};

TEST_F(ServerSettingsTest, TheFormShowsTheServerList) {
  list->setBForce(true);
  auto view = openServerSettings();
  ASSERT_TRUE(view);
  auto& form = *view->qzrTableView();
  EXPECT_TRUE(form.getCheckBoxValue(7000));
  EXPECT_EQ(form.getComBoxText(3000), "127.0.0.1");
  EXPECT_EQ(form.getComBoxText(3001), std::to_string(tradePort));
  EXPECT_EQ(form.getComBoxText(3002), "127.0.0.1");
  EXPECT_EQ(form.getComBoxText(3003), std::to_string(quotePort));
  // The first address in the list is the one in use, so index 0 is selected.
  EXPECT_EQ(form.getComBoxSelctedIndex(3000), 0);
  // The title bar's extra button opens the speed test on the same host page class.
  ASSERT_TRUE(page->responds(qzrOwnerOp::OnBtnAddStock));
  page->OnBtnAddStock(nullptr);
  window_->layoutNow();
  auto pages = shownPagesOf<qzrBaseSetViewController>();
  // The speed test opens on top, and the settings page stays beneath it.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.back()->nMsgType(), 5815);
  EXPECT_TRUE(viewOf<qzrCheckServerListView>(pages.back()));
}

TEST_F(ServerSettingsTest, ApplyingTheServers) {
  struct Case {
    std::string name;
    bool force;
    std::function<void(qzrUIVCBaseView&)> edit;
    bool applied;
    std::string trade, quote;
  };
  const std::vector<Case> cases = {
      {"no trade address: only the force flag", true, [](qzrUIVCBaseView& f) { choose(f, 3000, ""); }, false,
       "127.0.0.1", "127.0.0.1"},
      {"no trade port", false, [](qzrUIVCBaseView& f) { choose(f, 3001, ""); }, false, "127.0.0.1", "127.0.0.1"},
      {"no selection", false,
       [](qzrUIVCBaseView& f) {
         f.setComBoxData(Strings{}, Strings{}, -1, 3000);
         choose(f, 3000, "127.0.0.2");
       },
       false, "127.0.0.1", "127.0.0.1"},
      {"an empty quote address takes the trade address", false,
       [](qzrUIVCBaseView& f) {
         choose(f, 3000, "127.0.0.3");
         choose(f, 3002, "");
       },
       true, "127.0.0.3", "127.0.0.3"},
      {"both chosen", true,
       [](qzrUIVCBaseView& f) {
         choose(f, 3000, "127.0.0.2");
         choose(f, 3002, "127.0.0.3");
       },
       true, "127.0.0.2", "127.0.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the opposite flag means the expected value can only come from the apply
    // button.
    list->setBForce(!c.force);
    list->SetAllAddress("127.0.0.1");
    std::filesystem::remove(qzrDocumentPlistPath("ipDkDataEx", true).value_or(""));
    // These logins must be gone after a successful change and untouched after an incomplete one.
    setLogin(kQzrLoginSystem | 1 | 8);
    reconnected.clear();
    auto view = openServerSettings();
    ASSERT_TRUE(view);
    auto& form = *view->qzrTableView();
    form.setCheckBoxValue(c.force, 7000);
    c.edit(form);
    tapApply(*view);
    EXPECT_EQ(list->bForce(), c.force) << "the force flag is always stored";
    EXPECT_EQ(list->strJYAdd(), c.trade);
    EXPECT_EQ(list->strHQAdd(), c.quote);
    if (c.applied) {
      // The ZX and RZ addresses follow the trade address even when the quote address differs, as
      // in "both chosen".
      EXPECT_EQ(list->strZXAdd(), c.trade);
      EXPECT_EQ(list->strRZAdd(), c.trade);
      EXPECT_EQ(list->nJYPort(), tradePort);
      EXPECT_EQ(list->nHQPort(), quotePort);
      EXPECT_EQ(list->nZXPort(), tradePort);
      EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(0x9000F)) << "logins cleared";
      EXPECT_EQ(reconnected, Strings{"47"});
      EXPECT_EQ(shownMessage(), "服务器地址设置成功！");
      // Saved, and read back the same.
      auto again = std::make_shared<QZRServerListDeal>();
      again->SaveAndLoadServerList(false);
      EXPECT_EQ(again->strJYAdd(), c.trade);
      EXPECT_EQ(again->strHQAdd(), c.quote);
      EXPECT_EQ(again->bForce(), c.force);
    } else {
      EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginSystem | 1 | 8));
      EXPECT_EQ(reconnected, Strings{});
      // An incomplete form is passed over silently, without a message or a reconnect.
      EXPECT_EQ(shownMessage(), "");
    }
    while (answerMessage(0)) {
    }
    // The page is closed so the next case opens a form filled from the list it has just reset.
    leave(page);
  }
}

TEST_F(ServerSettingsTest, ChoosingAnotherAddressReconnectsTheLinksThere) {
  ASSERT_TRUE(openTradeLink());
  // Fixes the starting point: without it, the wait below could not prove that the link moved.
  EXPECT_EQ(comm->dataSocket()->hostname(), "127.0.0.1");
  auto view = openServerSettings();
  ASSERT_TRUE(view);
  choose(*view->qzrTableView(), 3000, "127.0.0.2");
  choose(*view->qzrTableView(), 3002, "127.0.0.2");
  tapApply(*view);
  // The socket is fetched anew on each pass and checked for null, because the reconnect may
  // replace it. The host name alone is not enough; the session must also be open again.
  ASSERT_TRUE(qzrtest::pumpUntil([&] {
    auto link = comm->dataSocket();
    return link && link->hostname() == "127.0.0.2" && link->sessionflag() == kQzrLinkOpen;
  }));
  answerMessage(0);
  leave(page);
}

class SpeedTestTest : public ServerSettingsTest {
protected:
  std::shared_ptr<qzrCheckServerListView> openSpeedTest() {
    page = openSettings(5815);
    return viewOf<qzrCheckServerListView>(page);
  }
  static Strings statuses(const qzrCheckServerListView& view) {
    Strings out;
    for (auto& row : view.ayLabel()) out.push_back(row->labelinfo()->text());
    return out;
  }
  // Presses the test button and lets the sockets settle without moving the clock, so an immediate
  // answer is timed as 0.000.
  void runTest(qzrCheckServerListView& view) {
    ASSERT_TRUE(view.btnTest());
    view.OnButtonClick(*view.btnTest());
    qzrtest::settle();
  }
  // Moves the virtual clock first, then lets the traffic released by its timers arrive.
  void advance(double seconds) {
    sys::MainLoop::shared().runFor(seconds);
    qzrtest::settle();
  }
};

TEST_F(SpeedTestTest, TheListShowsARowPerAddress) {
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->qzrTableView()->isHidden());
  ASSERT_EQ(view->ayLabel().size(), 3u);
  const auto& row = *view->ayLabel()[1];
  EXPECT_EQ(row.labelindex()->text(), "2.");
  EXPECT_EQ(row.labelname()->text(), "127.0.0.2:" + std::to_string(tradePort));
  EXPECT_EQ(row.labelinfo()->text(), "待检测");
  // Rows are 40 high, so the second one starts at 40 and three rows make the list height of 120
  // checked below.
  EXPECT_EQ(row.frame(), gfx::Rect(0, 40, view->scrollView()->frame().size.width, 40));
  EXPECT_EQ(view->btnTest()->frame().origin.x, view->bounds().size.width - 20 - 90);
  // Three rows fit: the list shrinks to them.
  EXPECT_EQ(view->scrollView()->frame().size.height, 120);
  EXPECT_EQ(row.getDateCount(), "0.000");
}

TEST_F(SpeedTestTest, TheRowsAreTimedAndTheListSortedFastestFirst) {
  // The first value of a rule is the delay in seconds; the second, when true, means the address
  // never answers.
  simulator.addresses().setProbeRule("127.0.0.1", {0.150, false});
  simulator.addresses().setProbeRule("127.0.0.2", {0, false});
  simulator.addresses().setProbeRule("127.0.0.3", {0, true});
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  runTest(*view);
  // No virtual time has passed, so only the address without a delay has its result; the other two
  // still show the probe as sent.
  EXPECT_EQ(statuses(*view), (Strings{"发送检测包", "0.000", "发送检测包"}));
  EXPECT_TRUE(view->testRunning());
  EXPECT_EQ(list->ayAddList(), (Strings{"127.0.0.1", "127.0.0.2", "127.0.0.3"})) << "not before the windows end";
  advance(0.150);
  EXPECT_EQ(statuses(*view), (Strings{"0.150", "0.000", "发送检测包"}));
  // Carries the run past the waiting window, which is when the address list is sorted.
  advance(2.0);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !view->testRunning(); }));
  EXPECT_EQ(list->ayAddList(), (Strings{"127.0.0.2", "127.0.0.1", "127.0.0.3"}));
  // An address without an answer counts as 100.000, which places it behind the ones that replied.
  EXPECT_EQ(view->ayLabel()[2]->getDateCount(), "100.000");
  // Every probe connection is closed by the end of the test.
  advance(2.0);
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Trade, 0));
}

TEST_F(SpeedTestTest, AnAnswerLaterThanItsWindowChangesTheTextButNotTheOrder) {
  // This delay is longer than the window, so the address is sorted as unanswered; the other two
  // are ordered 0.2 before 0.5.
  simulator.addresses().setProbeRule("127.0.0.1", {2.5, false});
  simulator.addresses().setProbeRule("127.0.0.2", {0.5, false});
  simulator.addresses().setProbeRule("127.0.0.3", {0.2, false});
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  runTest(*view);
  advance(2.0);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !view->testRunning(); }));
  EXPECT_EQ(list->ayAddList(), (Strings{"127.0.0.3", "127.0.0.2", "127.0.0.1"}));
  // Three seconds have now passed in all, so the answer due at 2.5 has arrived.
  advance(1.0);
  EXPECT_EQ(view->ayLabel()[0]->labelinfo()->text(), "2.500");
  EXPECT_EQ(list->ayAddList(), (Strings{"127.0.0.3", "127.0.0.2", "127.0.0.1"}));
  advance(2.0);
  EXPECT_TRUE(simulator.waitForConnectionCount(sim::Role::Trade, 0));
}

TEST_F(SpeedTestTest, OneAddressIsNotReorderedAndARefusedOneShowsTheBreak) {
  // The simulator does not listen on this address, so the connection is refused instead of left
  // waiting.
  list->ayAddList() = {"127.0.0.4"};
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->ayLabel().size(), 1u);
  runTest(*view);
  EXPECT_EQ(statuses(*view), Strings{"连接中断"});
  advance(2.0);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !view->testRunning(); }));
  EXPECT_EQ(list->ayAddList(), Strings{"127.0.0.4"});
  // A broken connection gets the same 100.000 as a missing answer.
  EXPECT_EQ(view->ayLabel()[0]->getDateCount(), "100.000");
}

TEST_F(SpeedTestTest, ARowMakesItsAddressTheTradeServer) {
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  view->ayLabel()[2]->onSetServer();
  EXPECT_EQ(list->strJYAdd(), "127.0.0.3");
  // One reconnect is posted, with a different text from the "47" sent by the apply button.
  EXPECT_EQ(reconnected, Strings{"1"});
}

// Two leading bytes, a four-byte length and the body: "Action=46" with its line end is 11 bytes,
// stored low byte first as 0B 00 00 00, and 2 + 4 + 11 = 17.
TEST(ServerProbePacket, IsTheSeventeenBytesOfThePlainHeartbeat) {
  const std::string packet = qzrServerProbePacket();
  ASSERT_EQ(packet.size(), 17u);
  EXPECT_EQ(static_cast<unsigned char>(packet[0]), 0xD3);
  EXPECT_EQ(static_cast<unsigned char>(packet[1]), 0x07);
  // The length is given explicitly because the literal contains zero bytes, at which the string
  // would otherwise end.
  EXPECT_EQ(packet.substr(2, 4), std::string("\x0B\x00\x00\x00", 4));
  EXPECT_EQ(packet.substr(6), "Action=46\r\n");
}

}  // namespace

namespace {

// The parameter is true for the tablet and false for the phone; real font metrics replace the test
// ones so that text is drawn at its true width.
class ServerPagesRenderTest : public SpeedTestTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    SpeedTestTest::SetUp();
    useRealFontMetrics();
    if (GetParam()) useDevice(true);
  }
  std::string device() const { return GetParam() ? "tablet" : "phone"; }
};

TEST_P(ServerPagesRenderTest, ServerSettingsEditorAndSpeedTest) {
  auto server = openServerSettings();
  ASSERT_TRUE(server);
  render("settings_server_" + device() + ".png");
  leave(page);

  QZRUIBaseVCMsg::OnMsg(5812);
  window_->layoutNow();
  ASSERT_FALSE(shownPagesOf<qzrUIAddOrDelectServerViewController>().empty());
  render("settings_server_editor_" + device() + ".png");
  // The editor page would otherwise stay on its stack beneath the speed test, so it is popped
  // wherever it is shown.
  for (auto& editor : shownPagesOf<qzrUIAddOrDelectServerViewController>())
    if (auto* nav = editor->navigationController()) nav->popViewControllerAnimated(false);

  // Three different outcomes, slow, fast and unanswered, put both timed and waiting rows into the
  // picture.
  simulator.addresses().setProbeRule("127.0.0.1", {0.150, false});
  simulator.addresses().setProbeRule("127.0.0.2", {0.030, false});
  simulator.addresses().setProbeRule("127.0.0.3", {0, true});
  auto view = openSpeedTest();
  ASSERT_TRUE(view);
  runTest(*view);
  advance(2.0);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !view->testRunning(); }));
  render("settings_speed_test_" + device() + ".png");
  // Gives the remaining probe connections time to close before the fixture stops the simulator.
  advance(2.0);
}

// The name generator makes the cases end in Phone and Tablet instead of 0 and 1, which helps when
// filtering them.
INSTANTIATE_TEST_SUITE_P(Devices, ServerPagesRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
