// The margin (credit account) branch with its log-out, and the third-board branch.
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"

using sys::Param;

namespace qzrmsg {
namespace {

// Fills in what the rows of both tables have in common, above all the trade tab, so they list just
// ids, class, type and the keep flag. Without a setup argument the row's setup function stays
// empty.
PageRow row(std::vector<IdRange> ids, std::string cls, std::string type, bool keep,
            std::function<void(const RowCall&)> setup = {}) {
  PageRow r{std::move(ids), std::move(cls), kQzrTabTrade, std::move(type), keep};
  r.setup = std::move(setup);
  return r;
}

// Makes the setup step for an order page, with the buy messages as its argument. An id outside
// that list counts as a sell.
std::function<void(const RowCall&)> orderSetup(std::initializer_list<int64_t> buyIds) {
  // The ids are copied into a vector that the lambda owns. The initializer list's storage ends
  // with the call, while the lambda lives on in a static table.
  std::vector<int64_t> buys(buyIds);
  return [buys](const RowCall& c) {
    std::string code = stockCodeOf(c.w);
    // A message without a code leaves the page's current code alone, whereas the side is set in
    // any case: with the margin list, 3922 gives true and 3923 gives false.
    if (!code.empty()) set(c.page, "setCurStockCode:", code);
    set(c.page, "setBBuyFlag:", std::find(buys.begin(), buys.end(), c.id) != buys.end());
  };
}

void relayout(const RowCall& c) { call(c.page, "LoadLayoutView"); }

}  // namespace

const std::vector<PageRow>& marginRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    // A braced pair within the list is a range, so 3924 falls in the first one, and a bare number
    // in the rows below is a single id.
    r.push_back(row({{3922, 3927}, {15010, 15015}}, "qzrUIRZRQBuySellViewController", "-2", false,
                    orderSetup({3922, 3924, 3926, 15010, 15012, 15014})));
    r.push_back(row({3928, 15017}, "qzrUIRZRQFundReturnViewController", "", false));
    r.push_back(row({3929, 15016}, "qzrUIRZRQCrashRetuenViewController", "", false));
    r.push_back(row({3931, 3934, 3941, 3948, 3972, 3975, 15120, 15121, {15123, 15125}},
                    "qzrUIRZRQWithDrawViewController", "-2", false));
    // The gaps in these ranges belong to other rows: 3942 to 3946 stops short of 3947, which opens
    // the date page. Check the neighbouring rows before widening a range. An id in no row, such as
    // 3954, makes OnTradeRZRQMsg return false.
    r.push_back(row({3932, 3933, {3935, 3938}, {3942, 3946}, 3952, {3957, 3961}, {3966, 3969}, 3971, 3973, 15122,
                     {15200, 15203}, 15205, 15206, {15208, 15212}, 15215, 15216, 15218, 15220, {15260, 15263}},
                    "qzrUIRZRQSearchViewController", "-2", false));
    r.push_back(row({3939, 3940, 3947, 3962, 3963, 3965, 3970, 15219, 15221, {15300, 15303}, {15305, 15310}},
                    "QZRUIDateViewController", "-2", false));
    r.push_back(row({3950, 3951, 3953, {15100, 15102}}, "qzrUIRZRQBankDealerViewController", "-2", false));
    r.push_back(row({3956, 15019}, "qzrUIRZRQVotingViewController", "-2", true));
    r.push_back(row({3964, 15018}, "qzrUIRZRQChangePWViewController", "", true));
    return r;
  }();
  return rows;
}

const std::vector<PageRow>& sbRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    {
      // The third-board order page also takes the record's trade unit and appointment serial
      // (a quote row's counterparty seat and agreed serial number), each only when it has one.
      auto setCodeAndSide = orderSetup({3901, 3903, 3905, 13010, 13012, 13014, 13016});
      // Code and side are set even when wParam holds no stock object. Only the trade unit and the
      // serial depend on one, and an empty value is not sent, so it cannot overwrite what the page
      // has.
      PageRow order = row({{3901, 3906}, {13010, 13017}}, "qzrUISBTradeBuySellViewController", "-2", true,
                          [setCodeAndSide](const RowCall& c) {
                            setCodeAndSide(c);
                            auto stock = stockOf(c.w);
                            if (!stock) return;
                            if (auto unit = stock->tradeUnit(); unit && !unit->empty())
                              set(c.page, "setCurtradeUnit:", *unit);
                            if (auto serial = stock->appointmentSerial(); serial && !serial->empty())
                              set(c.page, "setCurAppointmentSerial:", *serial);
                          });
      // This hook does nothing on purpose of the row: the two rows below send LoadLayoutView at
      // this point, the order page does not.
      order.foundOnPhone = [](const RowCall&) {};
      r.push_back(order);
    }
    {
      PageRow withdraw = row({3907, 3908, 3910, {13040, 13042}}, "qzrUISBTradeWithDrawViewController", "-2", true);
      withdraw.foundOnPhone = relayout;
      r.push_back(withdraw);
    }
    {
      PageRow select = row({3909, 13020}, "qzrUISBTradeHQSelectViewController", "", true);
      select.foundOnPhone = relayout;
      r.push_back(select);
    }
    return r;
  }();
  return rows;
}

}  // namespace qzrmsg

bool QZRUIBaseVCMsg::OnTradeRZRQMsg(int64_t id, const Param& w, const Param& l) {
  using namespace qzrmsg;
  // Log-out is handled before the table. The message text has to be chosen before SetTradeLogState
  // clears the login, because IsHaveTradeLogin would otherwise report that nobody was logged in.
  if (id == 3999 || id == 10407 || id == 15499) {
    qzrUserData::getShareClass()->setNsDBPLoginToken("");
    showMessage(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin) ? "融资融券登录已经退出！"
                                                                   : "当前没有融资融券账号登录!");
    QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginMargin);
    if (isPad()) selectTabIndex(0);
    return true;
  }
  if (id == 3930 || id == 15020) {
    auto config = QZRCSystermConfig::existingShareClass();
    auto user = qzrUserData::existingShareClass();
    // The extra login is needed only if the configuration asks for it and no token is held. A
    // missing user object counts as no token, and a missing configuration as no demand. Log-out
    // empties the token, so the next transfer asks again.
    bool needLogin = config && config->bRZRQHZLogin() && (!user || user->nsDBPLoginToken().empty());
    // The row is built for each message because its page class depends on the token at that
    // moment, which a static table could not follow.
    PageRow transfer = row({id}, needLogin ? "qzrUIRZRQNeedPTLoginViewController" : "qzrUIRZRQStockHzViewController",
                           "-2", false);
    return openRow(transfer, id, w, l);
  }
  if (auto* r = findRow(marginRows(), id)) return openRow(*r, id, w, l);
  return false;
}

bool QZRUIBaseVCMsg::OnTradeSBTradeMsg(int64_t id, const Param& w, const Param& l) {
  if (auto* r = qzrmsg::findRow(qzrmsg::sbRows(), id)) return qzrmsg::openRow(*r, id, w, l);
  return false;
}
