/*
 * Puts a fund form and a query list side by side, both looked up by page id in one table.
 * SetLeftViewByPageType creates the form by its class name, setFrame makes the list once and
 * divides the width, and OnRequestData fills the form before the list asks.
 */
#include "fund/qzr_fund_search_view.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "fund/qzr_fund_base_trade_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "platform/sys/class_registry.h"

namespace {

struct FundSplitRow {
  std::initializer_list<int64_t> ids;
  const char* leftClass;
  int64_t listPage;  // 0: the list keeps the id it has (none: it asks nothing)
};

// The form and the list by page id.
const std::array<FundSplitRow, 6> kFundSplitRows{{
    {{4001, 12710}, "qzrUIFundTradeRGSGView", 4066},
    {{4002, 12711}, "qzrUIFundTradeRGSGView", 4067},
    {{4003, 12712}, "qzrUIFundTradeRGSGView", 4011},
    {{4004, 4005, 4006, 12720, 12721, 12722}, "qzrUIFundCNTradeView", 3822},
    {{4014, 12715}, "qzrUIFundKHView", 0},
    {{4015, 12713}, "qzrUIFundFHView", 0},
}};

// Gives a pointer into the constant table, or null for an id in no row. For example 4005 finds the
// fourth row: qzrUIFundCNTradeView with list page 3822.
const FundSplitRow* fundSplitRow(int64_t pageId) {
  for (const auto& row : kFundSplitRows)
    if (std::find(row.ids.begin(), row.ids.end(), pageId) != row.ids.end()) return &row;
  return nullptr;
}

}  // namespace

std::string qzrFundSearchView::LeftClassFor(int64_t pageId) {
  const FundSplitRow* row = fundSplitRow(pageId);
  return row ? row->leftClass : "";
}

int64_t qzrFundSearchView::ListPageFor(int64_t pageId) {
  const FundSplitRow* row = fundSplitRow(pageId);
  return row ? row->listPage : 0;
}

void qzrFundSearchView::setFrame(gfx::Rect frame) {
  qzrBaseTradeView::setFrame(frame);
  if (frame.isEmpty()) return;
  ShowTool(false);
  const gfx::Size size = frame.size;
  const gfx::Rect left(0, 0, pLeftWidth(), size.height);
  layoutLeftPane(left);
  if (!pFundSearch_) {
    pFundSearch_ = std::make_shared<qzrUIFundSearchView>();
    pFundSearch_->setDelegate(weak_from_this());
    addSubview(pFundSearch_);
  }
  // A 0 fails this test, so for 4014 or an id outside the table the list's own id is not
  // overwritten.
  if (const int64_t listPage = ListPageFor(nMsgType())) pFundSearch_->setNMsgType(listPage);
  // The list gets the width the form leaves; a frame narrower than the left pane gives 0, not a
  // negative width.
  pFundSearch_->setFrame(gfx::Rect(left.maxX(), 0, std::max(0.0, size.width - pLeftWidth()), size.height));
  pFundSearch_->setHidden(!bShowRight());
}

void qzrFundSearchView::SetLeftViewByPageType() {
  const std::string className = LeftClassFor(nMsgType());
  // An id without a form never reaches the registry. The cast also gives null when the created
  // object is no qzrBaseTradeView, and the left pane is then replaced with null.
  auto form = className.empty()
                  ? nullptr
                  : std::dynamic_pointer_cast<qzrBaseTradeView>(sys::ClassRegistry::shared().create(className));
  if (form) form->setNMsgType(nMsgType());
  replaceLeftPane(std::move(form));
}

void qzrFundSearchView::OnRequestData() {
  // A left pane that is missing or not a qzrFundBaseTradeView is passed over, and the list still
  // asks.
  if (auto* form = dynamic_cast<qzrFundBaseTradeView*>(pBaseView().get())) form->SetDefaultData();
  if (pFundSearch_) pFundSearch_->OnRequestData();
}

qzrBaseTradeView* qzrFundSearchView::rightPane() const { return pFundSearch_.get(); }
