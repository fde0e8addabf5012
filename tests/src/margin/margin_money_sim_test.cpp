// The margin forms that move money or securities against qzr-sim when the link misbehaves:
// the order, the cash repayment, the securities return, the collateral transfer and the
// cancel, each through every trouble of money_form_sim.h (a slow answer with a second
// confirmation, the connection closed instead of the answer, the answer lost after the
// request was carried out, the trading role stopped, the answer written twice), on phone and
// tablet.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "margin/qzr_rzrq_crash_retuen.h"
#include "margin/qzr_rzrq_fund_return.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_ui_rzrq_crash_retuen_view_controller.h"
#include "margin/qzr_ui_rzrq_fund_return_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin_sim_fixture.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "src/trade/money_form_sim.h"

namespace {

using hubtest::MoneyFormCase;
using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

// The login every margin form trades under, as the customer knows it.
constexpr const char* kCreditLogin = "融资融券登录";

// Supplies the margin forms to the trouble runner inherited from MoneyTroubles. Each form is
// described by a MoneyFormCase holding callbacks, so the runner can open, confirm and inspect it
// without knowing its class.
class MarginMoneySimTest : public hubtest::MoneyTroubles<margintest::MarginOrderSimTest> {
protected:
  template <class Page>
  std::shared_ptr<Page> top() {
    // Takes the last shown page of the type, or null when there is none; the openers below pass
    // that null on instead of using a missing page.
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Opens the page with the given ID by logging in at its gate with the credit account, optionally
  // handing the page a parameter such as a stock record.
  bool creditLogin(int64_t id, sys::Param w = sys::Param()) {
    return logInThroughGateAs(id, w, kSimCreditAccount, "333333", kQzrLoginMargin);
  }
  // A resting ordinary buy in the credit ledger for the cancel list to show.
  void restCreditOrder() {
    // Places the order straight in the simulator's ledger, without a form or the link. The price
    // lies 0.10 under the best bid so that the buy rests and can be cancelled: a best bid of 10.01
    // gives 9.91.
    sim::SimRequest request;
    request.action = 400;
    const auto quote = simulator.tradeOrders().quote("600000");
    request.fields = {{"WTAccount", "E200000001"}, {"WTAccountType", "SHACCOUNT"},
                      {"Price", fmt::format("{:.2f}", quote->bids.front().first - 0.10)},
                      {"Volume", "100"}, {"StockCode", "600000"}, {"CREDITTYPE", "1"}, {"Direction", "B"}};
    sim::SimTradeLogin login;
    // Must be the account that creditLogin uses, or the cancel list would not show this order.
    login.account = kSimCreditAccount;
    login.tokenKind = 1;
    simulator.creditLedger().placeOrder(request, login);
  }
  static std::shared_ptr<qzrStockInfo> stock(const std::string& code) {
    auto record = qzrStockInfo::create();
    record->setStockCode(code);
    return record;
  }
  // Item 6801 of the tool bar confirms the four entry forms; the cancel list uses 6807.
  static void confirmByToolBar(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); }
  // Types a text into a margin form's field.
  template <class Form, class Table>
  static std::function<void(qzrBaseTradeView&)> input(Table table, int64_t tag, std::string text) {
    // Captures by value, since the returned function runs after input() has ended. The table
    // argument is a pointer to the form's accessor, and the reference cast throws if the function
    // is given a form of another class.
    return [table, tag, text](qzrBaseTradeView& view) {
      (dynamic_cast<Form&>(view).*table)()->setEditorText(text, std::nullopt, tag, false);
    };
  }
  static std::string editorOf(const std::shared_ptr<qzrUIVCBaseView>& table, int64_t tag) {
    // A missing table and a missing text both read as empty, so the callbacks that compare texts
    // need no null checks of their own.
    return table ? table->GetEidtorText(tag).value_or("") : std::string();
  }
  static std::string labelOf(const std::shared_ptr<qzrUIVCBaseView>& table, int64_t tag) {
    return table ? table->GetLabelText(tag).value_or("") : std::string();
  }

  // Builds the five cases for one device. Nothing is opened here: the first callback of each case
  // does that when the runner calls it, and returns null if any step fails. The callbacks capture
  // this, so they must not outlive the test.
  std::vector<MoneyFormCase> forms(bool pad) {
    return {
        {"ordinary buy", 400, qzrMoneyKind::Order,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           // The device is set before the login and the page, so the form is opened on the device
           // under test.
           usePad(pad);
           // The stock record brings the code 600000 with it, so this case only enters a price and
           // a volume.
           if (!creditLogin(3922, sys::Param(stock("600000")))) return nullptr;
           auto page = top<qzrUIRZRQBuySellViewController>();
           auto form = page ? page->pRZRQBuySell() : nullptr;
           if (!form || !filled(*form)) return nullptr;
           const auto quote = simulator.tradeOrders().quote("600000");
           // Prices the buy 0.10 below the best bid, so it rests in the book instead of trading at
           // once.
           form->qzrTradeView()->setEditorText(fmt::format("{:.2f}", quote->bids.front().first - 0.10), std::nullopt,
                                               kRZRQPrice, false);
           form->qzrTradeView()->setEditorText("100", std::nullopt, kRZRQVolume, false);
           return form;
         },
         confirmByToolBar,
         [](qzrBaseTradeView& view) {
           return !editorOf(dynamic_cast<qzrRZRQBuySellView&>(view).qzrTradeView(), kRZRQVolume).empty();
         },
         428, input<qzrRZRQBuySellView>(&qzrRZRQBuySellView::qzrTradeView, kRZRQVolume, "100.5"), "委托数量必须为整数!",
         // The funds and the largest quantity.
         [](qzrBaseTradeView& view) {
           // The largest quantity is the title of a button, not a label, and is read as such.
           const auto& table = dynamic_cast<qzrRZRQBuySellView&>(view).qzrTradeView();
           return std::vector<std::string>{labelOf(table, kRZRQFunds),
                                           table->getButtonTitle(kRZRQLargest, ui::ControlStateNormal).value_or("")};
         },
         kCreditLogin},
        {"cash repayment", 421, qzrMoneyKind::Repay,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!creditLogin(3928)) return nullptr;
           auto page = top<qzrUIRZRQFundReturnViewController>();
           auto form = page ? page->pFundReturn() : nullptr;
           // Waits for the currency box to get its text before entering the amount. If it stays
           // empty the opener gives up rather than return a form that has not loaded.
           if (!form || !pumpUntil([&] { return !form->pFundReturn()->getComBoxText(kRZRQRepayCurrency).empty(); }))
             return nullptr;
           form->pFundReturn()->setEditorText("10.00", std::nullopt, kRZRQRepayAmount, false);
           return form;
         },
         confirmByToolBar,
         [](qzrBaseTradeView& view) {
           return !editorOf(dynamic_cast<qzrRZRQFundReturn&>(view).pFundReturn(), kRZRQRepayAmount).empty();
         },
         406, input<qzrRZRQFundReturn>(&qzrRZRQFundReturn::pFundReturn, kRZRQRepayAmount, "0.001"), "还款金额输入不正确!",
         // The debt, its interest and the amount that can be repaid.
         [](qzrBaseTradeView& view) {
           // All three figures are shown in editor fields here, while the other forms keep theirs
           // in labels or a button.
           const auto& table = dynamic_cast<qzrRZRQFundReturn&>(view).pFundReturn();
           return std::vector<std::string>{editorOf(table, kRZRQRepayDebt), editorOf(table, kRZRQRepayInterest),
                                           editorOf(table, kRZRQRepayable)};
         },
         kCreditLogin},
        {"securities return", 422, qzrMoneyKind::Return,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!creditLogin(3929)) return nullptr;
           auto page = top<qzrUIRZRQCrashRetuenViewController>();
           auto form = page ? page->pCrashReturn() : nullptr;
           if (!form) return nullptr;
           const auto& table = form->pCrashReturn();
           table->setEditorText("600000", std::nullopt, kRZRQReturnCode, false);
           // Setting the text does not count as typing, so the change is reported by hand, in the
           // order a control would do it: text first, then the change.
           form->qzrUIBaseView_textchange(*table->getViewWithTag(kRZRQReturnCode), "600000");
           // The accounts stay empty until the code has been looked up, so their arrival marks the
           // form as ready for a volume.
           if (!pumpUntil([&] { return !form->ayAccount().empty(); })) return nullptr;
           table->setEditorText("100", std::nullopt, kRZRQReturnVolume, false);
           return form;
         },
         confirmByToolBar,
         [](qzrBaseTradeView& view) {
           return !editorOf(dynamic_cast<qzrRZRQCrashRetuen&>(view).pCrashReturn(), kRZRQReturnVolume).empty();
         },
         429, input<qzrRZRQCrashRetuen>(&qzrRZRQCrashRetuen::pCrashReturn, kRZRQReturnVolume, "1e2"), "还券数量只能输入数字!",
         [](qzrBaseTradeView& view) {
           return std::vector<std::string>{labelOf(dynamic_cast<qzrRZRQCrashRetuen&>(view).pCrashReturn(), kRZRQReturnable)};
         },
         kCreditLogin},
        {"collateral transfer", 430, qzrMoneyKind::Collateral,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           auto page = preLogin(pad);
           auto form = page ? page->pStockHzView() : nullptr;
           if (!form) return nullptr;
           // The code field of this form is a drop list with a text field inside. The code is
           // inserted through that focused field, so the control reports the change itself, unlike
           // the securities return above.
           auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode));
           if (!list || !list->textfield() || !list->textfield()->becomeFirstResponder()) return nullptr;
           list->textfield()->insertText("600006");
           // The available quantity appearing shows that the code has been answered; the volume is
           // entered only after that.
           if (!pumpUntil([&] {
                 return !form->pStockHz()->GetLabelText(qzrRZRQStockHzView::kAvailable).value_or("").empty();
               }))
             return nullptr;
           form->pStockHz()->setEditorText("100", std::nullopt, qzrRZRQStockHzView::kVolume, false);
           return form;
         },
         confirmByToolBar,
         [](qzrBaseTradeView& view) {
           return !editorOf(dynamic_cast<qzrRZRQStockHzView&>(view).pStockHz(), qzrRZRQStockHzView::kVolume).empty();
         },
         429, input<qzrRZRQStockHzView>(&qzrRZRQStockHzView::pStockHz, qzrRZRQStockHzView::kVolume, "100.5"),
         "过户数量输入有误!",
         [](qzrBaseTradeView& view) {
           return std::vector<std::string>{
               labelOf(dynamic_cast<qzrRZRQStockHzView&>(view).pStockHz(), qzrRZRQStockHzView::kAvailable)};
         },
         kCreditLogin},
        {"order cancel", 401, qzrMoneyKind::Cancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           // The order is placed before the page opens, so the list already finds it when it asks.
           restCreditOrder();
           if (!creditLogin(3972)) return nullptr;
           auto page = top<qzrUIRZRQWithDrawViewController>();
           auto list = page ? page->pWithDrawView() : nullptr;
           // Needs both the column position, negative while unknown, and at least one row.
           // Selecting row 0 below makes no sense until the two are there.
           if (!list || !pumpUntil([&] { return list->nContactIDIndex() >= 0 && !list->pGridView()->ayData().empty(); }))
             return nullptr;
           // Sets the selected row and the current row alike, so that both point at the resting
           // order.
           list->pGridView()->setSelectRow(0);
           list->pGridView()->setCurIndexRow(0);
           return list;
         },
         [](qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6807).get()); },
         [](qzrBaseTradeView& view) { return !dynamic_cast<qzrTradeSearchView&>(view).pGridView()->ayData().empty(); },
         404, {}, {}, {}, kCreditLogin},
    };
  }
};

// Runs five cases on each of two devices, ten in all, every one through the whole set of troubles.
TEST_F(MarginMoneySimTest, MarginOrdersRepaymentsReturnsTransfersAndCancelsAreSentOncePerConfirmation) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    // Resets both books for each device, so that orders and repayments from the phone pass do not
    // carry over to the tablet. The forms of one device share the books and see what the earlier
    // ones changed.
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    for (const MoneyFormCase& form : forms(pad)) runMoneyTroubles(form);
  }
}

}  // namespace
