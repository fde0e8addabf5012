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
  const gfx::Rect left(bw, bw, std::max(0.0, pLeftWidth_ - 2 * bw), std::max(0.0, size.height - 2 * bw));
  if (!pBaseView_) {
    pBaseView_ = std::make_shared<qzrBaseTradeView>(left);
    pBaseView_->setDelegate(weak_from_this());
    addSubview(pBaseView_);
  } else {
    pBaseView_->setFrame(left);
  }
  const gfx::Rect right(left.maxX(), bw, std::max(0.0, size.width - pLeftWidth_), std::max(0.0, size.height - 2 * bw));
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrTradeSearchView>();
    pSearchView_->setNMsgType(kHoldingsPage);
    pSearchView_->setDelegate(weak_from_this());
    pSearchView_->setFrame(right);
    pSearchView_->ShowTool(false);
    addSubview(pSearchView_);
    pSearchView_->OnRequestData();
  } else {
    pSearchView_->setFrame(right);
    pSearchView_->ShowTool(false);
  }
  pSearchView_->setHidden(!bShowRight_);
}

void qzrUIRightSearchView::SetLeftViewByPageType() {
  gfx::Rect old;
  if (pBaseView_) {
    old = pBaseView_->frame();
    pBaseView_->removeFromSuperview();
    pBaseView_.reset();
  }
  pBaseView_ = MakeLeftView(nMsgType());
  if (!pBaseView_) return;
  pBaseView_->setFrame(old);
  pBaseView_->setDelegate(weak_from_this());
  addSubview(pBaseView_);
}

void qzrUIRightSearchView::ShowRightView(bool show) {
  if (show) return;
  bShowRight_ = false;
  if (pSearchView_) pSearchView_->setHidden(true);
  pLeftWidth_ = kLeftWidth;
  setFrame(frame());
}

void qzrUIRightSearchView::OnRefresh() {
  qzrBaseTradeView::OnRefresh();
  if (pBaseView_) pBaseView_->OnRefresh();
  if (pSearchView_) pSearchView_->OnRefresh();
}

void qzrTwoPaneSelectRow(const std::shared_ptr<sys::Object>& owner, qzrBaseTradeView* form, const QZRGridRow& row,
                         int64_t stockCodeIndex) {
  if (row.empty() || stockCodeIndex < 0 || stockCodeIndex >= static_cast<int64_t>(row.size())) return;
  if (auto taker = std::dynamic_pointer_cast<qzrTradeSearchViewOwner>(owner)) taker->DealSelectRow(row, stockCodeIndex);
  if (!form) return;
  const auto& cell = row[static_cast<std::size_t>(stockCodeIndex)];
  form->ClearData();
  form->setStockCode(cell ? cell->text : std::string());
  form->OnRefresh();
}

void qzrTwoPaneSelectStock(const std::shared_ptr<sys::Object>& owner, const std::string& code, const std::string& name) {
  if (auto taker = std::dynamic_pointer_cast<qzrUIRightSearchDelegate>(owner)) taker->SetStockBySelectStock(code, name);
}

void qzrUIRightSearchView::DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) {
  qzrTwoPaneSelectRow(delegate(), pBaseView_.get(), row, stockCodeIndex);
}

void qzrUIRightSearchView::SetStockBySelectStock(const std::string& code, const std::string& name) {
  qzrTwoPaneSelectStock(delegate(), code, name);
}
