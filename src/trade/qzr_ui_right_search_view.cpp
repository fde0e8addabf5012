/*
 * Picks the left form from a table keyed by page id and derives the frames of both panes from one
 * outer frame. setFrame places the left pane first, because the right pane starts where the left
 * one ends. The holdings list is made on the first setFrame; later calls only move, show or hide
 * it. SetLeftViewByPageType hands over a new form and does not itself touch the list.
 */
#include "trade/qzr_ui_right_search_view.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/image_ext.h"
#include "platform/gfx/color.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_search_view.h"

namespace {

enum class RightSearchLeftKind { Order, Bank, ThirdBoard };

// buy is read for the Order and ThirdBoard kinds only; in the Bank row its value has no effect.
struct RightSearchLeftRow {
  RightSearchLeftKind kind;
  bool buy;
  std::initializer_list<int64_t> ids;
};

// The left pane by page id.
const std::array<RightSearchLeftRow, 5> kRightSearchLeftPanes{{
    {RightSearchLeftKind::Order, true, {3803}},
    {RightSearchLeftKind::Order, false, {3804}},
    {RightSearchLeftKind::Bank, false, {3808, 3809, 3811}},
    {RightSearchLeftKind::ThirdBoard, true, {3901, 3903, 3905, 13010, 13012, 13014}},
    {RightSearchLeftKind::ThirdBoard, false, {3902, 3904, 3906, 13011, 13013, 13015}},
}};

}  // namespace

std::shared_ptr<qzrBaseTradeView> qzrUIRightSearchView::MakeLeftView(int64_t pageId) {
  for (const auto& row : kRightSearchLeftPanes) {
    // The ids of the rows do not overlap, so the first match is the only one: 3904 matches the
    // last row and gives a third-board form with the buy flag false. An id in no row ends in
    // nullptr.
    if (std::find(row.ids.begin(), row.ids.end(), pageId) == row.ids.end()) continue;
    std::shared_ptr<qzrBaseTradeView> form;
    switch (row.kind) {
      case RightSearchLeftKind::Order: {
        auto order = std::make_shared<qzrStockBuySellView>();
        order->setBBuyFlag(row.buy);
        form = order;
        break;
      }
      case RightSearchLeftKind::ThirdBoard: {
        auto order = std::make_shared<qzrSBTradeBuySellView>();
        order->setBBuyFlag(row.buy);
        form = order;
        break;
      }
      case RightSearchLeftKind::Bank: {
        auto bank = std::make_shared<qzrBankDealerView>();
        // The page id doubles as the transfer type, which is why one row can serve 3808, 3809 and
        // 3811.
        bank->setNTransferType(pageId);
        form = bank;
        break;
      }
    }
    form->setNMsgType(pageId);
    return form;
  }
  return nullptr;
}

void qzrUIRightSearchView::setFrame(gfx::Rect frame) {
  qzrBaseTradeView::setFrame(frame);
  layer().borderWidth = 1;
  if (auto image = imageQzrNamed("filetab-bg_shu.png")) layer().borderColor = gfx::Color::patternImage(image);
  ShowTool(false);
  const double bw = layer().borderWidth;
  const gfx::Size size = frame.size;
  // Both panes stay inside the border. With a border of 1, a left width of 320 and a frame of 1000
  // x 600, the left pane is (1, 1, 318, 598) and the right one starts at 319 with width 680,
  // ending at 999. The max calls keep a small frame from giving negative sizes.
  const gfx::Rect left(bw, bw, std::max(0.0, pLeftWidth() - 2 * bw), std::max(0.0, size.height - 2 * bw));
  layoutLeftPane(left);
  const gfx::Rect right(left.maxX(), bw, std::max(0.0, size.width - pLeftWidth()), std::max(0.0, size.height - 2 * bw));
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrTradeSearchView>();
    pSearchView_->setNMsgType(kHoldingsPage);
    pSearchView_->setDelegate(weak_from_this());
    pSearchView_->setFrame(right);
    pSearchView_->ShowTool(false);
    addSubview(pSearchView_);
    // The query is sent only on the call that makes the list, after its page id and delegate are
    // set, so resizing does not query again.
    pSearchView_->OnRequestData();
  } else {
    pSearchView_->setFrame(right);
    pSearchView_->ShowTool(false);
  }
  pSearchView_->setHidden(!bShowRight());
}

void qzrUIRightSearchView::SetLeftViewByPageType() { replaceLeftPane(MakeLeftView(nMsgType())); }

// Null until the first setFrame has made the list.
qzrBaseTradeView* qzrUIRightSearchView::rightPane() const { return pSearchView_.get(); }
