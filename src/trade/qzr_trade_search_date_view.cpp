/*
 * Stacks a date bar above a query list and hands the chosen dates down to that list. The first
 * setFrame makes both children and later calls resize them; before it, requests and tool-bar
 * clicks do nothing. The range comes from the bar in OnRequestData and from the arguments in
 * OnSetData_NextData.
 */
#include "trade/qzr_trade_search_date_view.h"

#include <algorithm>

qzrTradeSearchDateView::~qzrTradeSearchDateView() = default;

void qzrTradeSearchDateView::setFrame(gfx::Rect frame) {
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect b = bounds();
  const gfx::Rect barFrame(0, 0, b.size.width, kBarHeight);
  if (!pDateView_) {
    pDateView_ = std::make_shared<qzrUIBaseDateView>();
    // weak_from_this is empty until a shared_ptr owns the form, so setFrame must not be called
    // from a constructor.
    pDateView_->setPDelegate(weak_from_this());
    pDateView_->setNMsgType(nMsgType());
    pDateView_->setFrame(barFrame);
    addSubview(pDateView_);
  } else {
    pDateView_->setFrame(barFrame);
  }
  const gfx::Rect listFrame(0, barFrame.maxY(), b.size.width, std::max(0.0, b.size.height - kBarHeight));
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrTradeSearchView>();
    pSearchView_->setNMsgType(nMsgType());
    pSearchView_->setDelegate(weak_from_this());
    pSearchView_->setFrame(listFrame);
    addSubview(pSearchView_);
  } else {
    pSearchView_->setFrame(listFrame);
  }
  // Repeated on each call, so a message type changed after the list was made still reaches it.
  pSearchView_->setNMsgType(nMsgType());
  // The list shows its own tablet tool bar.
  ShowTool(false);
}

void qzrTradeSearchDateView::OnRequestData() {
  if (!pSearchView_ || !pDateView_) return;
  pSearchView_->setNsBeginDate(pDateView_->GetBegDate());
  pSearchView_->setNsEndDate(pDateView_->GetEndDate());
  pSearchView_->OnRequestData();
}

void qzrTradeSearchDateView::OnSetData_NextData(const std::string& begin, const std::string& end) {
  if (!pSearchView_) return;
  pSearchView_->setNsBeginDate(begin);
  pSearchView_->setNsEndDate(end);
  pSearchView_->OnRequestData();
}

bool qzrTradeSearchDateView::OnToolbarMenuClick(ui::View* sender) {
  return pSearchView_ && pSearchView_->OnToolbarMenuClick(sender);
}
