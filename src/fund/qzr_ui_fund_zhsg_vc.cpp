/*
 * Builds the purchase or information form and starts it. MakeForm fixes the drop-list choice
 * before the form gets a frame, and FormMade then passes the index and sends the list request.
 * MakePortfolioForm is the one step the information page replaces.
 */
#include "fund/qzr_ui_fund_zhsg_vc.h"

#include "fund/qzr_ui_fund_zhsg_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

std::shared_ptr<qzrUIFundZHSGView> QZRUIFundZHSGViewController::MakePortfolioForm() const {
  return std::make_shared<qzrUIFundZHSGView>();
}

std::shared_ptr<qzrUIFundZHSGView> qzrUIFundZHInfoViewController::MakePortfolioForm() const {
  return std::make_shared<qzrUIFundZHInfoView>();
}

std::shared_ptr<qzrFundBaseTradeView> QZRUIFundZHSGViewController::MakeForm() {
  auto form = MakePortfolioForm();
  // The definition depends on the flag, so it is set before the first frame.
  form->setBShowAll(bShowAll_);
  return form;
}

void QZRUIFundZHSGViewController::FormMade(qzrFundBaseTradeView& form) {
  auto* portfolio = dynamic_cast<qzrUIFundZHSGView*>(&form);
  if (!portfolio) return;
  // The index goes in before the request, because the list answer selects the portfolio by it.
  portfolio->setNCurrentIndex(nCurrentIndex_);
  portfolio->OnRefresh();
}

std::shared_ptr<qzrUIFundZHSGView> QZRUIFundZHSGViewController::pZHSGView() const {
  return std::dynamic_pointer_cast<qzrUIFundZHSGView>(pForm());
}

void QZRUIFundZHSGViewController::registerHooks() {
  using Page = QZRUIFundZHSGViewController;
  // The information page derives from Page and inherits both setters, so one handler type serves
  // both names.
  for (const char* name : {"QZRUIFundZHSGViewController", "qzrUIFundZHInfoViewController"}) {
    sys::Hooks::addBuiltin<Page>(name, "setNCurrentIndex:",
                                 [](Page& page, const sys::Param& index) { page.setNCurrentIndex(index.asInt()); });
    sys::Hooks::addBuiltin<Page>(name, "setBShowAll:",
                                 [](Page& page, const sys::Param& flag) { page.setBShowAll(flag.asInt() != 0); });
  }
}
