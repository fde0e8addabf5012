/*
 * Hosts the cash repayment form and starts its data request on load.
 */
#include "margin/qzr_ui_rzrq_fund_return_view_controller.h"

void qzrUIRZRQFundReturnViewController::viewDidLoad() {
  qzrUIRZRQBaseViewController::viewDidLoad();
  // The base's viewDidLoad makes the form, so the request has to follow it.
  if (auto form = pFundReturn()) form->OnRequestData();
}

std::shared_ptr<qzrRZRQFundReturn> qzrUIRZRQFundReturnViewController::pFundReturn() const {
  return std::dynamic_pointer_cast<qzrRZRQFundReturn>(pForm());
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQFundReturnViewController::MakeForm() {
  return std::make_shared<qzrRZRQFundReturn>();
}
