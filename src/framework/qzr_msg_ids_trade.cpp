// The trade branch: login gates over the trading ranges, forwarding to the fund, margin,
// third-board and empty branches, the stock-trading pages and the trading log-out.
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"

using sys::Param;

namespace qzrmsg {

// Built once on the first call and then shared, so the row callbacks must not capture anything
// tied to one message; what they need arrives in RowCall.
const std::vector<PageRow>& tradeRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    {
      // "-2" lets isKindofVcKind accept an open page of this class and kind whichever of the row's
      // IDs opened it. With keep set, 3804 after 3803 can therefore land on the same page, so both
      // values below are set from the new message.
      PageRow row{{3803, 3804, 12310, 12311, 12319}, "qzrUIStockBuySellViewController", kQzrTabTrade, "-2", true,
                  Show::Popover, {490, 640}};
      row.setup = [](const RowCall& c) {
        auto stock = stockOf(c.w);
        // An empty code is sent, rather than the setter being skipped, when w has no stock, the
        // code is empty or the type is not tradable. The buy flag is true for 3803 and 12310 and
        // false for the row's other IDs.
        std::string code = stockCodeOf(c.w);
        set(c.page, "setCurStockCode:", stock && !code.empty() && isTradeStockType(stock->stockType()) ? code : "");
        set(c.page, "setBBuyFlag:", c.id == 3803 || c.id == 12310);
      };
      row.foundOnPhone = [](const RowCall& c) {
        call(c.page, "LoadLayoutView");
        call(c.page, "OnRequestData");
      };
      r.push_back(row);
    }
    {
      PageRow row{{3805, 3823, 12340, 12341}, "qzrUITradeWithDrawViewController", kQzrTabTrade, "-2", true};
      row.foundOnPhone = [](const RowCall& c) {
        // The refresh goes to the view inside the page; a page that gives no view is left as it
        // is.
        if (auto view = call(c.page, "pWithDrawView"); view && view->asObject())
          sys::perform(*view->asObject(), "OnRequestData");
      };
      r.push_back(row);
    }
    {
      PageRow row{{3810, 3821, 3822, 3824, 3825, 3881, 12336, 12342, {12360, 12363}, 12366, 12367},
                  "qzrUITradeSearchViewController", kQzrTabTrade, "-2", true};
      row.foundOnPhone = [](const RowCall& c) {
        call(c.page, "LoadLayoutView");
        if (auto view = call(c.page, "pSearchView"); view && view->asObject())
          sys::perform(*view->asObject(), "OnRequestData");
      };
      r.push_back(row);
    }
    // With keep false, a matching open page is taken off the stack and a new one is made.
    r.push_back(PageRow{{{3826, 3829}, 3880, {12380, 12385}, 13848}, "QZRUIDateViewController", kQzrTabTrade, "-2",
                        false});
    r.push_back(PageRow{{3807, 12312}, "qzrUIChangePWViewController", kQzrTabTrade, "-2", true});
    {
      // The multi-bank transfers and 资金内转 (3845-3850) are entries of the tablet's trading
      // tab; the bank page builds their forms too, so a link to one opens it on either device.
      PageRow row{{3808, 3809, 3811, 3845, 3847, 3848, 3850, {12330, 12332}}, "qzrUIBankDealerViewController",
                  kQzrTabTrade, "-2", false};
      row.setup = [](const RowCall& c) { set(c.page, "setTitle:", ""); };
      r.push_back(row);
    }
    {
      // A fixed type makes 3842 and 10403 count as the same page. An empty type would become the
      // message ID, and neither would match a page opened by the other.
      PageRow row{{3842, 10403}, "qzrUIAddAccountViewController", kQzrTabTrade, "10403", false};
      row.setup = [](const RowCall& c) { set(c.page, "setMsgID:MsgInfo:LPARAM:", c.id, c.w, c.l); };
      r.push_back(row);
    }
    return r;
  }();
  return rows;
}

}  // namespace qzrmsg

namespace {

using namespace qzrmsg;

void endTradeLogin() {
  QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginStock);
  // Without a current navigation controller there is nothing to pop, but the login state is still
  // cleared on both sides of this step.
  if (auto nav = currentNav())
    for (auto& popped : nav->popToRootViewControllerAnimated(false)) historyRemove(popped.get());
  if (isPad()) selectTabIndex(0);
  classCall("qzrJYLoginInfo", "SetLoginAllOut");
}

void finishLogout(const std::string& url) {
  // Every login ends with the trading login: the customer is told of the credit login too.
  const bool creditWasOn = QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin);
  // The credit login has to be read before this call, since afterwards it would already read as
  // ended.
  endTradeLogin();
  static constexpr std::string_view kAction = "http://action:";
  if (!url.empty() && url.rfind(kAction, 0) == 0) {
    QZRUIBaseVCMsg::OnMsg(3100, Param(url.substr(kAction.size())), Param());
  } else {
    showMessage(creditWasOn ? kQzrBothTradeLoginsEndedText : "交易登录已经退出！");
  }
}

bool logout(const Param& w) {
  if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) {
    showMessage("当前没有账号登录!");
    return true;
  }
  // An empty parameter text gives no dictionary, so an empty object stands in and the log-out runs
  // without question or address.
  sys::Value params = GetDictFromParam(w.asText()).value_or(sys::Value::object());
  std::string context = sys::dictText(params, "context");
  // Decoding comes after the pairs are split, so an encoded "&&" inside the address does not cut
  // it short. Lower-casing covers the whole address, parameter values included, and lets the
  // prefix test in finishLogout ignore case.
  std::string url = sys::toLower(qzrdecodeURLStringOrText(sys::dictText(params, "url")));
  if (!context.empty()) {
    // The address is captured by value because the answer may come after this function has
    // returned. An answer other than index 0 leaves the login in place.
    showQuestion(context, [url](long index) {
      if (index == 0) finishLogout(url);
    });
    return true;
  }
  finishLogout(url);
  return true;
}

}  // namespace

// The order matters: credit IDs leave first because 15000-15499 also lies inside the stock gate's
// 12301-20099. Then comes the stock login gate, then the sub-branches, and last the IDs handled
// here. A refused login returns true, so the message counts as handled.
bool QZRUIBaseVCMsg::OnTradeMsg(int64_t id, const Param& w, const Param& l) {
  // 10407 is the credit log-out of the system range, handled as 3999.
  if (inRanges({{3920, 3999}, {15000, 15499}}, id) || id == 10407) {
    if (!inRanges({3921, 3999, 10407, 15001, 15499}, id) && !qzrTradeLogin(id, w, l, 1)) return true;
    return OnTradeRZRQMsg(id, w, l);
  }
  // The listed IDs pass without a login: 3801 is the login itself, and 3802 must reach logout() to
  // report that nobody is logged in. 3805, for instance, is in range and not listed, so it needs
  // login type 0.
  if (inRanges({{3800, 4800}, {12301, 20099}}, id) && !inRanges({3801, 3802, 3818, 3841, 3842, 4000, 4199}, id) &&
      !qzrTradeLogin(id, w, l, 0))
    return true;
  if (inRanges({{4000, 4199}, {12701, 12899}}, id)) return OnTradeFundMsg(id, w, l);
  if (inRanges({{3901, 3919}, {13001, 13099}}, id)) return OnTradeSBTradeMsg(id, w, l);
  if (inRanges({{4300, 4350}, {14001, 14099}}, id)) return OnTradeETFMsg(id, w, l);
  if (inRanges({{4500, 4550}}, id)) return OnTradeTHBMsg(id, w, l);
  if (inRanges({{16001, 16499}}, id)) return OnTradeHKMsg(id, w, l);

  switch (id) {
    case 3801:
    case 10401: qzrTradeLogin(id, w, l); return true;
    case 4799:
      // The tab index comes in l, either as a number or as text.
      if (qzrTradeLogin(id, w, l, 0)) selectTabIndex(static_cast<long>(l.isInt() ? l.asInt() : sys::intValue(l.asText())));
      return true;
    case 3802:
    case 10402: return logout(w);
    // Ends the login without popping pages, changing tabs or showing a message, unlike
    // endTradeLogin.
    case 10405:
      QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginStock);
      classCall("qzrJYLoginInfo", "SetLoginAllOut");
      return true;
    default: break;
  }
  if (auto* row = findRow(tradeRows(), id)) return openRow(*row, id, w, l);
  return false;
}
