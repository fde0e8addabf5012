// The fund forms that move money or shares against qzr-sim when the link misbehaves: the
// purchase, the on-exchange purchase, the conversion, the split, the cash-product signing,
// the timed transfer, the fixed-investment plan, the portfolio purchase and redemption and
// the cancel, each through every trouble of money_form_sim.h (a slow
// answer with a second confirmation, the connection closed instead of the answer, the answer
// lost after the order was booked, the trading role stopped, the answer written twice), on
// phone and tablet.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_msg_host.h"
#include "fund/qzr_fund_agreement_view_controller.h"
#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "fund/qzr_fund_zh_view.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_cf_vc.h"
#include "fund/qzr_ui_fund_cn_trade_vc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "fund/qzr_ui_fund_fc_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund/qzr_ui_fund_zh_vc.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "fund/qzr_ui_fund_zhsg_vc.h"
#include "fund/qzr_ui_fund_zhsg_view.h"
#include "fund/qzr_ui_fund_zhsh_view.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "platform/ui/navigation_controller.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "src/trade/money_form_sim.h"

namespace {

using fundtest::kSimFundAccount;
using hubtest::MoneyFormCase;
using qzrtest::pumpUntil;

// Each form becomes a MoneyFormCase whose opening function brings the real page up against the
// simulator, fills it to the point of confirming and returns the view, or null as soon as a step
// fails. The other functions of the case then work on that view: they confirm, tell whether the
// input or the list is still there, type a bad value, or read figures. MoneyTroubles runs the
// cases. They capture this, so they must not outlive the fixture.
class FundMoneySimTest : public hubtest::MoneyTroubles<fundtest::FundSimTest> {
protected:
  // The last shown page of the type, or null when none is shown. The cases call it right after
  // opening something, so a null here ends the opening function early.
  template <class Page>
  std::shared_ptr<Page> top() {
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Types a code into a fund form's code field and waits for the name the answer gives.
  template <class Form>
  static bool typeCode(Form& form, int64_t codeTag, int64_t nameTag, const std::string& code) {
    // The text is set first and the change is reported by hand, because the handler called here is
    // what a typing user would trigger. The wait ends on any non-empty name, so the name label has
    // to be empty beforehand; text left from an earlier code would end it at once.
    auto field = form.qzrTradeTable()->getViewWithTag(codeTag);
    if (!field) return false;
    form.qzrTradeTable()->setEditorText(code, std::nullopt, codeTag, false);
    form.qzrUIBaseView_textchange(*field, code);
    return pumpUntil([&] { return !form.qzrTradeTable()->GetLabelText(nameTag).value_or("").empty(); });
  }
  // Opens a drop list as a tap does, waits for its entries and chooses the first.
  template <class Form>
  static bool chooseFirst(Form& form, int64_t tag) {
    // Returns false when the tag holds no drop list or no entries arrive. Entries are requested
    // only if the begin-show call has left the list empty, so a list that is already filled is not
    // asked for twice.
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(tag));
    if (!list) return false;
    form.qzrDroplistViewBeginShowData(*list);
    if (!list->ayValue || list->ayValue->empty()) form.qzrDroplistViewGetData(*list);
    if (!pumpUntil([&] { return list->ayValue && !list->ayValue->empty(); })) return false;
    // Setting the index does not stand in for the user's choice: the form's handler is called as
    // well, with the same index, so that the form can react to it.
    list->setSelectindex(0);
    form.qzrDroplistView_didSelectIndex(*list, 0);
    return true;
  }
  // Makes an agreement page by class name, fills it and pushes it.
  template <class Page>
  std::shared_ptr<Page> push(const char* className, const std::function<void(Page&)>& set) {
    // Null when the class name makes no page or one of another type. The values are set before the
    // push, so the page already has them when it is shown, and the main loop is drained so that
    // work queued by the push is done before the caller looks for the form.
    auto page = std::dynamic_pointer_cast<Page>(qzrmsg::createPage(className));
    if (!page) return nullptr;
    set(*page);
    // Clears whatever popover the present top page has up before another page goes over it.
    if (auto shownTop = current()->topViewController()) qzrmsg::popoverDismiss(*shownTop);
    current()->pushViewController(page, false);
    sys::MainLoop::shared().drain();
    return page;
  }
  // A purchase waiting in the ledger for the cancel list to show.
  void restPurchase() {
    // Goes straight into the ledger under the account the tests log in with, using the purchase's
    // own action 139. Unlike holdPortfolio it does not settle, so the order stays waiting and can
    // be cancelled.
    sim::SimRequest request;
    request.action = 139;
    request.fields = {{"Price", "500.00"}, {"Money", "500.00"}, {"FUNDCODE", "000001"}};
    sim::SimTradeLogin login;
    login.account = kSimFundAccount;
    simulator.fundLedger().placeOrder(request, login, sim::SimFundOperation::Purchase);
  }
  // The object made by tapped lives until the end of the full expression, so the raw pointer stays
  // valid during the call.
  static void confirmByToolBar(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); }
  // The batch pages confirm with their own tool bar's button.
  std::function<void(qzrBaseTradeView&)> confirmOnPage() {
    // The view passed in is ignored. The page is looked up when the confirmation happens, not when
    // the case is built, since the opening function sets batchPage_ later; if the page has gone,
    // nothing is confirmed.
    return [this](qzrBaseTradeView&) {
      if (auto page = batchPage_.lock()) page->OnToolbarMenuClick(tapped(6801).get());
    };
  }
  static bool listed(const qzrUIFundSearchView& view) { return !fundtest::fundSearchRows(view).empty(); }
  // Shares of the first portfolio's members (000001, 000003), settled, for its redemption.
  void holdPortfolio() {
    // Two purchases of 800.00 each, one per member fund, are placed first and then settled
    // together by the single call after the loop.
    for (const char* code : {"000001", "000003"}) {
      sim::SimRequest request;
      request.action = 139;
      request.fields = {{"Price", "800.00"}, {"Money", "800.00"}, {"FUNDCODE", code}};
      sim::SimTradeLogin login;
      login.account = kSimFundAccount;
      simulator.fundLedger().placeOrder(request, login, sim::SimFundOperation::Purchase);
    }
    simulator.fundLedger().settle();
  }
  // Whether the fund form's field still holds what was typed.
  // Types a text into a fund form's field.
  static std::function<void(qzrBaseTradeView&)> input(int64_t tag, std::string text) {
    // Tag and text are captured by value because the function is called long after this one
    // returns. The cast to a reference throws if the view is not a fund form, so this suits the
    // form cases, not the list ones.
    return [tag, text](qzrBaseTradeView& view) {
      dynamic_cast<qzrFundBaseTradeView&>(view).qzrTradeTable()->setEditorText(text, std::nullopt, tag, false);
    };
  }
  // The labels of a fund form's figures.
  static std::function<std::vector<std::string>(qzrBaseTradeView&)> figures(std::vector<int64_t> tags) {
    // The texts come back in the order of the tags, so two readings of the same form can be
    // compared position by position.
    return [tags](qzrBaseTradeView& view) {
      auto& form = dynamic_cast<qzrFundBaseTradeView&>(view);
      std::vector<std::string> shown;
      for (int64_t tag : tags) shown.push_back(form.FundLabelText(tag));
      return shown;
    };
  }
  static std::function<bool(qzrBaseTradeView&)> holds(int64_t tag) {
    // Any non-empty text counts; the value is not compared with what was typed.
    return [tag](qzrBaseTradeView& view) {
      auto& form = dynamic_cast<qzrFundBaseTradeView&>(view);
      return !form.FundEditorText(tag).empty();
    };
  }

  // Set by the two portfolio cases and read by confirmOnPage. It is weak so that the fixture does
  // not keep a closed page alive.
  std::weak_ptr<QZRUIBaseViewController> batchPage_;

  // Building the list opens nothing; pages appear when a case's opening function is called. In
  // each entry the name, the order's action and its kind come first, then the opening, confirming
  // and still-filled functions, then a further action number or 0, the bad input with the message
  // expected for it, and the figures. Cases without a field to spoil leave the input and message
  // empty.
  std::vector<MoneyFormCase> forms(bool pad) {
    return {
        {"purchase", 139, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           // The device is chosen before the login, so the page is built for it. The spoiling
           // input, 100.005, has three decimals where the message allows two, while the 1000.50
           // typed here is within the limit.
           usePad(pad);
           if (!logInThroughGate(4002)) return nullptr;
           auto page = top<qzrUIFoundSGOrRG>();
           auto form = page ? page->pFundTradeRGSG() : nullptr;
           if (!form || !typeCode(*form, kFundRGSGCode, kFundRGSGName, "000001")) return nullptr;
           form->qzrTradeTable()->setEditorText("1000.50", std::nullopt, kFundRGSGAmount, false);
           return form;
         },
         confirmByToolBar, holds(kFundRGSGAmount), 145, input(kFundRGSGAmount, "100.005"), "申购金额最多2位小数!",
         figures({kFundRGSGUsable})},
        {"on-exchange purchase", 147, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           // Comes before the gate so that the assessment is already in place when the page opens.
           // The bad input for this form is plain letters.
           assessAsLevelThree();
           if (!logInThroughGate(4005)) return nullptr;
           auto page = top<qzrUIFundCNTradeVC>();
           auto form = page ? page->pFundTradeCN() : nullptr;
           if (!form || !typeCode(*form, kFundCNCode, kFundCNName, "161725")) return nullptr;
           form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundCNAmount, false);
           return form;
         },
         confirmByToolBar, holds(kFundCNAmount), 150, input(kFundCNAmount, "abc"), "申购金额只能输入数字!",
         figures({kFundCNUsable})},
        {"conversion", 143, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4021)) return nullptr;
           auto page = top<qzrUIFundZHVC>();
           auto form = page ? page->pFundTradeZH() : nullptr;
           // The source is chosen before the target is looked at, because the target's entries are
           // awaited as a result of that choice. No target is chosen here; the case goes on once
           // the list has entries. A typed 0 is numeric, so it draws the greater-than-zero message
           // and not the digits one.
           if (!form || !chooseFirst(*form, kFundZHSource)) return nullptr;
           auto target = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeTable()->getViewWithTag(kFundZHTarget));
           if (!target || !pumpUntil([&] { return target->ayValue && !target->ayValue->empty(); })) return nullptr;
           form->qzrTradeTable()->setEditorText("100.50", std::nullopt, kFundZHShares, false);
           return form;
         },
         confirmByToolBar, holds(kFundZHShares), 137, input(kFundZHShares, "0"), "转换份额必须大于0!",
         figures({kFundZHUsable})},
        {"split", 110, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4022)) return nullptr;
           auto page = top<qzrUIFundCFVC>();
           auto form = page ? page->pFundTradeCF() : nullptr;
           // The bad quantity 1e3 would read as 1000 in exponent notation, but the form is
           // expected to refuse it as not numeric.
           if (!form || !typeCode(*form, kFundFCCode, kFundFCName, "150100")) return nullptr;
           form->qzrTradeTable()->setEditorText("1000", std::nullopt, kFundFCQuantity, false);
           return form;
         },
         confirmByToolBar, holds(kFundFCQuantity), 151, input(kFundFCQuantity, "1e3"), "委托数量只能输入数字!",
         figures({kFundFCHolding})},
        {"cash-product signing", 555, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4027)) return nullptr;
           // Nothing is typed in this case: the 5000 given to the page is what the still-filled
           // check later finds in the lowest-amount field. The bad value -5 is expected to fail as
           // non-numeric because of its sign, not as too small.
           auto page = push<QZRFundCashProdSignViewController>("QZRFundCashProdSignViewController", [](auto& p) {
             p.setNsCode("000009");
             p.setNsCodeName("青岚货币A");
             p.setNsGSDM("80");
             p.setNsGSMC("青岚基金");
             p.setNsPhone("13800000001");
             p.setNsEmail("zhang@example.com");
             p.setNsLowmat("5000");
             p.setNType(0);
           });
           return page ? page->pFundTradeZH() : nullptr;
         },
         confirmByToolBar, holds(kFundCashLowmat), 0, input(kFundCashLowmat, "-5"), "最低保存金额只能输入数字!", {}},
        {"timed transfer", 557, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4030)) return nullptr;
           // The page is made by class name and pushed after the login, with its type set to 0
           // beforehand. The amount 2000 is typed here, as the page is given none.
           auto page = push<QZRFundSearchPlansTransVC>("QZRFundSearchPlansTransVC", [](auto& p) { p.setNType(0); });
           auto form = page ? page->pFundTrade() : nullptr;
           if (!form) return nullptr;
           form->qzrTradeTable()->setEditorText("2000", std::nullopt, kFundTransAmount, false);
           return form;
         },
         confirmByToolBar, holds(kFundTransAmount), 0, input(kFundTransAmount, "0"), "参与金额必须大于0!", {}},
        {"fixed-investment plan", 551, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4038)) return nullptr;
           // The fund's code, name and company travel in the message's dictionary, so no code is
           // typed into this form.
           QZRUIBaseVCMsg::OnMsg(4024, sys::Param::dictionary(sys::Value{{"qzrJJDM", "000003"}, {"qzrJJMC", "青岚稳健债券"},
                                                                         {"qzrJJGSMC", "青岚基金"}, {"qzrJJGSDM", "80"}}));
           // A plan buys: its form opens once the suitability check has passed.
           pumpUntil([&] { return top<QZRUIFundDTKHVC>() != nullptr; });
           auto page = top<QZRUIFundDTKHVC>();
           auto form = page ? page->pFundTradeDTKH() : nullptr;
           // The result of the wait above is not tested, since a page that never came leaves form
           // null here. The amount is typed only after the usable figure has arrived, which shows
           // that the form's own answer is in.
           if (!form || !pumpUntil([&] { return !form->FundLabelText(kFundDTUsable).empty(); })) return nullptr;
           form->qzrTradeTable()->setEditorText("300", std::nullopt, kFundDTAmount, false);
           return form;
         },
         confirmByToolBar, holds(kFundDTAmount), 616, input(kFundDTAmount, "300.005"), "定投金额最多2位小数!", {}},
        {"portfolio purchase", 622, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           if (!logInThroughGate(4036)) return nullptr;
           auto purchase = top<QZRUIFundZHSGViewController>();
           auto form = purchase ? purchase->pZHSGView() : nullptr;
           // All three portfolios have to be listed before the amount is typed and the buy button
           // pressed. That button opens the members page, which is looked up at once, so it must
           // be showing when OnButton returns.
           if (!form || !pumpUntil([&] { return form->pAyData().size() == 3; })) return nullptr;
           form->qzrTradeTable()->setEditorText("3000", std::nullopt, kFundZHSGAmount, false);
           form->OnButton(kFundZHSGBuy);
           auto members = top<qzrUIFundZHSGSearchViewController>();
           auto view = members ? members->pSearchView() : nullptr;
           // Waits for both the account flag to become 1 and the member rows to arrive, since the
           // batch is confirmed from this page. The view returned is the list, while the
           // confirmation goes to the page kept in batchPage_.
           if (!view || !pumpUntil([&] { return members->nOpenAccountFlag() == 1 && listed(*view); })) return nullptr;
           batchPage_ = members;
           return view;
         },
         confirmOnPage(), [](qzrBaseTradeView& view) { return listed(dynamic_cast<qzrUIFundSearchView&>(view)); }, 0, {}, {}, {}},
        {"portfolio redemption", 623, qzrMoneyKind::Fund,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           // The shares are bought and settled before the login, so they are already held when the
           // redemption page asks for its rows.
           holdPortfolio();
           if (!logInThroughGate(4037)) return nullptr;
           auto redeem = top<qzrUIFundZHSHViewController>();
           auto view = redeem ? redeem->pZHSHView() : nullptr;
           // Two lists have to be filled: the three portfolios on the page and the member rows in
           // its view.
           if (!view || !pumpUntil([&] { return redeem->portfolioRows().size() == 3 && listed(*view); })) return nullptr;
           batchPage_ = redeem;
           return view;
         },
         confirmOnPage(), [](qzrBaseTradeView& view) { return listed(dynamic_cast<qzrUIFundSearchView&>(view)); }, 0, {}, {}, {}},
        {"cancel", 141, qzrMoneyKind::FundCancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           // Placed before the page opens, so that the cancel list has a row to show. The wait
           // below relies on it: with no waiting order the grid would stay empty and the case
           // would not open.
           restPurchase();
           if (!logInThroughGate(4008)) return nullptr;
           auto page = top<qzrUIFountSearchWTVC>();
           auto list = page ? page->pSearchView() : nullptr;
           if (!list || !pumpUntil([&] { return !list->pGridView()->ayData().empty(); })) return nullptr;
           // The first row is made both the selected and the current one, so the cancel button has
           // an order to act on. This case confirms with button 6807 where the order forms use
           // 6801.
           list->pGridView()->setSelectRow(0);
           list->pGridView()->setCurIndexRow(0);
           return list;
         },
         [](qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6807).get()); },
         [](qzrBaseTradeView& view) { return !dynamic_cast<qzrUIFundSearchView&>(view).pGridView()->ayData().empty(); },
         157, {}, {}, {}},
    };
  }
};

// Both books are emptied before each device's round, so orders and holdings left by the phone
// round cannot show up in the tablet one. The cases are built anew for each device because pad is
// captured by value in their opening functions.
TEST_F(FundMoneySimTest, FundOrdersConversionsSplitsPlansPortfoliosAgreementsAndCancelsAreSentOncePerConfirmation) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    simulator.fundLedger().reset();
    simulator.tradeBook().reset();
    for (const MoneyFormCase& form : forms(pad)) runMoneyTroubles(form);
  }
}

}  // namespace
