// The collateral transfer end to end against qzr-sim in-process, on phone and tablet: 3930
// passes the credit-login gate to the pre-login page (no collateral token yet), whose login
// under the credit session stores the collateral token and puts the transfer page in its
// place; 1000 shares of 600006 go into the credit account and 500 come out, the book's
// ordinary and credit holdings change by exactly that, and the ordinary side's requests
// carry the collateral token (renewed by the answers). The pages are drawn to
// QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/renderer.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

class RZRQStockHzSimTest : public margintest::MarginOrderSimTest {
protected:
  int64_t ordinary(const std::string& code) {
    const auto c = simulator.tradeBook().customer(kSimCreditAccount);
    for (const auto& h : c->holdings)
      if (h.code == code) return h.quantity;
    return 0;
  }
  int64_t credit(const std::string& code) {
    const auto a = simulator.creditLedger().account(kSimCreditAccount);
    for (const auto& h : a->holdings)
      if (h.code == code) return h.quantity;
    return 0;
  }
  // Types the code, waits for the available quantity, types the quantity and confirms.
  std::string transfer(qzrRZRQStockHzView& form, const std::string& code, const std::string& available,
                       const std::string& volume) {
    auto control = form.pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode);
    if (!control) return "no code field";
    form.pStockHz()->setComBoxText(code, qzrRZRQStockHzView::kCode);
    form.qzrUIBaseView_textchange(*control, code);
    if (!pumpUntil([&] { return form.pStockHz()->GetLabelText(qzrRZRQStockHzView::kAvailable).value_or("") == available; }))
      return "available " + form.pStockHz()->GetLabelText(qzrRZRQStockHzView::kAvailable).value_or("") + ", " +
             shownMessage();
    form.pStockHz()->setEditorText(volume, std::nullopt, qzrRZRQStockHzView::kVolume, false);
    if (!form.CheckInput()) return "no confirmation";
    answerMessage(0);
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "no answer";
    const std::string text = shownMessage();
    answerMessage(0);
    return text;
  }
};

TEST_F(RZRQStockHzSimTest, PreLoginThenSharesIntoAndOutOfTheCreditAccount) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    const int64_t total = ordinary("600006") + credit("600006");
    qzrUserData::getShareClass()->setNsDBPLoginToken("");
    ASSERT_TRUE(logInCreditThroughGate(3930));
    auto pre = shownPagesOf<qzrUIRZRQNeedPTLoginViewController>();
    ASSERT_EQ(pre.size(), 1u) << "no collateral token yet: the pre-login page";
    auto login = pre.back()->pLoginView();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->qzrTableView()->GetLabelText(qzrRZRQNeedPTLoginView::kAccountLabel), kSimCreditAccount);
    shot("rzrq_hz_prelogin", pad);
    login->qzrTableView()->setEditorText("333333", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
    auto button = std::make_shared<ui::Button>();
    button->setTag(6801);
    ASSERT_TRUE(login->OnToolbarMenuClick(button.get()));
    ASSERT_TRUE(pumpUntil([&] { return !shownPagesOf<qzrUIRZRQStockHzViewController>().empty(); }));
    EXPECT_FALSE(qzrUserData::getShareClass()->nsDBPLoginToken().empty());
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().empty()) << "replaced";
    const auto pre100 = sim::simRequestsOf(simulator.requests(), 100);
    ASSERT_FALSE(pre100.empty());
    EXPECT_EQ(pre100.back().request.field("tokentype"), "1");
    EXPECT_EQ(pre100.back().request.field("Maxcount"), "100");

    auto page = shownPagesOf<qzrUIRZRQStockHzViewController>().back();
    auto form = page->pStockHzView();
    ASSERT_TRUE(form);
    std::string moved = transfer(*form, "600006", "2000", "1000");
    EXPECT_NE(moved.find("划转成功"), std::string::npos) << moved;
    EXPECT_EQ(ordinary("600006"), 1000);
    EXPECT_EQ(credit("600006"), 3000);
    const auto info = sim::simRequestsOf(simulator.requests(), 151);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back().request.field("tokentype"), "0");
    EXPECT_FALSE(info.back().request.field("Token").empty()) << "the collateral token";
    shot("rzrq_hz_transfer", pad);

    // Out of the credit account: the direction stays chosen, everything else cleared.
    auto direction = std::dynamic_pointer_cast<qzrUIDroplistView>(form->pStockHz()->getViewWithTag(qzrRZRQStockHzView::kDirection));
    ASSERT_TRUE(direction);
    form->pStockHz()->setComBoxData(std::vector<std::string>{"划入信用账户", "划出信用账户"},
                                    std::vector<std::string>{"划入信用账户", "划出信用账户"}, 1, qzrRZRQStockHzView::kDirection);
    form->qzrDroplistView_didSelectIndex(*direction, 1);
    moved = transfer(*form, "600006", "3000", "500");
    EXPECT_NE(moved.find("划转成功"), std::string::npos) << moved;
    EXPECT_EQ(form->DirectionIndex(), 1);
    EXPECT_EQ(ordinary("600006"), 1500);
    EXPECT_EQ(credit("600006"), 2500);
    EXPECT_EQ(ordinary("600006") + credit("600006"), total);
    const auto sent = sim::simRequestsOf(simulator.requests(), 430);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().request.field("Direction"), "2");
    EXPECT_EQ(sent.back().request.field("WTACCOUNT"), "E200000001");
    EXPECT_EQ(sent.back().request.field("PFUNDACCOUNT"), kSimCreditAccount);
    EXPECT_EQ(sent.back().request.field("tokentype"), "1");
    current()->popToRootViewControllerAnimated(false);
  }
}

}  // namespace
