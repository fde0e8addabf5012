/*
 * Runs the margin order page around one order form. The buy flag and the stock code should be set
 * before the first layout, through the hooks or the setters, because MakeForm and FormMade read
 * them only when the form is made. Tag 6804 asks the hub for the opposite order kind and passes
 * along the code now in the form.
 */
#include "margin/qzr_ui_rzrq_buy_sell_view_controller.h"

#include <utility>

#include "framework/qzr_stock_info.h"
#include "margin/qzr_rzrq_order_kinds.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"

void qzrUIRZRQBuySellViewController::viewDidAppear(bool animated) {
  qzrUIRZRQBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

std::string qzrUIRZRQBuySellViewController::FixedTitle(int64_t id) const {
  const qzrRZRQOrderKind* kind = qzrRZRQOrderKindOf(id);
  return kind ? kind->title : std::string();
}

std::shared_ptr<qzrRZRQBuySellView> qzrUIRZRQBuySellViewController::pRZRQBuySell() const {
  return std::dynamic_pointer_cast<qzrRZRQBuySellView>(pForm());
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQBuySellViewController::MakeForm() {
  auto form = std::make_shared<qzrRZRQBuySellView>();
  form->setBBuyFlag(bBuyFlag_);
  return form;
}

void qzrUIRZRQBuySellViewController::FormMade(qzrBaseTradeView& form) {
  // Without a code the new form is left as made and is not refreshed.
  if (CurStockCode_.empty()) return;
  form.setStockCode(CurStockCode_);
  form.OnRefresh();
}

bool qzrUIRZRQBuySellViewController::OnPageToolbarTag(ui::View& sender) {
  if (sender.tag() != kOppositeTag) return false;
  OnOpposite();
  return true;
}

void qzrUIRZRQBuySellViewController::OnOpposite() {
  const int64_t opposite = qzrRZRQOppositeId(nMsgType());
  // Zero means that the ID has no opposite kind, so no message is sent.
  if (opposite == 0) return;
  auto stock = qzrStockInfo::create();
  auto form = pRZRQBuySell();
  // The code comes from the form, not from CurStockCode_, so a code the user has changed there is
  // the one sent.
  stock->setStockCode(form ? form->CurStockCode() : std::string());
  oppositeStock_ = stock;
  qzrPageHub::OnMsg(opposite, sys::Param(stock), sys::Param());
}

void qzrUIRZRQBuySellViewController::qzrChangeMsgType(int64_t id, bool buy) {
  const std::string title = GetTitle(id);
  setNsTitle(title);
  setNMsgType(id);
  onSetQzrTitleView(title, TitleBarType());
  bBuyFlag_ = buy;
}

void qzrUIRZRQBuySellViewController::acquireInfo(const std::vector<std::string>& items) {
  // Item 0 is not read. A short list leaves the fields it lacks unchanged: two items set only the
  // contract number.
  if (items.size() > 1) contractNumber_ = items[1];
  if (items.size() > 2) repaymentAmount_ = items[2];
}

void qzrUIRZRQBuySellViewController::registerHooks() {
  using Page = qzrUIRZRQBuySellViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQBuySellViewController", "setCurStockCode:",
                               [](Page& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUIRZRQBuySellViewController", "setBBuyFlag:",
                               [](Page& page, const sys::Param& flag) { page.setBBuyFlag(flag.asInt() != 0); });
}
