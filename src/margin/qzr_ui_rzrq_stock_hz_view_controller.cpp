/*
 * Once the base page has laid itself out, asks the transfer form for its data, if it exists.
 */
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"

void qzrUIRZRQStockHzViewController::viewDidLoad() {
  qzrUIRZRQBaseViewController::viewDidLoad();
  if (auto form = pStockHzView()) form->OnRequestData();
}

std::shared_ptr<qzrRZRQStockHzView> qzrUIRZRQStockHzViewController::pStockHzView() const {
  return std::dynamic_pointer_cast<qzrRZRQStockHzView>(pForm());
}
