/*
 * Takes one agreement order from the filled form to the server's answer. The OK button runs
 * CheckInput, which ends in a question to the user; only the confirmed question leads to OnSend,
 * and OnCommNotify shows the result. The subclass supplies the table, its own checks and fields,
 * the action and the operation.
 */
#include "fund/qzr_fund_agreement_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

void qzrFundAgreementView::setFrame(gfx::Rect frame) {
  const std::optional<bool> made = SetFundFrame(frame, TableConfig(), true, ui::isPad() ? kPadWidthShare : 1.0);
  // Filled only when the form has just been made, so a later resize does not overwrite what the
  // user has entered.
  if (made && *made) SetDefaultData();
}

void qzrFundAgreementView::SetDefaultData() {
  if (!qzrTradeTable_) return;
  qzrTradeTable_->setLabelText(nsCode_, kFundAgreeCode);
  qzrTradeTable_->setLabelText(nsCodeName_, kFundAgreeName);
  qzrTradeTable_->setLabelText(nsGSMC_, kFundAgreeCompany);
  if (auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0)) {
    qzrTradeTable_->setLabelText(session->nsUserName(), kFundAgreeCustomer);
    qzrTradeTable_->setLabelText(session->nsAccount(), kFundAgreeAccount);
  }
  SetOwnDefaults();
}

bool qzrFundAgreementView::CheckInput() {
  if (!qzrTradeTable_ || MoneyRequestBusy()) return false;
  std::optional<std::string> refusal;
  if (FundLabelText(kFundAgreeCode).empty()) {
    refusal = "基金代码不能为空！";
  } else if (nsGSDM_.empty()) {
    // The company code has no label on the form, so the value handed over is tested itself.
    refusal = "基金公司代码数据不正确！";
  } else {
    refusal = CheckOwnFields();
  }
  if (refusal) {
    ShowFundMessage(*refusal);
    return false;
  }
  ShowFundConfirm(sys::sprintf("基金代码:%@\r\n基金名称:%@\r\n基金公司:%@\r\n资金账号:%@\r\n", FundLabelText(kFundAgreeCode),
                               nsCodeName_, nsGSMC_, FundLabelText(kFundAgreeAccount)) +
                      ConfirmFields() + "\r\n",
                  "系统提示", "确定", "取消");
  // True means that the question was shown, not that an order was sent.
  return true;
}

void qzrFundAgreementView::OnConfirmed(int32_t tag) {
  if (tag == kConfirmTag) OnSend();
}

void qzrFundAgreementView::OnSend() {
  if (!qzrTradeTable_) return;
  sys::Value fields = sys::Value::object();
  fields["JJDJGSDM"] = nsGSDM_;
  fields["FUNDCODE"] = nsCode_;
  AddOrderFields(fields);
  // Set after the subclass's fields, so the base's value wins if they hold the same key.
  fields["OPERATION"] = Operation();
  SendMoneyRequest(qzrMoneyKind::Fund, OrderAction(), std::move(fields));
}

std::optional<uint64_t> qzrFundAgreementView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !TakeFundAnswer(*answer)) return 0;
  // An answer taken for another action still counts as dealt with, but shows no message here.
  if (answer->GetAction() == sys::intValue(OrderAction())) ShowFundMessage(answer->GetErrorMessage().value_or(""));
  return 1;
}

void qzrFundAgreementView::OnButtonClick(qzrUIButton& button) {
  if (FundTagOf(button) == kFundAgreeOk) CheckInput();
}
