/*
 * Stacks a date bar over a fund query list and copies the bar's two dates into the list before
 * each query. setFrame makes both children on the first non-empty frame, so OnRequestData and
 * OnSetData_NextData do nothing before that.
 */
#include "fund/qzr_fund_search_date_view.h"

#include <algorithm>

#include "fund/qzr_ui_fund_search_view.h"

void qzrFundSearchDateView::setFrame(gfx::Rect frame) {
  qzrBaseTradeView::setFrame(frame);
  if (frame.isEmpty()) return;
  const double width = frame.size.width;
  const gfx::Rect barFrame(0, 0, width, kBarHeight);
  if (!pDateView_) {
    pDateView_ = std::make_shared<qzrUIBaseDateView>();
    pDateView_->setPDelegate(weak_from_this());
    pDateView_->setNMsgType(nMsgType());
    addSubview(pDateView_);
  }
  pDateView_->setFrame(barFrame);
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrUIFundSearchView>();
    pSearchView_->setDelegate(weak_from_this());
    addSubview(pSearchView_);
  }
  // Handed over on each non-empty frame, so a page id changed after the list was made reaches it
  // at the next layout.
  pSearchView_->setNMsgType(nMsgType());
  // A frame 600 high leaves the list 560; one lower than the bar gives it height 0 instead of a
  // negative one.
  pSearchView_->setFrame(gfx::Rect(0, kBarHeight, width, std::max(0.0, frame.size.height - kBarHeight)));
  ShowTool(false);
}

void qzrFundSearchDateView::OnRequestData() {
  if (!pSearchView_ || !pDateView_) return;
  OnSetData_NextData(pDateView_->GetBegDate(), pDateView_->GetEndDate());
}

void qzrFundSearchDateView::OnSetData_NextData(const std::string& begin, const std::string& end) {
  if (!pSearchView_) return;
  pSearchView_->setNsBeginDate(begin);
  pSearchView_->setNsEndDate(end);
  pSearchView_->OnRequestData();
}
