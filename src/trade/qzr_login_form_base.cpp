/*
 * Runs the parts of a trading login form that do not depend on its page: sending one login,
 * matching its answer, tool-bar taps and account removal. State changes of login_ come back
 * through its callback to UpdateLoginButton, so the button follows the request. Derived forms
 * supply the table and the actual login, refresh and delete steps. A removal spans two calls:
 * SendRemoveAccount keeps the record in removing_, and TakeRemoveAnswer uses it when the server's
 * answer arrives.
 */
#include "trade/qzr_login_form_base.h"

#include <algorithm>
#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"

qzrLoginFormBase::qzrLoginFormBase() : login_(*this, [this](qzrLoginRequest::Change) { UpdateLoginButton(); }) {}

qzrLoginFormBase::~qzrLoginFormBase() {
  for (auto& timer : timers_) timer->cancel();
}

// ---- the login on its way

bool qzrLoginFormBase::SendLogin(std::string_view action, sys::Value fields, uint16_t reqnoLimit) {
  // Tested before nextReqno, so a second tap takes no request number; login_.send has the same
  // test, but only after a number is taken.
  if (loginInFlight()) return false;
  fields["Reqno"] = nextReqno(reqnoLimit);
  // nqzrReqNo() is read after nextReqno above, so login_ waits for the number this request
  // carries.
  return login_.send(action, fields, *this, nqzrReqNo());
}

bool qzrLoginFormBase::TakeLoginAnswer(qzrNewMSParse& answer) { return login_.take(answer); }

std::optional<uint64_t> qzrLoginFormBase::OnNotify(uint64_t wParam, const qzrMessageEvent*) {
  // Only the connect-failure event matters here, and without a login on its way linkFailed does
  // nothing.
  if (wParam == static_cast<uint64_t>(kQzrEventConnectFail)) login_.linkFailed();
  return 0;
}

void qzrLoginFormBase::UpdateLoginButton() {
  auto* table = loginTable();
  if (!table) return;
  if (auto button = std::dynamic_pointer_cast<ui::Control>(table->getViewWithTag(kQzrTradeLoginButton)))
    button->setEnabled(!loginInFlight() && !LoginHeld());
}

// ---- the tool bar and saved accounts

bool qzrLoginFormBase::OnToolbarMenuClick(ui::View* sender) {
  switch (sender ? sender->tag() : 0) {
    case 6801:
      if (auto* table = loginTable(); table && table->CheckInput()) OnLogin();
      return true;
    case 6802: OnRefreshData(); return true;
    case 6803: return true;
    case 6805: OnAddAccount(); return true;
    case 6806: AskDelAccount(); return true;
    default: return false;
  }
}

void qzrLoginFormBase::AskDelAccount() {
  auto* table = loginTable();
  auto list = table ? std::dynamic_pointer_cast<qzrUIDroplistView>(table->getComBoxViewWith(kQzrTradeLoginAccount))
                    : nullptr;
  const auto inList = [&](int64_t i) { return list && list->ayValue && i >= 0 && i < static_cast<int64_t>(list->ayValue->size()); };
  // The account the list shows chosen, else the one the form chose for it.
  int64_t index = list ? list->selectindex() : -1;
  if (!inList(index)) index = qzrZJAccountInfo::savedAccountIndex();
  // With neither index inside the list there is no entry to ask about, so OnDelAccount runs
  // without a question.
  if (!inList(index)) {
    OnDelAccount();
    return;
  }
  // The list's question names the entry; its OK comes back as qzrDroplistView_didDeleteIndex.
  list->doDeleteData(static_cast<long>(index));
}

std::optional<bool> qzrLoginFormBase::qzrDroplistView_didDeleteIndex(qzrUIDroplistView&, int64_t index) {
  // OnDelAccount takes no argument, so the index must be stored before it runs.
  qzrZJAccountInfo::setSavedAccountIndex(index);
  OnDelAccount();
  return true;
}

void qzrLoginFormBase::SplitSavedAccounts(AccountList& ordinary, AccountList& credit) {
  ordinary.clear();
  credit.clear();
  for (const auto& record : qzrZJAccountInfo::savedAccounts()) {
    if (!record) continue;
    // The test is on the beginning of the type: "rzrq1" goes to credit, an empty type to ordinary.
    if (sys::startsWithIgnoringAsciiCase(record->nsAccountType(), 0, "RZRQ")) credit.push_back(record);
    else ordinary.push_back(record);
  }
}

bool qzrLoginFormBase::SendRemoveAccount(const std::shared_ptr<qzrZJAccountInfo>& record, uint16_t reqnoLimit) {
  if (!record || record->nsCellIndex().empty() || record->nsAccount().empty() || record->nsAccountType().empty())
    return false;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno(reqnoLimit);
  fields["YybCode"] = record->nsCellIndex();
  fields["account"] = record->nsAccount();
  fields["accounttype"] = record->nsAccountType();
  // Kept before the send, so it is in place whenever the answer comes; a further removal replaces
  // it.
  removing_ = record;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("209", fields);
  return true;
}

void qzrLoginFormBase::TakeRemoveAnswer(qzrNewMSParse& answer) {
  showMessageBox(*this, answer.GetErrorMessage().value_or(""), 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(),
                 "删除账号");
  // The server no longer knows the account: a login with it could only be refused.
  if (auto record = std::exchange(removing_, nullptr)) ForgetSavedAccount(record);
  after(kAnswerStepDelay, &qzrLoginFormBase::OnRefreshData);
}

void qzrLoginFormBase::schedule(double seconds, std::function<void()> step) {
  // Finished timers are dropped at each new step, which keeps the list from growing; those still
  // running stay for the destructor to cancel.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->isRunning(); }),
                timers_.end());
  timers_.push_back(sys::Timer::once(nullptr, seconds, std::move(step)));
}
