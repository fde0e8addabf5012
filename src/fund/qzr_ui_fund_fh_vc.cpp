/*
 * Supplies the dividend-mode page with its form, gives typed access to that form, and registers
 * the hook through which a stock record can be handed to the page by name.
 */
#include "fund/qzr_ui_fund_fh_vc.h"

#include <utility>

#include "framework/qzr_stock_info.h"
#include "fund/qzr_ui_fund_fh_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

std::shared_ptr<qzrFundBaseTradeView> qzrUIFundFHVC::MakeForm() { return std::make_shared<qzrUIFundFHView>(); }

// The cast gives null when the base holds no form or one of another type.
std::shared_ptr<qzrUIFundFHView> qzrUIFundFHVC::pFundFhView() const {
  return std::dynamic_pointer_cast<qzrUIFundFHView>(pForm());
}

void qzrUIFundFHVC::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFundFHVC>("qzrUIFundFHVC", "setPStock:", [](qzrUIFundFHVC& page, const sys::Param& stock) {
    page.setPStock(stock.asObject<qzrStockInfo>());
  });
}
