// The diagnostic report end to end: a user record that cannot be written reaches the
// in-process simulator as one action 41040 request on the trade link, with the device, the
// versions and the failure text, and without the record's secrets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comm/qzr_comm_registration.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_keychain.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "fake_link_server.h"
#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"

namespace {

namespace fs = std::filesystem;
using linktest::pumpUntil;
using linktest::settle;
using sim::Role;

constexpr int kReportAction = 41040;

// Runs the real trade link against a simulator in the same process, so the tests read what arrived
// at the server and not what the client meant to send.
class DiagnosticReportSimTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    qzrRegisterCommServices();
    qzrSetDeviceFactsSource([] { return QzrDeviceFacts{"iPhone4,1", "9.0", "ABCDEF0123456789ABCDEF0123456789", false}; });
    // The roles must be running before their port can be read, and address and port must be in the
    // server list before a test opens the link.
    ASSERT_TRUE(simulator.startAllRoles());
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
  }
  void TearDown() override {
    // The links are released first and settle lets their pending work finish; only then does the
    // simulator stop and the shared token table get emptied, so no live link touches either during
    // the teardown.
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    qzrSetDeviceFactsSource(nullptr);
    QzrLinkTokenTable::shared().reset();
    HomeTest::TearDown();
  }

  // Picks the reports out of everything the simulator has recorded, so other requests on the link
  // do not affect the counts.
  std::vector<sim::SimRequest> reports() const {
    std::vector<sim::SimRequest> out;
    for (const auto& record : simulator.requests()) {
      if (record.request.action == kReportAction) out.push_back(record.request);
    }
    return out;
  }
  // The property list the record write saves becomes a folder that holds a file, so the
  // write (a rename onto it) fails while the keychain copy is still written.
  void blockTheRecordFile() {
    const auto path = qzrDocumentPlistPath("qzrUserSysternInfo", true);
    ASSERT_TRUE(path);
    // A plain file at this path would keep the folder from being created, so it goes first. The
    // inner folder keeps the new one from being empty.
    fs::remove(*path);
    fs::create_directories(fs::path(*path) / "occupied");
  }

  sim::Simulator simulator;
};

TEST_F(DiagnosticReportSimTest, AFailedUserRecordWriteSendsOneReportWithoutSecrets) {
  const std::string mobile = "13800138000";
  qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(mobile));
  auto user = qzrUserData::getShareClass();
  user->setNsMobileCode(mobile);
  // Each secret has its own distinct text, so a search through the report's fields cannot hit by
  // chance and a failure shows which one got through.
  user->setNsCheckKEY("CHECKKEY-SECRET-1");
  user->setNsPassword("PASSWORD-SECRET-2");
  user->setAccountToken("TOKEN-SECRET-3", 0, 1);

  auto trade = qzrMoblieStockComm::getShareInstance();
  trade->onInitGCDDataSocket();
  // The link has to be open before the write fails, so that the report has a connection to go out
  // on.
  ASSERT_TRUE(pumpUntil([&] {
    auto link = trade->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }));

  blockTheRecordFile();
  QZRUserInfoDeal::writeQzrUserData();
  ASSERT_TRUE(pumpUntil([&] { return !reports().empty(); }));
  // The wait above ends at the first report. Settling afterwards gives a second one time to
  // arrive, without which the count of one would prove little.
  settle();
  const std::vector<sim::SimRequest> sent = reports();
  ASSERT_EQ(sent.size(), 1u) << "exactly one report";
  const sim::SimRequest& report = sent.front();

  EXPECT_EQ(report.role, Role::Trade);
  EXPECT_EQ(report.field("ImageUrl"), mobile);
  const std::string head = "设备版本:iPhone4S9.0\r\n软件版本号:" + sys::AppInfo::value("CFBundleVersion") +
                           "\r\nFile=QZRUserInfoDeal\r\nFunction=+[QZRUserInfoDeal writeQzrUserData]\r\nLine=417\r\n"
                           "写入用户" + mobile + "失败:";
  // Compares the fixed beginning only, as the text after it is the system's own reason for the
  // failure. Model and system version stand together without a separator: "iPhone4,1" and "9.0"
  // become "iPhone4S9.0".
  EXPECT_EQ(report.field("Grid").substr(0, head.size()), head);
  // The time itself varies, so just the length is checked: 20 characters, with the seconds taking
  // three places.
  EXPECT_EQ(report.field("date").size(), std::string("yyyy-MM-dd HH:mm:sss").size()) << report.field("date");
  const qzrNewReqno reqno(report.reqno);
  // The reqno holds the trade instance's listener key, by which an answer is matched to its
  // sender.
  EXPECT_EQ(reqno.getIphoneKey(), trade->qzrListenerKey());
  EXPECT_EQ(reqno.getReqno(), 1);

  // No field carries the password, the check key, the trade token or the stored-value form
  // of the record (which holds both secrets).
  const auto saved = qzrKeyChain::load(kQzrKeyChainUserData);
  // The keychain copy is still written when the file fails, and its stored value is needed for the
  // search below. Stopping here keeps a missing entry from being dereferenced.
  ASSERT_TRUE(saved && saved->contains("qzrUserDataValue"));
  const std::string storedValue = (*saved)["qzrUserDataValue"].get<std::string>();
  for (const auto& [name, value] : report.fields) {
    for (const std::string& secret : {std::string("CHECKKEY-SECRET-1"), std::string("PASSWORD-SECRET-2"),
                                      std::string("TOKEN-SECRET-3"), storedValue}) {
      EXPECT_EQ(value.find(secret), std::string::npos) << name << " carries a secret";
    }
  }
  EXPECT_EQ(report.field("Token"), "") << "a report asks for no trade token";
}

// The counterpart with nothing blocking the file: it shows that the report comes from the failure
// and not from every write.
TEST_F(DiagnosticReportSimTest, AWrittenRecordSendsNothing) {
  qzrUserData::getShareClass()->setNsMobileCode("13800138000");
  auto trade = qzrMoblieStockComm::getShareInstance();
  trade->onInitGCDDataSocket();
  ASSERT_TRUE(pumpUntil([&] {
    auto link = trade->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }));
  QZRUserInfoDeal::writeQzrUserData();
  // There is no event to wait for when nothing should arrive, so this gives a wrongly sent report
  // time to reach the simulator before the check.
  settle();
  EXPECT_TRUE(reports().empty());
}

}  // namespace
