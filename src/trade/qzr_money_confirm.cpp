#include "trade/qzr_money_confirm.h"

#include <utility>

#include "trade/qzr_base_trade_view.h"

qzrMoneyConfirm::qzrMoneyConfirm(std::shared_ptr<qzrBaseTradeView> form, std::shared_ptr<QZRUIMessageBoxDelegate> answers,
                                 qzrMoneyKind kind, int64_t pageId)
    : form_(std::move(form)), answers_(std::move(answers)), kind_(kind), pageId_(pageId) {}

long qzrMoneyConfirm::answered(long index) {
  if (index != 0 || !form_ || !form_->RefuseAfterLoginEnd(kind_, pageId_)) return index;
  return 1;
}

void qzrMoneyConfirm::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  const long heard = answered(static_cast<long>(index));
  if (answers_) answers_->QZRUIMessageBox_clickedButtonAtIndex(box, heard);
}

void qzrMoneyConfirm::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  const long heard = answered(index);
  if (answers_) answers_->clickedButtonAtIndex(alert, heard);
}
