/*
 * Supplies what a monthly fixed-amount transfer adds to the fund agreement form: the default
 * product, the list of days, the checks, the confirmation text and the order's own fields. The
 * check, the confirmation and the order each read the amount and day from the controls afresh; no
 * copy is kept between them.
 */
#include "fund/qzr_fund_search_plans_trans_view.h"

#include <vector>

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/format.h"
#include "platform/sys/value.h"
#include "trade/qzr_trade_input_rules.h"

namespace {

// Reads only a configuration that already exists. A missing configuration or key, a value that is
// not a string and an empty string all end in the fallback.
std::string transferSetting(const char* key, const char* fallback) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (config) {
    const sys::Value& dict = config->pDict();
    if (dict.is_object() && dict.contains(key) && dict.at(key).is_string()) {
      const std::string value = dict.at(key).get<std::string>();
      if (!value.empty()) return value;
    }
  }
  return fallback;
}

}  // namespace

std::string QZRFundSearchPlansTransView::DefaultCode() { return transferSetting(kDefaultCodeKey, kDefaultCode); }

std::string QZRFundSearchPlansTransView::DefaultName() { return transferSetting(kDefaultNameKey, kDefaultName); }

// Fills only empty fields, so a product set by the caller stays. The base call comes last because
// its labels need the completed fields.
void QZRFundSearchPlansTransView::SetDefaultData() {
  if (nsCode_.empty()) nsCode_ = DefaultCode();
  if (nsCodeName_.empty()) nsCodeName_ = DefaultName();
  if (nsGSDM_.empty()) nsGSDM_ = kDefaultCompany;
  if (nsGSMC_.empty()) nsGSMC_ = kDefaultCompanyName;
  qzrFundAgreementView::SetDefaultData();
}

void QZRFundSearchPlansTransView::SetOwnDefaults() {
  std::vector<std::string> days;
  // Stopping at 28 keeps to days that exist in every month, February included.
  for (int day = 1; day <= kLastDay; ++day) days.push_back(sys::sprintf("%d", day));
  qzrTradeTable_->setComBoxData(days, days, 0, kFundTransDay);
}

// The first failing check decides the message: no amount, then an amount the money rule rejects,
// then no day.
std::optional<std::string> QZRFundSearchPlansTransView::CheckOwnFields() const {
  if (FundEditorText(kFundTransAmount).empty()) return "参与金额不能为空！";
  if (auto fault = qzrInputMessage(qzrInputKind::Money, FundEditorText(kFundTransAmount), "参与金额")) return fault;
  if (qzrTradeTable_->getComBoxText(kFundTransDay).empty()) return "日期错误！";
  return std::nullopt;
}

std::string QZRFundSearchPlansTransView::ConfirmFields() const {
  return sys::sprintf("参与金额:%@\r\n参与日期:%@\r\n", FundEditorText(kFundTransAmount),
                      qzrTradeTable_->getComBoxText(kFundTransDay));
}

void QZRFundSearchPlansTransView::AddOrderFields(sys::Value& fields) const {
  fields["VOLUME"] = FundEditorText(kFundTransAmount);
  fields["SENDDAY"] = qzrTradeTable_->getComBoxText(kFundTransDay);
}
