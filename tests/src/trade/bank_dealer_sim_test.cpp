// The bank transfer page end to end against qzr-sim in-process, phone and tablet: after the
// trading login (through the gate of 3808), 1000.00 moves into the securities account with
// the passwords the bank's flag asks for, and back with 3809; 3811 shows the bank balance; a
// wrong bank password is refused by the sim; 3810 lists both transfers. With every log bit
// on, no password text reaches the log file or the console. The pages are drawn to QZR_UI_SAMPLE_DIR when
// set.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "support/pump.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

class BankDealerSimTest : public hubtest::HubTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    HubTest::SetUp();
    if (pad()) useDevice(true);
    QzrLinkTokenTable::shared().reset();
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetJYPort(simulator.port(Role::Trade));
    comm = qzrMoblieStockComm::getShareInstance();
    comm->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    simulator.tradeBook().reset();
  }
  void TearDown() override {
    qzrBankDealerView::SetCurrentModel(nullptr);
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HubTest::TearDown();
  }
  static bool pad() { return GetParam(); }
  // The page of a bank id, after the trading login the gate asks for the first time.
  std::shared_ptr<qzrUIBankDealerViewController> openBank(int64_t id) {
    if (auto nav = current()) nav->popToRootViewControllerAnimated(false);
    qzrUserData::getShareClass()->setNsMobileCode("13800000001");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    if (!qzrJYLoginInfo::HaveLoginAccount()) {
      auto logins = shownPagesOf<qzrUITradeLogindViewController>();
      if (logins.empty()) return nullptr;
      auto form = logins.back()->pTradeLoginView();
      form->qzrTableView()->setComBoxText("10880001", kQzrTradeLoginAccount);
      form->qzrTableView()->setEditorText("111111", std::nullopt, kQzrTradeLoginPassword);
      auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
      form->OnButtonClick(*button);
      if (!pumpUntil([&] { return qzrJYLoginInfo::HaveLoginAccount(); })) return nullptr;
      sys::Clock::advance(0.1);
      sys::MainLoop::shared().drain();
    }
    auto pages = shownPagesOf<qzrUIBankDealerViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Types into the form, confirms and waits for the answer's message.
  std::string transfer(qzrBankDealerView& form, const std::string& amount, const std::string& bankPassword,
                       const std::string& fundsPassword) {
    auto table = form.qzrTableView();
    table->setEditorText(amount, std::nullopt, kQzrBankAmount, false);
    table->setEditorText(bankPassword, std::nullopt, kQzrBankBankPassword, false);
    table->setEditorText(fundsPassword, std::nullopt, kQzrBankFundsPassword, false);
    form.Check();
    if (shownMessage().empty()) return "no confirmation";
    answerMessage(0);
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "no answer";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  double cash() { return simulator.tradeBook().customer("10880001")->cash.at("RMB"); }
  void shot(const std::string& stem) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (stem + (pad() ? "_tablet.png" : "_phone.png")));
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
};

TEST_P(BankDealerSimTest, MoneyInAndOutTheBalanceAndTheLog) {
  // Every log bit on: the transfers' passwords must reach neither the log file nor the console.
  qzrSetLogMask(0x7FFFFFFF);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto page = openBank(3808);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  ASSERT_TRUE(form);
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "工商银行");
  shot("bank_3808");
  const double before = cash();
  // 工商银行's flag "34": a wrong bank password is refused by the sim.
  EXPECT_EQ(transfer(*form, "1000.00", "000000", "222222"), "银行密码错误");
  EXPECT_DOUBLE_EQ(cash(), before);
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(kQzrBankBankPassword).value_or(""), "") << "emptied after the answer";
  EXPECT_NE(transfer(*form, "1000.00", "123456", "222222").find("银行转证券成功"), std::string::npos);
  EXPECT_DOUBLE_EQ(cash(), before + 1000.00);

  // 3809: back to the bank (the flag asks for no password that way).
  page = openBank(3809);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  shot("bank_3809");
  EXPECT_NE(transfer(*form, "1000.00", "", "").find("证券转银行成功"), std::string::npos);
  EXPECT_DOUBLE_EQ(cash(), before);

  // 3811: the balance as the message.
  page = openBank(3811);
  ASSERT_TRUE(page);
  form = page->pBankDealerView();
  ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
  shot("bank_3811");
  EXPECT_EQ(transfer(*form, "", "", ""), "银行余额:50000.00元");

  // 3810: both transfers in the log.
  QZRUIBaseVCMsg::OnMsg(3810);
  sys::MainLoop::shared().drain();
  auto lists = shownPagesOf<qzrUITradeSearchViewController>();
  ASSERT_FALSE(lists.empty());
  auto log = lists.back()->pSearchView();
  ASSERT_TRUE(pumpUntil([&] {
    int today = 0;
    for (const auto& row : log->pGridView()->ayData())
      if (row && row->size() > 6 && !(*row)[6]->text.empty()) ++today;
    return today == 2;
  }));

  qzrSetLogMask(0);
  std::string logged = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  std::ifstream file(documents() / "qzrlog.plist", std::ios::binary);
  logged.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("接收功能号:126"), std::string::npos) << "the transfers' traffic was logged";
  // A password as a value of its own: not inside a longer run of digits or letters.
  auto standsAlone = [&](const std::string& secret) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; };
    for (auto at = logged.find(secret); at != std::string::npos; at = logged.find(secret, at + 1)) {
      const bool before = at > 0 && word(logged[at - 1]);
      const bool after = at + secret.size() < logged.size() && word(logged[at + secret.size()]);
      if (!before && !after) return true;
    }
    return false;
  };
  for (const char* secret : {"123456", "222222", "000000", "111111"}) EXPECT_FALSE(standsAlone(secret)) << secret;
}

INSTANTIATE_TEST_SUITE_P(Devices, BankDealerSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
