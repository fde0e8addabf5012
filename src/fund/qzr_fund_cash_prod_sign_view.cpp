/*
 * Fills in the steps that the agreement form leaves to its subclass: preset values, checks,
 * confirmation text and order fields. All of them work on the same three text fields, and the
 * values are read from the controls each time, so what is confirmed and sent is what the form
 * holds at that moment.
 */
#include "fund/qzr_fund_cash_prod_sign_view.h"

#include "controls/qzr_ui_vc_base_view.h"
#include "platform/sys/format.h"
#include "trade/qzr_trade_input_rules.h"

std::string QZRFundCashProdSignView::OperationOf(int32_t type) {
  if (type == 0) return "A";
  if (type == 1) return "U";
  return "D";
}

void QZRFundCashProdSignView::SetOwnDefaults() {
  // The form must already exist here, since qzrTradeTable_ is used without a null test.
  qzrTradeTable_->setEditorText(nsEmail_, std::nullopt, kFundCashEmail, false);
  qzrTradeTable_->setEditorText(nsPhone_, std::nullopt, kFundCashPhone, false);
  qzrTradeTable_->setEditorText(nsLowmat_, std::nullopt, kFundCashLowmat, false);
}

std::optional<std::string> QZRFundCashProdSignView::CheckOwnFields() const {
  if (FundEditorText(kFundCashPhone).empty()) return "手机号码不能为空！";
  if (FundEditorText(kFundCashEmail).empty()) return "电子邮箱不能为空！";
  if (FundEditorText(kFundCashLowmat).empty()) return "最低保存金额不能为空！";
  // Reached only when all three fields are filled; of these, only the amount is also checked for
  // its format.
  return qzrInputMessage(qzrInputKind::Money, FundEditorText(kFundCashLowmat), "最低保存金额");
}

std::string QZRFundCashProdSignView::ConfirmFields() const {
  return sys::sprintf("手机号码:%@\r\n电子邮箱:%@\r\n最低保存金额:%@\r\n", FundEditorText(kFundCashPhone),
                      FundEditorText(kFundCashEmail), FundEditorText(kFundCashLowmat));
}

void QZRFundCashProdSignView::AddOrderFields(sys::Value& fields) const {
  fields["LOWAMT"] = FundEditorText(kFundCashLowmat);
  fields["MOBILETELPHONE"] = FundEditorText(kFundCashPhone);
  fields["JJEMAIL"] = FundEditorText(kFundCashEmail);
}
