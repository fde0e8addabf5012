// The credit account's bank transfer page end to end against qzr-sim in-process, on phone
// and tablet: 3950 passes the credit-login gate, the credit customer logs in and 1000.00
// moves from the bank into the credit account, which 查询资金 (3932) shows while the ordinary
// cash stays; 3951 shows the transferable amount (406) and moves 500.00 back with the bank
// password the bank's flag asks for. The pages are drawn to QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_ui_rzrq_bank_dealer_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/renderer.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

class RZRQBankDealerSimTest : public margintest::MarginOrderSimTest {
protected:
  template <class Page>
  std::shared_ptr<Page> openPage(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A credit bank ID through the credit-login gate; the bank page the held message opens.
  std::shared_ptr<qzrUIRZRQBankDealerViewController> openAfterCreditLogin(int64_t id) {
    if (!logInCreditThroughGate(id)) return nullptr;
    auto pages = shownPagesOf<qzrUIRZRQBankDealerViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Types, confirms, and waits for the answer's message.
  std::string transfer(qzrBankDealerView& form, const std::string& amount, const std::string& bankPassword) {
    form.qzrTableView()->setEditorText(amount, std::nullopt, kQzrBankAmount, false);
    form.qzrTableView()->setEditorText(bankPassword, std::nullopt, kQzrBankBankPassword, false);
    form.Check();
    if (!answerMessage(0)) return "no confirmation";
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "no answer";
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  double ordinaryCash() { return simulator.tradeBook().customer(kSimCreditAccount)->cash.at("RMB"); }
  double creditCash() { return simulator.creditLedger().account(kSimCreditAccount)->cash; }
};

TEST_F(RZRQBankDealerSimTest, MoneyIntoTheCreditAccountAndBack) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    const double ordinary = ordinaryCash();
    const double credit = creditCash();

    auto page = openAfterCreditLogin(3950);
    ASSERT_TRUE(page);
    auto form = page->pBankDealerView();
    ASSERT_TRUE(form);
    ASSERT_TRUE(pumpUntil([&] { return !form->ayBank().empty(); }));
    EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "招商银行");
    shot("rzrq_bank_3950", pad);
    // 招商银行's flag "1": no password to securities.
    const std::string in = transfer(*form, "1000.00", "");
    EXPECT_NE(in.find("银行转证券成功"), std::string::npos) << in;
    EXPECT_DOUBLE_EQ(creditCash(), credit + 1000.00);
    EXPECT_DOUBLE_EQ(ordinaryCash(), ordinary) << "the ordinary cash stays";
    const auto sent = requestsOf(425);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().request.field("tokentype"), "1");

    // 查询资金 shows it.
    const std::size_t before = simulator.requestCount();
    auto funds = openPage<qzrUIRZRQSearchViewController>(3932);
    ASSERT_TRUE(funds);
    auto view = funds->pSearchView();
    ASSERT_TRUE(pumpUntil([&] { return simulator.requestCount() > before && !view->ayTitle().empty(); }));
    int balanceColumn = -1;
    for (std::size_t i = 0; i < view->ayTitle().size(); ++i)
      if (view->ayTitle()[i]->text == "资金余额") balanceColumn = static_cast<int>(i);
    ASSERT_GE(balanceColumn, 0);
    const auto& row = view->pGridView()->ayData().at(0);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[static_cast<std::size_t>(balanceColumn)]->text, fmt::format("{:.2f}", credit + 1000.00));

    // 3951: the transferable amount, then 500.00 back to the bank with its password.
    page = openPage<qzrUIRZRQBankDealerViewController>(3951);
    ASSERT_TRUE(page);
    form = page->pBankDealerView();
    const std::string usable = fmt::format("{:.2f}", simulator.creditLedger().account(kSimCreditAccount)->available());
    ASSERT_TRUE(pumpUntil([&] { return form->nsKYMoney() == usable; }));
    shot("rzrq_bank_3951", pad);
    EXPECT_EQ(transfer(*form, "500.00", "000000"), "银行密码错误");
    const std::string out = transfer(*form, "500.00", "654321");
    EXPECT_NE(out.find("证券转银行成功"), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(creditCash(), credit + 500.00);
    EXPECT_DOUBLE_EQ(ordinaryCash(), ordinary);
  }
}

}  // namespace
