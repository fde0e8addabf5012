/*
 * Makes the fund pages, the fund views and the risk check available by class name.
 * qzrRegisterFundClasses gives the shared class registry a factory for each class, together with a
 * base class name, so that a caller who knows just the string can have an object built. Classes
 * with hooks also get a registerHooks call, placed after the class itself has been added. The
 * trade library is registered first, and the fund part runs once however often the function is
 * called.
 */
#include "fund/qzr_fund_registration.h"

#include <memory>
#include <mutex>

#include "fund/qzr_fund_agreement_view_controller.h"
#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund/qzr_fund_search_cash_prod.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "fund/qzr_fund_search_date_view.h"
#include "fund/qzr_fund_search_view.h"
#include "fund/qzr_fund_zh_view.h"
#include "fund/qzr_ui_found_hk_vc.h"
#include "fund/qzr_ui_fund_kh_view.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "fund/qzr_ui_fund_cn_trade_vc.h"
#include "fund/qzr_ui_fund_cf_vc.h"
#include "fund/qzr_ui_fund_cn_trade_view.h"
#include "fund/qzr_ui_fund_fc_view.h"
#include "fund/qzr_ui_fund_fh_vc.h"
#include "fund/qzr_ui_fund_fh_view.h"
#include "fund/qzr_ui_fund_zh_vc.h"
#include "fund/qzr_ui_fount_search_wtvc.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund/qzr_ui_fund_zhsg_search_vc.h"
#include "fund/qzr_ui_fund_zhsg_vc.h"
#include "fund/qzr_ui_fund_zhsh_view.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/object.h"
#include "trade/qzr_trade_registration.h"

namespace {

// Builds a factory that makes a new T on each call and hands it out as a shared sys::Object. T
// needs a default constructor and has to derive from sys::Object; a class made in another way
// needs its own lambda, as the risk check has below.
template <class T>
sys::ClassRegistry::Factory fundFactoryOf() {
  return [] { return std::static_pointer_cast<sys::Object>(std::make_shared<T>()); };
}

}  // namespace

void qzrRegisterFundClasses() {
  // Stands outside the once guard, so it runs on every call, ahead of the fund classes and the
  // base names they refer to.
  qzrRegisterTradeClasses();
  static std::once_flag once;
  // A second thread that calls in meanwhile waits here until the first has finished, so on return
  // the classes are registered for both. If the lambda throws, the flag stays unset and the next
  // call runs it again from the start.
  std::call_once(once, [] {
    sys::ClassRegistry::shared().noteRegisteredLibrary("qzr_fund");
    auto& registry = sys::ClassRegistry::shared();
    // The string is the key for making the class by name, so it has to stay as it is even when the
    // C++ class is renamed. Copy the spelling exactly: both qzrUI and QZRUI occur as prefixes
    // among these names.
    registry.addBuiltin("qzrUIFundTradeRGSGView", fundFactoryOf<qzrUIFundTradeRGSGView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFoundSGOrRG", fundFactoryOf<qzrUIFoundSGOrRG>(), "QZRUIBaseViewController");
    qzrUIFoundSGOrRG::registerHooks();
    registry.addBuiltin("qzrUIFountSearchWTVC", fundFactoryOf<qzrUIFountSearchWTVC>(), "QZRUIBaseViewController");
    qzrUIFountSearchWTVC::registerHooks();
    registry.addBuiltin("qzrUIFundCNTradeView", fundFactoryOf<qzrUIFundCNTradeView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFundCNTradeVC", fundFactoryOf<qzrUIFundCNTradeVC>(), "QZRUIBaseViewController");
    qzrUIFundCNTradeVC::registerHooks();
    registry.addBuiltin("qzrFundZHView", fundFactoryOf<qzrFundZHView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFundZHVC", fundFactoryOf<qzrUIFundZHVC>(), "QZRUIBaseViewController");
    qzrUIFundZHVC::registerHooks();
    registry.addBuiltin("qzrUIFundFHView", fundFactoryOf<qzrUIFundFHView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFundFHVC", fundFactoryOf<qzrUIFundFHVC>(), "QZRUIBaseViewController");
    qzrUIFundFHVC::registerHooks();
    registry.addBuiltin("qzrUIFundDTKHView", fundFactoryOf<qzrUIFundDTKHView>(), "qzrBaseTradeView");
    registry.addBuiltin("QZRUIFundDTKHVC", fundFactoryOf<QZRUIFundDTKHVC>(), "QZRUIBaseViewController");
    QZRUIFundDTKHVC::registerHooks();
    // The fund views the tablet trade page puts into its content area by name.
    registry.addBuiltin("qzrUIFundSearchView", fundFactoryOf<qzrUIFundSearchView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrFundSearchView", fundFactoryOf<qzrFundSearchView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrFundSearchDateView", fundFactoryOf<qzrFundSearchDateView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFundKHView", fundFactoryOf<qzrUIFundKHView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFoundHKVC", fundFactoryOf<qzrUIFoundHKVC>(), "QZRUIBaseViewController");
    qzrUIFoundHKVC::registerHooks();
    // The portfolio pages: purchase, information, members and batch purchase, redemption.
    registry.addBuiltin("QZRUIFundZHSGViewController", fundFactoryOf<QZRUIFundZHSGViewController>(),
                        "QZRUIBaseViewController");
    // No hooks are registered for this class; the registerHooks call that follows belongs to
    // QZRUIFundZHSGViewController above.
    registry.addBuiltin("qzrUIFundZHInfoViewController", fundFactoryOf<qzrUIFundZHInfoViewController>(),
                        "QZRUIBaseViewController");
    QZRUIFundZHSGViewController::registerHooks();
    registry.addBuiltin("qzrUIFundZHSGSearchViewController", fundFactoryOf<qzrUIFundZHSGSearchViewController>(),
                        "QZRUIBaseViewController");
    qzrUIFundZHSGSearchViewController::registerHooks();
    registry.addBuiltin("qzrUIFundZHSHViewController", fundFactoryOf<qzrUIFundZHSHViewController>(),
                        "QZRUIBaseViewController");
    qzrUIFundZHSHViewController::registerHooks();
    // FC here and CF in the next name each match their C++ class, so the two must not be aligned.
    registry.addBuiltin("qzrUIFundFCView", fundFactoryOf<qzrUIFundFCView>(), "qzrBaseTradeView");
    registry.addBuiltin("qzrUIFundCFVC", fundFactoryOf<qzrUIFundCFVC>(), "QZRUIBaseViewController");
    qzrUIFundCFVC::registerHooks();
    // Pages and views nothing in the system opens: callers make them by name.
    registry.addBuiltin("QZRFundSearchCashProd", fundFactoryOf<QZRFundSearchCashProd>(), "qzrBaseTradeView");
    // Like the cash product search above, the classes from here to the risk check get a factory
    // and no registerHooks call.
    registry.addBuiltin("QZRFundCashProdSignView", fundFactoryOf<QZRFundCashProdSignView>(), "qzrBaseTradeView");
    registry.addBuiltin("QZRFundCashProdSignViewController", fundFactoryOf<QZRFundCashProdSignViewController>(),
                        "QZRUIBaseViewController");
    registry.addBuiltin("QZRFundSearchPlansTransView", fundFactoryOf<QZRFundSearchPlansTransView>(), "qzrBaseTradeView");
    registry.addBuiltin("QZRFundSearchPlansTransVC", fundFactoryOf<QZRFundSearchPlansTransVC>(), "QZRUIBaseViewController");
    // The risk check is no page: the hub makes it by name and starts it through its hooks.
    registry.addBuiltin(qzrFundFxVC::kClassName,
                        [] { return std::static_pointer_cast<sys::Object>(qzrFundFxVC::create()); }, "qzrBaseTradeView");
    // The risk check comes from qzrFundFxVC::create() in place of make_shared, and its key is
    // kClassName, so the name in the registry follows the class constant. Its hooks come after the
    // class, as with the pages above.
    qzrFundFxVC::registerHooks();
  });
}
