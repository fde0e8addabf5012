/*
 * Fills the shared class registry and the hook table, so that trade pages and forms can be made,
 * and some of their methods called, by string name. qzrRegisterTradeClasses is the entry point: it
 * runs the framework's registration, then one helper for each group of pages. A class entry joins
 * a name, a factory and the name of its base, and hooks can be inherited through that base name.
 * The compiler checks none of these strings, so they must match the callers' spelling and the real
 * C++ base.
 */
#include "trade/qzr_trade_registration.h"

#include <memory>
#include <mutex>

#include "core/qzr_jy_login_info.h"
#include "framework/qzr_framework_registration.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "trade/qzr_comm_requst_view_controller.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_change_pw_view.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"
#include "trade/qzr_sb_trade_hq_pages.h"
#include "trade/qzr_sb_trade_hq_view.h"
#include "trade/qzr_sb_trade_search_view.h"
#include "trade/qzr_sb_trade_with_draw_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_search_date_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_trade_with_draw_view.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_add_account_view_controller.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_change_pw_view_controller.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_list_detail_view_controller.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade/qzr_ui_right_search_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

// Makes a factory that builds a new T on each call, so registering a class constructs nothing yet.
// T needs a default constructor and must derive from sys::Object. make_shared gives the object an
// owner at once, which forms that call weak_from_this, such as qzrTradeSearchDateView, depend on.
template <class T>
sys::ClassRegistry::Factory tradeFactoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

void registerTradeLoginHooks() {
  // qzrJYLoginInfo gets hooks here but no factory. Both hooks ignore the object they are called on
  // and go to a free function and a static one; the result travels back to the caller in a
  // sys::Param.
  sys::Hooks::addBuiltin("qzrJYLoginInfo", "SetLoginAllOut", [](sys::Object&) {
    return sys::Param(qzrJYLoginSetLoginAllOut(true));
  });
  sys::Hooks::addBuiltin("qzrJYLoginInfo", "getcreditfund",
                         [](sys::Object&) { return sys::Param(qzrJYLoginInfo::getcreditfund()); });
}

// The trade forms' base, their tool bar, and the row detail (view and page).
void registerTradeFormClasses() {
  auto& registry = sys::ClassRegistry::shared();
  // Later entries, such as qzrTradeLoginView and qzrBankDealerView, give this name as their base,
  // so renaming it means changing them too.
  registry.addBuiltin("qzrBaseTradeView", tradeFactoryOf<qzrBaseTradeView>(), "QZRUIBaseView");
  registry.addBuiltin("qzrUITradeToolBarView", tradeFactoryOf<qzrUITradeToolBarView>(), "QZRUIBaseView");
  registry.addBuiltin("qzrListDetailView", tradeFactoryOf<qzrListDetailView>(), "UIScrollView");
  registry.addBuiltin("qzrUIListDetailViewController", tradeFactoryOf<qzrUIListDetailViewController>(),
                      "QZRUIBaseViewController");
  // The page base closes the row detail over a grid by name (tool-bar tag 6807, and back).
  sys::Hooks::addBuiltin<qzrListDetailView>("qzrListDetailView", "OnReturnBack",
                                            [](qzrListDetailView& view) { view.OnReturnBack(); });
  qzrUIListDetailViewController::registerHooks();
}

// The trading login page and the add-account page the hub opens, with their forms.
void registerTradeLoginPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrTradeLoginView", tradeFactoryOf<qzrTradeLoginView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrAddAccountView", tradeFactoryOf<qzrAddAccountView>(), "qzrBaseTradeView");
  // The registered name has the same "Logind" spelling as the class; a lookup by name has to use
  // it as well.
  registry.addBuiltin("qzrUITradeLogindViewController", tradeFactoryOf<qzrUITradeLogindViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrUIAddAccountViewController", tradeFactoryOf<qzrUIAddAccountViewController>(),
                      "QZRUIBaseViewController");
  qzrUITradeLogindViewController::registerHooks();
  qzrUIAddAccountViewController::registerHooks();
}

// The order form and the buy/sell page the hub's order rows open.
void registerOrderEntryPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrStockBuySellView", tradeFactoryOf<qzrStockBuySellView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrUIStockBuySellViewController", tradeFactoryOf<qzrUIStockBuySellViewController>(),
                      "QZRUIBaseViewController");
  qzrUIStockBuySellViewController::registerHooks();
}

// The query lists and the cancel list with their pages; the hub asks the lists again by name.
void registerTradeQueryPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrTradeSearchView", tradeFactoryOf<qzrTradeSearchView>(), "qzrBaseTradeView");
  // Naming qzrTradeSearchView as the base lets the cancel list answer the OnRequestData hook
  // below. That hook takes a qzrTradeSearchView&, so a class registered under this base must also
  // derive from it in C++.
  registry.addBuiltin("qzrTradeWithDrawView", tradeFactoryOf<qzrTradeWithDrawView>(), "qzrTradeSearchView");
  registry.addBuiltin("qzrUITradeSearchViewController", tradeFactoryOf<qzrUITradeSearchViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrUITradeWithDrawViewController", tradeFactoryOf<qzrUITradeWithDrawViewController>(),
                      "QZRUIBaseViewController");
  // The cancel list inherits it through its registered base.
  sys::Hooks::addBuiltin<qzrTradeSearchView>("qzrTradeSearchView", "OnRequestData",
                                             [](qzrTradeSearchView& list) { list.OnRequestData(); });
  qzrUITradeSearchViewController::registerHooks();
  qzrUITradeWithDrawViewController::registerHooks();
  // The validity query page of message 5808.
  qzrCommRequstViewController::registerClass();
}

// The third-board order form, quote lists and cancel list with their pages.
void registerThirdBoardPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrSBTradeBuySellView", tradeFactoryOf<qzrSBTradeBuySellView>(), "qzrStockBuySellView");
  registry.addBuiltin("qzrUISBTradeBuySellViewController", tradeFactoryOf<qzrUISBTradeBuySellViewController>(),
                      "QZRUIBaseViewController");
  qzrUISBTradeBuySellViewController::registerHooks();
  registry.addBuiltin("qzrSBTradeSearchView", tradeFactoryOf<qzrSBTradeSearchView>(), "qzrTradeSearchView");
  // Two steps lead from this list to the OnRequestData hook: it names qzrTradeWithDrawView, which
  // names qzrTradeSearchView, where the hook is registered. Changing either base name would cut
  // the list off from it.
  registry.addBuiltin("qzrSBTradeWithDrawView", tradeFactoryOf<qzrSBTradeWithDrawView>(), "qzrTradeWithDrawView");
  // The quote list names qzrBaseTradeView, not qzrTradeSearchView, so the OnRequestData hook of
  // the query lists is not on its chain; its own hooks are added at the end of this function.
  registry.addBuiltin("qzrSBTradeHQView", tradeFactoryOf<qzrSBTradeHQView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrSBTradeHQSelectView", tradeFactoryOf<qzrSBTradeHQSelectView>(), "QZRUIBaseView");
  registry.addBuiltin("qzrSBTradeTopHQSelectView", tradeFactoryOf<qzrSBTradeTopHQSelectView>(), "UIView");
  registry.addBuiltin("qzrUISBTradeHQSelectViewController", tradeFactoryOf<qzrUISBTradeHQSelectViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrUISBTradeSearchViewController", tradeFactoryOf<qzrUISBTradeSearchViewController>(),
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrUISBTradeWithDrawViewController", tradeFactoryOf<qzrUISBTradeWithDrawViewController>(),
                      "QZRUIBaseViewController");
  qzrSBTradeHQView::registerHooks();
}

// The change-password page and its form.
void registerChangePasswordPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrChangePWView", tradeFactoryOf<qzrChangePWView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrUIChangePWViewController", tradeFactoryOf<qzrUIChangePWViewController>(),
                      "QZRUIBaseViewController");
}

// The date-range page the hub opens before a history query (trade, margin and fund ids).
void registerHistoryDatePages() {
  // The dated list below is registered as a plain trade form, not as a query list, because it
  // holds a qzrTradeSearchView as a child instead of deriving from it.
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("QZRUIDateViewController", tradeFactoryOf<QZRUIDateViewController>(), "QZRUIBaseViewController");
  // The tablet's dated history list (a date bar over a query list).
  registry.addBuiltin("qzrTradeSearchDateView", tradeFactoryOf<qzrTradeSearchDateView>(), "qzrBaseTradeView");
}

// The bank transfer form and the page the hub's bank ids open.
void registerBankTransferPages() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrBankDealerView", tradeFactoryOf<qzrBankDealerView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrUIBankDealerViewController", tradeFactoryOf<qzrUIBankDealerViewController>(),
                      "QZRUIBaseViewController");
}

// The tablet's trading tab page (made by name for page 256) and its two-pane order view.
void registerTabletTradePage() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrUIRightSearchView", tradeFactoryOf<qzrUIRightSearchView>(), "qzrBaseTradeView");
  registry.addBuiltin("qzrUITradeViewController_iPad", tradeFactoryOf<qzrUITradeViewController_iPad>(),
                      "QZRUIBaseViewController");
}

}  // namespace

void qzrRegisterTradeClasses() {
  // Stands outside the once block, so each call reaches it. It has to come first: the entries
  // below name bases, such as QZRUIBaseView, that none of the helpers adds.
  qzrRegisterFrameworkClasses();
  static std::once_flag once;
  // A thread that arrives during the first run waits for its end, so returning from here means the
  // helpers have finished. If one throws, the flag stays unset and the next call runs the list
  // again from the start. No helper may call qzrRegisterTradeClasses, since entering the same flag
  // again can deadlock.
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_trade");
    registerTradeLoginHooks();
    registerTradeFormClasses();
    registerTradeLoginPages();
    registerOrderEntryPages();
    registerTradeQueryPages();
    registerThirdBoardPages();
    registerHistoryDatePages();
    registerBankTransferPages();
    registerChangePasswordPages();
    registerTabletTradePage();
  });
}
