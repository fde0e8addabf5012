/*
 * Answers some messages ahead of the message hub and supplies the login checks the hub relies on.
 * In OnMsg a non-zero answer ends the message and 0 lets the hub carry on, which the re-activation
 * uses to do its first half here. The two login checks use opposite signs: qzrSystermLogin gives 0
 * to go on and -1 to stop, CheckSysAndTradeLogin gives 1 to go on and 0 to stop. Both show the
 * mobile-number page here and leave the trade login to the hub.
 */
#include "framework/qzr_ui_base_vc_other_msg.h"

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_message.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"

using sys::Param;
using qzrmsg::inRanges;

namespace {

// The document that held the mobile number before it moved to the user data. It is emptied after
// the move and on re-activation.
constexpr const char* kMobileCodeFile = "qzrMobileCodeFile";

// Built on first use; getting and freeing the instance both go through this one holder.
sys::SharedInstance<qzrUIBaseVCOtherMsg>& shared() {
  static sys::SharedInstance<qzrUIBaseVCOtherMsg> instance("qzrUIBaseVCOtherMsg");
  return instance;
}

// The mobile-number login page for a message (none for the re-activation); a gate's
// delegate, when given, is told of the login by the page.
void showSysLoginPage(int64_t id, const Param& w, const Param& l, bool withMessage,
                      const std::shared_ptr<sys::Object>& delegate = nullptr, bool isServer = false) {
  bool isNew = true;
  auto page = qzrmsg::findOrCreate("qzrUISysLoginViewController", kQzrTabPresented, "10301", isNew, false);
  if (!page) return;
  qzrmsg::set(*page, "setNMsgType:", 10301);
  // Without a message the setter is not called, so the page is given nothing to send on after the
  // login.
  if (withMessage) qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", id, w, l);
  if (delegate) {
    qzrmsg::set(*page, "setDelegate:", Param(delegate));
    qzrmsg::set(*page, "setBIsServer:", isServer);
  }
  // The tablet needs a top page to anchor the pop-over and shows nothing without one. The phone
  // presents a modal sheet, under the hub's side-panel rule.
  if (qzrmsg::isPad()) {
    if (auto nav = qzrmsg::currentNav(); nav && nav->topViewController()) {
      auto top = std::dynamic_pointer_cast<ui::ViewController>(nav->topViewController()->shared_from_this());
      qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {500, 500}));
    }
  } else {
    QZRUIBaseVCMsg::IPadPushViewController(qzrmsg::currentNav(), page);
  }
}

bool hasVerifiedMobile() {
  // Fetched first so that the user data object exists when the check is made; the result itself is
  // not needed.
  qzrUserData::getShareClass();
  return QZRUserInfoDeal::HasVerifiedMobile();
}

int32_t openInfoItem(const Param& w, const Param& l) {
  auto item = w.asObject();
  if (!item) return 1;
  auto index = sys::perform(*item, "nIsIndex");
  // An item that does not answer nIsIndex counts as -1: neither branch opens a page, yet the
  // message is dealt with. 0 is returned only when a page could not be made.
  int64_t nIsIndex = index ? index->asInt() : -1;
  auto list = l.asObject();
  // Compared by exact class name. Only such a list is asked for its stock and its items.
  bool fromList = list && list->className() == "qzrInfoTableView";
  if (nIsIndex == 1) {
    auto page = qzrmsg::createPage("qzrZXCenterViewController_iphone");
    if (!page) return 0;
    qzrmsg::set(*page, "setNMsgType:", 3602);
    if (fromList)
      if (auto stock = sys::perform(*list, "pStockInfo")) qzrmsg::set(*page, "setPStockInfo:", *stock);
    qzrmsg::set(*page, "setPInfoItem:", w);
    auto title = sys::perform(*item, "InfoContent");
    qzrmsg::set(*page, "setNsTitle:", title ? *title : Param());
    qzrmsg::setHidesBottomBar(*page, true);
    qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  } else if (nIsIndex == 0) {
    auto page = qzrmsg::createPage("qzrZXContentViewController");
    if (!page) return 0;
    qzrmsg::set(*page, "setNMsgType:", 3602);
    qzrmsg::set(*page, "setPInfoItem:", w);
    if (fromList) {
      qzrmsg::set(*page, "setPListView:", l);
      if (auto stock = sys::perform(*list, "pStockInfo")) qzrmsg::set(*page, "setPStockInfo:", *stock);
      if (auto info = sys::perform(*list, "ayInfoData")) qzrmsg::set(*page, "setPAyInfo:", *info);
    }
    if (qzrmsg::isPad()) {
      qzrmsg::showPage(page, qzrmsg::Show::Popover, {500, 580}, true);
    } else {
      qzrmsg::setHidesBottomBar(*page, true);
      qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
    }
  }
  return 1;
}

void switchToTradeTab() {
  auto nav = qzrmsg::getNavController(kQzrTabTrade);
  // The tab is brought back to its root before it is chosen, and the history drops each page that
  // was popped.
  if (nav)
    for (auto& popped : nav->popToRootViewControllerAnimated(false)) qzrmsg::historyRemove(popped.get());
  qzrmsg::didSelectNavController(kQzrTabTrade);
  if (nav && nav->topViewController()) {
    auto top = std::dynamic_pointer_cast<ui::ViewController>(nav->topViewController()->shared_from_this());
    // Removing before appending moves the page to the end of the history without leaving a second
    // entry.
    qzrmsg::historyRemove(top.get());
    qzrmsg::historyAppend(top);
  }
}

int32_t openFunctionList(int64_t id) {
  bool isNew = true;
  // One page class serves several lists; the ID as type text tells them apart. The title and
  // profile are set before the push, and a page found again is not pushed twice.
  auto page = qzrmsg::findOrCreate("qzrUIFuctionListViewController", kQzrTabTrade, std::to_string(id), isNew, false);
  auto list = std::dynamic_pointer_cast<qzrUIFuctionListViewController>(page);
  if (!list) return 0;
  if (auto title = qzrLocalizedFunctionName(id); title && !title->empty()) list->SetTitle(*title);
  list->setProfileName(qzrUIBaseVCOtherMsg::FunctionListProfile(id));
  if (isNew) qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  return 1;
}

int32_t openVersionPage() {
  auto page = qzrmsg::createPage("qzrWebViewController");
  if (!page) return 0;
  qzrmsg::set(*page, "setNHasToolbar:", false);
  qzrmsg::set(*page, "setTitle:", "版本信息");
  qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  auto config = QZRCSystermConfig::existingShareClass();
  // Without a configuration the page is given empty text.
  qzrmsg::set(*page, "LoadHtmlData:", config ? config->strAboutCopyright() : std::string());
  return 1;
}

int32_t openAgreementPage(int64_t id, const Param& w, const Param& l) {
  // The per-build dispatcher runs before the hub's login gate, so the check is made here. The
  // answer is 1 although the agreement page did not open: a login page now holds the message, and
  // the hub must not go on with it.
  if (qzrUIBaseVCOtherMsg::CheckSysAndTradeLogin(id, w, l) == 0) return 1;
  bool isNew = true;
  auto page = qzrmsg::findOrCreate("qzrWebViewController", kQzrTabTrade, "12396", isNew, true);
  if (!page) return 0;
  qzrmsg::set(*page, "setNMsgType:", 12396);
  qzrmsg::set(*page, "setLocalWebURL:",
              "http://127.0.0.1:" + std::to_string(qzrmsg::localServerPort()) + "/mlrptsgl/agreementList.htm");
  qzrmsg::set(*page, "setNHasToolbar:", false);
  if (isNew) qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  return 1;
}

}  // namespace

std::shared_ptr<qzrUIBaseVCOtherMsg> qzrUIBaseVCOtherMsg::getShareInstance() { return shared().get(); }

void qzrUIBaseVCOtherMsg::freeShareInstance() { shared().free(); }

// 3921 and 15001 share one list. An ID without a list gives empty text, not null.
const char* qzrUIBaseVCOtherMsg::FunctionListProfile(int64_t id) {
  switch (id) {
    case 3921:
    case 15001: return "qzrUITradeRZRQListSetting";
    case 12301: return "qzrUIStockTradeListSetting";
    case 12302: return "QZRBankDealerSetting";
    case 12701: return "qzrUITradeFundListSetting";
    case 13001: return "qzrUITradeSBListSetting";
    case 50204: return "qzrUITradeOtherListSetting";
    default: return "";
  }
}

void qzrUIBaseVCOtherMsg::MigrateMobileCodeFile() {
  auto dict = qzrReadDocumentDictionary(kMobileCodeFile);
  if (!dict) return;
  std::string number = sys::dictText(*dict, "qzrMobileCode");
  // The number is taken over only if it is valid, but the file is emptied either way. An emptied
  // file makes later calls do nothing, which matters because the login gate calls this each time.
  if (!number.empty()) {
    auto user = qzrUserData::getShareClass();
    if (qzrIsValidMobileCode(number)) user->setNsMobileCode(number);
  }
  if (!dict->empty()) qzrWriteDocumentFile(sys::Value::object(), kMobileCodeFile);
}

int32_t qzrUIBaseVCOtherMsg::OnMsg(int64_t id, const Param& w, const Param& l) {
  switch (id) {
    case 3602: return openInfoItem(w, l);
    case 3818:
    case 12250: switchToTradeTab(); return 1;
    case 3921:
    case 12301:
    case 12302:
    case 12701:
    case 13001:
    case 15001:
    case 50204: return openFunctionList(id);
    case 5811:
    case 10314: {
      // First half of the re-activation: the record is reset and saved here, once; the hub's
      // own step then shows the mobile-number login page.
      qzrUserData::getShareClass()->reSetUserData();
      QZRUserInfoDeal::SaveAndLoadLogin(false, 0);
      qzrWriteDocumentFile(sys::Value::object(), kMobileCodeFile);
      return 0;
    }
    case 5813: return openVersionPage();
    case 12396: return openAgreementPage(id, w, l);
    default: return 0;
  }
}

int32_t qzrUIBaseVCOtherMsg::qzrSystermLogin(const QZRUIMessage* m) { return qzrSystermLogin(m, nullptr, false); }

int32_t qzrUIBaseVCOtherMsg::qzrSystermLogin(const QZRUIMessage* m, const std::shared_ptr<sys::Object>& delegate,
                                             bool isServer) {
  MigrateMobileCodeFile();
  if (m) {
    auto id = static_cast<int64_t>(m->m_nMsgType());
    // Margin IDs ask for login type 1, the rest for type 0: 3950 needs the margin login, 4000 the
    // stock login. The gaps at 3921 and 15001 are the function lists, which OnMsg answers before
    // the hub's gate is reached.
    uint64_t type = inRanges({3920, {3922, 3998}, 15000, {15002, 15498}}, id) ? 1 : 0;
    // The trade login is asked for first. If it is missing, its page already holds the message, so
    // the mobile number is not looked at and two login pages do not appear together.
    if (!QZRUIBaseVCMsg::qzrTradeLogin(id, m->m_wParam(), m->m_lParam(), type)) return -1;
  }
  if (hasVerifiedMobile()) return 0;
  // A null message skips the trade login and shows the mobile page with nothing to send on.
  if (m) showSysLoginPage(static_cast<int64_t>(m->m_nMsgType()), m->m_wParam(), m->m_lParam(), true, delegate, isServer);
  else showSysLoginPage(0, {}, {}, false);
  return -1;
}

int32_t qzrUIBaseVCOtherMsg::CheckSysAndTradeLogin(int64_t id, const Param& w, const Param& l) {
  auto user = qzrUserData::getShareClass();
  auto config = QZRCSystermConfig::existingShareClass();
  // Here the mobile number comes before the trade login, and only when the configuration asks for
  // registration. A length of 10 or less, or a missing system login, shows the page and stops.
  if (config && config->bNeedRegist() &&
      (sys::utf16Length(user->nsMobileCode()) <= 10 || !QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem))) {
    showSysLoginPage(id, w, l, true);
    return 0;
  }
  // These ranges have no gaps, unlike those in qzrSystermLogin: 3921, 3999, 15001 and 15499 would
  // be treated differently there.
  uint64_t type = inRanges({{3920, 3998}, {15000, 15499}}, id) ? 1 : 0;
  return QZRUIBaseVCMsg::qzrTradeLogin(id, w, l, type) ? 1 : 0;
}
