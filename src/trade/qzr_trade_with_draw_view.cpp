/*
 * Cancels an order of the query list in two steps. The button runs checkWithDraw, which tests the
 * current row and hands its account and contract number to confirmWithDraw; that keeps them in
 * pending_ and shows the box. Either click callback then leads to OnWithDraw, which takes the
 * pending order and sends it, or drops the order.
 */
#include "trade/qzr_trade_with_draw_view.h"

#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "platform/ui/alert_view.h"

namespace {

int32_t withDrawIndexField(qzrNewMSParse& answer, const char* name) {
  const auto text = answer.GetByName(name);
  return text && !text->empty() ? static_cast<int32_t>(sys::intValue(*text)) : -1;
}

constexpr const char* kWithDrawTitle = "撤单提示";
constexpr const char* kWithDrawRefused = "该委托不可撤!";

}  // namespace

void qzrTradeWithDrawView::DealIndexData(qzrNewMSParse& answer) {
  nContactIDIndex_ = withDrawIndexField(answer, "ContactIndex");
  nMarketIndex_ = withDrawIndexField(answer, "marketIndex");
}

// Replaces the base version without calling it, so the fields added there are not sent from this
// list.
void qzrTradeWithDrawView::AddSearchInfo(sys::Value& request) {
  const int64_t id = nMsgType();
  if (id == 3805 || id == 12340) request["Direction"] = "1";
  if (id == 3907 || id == 13040) request["action_in"] = "1";
}

bool qzrTradeWithDrawView::OnToolbarMenuClick(ui::View* sender) {
  if (sender && sender->tag() == 6807) {
    checkWithDraw();
    return true;
  }
  return qzrTradeSearchView::OnToolbarMenuClick(sender);
}

void qzrTradeWithDrawView::checkWithDraw() {
  // Forgets any earlier order first, so a check that ends early leaves nothing to confirm.
  pending_.reset();
  const QZRGridRowPtr row = currentRow();
  if (!row) return;
  const auto contract = cellText(*row, nContactIDIndex_);
  if (!contract) return;
  const std::weak_ptr<QZRUIMessageBoxDelegate> none;
  // The cell already holds the "是" or "否" of DrawFlagText. Without a flag column the check passes.
  if (auto flag = cellText(*row, nDrawIndex()); flag && *flag != "是") {
    showMessageBox(*this, kWithDrawRefused, 0, 0, none, kWithDrawTitle);
    return;
  }
  // No contract number, or the row saying that nothing was found: no box (the list's own
  // handling does nothing for 6807).
  if (contract->empty() || *contract == "查无记录!") return;
  // Without the account column the cancel could not be sent: say so instead of confirming.
  const auto account = cellText(*row, nAccountIndex());
  if (!account) {
    showMessageBox(*this, kWithDrawRefused, 0, 0, none, kWithDrawTitle);
    return;
  }
  confirmWithDraw(Pending{*account, *contract});
}

void qzrTradeWithDrawView::confirmWithDraw(Pending order) {
  if (MoneyRequestBusy()) return;
  pending_ = std::move(order);
  ShowMoneyConfirm(qzrMoneyKind::Cancel, "确定要对该委托进行撤单处理么?", static_cast<int32_t>(kQzrWithDrawConfirmTag),
                   kWithDrawTitle, "", "");
}

std::optional<qzrTradeWithDrawView::Pending> qzrTradeWithDrawView::takePendingWithDraw() {
  // Moving from an optional leaves it engaged, hence the reset: a second click finds nothing and
  // sends no second cancel.
  std::optional<Pending> order = std::move(pending_);
  pending_.reset();
  return order;
}

void qzrTradeWithDrawView::OnWithDraw() {
  const std::optional<Pending> pending = takePendingWithDraw();
  if (!pending) return;
  const Pending& order = *pending;
  sys::Value request = sys::Value::object();
  // Account A1 and contract 77 give ",A1,77;".
  request["CommBatchEntrustInfo"] = "," + order.account + "," + order.contract + ";";
  SendMoneyRequest(qzrMoneyKind::Cancel, "120", std::move(request));
}

void qzrTradeWithDrawView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  if (box.tag() != kQzrWithDrawConfirmTag) return;
  // Button 0 confirms; any other one drops the order.
  if (index == 0) OnWithDraw();
  else pending_.reset();
}

void qzrTradeWithDrawView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() != kQzrWithDrawConfirmTag) return;
  if (index == 0) OnWithDraw();
  else pending_.reset();
}
