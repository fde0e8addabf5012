/*
 * Enters the margin forms and their pages in the shared class registry, so that they can be made
 * by name. Each entry joins a class name, a factory and the name of a base class. The trade
 * registration runs first, and several entries here name trade classes such as qzrBankDealerView
 * as their base. A once flag keeps the margin entries from being made twice, and three of the
 * pages add their by-name hooks in the same pass.
 */
#include "margin/qzr_margin_registration.h"

#include <memory>
#include <mutex>

#include "margin/qzr_rzrq_bank_dealer_view.h"
#include "margin/qzr_rzrq_base_trade_view.h"
#include "margin/qzr_rzrq_buy_sell_view.h"
#include "margin/qzr_rzrq_change_pw_view.h"
#include "margin/qzr_rzrq_crash_retuen.h"
#include "margin/qzr_rzrq_fund_return.h"
#include "margin/qzr_rzrq_login_view.h"
#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_rzrq_voting_view.h"
#include "margin/qzr_ui_rzrq_bank_dealer_view_controller.h"
#include "margin/qzr_ui_rzrq_buy_sell_view_controller.h"
#include "margin/qzr_ui_rzrq_change_pw_view_controller.h"
#include "margin/qzr_ui_rzrq_crash_retuen_view_controller.h"
#include "margin/qzr_ui_rzrq_fund_return_view_controller.h"
#include "margin/qzr_ui_rzrq_login_view_controller.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin/qzr_ui_rzrq_voting_view_controller.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/object.h"
#include "trade/qzr_trade_registration.h"

namespace {

// Each call of the returned factory makes a new T, which must be default constructible and derive
// from sys::Object. Creation through make_shared matters: the order form calls weak_from_this()
// while it lays itself out, which needs a shared owner.
template <class T>
sys::ClassRegistry::Factory marginFactoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

}  // namespace

void qzrRegisterMarginClasses() {
  // Stands outside the once flag, so it runs on every call, and the trade registration has to
  // allow for being repeated.
  qzrRegisterTradeClasses();
  // One flag serves all calls; a thread arriving during the first run waits in call_once until the
  // entries are complete.
  static std::once_flag once;
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_margin");
    auto& registry = sys::ClassRegistry::shared();
    // The names are plain strings that the compiler does not compare with T. Renaming a class
    // means changing its entry by hand, and also the entries that name it as their base.
    registry.addBuiltin("qzrRZRQBuySellView", marginFactoryOf<qzrRZRQBuySellView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQBuySellViewController", marginFactoryOf<qzrUIRZRQBuySellViewController>(),
                        "QZRUIBaseViewController");
    qzrUIRZRQBuySellViewController::registerHooks();
    registry.addBuiltin("qzrRZRQSearchView", marginFactoryOf<qzrRZRQSearchView>(), "qzrTradeSearchView");
    // Names the entry just above as its base, so the two stay in this order.
    registry.addBuiltin("qzrRZRQTradeWithDrawView", marginFactoryOf<qzrRZRQTradeWithDrawView>(), "qzrRZRQSearchView");
    registry.addBuiltin("qzrRZRQXQHQView", marginFactoryOf<qzrRZRQXQHQView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQSearchViewController", marginFactoryOf<qzrUIRZRQSearchViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrUIRZRQWithDrawViewController", marginFactoryOf<qzrUIRZRQWithDrawViewController>(),
                        "QZRUIBaseViewController");
    // One call after both the search and the withdraw page; the latter has no hook call of its own
    // here.
    qzrUIRZRQSearchViewController::registerHooks();
    // The factory passes no arguments; this form gets its starting kind, 3950, from its own
    // constructor.
    registry.addBuiltin("qzrRZRQBankDealerView", marginFactoryOf<qzrRZRQBankDealerView>(), "qzrBankDealerView");
    registry.addBuiltin("qzrUIRZRQBankDealerViewController", marginFactoryOf<qzrUIRZRQBankDealerViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQChangePWView", marginFactoryOf<qzrRZRQChangePWView>(), "qzrChangePWView");
    registry.addBuiltin("qzrUIRZRQChangePWViewController", marginFactoryOf<qzrUIRZRQChangePWViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQFundReturn", marginFactoryOf<qzrRZRQFundReturn>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQFundReturnViewController", marginFactoryOf<qzrUIRZRQFundReturnViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQCrashRetuen", marginFactoryOf<qzrRZRQCrashRetuen>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQCrashRetuenViewController", marginFactoryOf<qzrUIRZRQCrashRetuenViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQNeedPTLoginView", marginFactoryOf<qzrRZRQNeedPTLoginView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQNeedPTLoginViewController", marginFactoryOf<qzrUIRZRQNeedPTLoginViewController>(),
                        "QZRUIBaseViewController");
    // Unlike the forms above, this one and the voting form name the margin form base as their base
    // class.
    registry.addBuiltin("qzrRZRQStockHzView", marginFactoryOf<qzrRZRQStockHzView>(), "qzrRZRQBaseTradeView");
    registry.addBuiltin("qzrUIRZRQStockHzViewController", marginFactoryOf<qzrUIRZRQStockHzViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQVotingView", marginFactoryOf<qzrRZRQVotingView>(), "qzrRZRQBaseTradeView");
    registry.addBuiltin("qzrUIRZRQVotingViewController", marginFactoryOf<qzrUIRZRQVotingViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("qzrRZRQLoginView", marginFactoryOf<qzrRZRQLoginView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIRZRQLoginViewController", marginFactoryOf<qzrUIRZRQLoginViewController>(),
                        "QZRUIBaseViewController");
    qzrUIRZRQLoginViewController::registerHooks();
  });
}
