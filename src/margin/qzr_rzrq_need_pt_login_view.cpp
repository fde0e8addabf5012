/*
 * Moves a typed password through one guarded login. The tool-bar key and the form's own button
 * both run CheckInput and then Login, which hands the request to login_. OnCommNotify gives an
 * answer to login_ first and to the shared answer rule second; only an accepted one stores the
 * token and lets the hosting page move on. The account comes from the label that SetAccountInfo
 * filled, so that must have run with a customer code before a login can go out.
 */
#include "margin/qzr_rzrq_need_pt_login_view.h"

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_data.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

// The callback ignores which change took place and reads login_ again, so the button follows
// sending, answering and giving up alike. It captures this, which holds because login_ is a member
// and ends with the view.
qzrRZRQNeedPTLoginView::qzrRZRQNeedPTLoginView()
    : login_(*this, [this](qzrLoginRequest::Change) { updateLoginButton(); }) {}

void qzrRZRQNeedPTLoginView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  qzrBaseTradeView::setFrame(frame);
  gfx::Rect area(0, 0, frame.size.width, frame.size.height);
  // A tablet's trade tool bar offers only the login here.
  if (auto bar = pTradeToolBar()) {
    bar->setPBtnArray({"确定|6801"});
    bar->GreatBtnArray();
    // A visible bar takes its height from the form: a frame 700 high with a bar of 50 leaves the
    // form 650. A hidden bar takes nothing.
    if (!bar->isHidden()) area.size.height -= bar->frame().size.height;
  }
  if (qzrTableView_) {
    qzrTableView_->setFrame(area);
    updateLoginButton();
    return;
  }
  qzrTableView_ = qzrUIVCBaseView::create(area);
  qzrTableView_->setQzrDelegate(weak_from_this());
  qzrTableView_->setTableConfig(kDefinition);
  addSubview(qzrTableView_);
  // Comes after the table is made, because the customer code is written into the table's label.
  SetAccountInfo();
}

void qzrRZRQNeedPTLoginView::didMoveToWindow() {
  qzrBaseTradeView::didMoveToWindow();
  // Leaving the window empties the password field, so a typed password does not wait there for the
  // next visit.
  if (!window()) ClearData();
}

void qzrRZRQNeedPTLoginView::SetAccountInfo() {
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(1);
  if (!record) return;
  // Held weakly: the session record may be gone by the time of the login, so Login locks it again
  // before use.
  pAccount_ = record;
  if (!record->nsUserCode().empty() && qzrTableView_) qzrTableView_->setLabelText(record->nsUserCode(), kAccountLabel);
}

bool qzrRZRQNeedPTLoginView::CheckInput() {
  if (!qzrTableView_) return false;
  // Without the password the login cannot go: the form asks for it.
  if (qzrTableView_->GetEidtorText(kPasswordField).value_or("").empty())
    return RefuseMissing(qzrTableView_.get(), kPasswordField, "请输入交易密码");
  return true;
}

void qzrRZRQNeedPTLoginView::Login() {
  if (!qzrTableView_ || login_.onItsWay()) return;
  const std::string password = qzrTableView_->GetEidtorText(kPasswordField).value_or("");
  const std::string account = qzrTableView_->GetLabelText(kAccountLabel).value_or("");
  // An empty label stops the login here without a message; CheckInput speaks only for the
  // password.
  if (password.empty() || account.empty()) return;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno(65533);
  fields["accounttype"] = "ZJACCOUNT";
  // The branch code goes along only while the session record and its account information still
  // exist; otherwise the request is sent without YybCode.
  if (auto record = pAccount_.lock(); record && record->ZjAccountInfo())
    fields["YybCode"] = record->ZjAccountInfo()->nsCellIndex();
  fields["account"] = account;
  fields["password"] = password;
  fields["Maxcount"] = "100";
  fields["tokentype"] = "1";
  login_.send("100", fields, *this, nqzrReqNo());
}

void qzrRZRQNeedPTLoginView::updateLoginButton() {
  if (!qzrTableView_) return;
  if (auto button = std::dynamic_pointer_cast<ui::Control>(qzrTableView_->getViewWithTag(kLoginButton)))
    button->setEnabled(!login_.onItsWay());
}

void qzrRZRQNeedPTLoginView::OnOK() {
  const int64_t id = nMsgType();
  if (id != 3930 && id != 15020) return;
  if (auto page = std::dynamic_pointer_cast<qzrUIRZRQNeedPTLoginViewController>(delegate()))
    page->OpenDBPHZView();
}

void qzrRZRQNeedPTLoginView::ClearData() {
  if (qzrTableView_) qzrTableView_->setEditorText("", std::nullopt, kPasswordField, false);
}

bool qzrRZRQNeedPTLoginView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != 6801) return false;
  if (CheckInput()) Login();
  return true;
}

void qzrRZRQNeedPTLoginView::OnButtonClick(qzrUIButton& button) {
  if (sys::intValue(button.qzrtagcode()) == kLoginButton && CheckInput()) Login();
}

std::optional<uint64_t> qzrRZRQNeedPTLoginView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  // Only the answer of the login on its way: one given up (told then) makes no login.
  if (answer->IsAction("100") && !login_.take(*answer)) return 0;
  const qzrTradeAnswer judged = TakeAnswer(*answer);
  if (judged == qzrTradeAnswer::NotMine || judged == qzrTradeAnswer::Outdated) return 0;
  // Every answer judged as this form's own clears the password, a refused one included, so another
  // try needs it typed again.
  ClearData();
  if (judged == qzrTradeAnswer::LoginEnded) return 0;  // the answer rule said why
  if (judged != qzrTradeAnswer::Take || !answer->IsAction("100")) return 0;
  // The token is stored before OnOK, so it is already in place when the transfer page opens.
  if (auto token = answer->GetToken(); token && !token->empty()) qzrUserData::getShareClass()->setNsDBPLoginToken(*token);
  OnOK();
  return 0;
}

std::optional<uint64_t> qzrRZRQNeedPTLoginView::OnNotify(uint64_t wParam, const qzrMessageEvent*) {
  if (wParam == static_cast<uint64_t>(kQzrEventConnectFail)) login_.linkFailed();
  return 0;
}
