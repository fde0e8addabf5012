#include "margin/qzr_ui_rzrq_search_view_controller.h"

#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_date_view_controller.h"

std::string qzrUIRZRQSearchViewController::FixedTitle(int64_t id) const {
  return QZRUIDateViewController::TitleForPage(id);
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQSearchViewController::MakeForm() {
  auto list = std::make_shared<qzrTradeSearchView>();
  list->setNsBeginDate(nsBeginDate_);
  list->setNsEndDate(nsEndDate_);
  return list;
}

void qzrUIRZRQSearchViewController::registerHooks() {
  using Page = qzrUIRZRQSearchViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQSearchViewController", "setNsBeginDate:",
                               [](Page& page, const sys::Param& date) { page.setNsBeginDate(date.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQSearchViewController", "setNsEndDate:",
                               [](Page& page, const sys::Param& date) { page.setNsEndDate(date.asText()); });
}
