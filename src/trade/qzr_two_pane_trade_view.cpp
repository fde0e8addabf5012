/*
 * Keeps an order form on the left in step with a list on the right. A row tapped in the list
 * reaches DealSelectRow, which tells the outer owner and then loads the stock into the form.
 */
#include "trade/qzr_two_pane_trade_view.h"

#include <utility>

// Only hiding acts here; true changes nothing.
void qzrTwoPaneTradeView::ShowRightView(bool show) {
  if (show) return;
  bShowRight_ = false;
  if (auto* list = rightPane()) list->setHidden(true);
  // The width is set before setFrame, which is called with the unchanged frame to lay the panes
  // out again.
  pLeftWidth_ = kLeftWidth;
  setFrame(frame());
}

void qzrTwoPaneTradeView::OnRefresh() {
  qzrBaseTradeView::OnRefresh();
  if (pBaseView_) pBaseView_->OnRefresh();
  if (auto* list = rightPane()) list->OnRefresh();
}

void qzrTwoPaneTradeView::DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) {
  // Rejects -1, the value of a list without a stock code column.
  if (row.empty() || stockCodeIndex < 0 || stockCodeIndex >= static_cast<int64_t>(row.size())) return;
  if (auto owner = std::dynamic_pointer_cast<qzrTradeSearchViewOwner>(delegate())) owner->DealSelectRow(row, stockCodeIndex);
  if (!pBaseView_) return;
  const auto& cell = row[static_cast<std::size_t>(stockCodeIndex)];
  // Cleared before the new code is set, so the code is not wiped again.
  pBaseView_->ClearData();
  pBaseView_->setStockCode(cell ? cell->text : std::string());
  pBaseView_->OnRefresh();
}

void qzrTwoPaneTradeView::SetStockBySelectStock(const std::string& code, const std::string& name) {
  if (auto owner = std::dynamic_pointer_cast<qzrUIRightSearchDelegate>(delegate())) owner->SetStockBySelectStock(code, name);
}

void qzrTwoPaneTradeView::layoutLeftPane(gfx::Rect frame) {
  if (pBaseView_) {
    pBaseView_->setFrame(frame);
    return;
  }
  pBaseView_ = std::make_shared<qzrBaseTradeView>(frame);
  pBaseView_->setDelegate(weak_from_this());
  addSubview(pBaseView_);
}

void qzrTwoPaneTradeView::replaceLeftPane(std::shared_ptr<qzrBaseTradeView> form) {
  // The new form takes over the old one's frame; a null form just empties the pane.
  gfx::Rect old;
  if (pBaseView_) {
    old = pBaseView_->frame();
    pBaseView_->removeFromSuperview();
  }
  pBaseView_ = std::move(form);
  if (!pBaseView_) return;
  pBaseView_->setFrame(old);
  pBaseView_->setDelegate(weak_from_this());
  addSubview(pBaseView_);
}
