// The collateral transfer end to end against qzr-sim in-process, on phone and tablet: 3930
// passes the credit-login gate to the pre-login page (no collateral token yet), whose login
// under the credit session stores the collateral token and puts the transfer page in its
// place; 1000 shares of 600006 go into the credit account and 500 come out, the book's
// ordinary and credit holdings change by exactly that, and the ordinary side's requests
// carry the collateral token (renewed by the answers). 查询股票 (3933) and 划转查询 (3941) show
// the transfer, and 划转撤单 (3975) cancels it, which puts the shares back. A pre-login the server
// does not answer in time, or whose connection closes, is given up and told. The pages are
// drawn to QZR_UI_SAMPLE_DIR when set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "margin_sim_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/renderer.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "support/comm/login_fates.h"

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
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode));
    if (!list || !list->textfield()) return "no code field";
    list->textfield()->setText("");
    if (!list->textfield()->becomeFirstResponder()) return "the code field takes no typing";
    list->textfield()->insertText(code);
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
  // A fresh book and ledger on the device; the total of 600006 over both accounts.
  int64_t freshStart(bool pad) {
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    return ordinary("600006") + credit("600006");
  }
  // The row of a list whose cell under title is text; -1 when none.
  static int64_t rowWith(const qzrTradeSearchView& view, const std::string& title, const std::string& text) {
    const int column = titleColumn(view, title);
    const auto& rows = view.pGridView()->ayData();
    for (std::size_t i = 0; column >= 0 && i < rows.size(); ++i) {
      const auto cells = texts(rows[i]);
      if (static_cast<int>(cells.size()) > column && cells[static_cast<std::size_t>(column)] == text)
        return static_cast<int64_t>(i);
    }
    return -1;
  }
  static std::string cell(const qzrTradeSearchView& view, int64_t row, const std::string& title) {
    const int column = titleColumn(view, title);
    if (row < 0 || column < 0) return "";
    const auto cells = texts(view.pGridView()->ayData().at(static_cast<std::size_t>(row)));
    return static_cast<int>(cells.size()) > column ? cells[static_cast<std::size_t>(column)] : "";
  }
  // 查询股票 (3933): the credit account's holding of the code as the page shows it.
  std::string shownCreditHolding(const std::string& code) {
    const std::size_t before = simulator.requestCount();
    auto page = openPage<qzrUIRZRQSearchViewController>(3933);
    if (!page || !answered(*page->pSearchView(), before)) return "no list";
    return cell(*page->pSearchView(), rowWith(*page->pSearchView(), "证券代码", code), "股份余额");
  }
};

TEST_F(RZRQStockHzSimTest, PreLoginThenSharesIntoAndOutOfTheCreditAccount) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    const int64_t total = freshStart(pad);
    auto page = preLogin(pad, "rzrq_hz_prelogin");
    ASSERT_TRUE(page);
    const auto pre100 = requestsOf(100);
    ASSERT_FALSE(pre100.empty());
    EXPECT_EQ(pre100.back().request.field("tokentype"), "1");
    EXPECT_EQ(pre100.back().request.field("Maxcount"), "100");

    auto form = page->pStockHzView();
    ASSERT_TRUE(form);
    std::string moved = transfer(*form, "600006", "2000", "1000");
    EXPECT_NE(moved.find("划转成功"), std::string::npos) << moved;
    EXPECT_EQ(ordinary("600006"), 1000);
    EXPECT_EQ(credit("600006"), 3000);
    const auto info = requestsOf(151);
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
    const auto sent = requestsOf(430);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().request.field("Direction"), "2");
    EXPECT_EQ(sent.back().request.field("WTACCOUNT"), "E200000001");
    EXPECT_EQ(sent.back().request.field("PWTACCOUNT"), "A200000001") << "the ordinary account of 151";
    EXPECT_EQ(sent.back().request.field("PFUNDACCOUNT"), kSimCreditAccount);
    EXPECT_EQ(sent.back().request.field("tokentype"), "1");
    current()->popToRootViewControllerAnimated(false);
  }
}

// The pre-login's 100 meets each fate of login_fates.h at qzr-sim, on phone and tablet: one
// login on its way at a time, given up and told at the client's request time-out or at the
// connection's loss, 登 录 working again; an answer after the time-out stores no collateral
// token and opens nothing, and the next tap puts the transfer page in the pre-login's place.
TEST_F(RZRQStockHzSimTest, APreLoginWithoutAnAnswerIsGivenUpAndTold) {
  for (bool pad : {false, true}) {
    for (const auto& c : qzrtest::loginFates()) {
      SCOPED_TRACE(std::string(pad ? "tablet, " : "phone, ") + c.name);
      freshStart(pad);
      qzrUserData::getShareClass()->setNsDBPLoginToken("");
      ASSERT_TRUE(logInCreditThroughGate(3930));
      auto pages = shownPagesOf<qzrUIRZRQNeedPTLoginViewController>();
      ASSERT_EQ(pages.size(), 1u);
      std::weak_ptr<qzrRZRQNeedPTLoginView> login = pages.back()->pLoginView();
      ASSERT_TRUE(login.lock());
      login.lock()->qzrTableView()->setEditorText("333333", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
      qzrtest::LoginFormUnderTest form;
      form.action = 100;
      form.button = [login]() -> std::shared_ptr<ui::View> {
        auto view = login.lock();
        return view ? view->qzrTableView()->getViewWithTag(qzrRZRQNeedPTLoginView::kLoginButton) : nullptr;
      };
      form.onItsWay = [login] { return login.lock() && login.lock()->loginOnItsWay(); };
      form.made = [this] {
        return !qzrUserData::getShareClass()->nsDBPLoginToken().empty() &&
               !shownPagesOf<qzrUIRZRQStockHzViewController>().empty() &&
               shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().empty();
      };
      form.otherSends = [this] {
        std::vector<ui::View*> sends;
        for (ui::Button* ok : buttonsTitled(*window_, "确定")) sends.push_back(ok);
        EXPECT_EQ(sends.size(), 1u) << "the tool bar's 确定";
        return sends;
      };
      form.picture = std::string("rzrq_prelogin_unanswered_") + (pad ? "tablet" : "phone");
      ASSERT_NO_FATAL_FAILURE(qzrtest::runLoginFate(simulator, c, form));
    }
  }
}

TEST_F(RZRQStockHzSimTest, APendingTransferIsListedAndCancelledFromItsCancelPage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    const int64_t total = freshStart(pad);
    auto page = preLogin(pad);
    ASSERT_TRUE(page);
    EXPECT_EQ(shownCreditHolding("600006"), "2000");

    // 1000 shares in: 查询股票 shows the credit side grown, 划转查询 the pending transfer.
    page = shownPagesOf<qzrUIRZRQStockHzViewController>().back();
    const std::string moved = transfer(*page->pStockHzView(), "600006", "2000", "1000");
    ASSERT_NE(moved.find("划转成功"), std::string::npos) << moved;
    const auto account = simulator.creditLedger().account(kSimCreditAccount);
    ASSERT_TRUE(account);
    const auto& transfers = account->transfers;
    ASSERT_FALSE(transfers.empty());
    const std::string serial = transfers.back().serial;
    EXPECT_EQ(ordinary("600006"), 1000);
    EXPECT_EQ(shownCreditHolding("600006"), "3000");
    std::size_t before = simulator.requestCount();
    auto listed = openPage<qzrUIRZRQWithDrawViewController>(3941);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(answered(*listed->pWithDrawView(), before));
    const int64_t row = rowWith(*listed->pWithDrawView(), "流水号", serial);
    ASSERT_GE(row, 0) << serial;
    EXPECT_EQ(cell(*listed->pWithDrawView(), row, "证券代码"), "600006");
    EXPECT_EQ(cell(*listed->pWithDrawView(), row, "业务名称"), "担保品划入");
    EXPECT_EQ(cell(*listed->pWithDrawView(), row, "数量"), "1000");
    EXPECT_EQ(cell(*listed->pWithDrawView(), row, "状态"), "已报");

    // 划转撤单 (3975): only what can be cancelled; the cancel sends 431 and the shares go back.
    before = simulator.requestCount();
    auto cancelPage = openPage<qzrUIRZRQWithDrawViewController>(3975);
    ASSERT_TRUE(cancelPage);
    auto list = cancelPage->pWithDrawView();
    ASSERT_TRUE(answered(*list, before));
    EXPECT_EQ(requestsOf(413).back().request.field("Direction"), "1");
    const int64_t pending = rowWith(*list, "流水号", serial);
    ASSERT_GE(pending, 0);
    list->pGridView()->setCurIndexRow(pending);
    shot("rzrq_hz_cancel", pad);
    auto cancel = std::make_shared<ui::Button>();
    cancel->setTag(6807);
    cancelPage->OnToolbarMenuClick(cancel.get());
    ASSERT_EQ(shownMessage(), "确定要对该委托进行撤单处理么?");
    answerMessage(0);
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(431).empty() && !shownMessage().empty(); }));
    const auto sent = requestsOf(431).back().request;
    EXPECT_EQ(sent.field("contactid"), serial);
    EXPECT_EQ(sent.field("wtaccount"), "E200000001");
    EXPECT_EQ(sent.field("tokentype"), "1");
    EXPECT_NE(shownMessage().find("撤单成功"), std::string::npos) << shownMessage();
    answerMessage(0);
    EXPECT_EQ(ordinary("600006"), 2000);
    EXPECT_EQ(credit("600006"), 2000);
    EXPECT_EQ(ordinary("600006") + credit("600006"), total);
    EXPECT_TRUE(pumpUntil([&] { return rowWith(*list, "流水号", serial) < 0; })) << "no longer cancellable";
    EXPECT_EQ(shownCreditHolding("600006"), "2000");
    current()->popToRootViewControllerAnimated(false);
  }
}

}  // namespace
