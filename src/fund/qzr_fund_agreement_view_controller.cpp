/*
 * Makes the two agreement forms and passes them what the caller set on the page. Each MakeForm
 * copies the shared product values first; the signing page adds phone, e-mail and lowest amount,
 * and may fill in a default product beforehand.
 */
#include "fund/qzr_fund_agreement_view_controller.h"

#include "fund/qzr_fund_cash_prod_sign_view.h"
#include "fund/qzr_fund_search_plans_trans_view.h"
#include "platform/ui/device.h"

bool qzrFundAgreementViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrFundAgreementViewController::HandValues(qzrFundAgreementView& form) const {
  // Assigns only the shared values base, so the five product and kind fields are copied and the
  // rest of the form stays untouched.
  static_cast<qzrFundAgreementValues&>(form) = *this;
}

// ---- cash-product signing

std::string QZRFundCashProdSignViewController::TitleOf(int32_t type) {
  if (type == 0) return "现金产品账户签约";
  if (type == 1) return "最低留存金设置";
  return "现金产品账户解约";
}

std::shared_ptr<qzrFundBaseTradeView> QZRFundCashProdSignViewController::MakeForm() {
  // Both codes must be empty: a caller that gave either one keeps its product, and defaults are
  // never mixed into it. The kind is not changed here.
  if (nMsgType() == kMenuMsgID && nsCode_.empty() && nsGSDM_.empty()) {
    nsCode_ = QZRFundSearchPlansTransView::DefaultCode();
    nsCodeName_ = QZRFundSearchPlansTransView::DefaultName();
    nsGSDM_ = QZRFundSearchPlansTransView::kDefaultCompany;
    nsGSMC_ = QZRFundSearchPlansTransView::kDefaultCompanyName;
  }
  auto form = std::make_shared<QZRFundCashProdSignView>();
  // The values must be in the form before its first non-empty frame, because that frame fills the
  // labels from them.
  HandValues(*form);
  form->setNsPhone(nsPhone_);
  form->setNsEmail(nsEmail_);
  form->setNsLowmat(nsLowmat_);
  return form;
}

std::shared_ptr<QZRFundCashProdSignView> QZRFundCashProdSignViewController::pFundTradeZH() const {
  return std::dynamic_pointer_cast<QZRFundCashProdSignView>(pForm());
}

// ---- timed fixed-amount transfer

std::string QZRFundSearchPlansTransVC::TitleOf(int32_t type) {
  return type == 0 ? "定时定额转账参与签约" : "定时定额转账参与解约";
}

std::shared_ptr<qzrFundBaseTradeView> QZRFundSearchPlansTransVC::MakeForm() {
  auto form = std::make_shared<QZRFundSearchPlansTransView>();
  HandValues(*form);
  return form;
}

std::shared_ptr<QZRFundSearchPlansTransView> QZRFundSearchPlansTransVC::pFundTrade() const {
  return std::dynamic_pointer_cast<QZRFundSearchPlansTransView>(pForm());
}
