// The on-exchange, conversion and dividend-mode pages end to end against qzr-sim in-process,
// on phone and tablet, each reached through the trading-login gate: an on-exchange purchase
// and a redemption change the sim's cash and on-exchange holding after the settlement; a
// conversion moves the value between two funds of one company; a dividend-mode change shows
// in the holdings' current setting. The requests are checked field by field as the sim
// received them; the filled forms are written as PNG files to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "core/qzr_base_exten.h"
#include "framework/qzr_stock_info.h"
#include "fund/qzr_fund_zh_view.h"
#include "fund/qzr_ui_fund_cn_trade_vc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_fh_vc.h"
#include "fund/qzr_ui_fund_fh_view.h"
#include "fund/qzr_ui_fund_zh_vc.h"
#include "exchange_fixture.h"
#include "fund_sim_fixture.h"
#include "platform/ui/popover_controller.h"

namespace {

using fundtest::kSimFundAccount;
using qzrtest::pumpUntil;
using Strings = std::vector<std::string>;

// Runs each page's order from form to settlement against an in-process simulator, with the whole
// body done once for a phone and once for a tablet. A test resets the simulator, logs in through
// the page's ID, fills controls found by tag, then calls `CheckInput`, which raises the
// confirmation that `confirmAndWait` answers. After that the recorded request is compared with the
// form, and the simulator's books are read before and after `settle()`. That order matters: an
// accepted order only freezes cash or shares, or changes nothing yet, until the settlement. The
// small readers turn a missing page, list or holding into null, empty or zero, so they can be
// polled.
class ExchangeSimTest : public fundtest::FundSimTest {
protected:
  template <class Page>
  std::shared_ptr<Page> shown() {
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  template <class Form>
  static std::string label(Form& form, int64_t tag) {
    return form.qzrTradeTable()->GetLabelText(tag).value_or("");
  }
  template <class Form>
  static std::shared_ptr<qzrUIDroplistView> list(Form& form, int64_t tag) {
    // The cast gives null both for a tag that finds nothing and for a control of another kind, so
    // callers check the result before using it.
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(tag));
  }
  template <class Form>
  static Strings entries(Form& form, int64_t tag) {
    auto l = list(form, tag);
    // A list with no entry array yet reads as empty, which lets `pumpUntil` conditions call this
    // before any answer has come.
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  // Opens a list as a tap does and waits for its entries.
  template <class Form>
  bool openAndWait(Form& form, int64_t tag) {
    auto l = list(form, tag);
    if (!l) return false;
    form.qzrDroplistViewBeginShowData(*l);
    // Data is asked for here only when begin-show left the list empty. A list that still has
    // entries ends the wait below at once, with the old entries.
    if (!l->ayValue || l->ayValue->empty()) form.qzrDroplistViewGetData(*l);
    return pumpUntil([&] { return l->ayValue && !l->ayValue->empty(); });
  }
  // Chooses the entry as a tap on its row does.
  template <class Form>
  static bool choose(Form& form, int64_t tag, const std::string& entry) {
    auto l = list(form, tag);
    const Strings all = entries(form, tag);
    const auto it = std::find(all.begin(), all.end(), entry);
    EXPECT_NE(it, all.end()) << entry;
    // The expectation above records the failure but does not return, so this stops the end
    // position from being used as an index.
    if (it == all.end()) return false;
    // The control's selection is set before the form is told, so a handler that reads the control
    // finds the new index. The index comes from the copy in `all`, which stays the same whatever
    // the form does to the list.
    l->setSelectindex(it - all.begin());
    form.qzrDroplistView_didSelectIndex(*l, it - all.begin());
    return true;
  }
  // OK on the confirmation, then waits for the request and the answer's message; the
  // message, closed.
  std::string confirmAndWait(int action) {
    // Counted before OK is pressed. Requests of the same action may already be on record from the
    // phone pass, so the wait looks for growth and not for a non-zero count.
    const std::size_t before = requestsOf(action).size();
    EXPECT_TRUE(answerMessage(0));
    // Waits for both the recorded request and a message on screen. On a timeout the result is an
    // empty string, which fails the caller's comparison with the expected text.
    if (!pumpUntil([&] { return requestsOf(action).size() > before && !shownMessage().empty(); })) return {};
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  static void expectFields(const sim::RequestRecord& record, const Strings& names) {
    // Names are compared exactly, letter case included. Further fields in the request are allowed:
    // only a missing one fails.
    Strings sent = sim::simFieldNames(record);
    for (const std::string& name : names)
      EXPECT_NE(std::find(sent.begin(), sent.end(), name), sent.end()) << name << " spelt as sent";
  }
  int64_t cashCents(bool frozen = false) {
    auto c = simulator.tradeBook().customer(kSimFundAccount);
    const auto& money = frozen ? c->frozenCash : c->cash;
    auto it = money.find("RMB");
    // Turns the amount into whole cents by rounding, so that a floating-point product just under a
    // cent is not cut down: 100000.00 gives 10000000. A currency with no entry counts as 0.
    return it == money.end() ? 0 : std::llround(it->second * 100);
  }
  // Gives total shares first, then the frozen part of that total, both in whole shares. No
  // customer or no holding gives {0, 0}.
  std::pair<int64_t, int64_t> onExchange(const std::string& code) {
    auto c = simulator.fundLedger().customer(kSimFundAccount);
    const auto* h = c ? c->exchangeHolding(code) : nullptr;
    return h ? std::pair<int64_t, int64_t>{h->shares, h->frozen} : std::pair<int64_t, int64_t>{0, 0};
  }
  // Unlike `onExchange`, this counts hundredths of a share: the 500000 expected below is the
  // 5000.00 shown on the conversion form.
  int64_t held(const std::string& code) {
    auto c = simulator.fundLedger().customer(kSimFundAccount);
    const auto* h = c ? c->holding(code) : nullptr;
    return h ? h->shares : 0;
  }
  // Call it before the login, since the page opened there takes its shape from the device.
  // Resetting both books gives the tablet pass the same balances and contract numbers, from 1, as
  // the phone pass.
  void resetSim(bool pad) {
    usePad(pad);
    simulator.fundLedger().reset();
    simulator.tradeBook().reset();
  }
  // Writes a net value held in ten-thousandths with four decimals: 12345 gives "1.2345" and 10050
  // gives "1.0050", the padding keeping the inner zeros. Expects a value that is not negative.
  static std::string nav(int64_t n) { return fmt::format("{}.{:04}", n / 10000, n % 10000); }
};

TEST_F(ExchangeSimTest, OnExchangePurchaseAndRedemptionMoveCashAndHoldings) {
  // An ASSERT that fails returns from the whole test, so a failure on the phone leaves the tablet
  // pass unrun; the trace names the device.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    resetSim(pad);
    assessAsLevelThree();
    ASSERT_TRUE(logInThroughGate(4005));
    auto page = shown<qzrUIFundCNTradeVC>();
    ASSERT_TRUE(page);
    if (pad) EXPECT_EQ(popoverSize(*page), gfx::Size(500, 400));
    auto form = page->pFundTradeCN();
    ASSERT_TRUE(form);
    auto code = form->qzrTradeTable()->getViewWithTag(kFundCNCode);
    form->qzrTradeTable()->setEditorText("161725", std::nullopt, kFundCNCode, false);
    form->qzrUIBaseView_textchange(*code, "161725");
    // The name label filling in is the sign that the answer to request 150 has arrived; the labels
    // and the account list are read only after it.
    ASSERT_TRUE(pumpUntil([&] { return !label(*form, kFundCNName).empty(); }));
    const auto info = requestsOf(150).back();
    expectFields(info, {"StockCode", "StartPos", "Maxcount", "NeedCheck"});
    EXPECT_EQ(info.request.field("StockCode"), "161725");
    EXPECT_EQ(info.request.field("NeedCheck"), "0");
    EXPECT_EQ(info.request.field("PriceType"), "");
    // Today's net value is read from the ledger and used in the expectations below, so no fixed
    // price is written into the test.
    const int64_t navLof = *simulator.fundLedger().nav("161725", sim::SimTradeBook::today());
    EXPECT_EQ(label(*form, kFundCNName), "白石白酒指数");
    EXPECT_EQ(entries(*form, kFundCNAccount), Strings{"0100000001"});
    EXPECT_EQ(label(*form, kFundCNUsable), "100000.00");
    EXPECT_EQ(label(*form, kFundCNPrice), nav(navLof));
    form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundCNAmount, false);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_cn_purchase_tablet.png" : "fund_cn_purchase_phone.png").empty());

    ASSERT_TRUE(form->CheckInput());
    EXPECT_EQ(shownMessageTitle(), "场内基金申购");
    EXPECT_EQ(confirmAndWait(147), "场内申购委托已提交，合同号:1");
    const auto order = requestsOf(147).back();
    expectFields(order, {"FUNDCODE", "VOLUME", "WTACCOUNT", "WTACCOUNTTYPE", "PRICE"});
    EXPECT_EQ(order.request.field("VOLUME"), "2000");
    EXPECT_EQ(order.request.field("WTACCOUNT"), "0100000001");
    EXPECT_EQ(order.request.field("WTACCOUNTTYPE"), "SZACCOUNT");
    EXPECT_EQ(order.request.field("PRICE"), nav(navLof));
    EXPECT_EQ(form->CurStockCode(), "") << "the order answer clears the form";
    // Until the settlement the whole 2000.00 is frozen, 200000 cents, whatever number of shares it
    // will buy.
    EXPECT_EQ(cashCents(true), 200000);
    EXPECT_EQ(simulator.fundLedger().settle(), 1);
    // Cents times 100 are ten-thousandths, the unit of the net value, so the division gives whole
    // shares, rounded down. At 12345 (1.2345) it is 20000000 / 12345 = 1620 shares.
    const int64_t bought = int64_t{200000} * 100 / navLof;
    EXPECT_EQ(onExchange("161725"), std::make_pair(123456 + bought, int64_t{0}));
    // Only the shares bought are paid for. In the same example 1620 * 12345 / 100 is 199989 cents,
    // so 11 cents of the frozen 200000 stay with the customer.
    EXPECT_EQ(cashCents(), 10000000 - bought * navLof / 100);
    EXPECT_EQ(cashCents(true), 0);
    fundtest::closeFundPage(*page, pad);

    // The redemption, opened with the fund's record: the holding shortened in 5000.
    QZRUIBaseVCMsg::OnMsg(4006, sys::Param([] {
                            // The record carries only the code; the form asks for the rest itself,
                            // so nothing is typed before the wait for the name.
                            auto stock = qzrStockInfo::create();
                            stock->setStockCode("161725");
                            return stock;
                          }()),
                          sys::Param());
    sys::MainLoop::shared().drain();
    page = shown<qzrUIFundCNTradeVC>();
    ASSERT_TRUE(page);
    form = page->pFundTradeCN();
    ASSERT_TRUE(pumpUntil([&] { return !label(*form, kFundCNName).empty(); }));
    EXPECT_EQ(requestsOf(151).back().request.field("StockCode"), "161725");
    // The expected text goes through the app's own formatter because the total depends on the
    // day's net value.
    EXPECT_EQ(label(*form, kFundCNUsable), qzrFormatLargeNumber(std::to_string(123456 + bought), 2));
    EXPECT_EQ(label(*form, kFundCNUsableCaption), "可用份额");
    form->qzrTradeTable()->setEditorText("3456", std::nullopt, kFundCNAmount, false);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_cn_redemption_tablet.png" : "fund_cn_redemption_phone.png").empty());
    ASSERT_TRUE(form->CheckInput());
    // Number 2 because the books were not reset since the purchase, which took number 1 in this
    // pass.
    EXPECT_EQ(confirmAndWait(148), "场内赎回委托已提交，合同号:2");
    EXPECT_EQ(requestsOf(148).back().request.field("VOLUME"), "3456");
    // The redeemed shares are frozen but still part of the total; the settlement takes them out of
    // both.
    EXPECT_EQ(onExchange("161725"), std::make_pair(123456 + bought, int64_t{3456}));
    // Read after the order and just before the settlement, so the difference below is the
    // settlement's payment alone.
    const int64_t cashBefore = cashCents();
    EXPECT_EQ(simulator.fundLedger().settle(), 1);
    EXPECT_EQ(onExchange("161725"), std::make_pair(123456 + bought - 3456, int64_t{0}));
    // Ten-thousandths become cents by the division by 100, rounded down: at 12345 it is 42664320 /
    // 100 = 426643 cents.
    EXPECT_EQ(cashCents(), cashBefore + int64_t{3456} * navLof / 100);
    fundtest::closeFundPage(*page, pad);
  }
}

TEST_F(ExchangeSimTest, ConversionMovesTheValueBetweenTwoFundsOfOneCompany) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    resetSim(pad);
    ASSERT_TRUE(logInThroughGate(4021));
    auto page = shown<qzrUIFundZHVC>();
    ASSERT_TRUE(page);
    if (pad) EXPECT_EQ(popoverSize(*page), gfx::Size(500, 400));
    auto form = page->pFundTradeZH();
    ASSERT_TRUE(form);
    // Counted before the source list is opened, so a target request sent by the opening as well as
    // by the choice would show as one too many.
    const std::size_t targetsBefore = requestsOf(10109).size();
    ASSERT_TRUE(openAndWait(*form, kFundZHSource));
    EXPECT_EQ(entries(*form, kFundZHSource), (Strings{"000003(青岚稳健债券)", "500002(青岚理财二号)"}));
    ASSERT_TRUE(choose(*form, kFundZHSource, "000003(青岚稳健债券)"));
    // The target list is never opened here: choosing the source is enough to make it fill.
    ASSERT_TRUE(pumpUntil([&] { return !entries(*form, kFundZHTarget).empty(); }));
    EXPECT_EQ(label(*form, kFundZHUsable), "5000.00");
    EXPECT_EQ(requestsOf(10109).size(), targetsBefore + 1) << "one target request for the latest information";
    const auto targets = requestsOf(10109).back();
    expectFields(targets, {"Filename", "StartPos", "Direction"});
    EXPECT_EQ(targets.request.field("Filename"), "80");
    EXPECT_EQ(entries(*form, kFundZHTarget),
              (Strings{"000001(青岚成长混合)", "000003(青岚稳健债券)", "000009(青岚货币A)"}));
    form->qzrTradeTable()->setEditorText("1200.50", std::nullopt, kFundZHShares, false);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_conversion_tablet.png" : "fund_conversion_phone.png").empty());
    ASSERT_TRUE(form->CheckInput());
    EXPECT_EQ(confirmAndWait(143), "转换委托已提交，合同号:1");
    const auto order = requestsOf(143).back();
    expectFields(order, {"OFUNDCODE", "VOLUME", "IFUNDCODE"});
    EXPECT_EQ(order.request.field("OFUNDCODE"), "000003");
    // No target was chosen in the test, so the order takes the first entry of the target list.
    EXPECT_EQ(order.request.field("IFUNDCODE"), "000001");
    EXPECT_EQ(order.request.field("VOLUME"), "1200.50");
    EXPECT_EQ(form->qzrTradeTable()->GetEidtorText(kFundZHShares), "1200.50") << "the form stays filled";

    const std::string day = sim::SimTradeBook::today();
    const int64_t from = *simulator.fundLedger().nav("000003", day), to = *simulator.fundLedger().nav("000001", day);
    // Both holdings are unchanged while the order waits: a conversion moves nothing before the
    // settlement.
    EXPECT_EQ(held("000003"), 500000);
    EXPECT_EQ(held("000001"), 0);
    EXPECT_EQ(simulator.fundLedger().settle(), 1);
    EXPECT_EQ(held("000003"), 500000 - 120050);
    // Works from left to right and rounds down twice, first to the value in cents, then to
    // hundredths of a share. With 10500 and 12000 it is 126052 cents, then 105043, or 1050.43
    // shares. Cancelling the two 10000s would drop the first rounding and could change the last
    // digit.
    EXPECT_EQ(held("000001"), int64_t{120050} * from / 10000 * 10000 / to);
    fundtest::closeFundPage(*page, pad);
  }
}

TEST_F(ExchangeSimTest, DividendModeChangeShowsInTheCurrentSetting) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    resetSim(pad);
    ASSERT_TRUE(logInThroughGate(4015));
    auto page = shown<qzrUIFundFHVC>();
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    auto form = page->pFundFhView();
    ASSERT_TRUE(form);
    ASSERT_TRUE(openAndWait(*form, kFundFHList));
    EXPECT_EQ(requestsOf(137).back().request.field("Maxcount"), "1000");
    EXPECT_EQ(entries(*form, kFundFHList), (Strings{"青岚稳健债券(000003)", "青岚理财二号(500002)"}));
    ASSERT_TRUE(choose(*form, kFundFHList, "青岚稳健债券(000003)"));
    EXPECT_EQ(label(*form, kFundFHCode), "000003");
    EXPECT_EQ(label(*form, kFundFHCurrent), "现金红利");
    // The mode list is chosen from without being opened, so its entries must be there by now.
    ASSERT_TRUE(choose(*form, kFundFHMode, "份额分红"));
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_dividend_tablet.png" : "fund_dividend_phone.png").empty());
    ASSERT_TRUE(form->CheckInput());
    // The answer's wording differs from the entry chosen: 份额分红 in the list is 红利再投资 in the message
    // and in the current setting, and travels as FHTYPE "0".
    EXPECT_EQ(confirmAndWait(142), "分红方式已设置为红利再投资");
    const auto setting = requestsOf(142).back();
    expectFields(setting, {"FUNDCODE", "FHTYPE"});
    EXPECT_EQ(setting.request.field("FUNDCODE"), "000003");
    EXPECT_EQ(setting.request.field("FHTYPE"), "0");
    EXPECT_EQ(label(*form, kFundFHCode), "") << "cleared after the setting";
    // The list asked again shows the new setting.
    ASSERT_TRUE(openAndWait(*form, kFundFHList));
    // The form was cleared by the setting, so the fund has to be chosen again before the current
    // mode is shown.
    ASSERT_TRUE(choose(*form, kFundFHList, "青岚稳健债券(000003)"));
    EXPECT_EQ(label(*form, kFundFHCurrent), "红利再投资");
    // False on the tablet too: this page is pushed on both devices, as checked above, so it is
    // left by going back and not by dismissing a pop-over.
    fundtest::closeFundPage(*page, false);
  }
}

}  // namespace
