/*
 * Drives a password change from form to log-out. SetKinds fills the kind list, a pick there stores
 * the kind's code in nPWType_, and both the page button and the tool bar go through CheckInputPW
 * and Check to a confirmation box. Its answer returns through OnConfirmed, which sends the
 * request, and OnCommNotify handles the reply. A success that does not keep the sessions shows a
 * second box, whose confirmation runs OnNeedLoginOut. The form view exists only after the first
 * usable setFrame, so the methods that touch it test for null.
 */
#include "trade/qzr_change_pw_view.h"

#include <algorithm>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr const char* kChangePWForm = "qzrUITradeChangePW";
constexpr long kChangePWToolbarOK = 6801;
// Hub messages that start trading again after the log-out: the margin function list and
// the trading tab.
constexpr int64_t kChangePWCreditRestart = 3921;
constexpr int64_t kChangePWTradeRestart = 3818;

}  // namespace

qzrChangePWView::~qzrChangePWView() = default;

// ---- layout

void qzrChangePWView::setFrame(gfx::Rect frame) {
  // An empty or null frame is dropped before the base sees it, so the form is never created or
  // resized from one.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect b = bounds();
  double height = b.size.height;
  // A visible tool bar takes its height from the form: bounds 600 high with a bar of 50 leave 550.
  // The clamp to 0 below covers a bar taller than the page.
  if (pTradeToolBar() && !pTradeToolBar()->isHidden()) height -= pTradeToolBar()->frame().size.height;
  const gfx::Rect form(0, 0, b.size.width, std::max(0.0, height));
  if (!qzrTableView_) {
    qzrTableView_ = qzrUIVCBaseView::create(form);
    qzrTableView_->setQzrDelegate(weak_from_this());
    qzrTableView_->setTableConfig(kChangePWForm);
    addSubview(qzrTableView_);
  } else {
    qzrTableView_->setFrame(form);
  }
}

void qzrChangePWView::ClearData() {
  if (!qzrTableView_) return;
  for (int64_t tag : {kOldPassword, kNewPassword, kNewPasswordAgain}) qzrTableView_->setEditorText("", std::nullopt, tag);
}

// ---- kinds

void qzrChangePWView::OnSetPicker() {
  std::vector<std::string> names = {"交易密码"}, codes = {"1"};
  auto config = QZRCSystermConfig::getShareClass();
  if (config->bSupportChangeFundPW()) {
    names.push_back("资金密码");
    codes.push_back("2");
  }
  if (config->bSupportChangeTXPW()) {
    names.push_back("通讯密码");
    codes.push_back("3");
  }
  // The 1 is the code of the entry at index 0, which is there under every configuration, so the
  // row shown and nPWType_ agree from the start.
  SetKinds(std::move(names), std::move(codes), 1);
}

// The two lists run in parallel: the droplist index picks the code at the same position. The
// initial argument is a code, not an index, and must belong to the first entry, because the list
// is set to index 0.
void qzrChangePWView::SetKinds(std::vector<std::string> names, std::vector<std::string> codes, int32_t initial) {
  ayPWData_ = std::move(names);
  ayPWType_ = std::move(codes);
  nPWType_ = initial;
  if (qzrTableView_) qzrTableView_->setComBoxData(ayPWData_, ayPWData_, 0, kKindList);
}

void qzrChangePWView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ayPWType_.size())) return;
  nPWType_ = sys::intValue(ayPWType_[static_cast<std::size_t>(index)]);
  // Text typed for one kind of password must not be sent as another, so each valid pick empties
  // the editors.
  ClearData();
}

// The kind code and the value sent differ: picking the entry with code "2" stores 2 and sends "1".
// An unknown kind gives an empty text.
std::string qzrChangePWView::PasswordTypeForKind(int32_t kind) {
  switch (kind) {
    case 1: return "2";
    case 2: return "1";
    case 3: return "0";
    default: return "";
  }
}

// ---- checks and confirmation

std::string qzrChangePWView::editorText(int64_t tag) const {
  return qzrTableView_ ? qzrTableView_->GetEidtorText(tag).value_or("") : std::string();
}

// Stops at the first failure, so one message shows at a time. The two new entries are compared
// exactly, letter case and spaces included.
bool qzrChangePWView::CheckInputPW() {
  auto refuse = [this](const char* message) {
    showMessageBox(*this, message, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), kBoxTitle);
    return false;
  };
  if (editorText(kOldPassword).empty()) return refuse("请输入旧密码!");
  const std::string fresh = editorText(kNewPassword);
  if (fresh.empty()) return refuse("请输入新密码!");
  const std::string again = editorText(kNewPasswordAgain);
  if (again.empty()) return refuse("请再次输入新密码!");
  if (fresh != again) return refuse("确认密码和新密码必须一致!");
  return true;
}

void qzrChangePWView::Check() {
  qzrUIVCBaseView::OnCloseKeybord(*this);
  ShowConfirm(*this, "确认修改密码?", kConfirmTag, std::string(kBoxTitle));
}

void qzrChangePWView::OnButtonClick(qzrUIButton& button) {
  if (sys::intValue(button.qzrtagcode()) == kChangeButton && CheckInputPW()) Check();
}

bool qzrChangePWView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != kChangePWToolbarOK) return qzrBaseTradeView::OnToolbarMenuClick(sender);
  if (CheckInputPW()) Check();
  return true;
}

std::weak_ptr<QZRUIMessageBoxDelegate> qzrChangePWView::boxDelegate() {
  // The pointer shares ownership with the view but points at its delegate base. Returned as a weak
  // pointer, it expires with the view instead of keeping it alive. The view must already be owned
  // by a shared pointer.
  auto self = std::static_pointer_cast<qzrChangePWView>(shared_from_this());
  return std::shared_ptr<QZRUIMessageBoxDelegate>(self, static_cast<QZRUIMessageBoxDelegate*>(this));
}

void qzrChangePWView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnChangePW();
  else if (tag == kReloginTag) OnNeedLoginOut(sys::Param());
}

// ---- request and answer

void qzrChangePWView::OnChangePW() {
  // The confirmation arrives later through OnConfirmed, and the editors are read afresh for the
  // request, so their contents are checked again here.
  if (!CheckInputPW()) return;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["PASSWORDTYPE"] = PasswordTypeSent();
  fields["password"] = editorText(kOldPassword);
  fields["NewPassword"] = editorText(kNewPassword);
  if (SendsCreditToken()) fields["tokentype"] = "1";
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(ChangeAction(), fields);
}

std::optional<uint64_t> qzrChangePWView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  const qzrTradeAnswer judged = TakeAnswer(*answer);
  // These answers leave before ClearData, so one that belongs elsewhere does not wipe what the
  // user is typing.
  if (judged == qzrTradeAnswer::NotMine || judged == qzrTradeAnswer::Outdated || !answer->IsAction(ChangeAction()))
    return 0;
  // The passwords are not kept past the answer, whatever it says.
  ClearData();
  if (judged != qzrTradeAnswer::Take) return 0;
  if (KeepsSessions()) {
    showMessageBox(*this, "资金密码修改成功!", 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "提示");
  } else {
    // This box gets a delegate, unlike the one above, because confirming it must come back through
    // OnConfirmed with kReloginTag to start the log-out.
    showMessageBox(*this, "密码修改成功，请重新登录!", 1, kReloginTag, boxDelegate(), "提示");
  }
  return 0;
}

// ---- log-out after the change

void qzrChangePWView::OnNeedLoginOut(const sys::Param&) {
  const bool credit = IsCreditPage(nMsgType());
  if (credit) qzrUserData::getShareClass()->setNsDBPLoginToken("");
  SetOutCurLoginAccount(credit ? 1 : 0);
  if (ui::isPad()) {
    qzrmsg::selectTabIndex(0);
    return;
  }
  // The stack goes back to its root before the hub message is sent, without animation. A tablet
  // has already returned after switching the tab.
  if (auto nav = qzrCurrentNavigationController()) nav->popToRootViewControllerAnimated(false);
  qzrPageHub::OnMsg(credit ? kChangePWCreditRestart : kChangePWTradeRestart, sys::Param(), sys::Param());
}

void qzrChangePWView::SetOutCurLoginAccount(int64_t loginType) {
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(loginType);
  if (!record) return;
  qzrJYLoginInfo::SetLoginOutAccount(record->nsFundAccount());
  // When another session of the same kind remains, its first one becomes current and the kind's
  // log state is left alone.
  if (!qzrJYLoginInfo::sessionsOfKind(loginType).empty()) {
    qzrJYLoginInfo::SetCurJYLoginInfo(loginType, 0);
    return;
  }
  // No session of this kind is left, so its state is set to 0 and the other kind may take over.
  // For loginType 1 the margin state is cleared and, if an ordinary session exists, the first
  // becomes current.
  QZRUserInfoDeal::SetTradeLogState(0, loginType == 1 ? kQzrLoginMargin : kQzrLoginStock);
  const int64_t other = loginType == 1 ? 0 : 1;
  if (!qzrJYLoginInfo::sessionsOfKind(other).empty()) qzrJYLoginInfo::SetCurJYLoginInfo(other, 0);
}
