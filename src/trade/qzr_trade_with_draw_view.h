// qzrTradeWithDrawView: the cancel list. A query list (today's cancellable orders 3805 and
// 12340, today's orders 3823 and 12341; the third-board list derives from it)
// with the cancel button 6807: the row is checked, confirmed in the box tagged 4369 and the
// order cancelled with action 120. The account and contract number are taken when the
// confirmation is shown, so a list refreshed before OK still cancels the order confirmed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/qzr_message_box.h"
#include "trade/qzr_trade_search_view.h"

inline constexpr int64_t kQzrWithDrawConfirmTag = 4369;

class qzrTradeWithDrawView : public qzrTradeSearchView, public QZRUIMessageBoxDelegate {
public:
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  qzrTradeWithDrawView() = default;
  std::string className() const override { return "qzrTradeWithDrawView"; }

  void DealIndexData(qzrNewMSParse& answer) override;
  void AddSearchInfo(sys::Value& request) override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  // Sends the cancel of the order confirmed (nothing when none is pending).
  virtual void OnWithDraw();

  int32_t nContactIDIndex() const { return nContactIDIndex_; }
  int32_t nMarketIndex() const { return nMarketIndex_; }
  const std::string& nMarketIndexName() const { return nMarketIndexName_; }

protected:
  struct Pending {
    std::string account, contract;
  };
  // The cancel check of the current row: the confirmation, "该委托不可撤!", or nothing.
  virtual void checkWithDraw();
  // Remembers the order and shows the confirmation (box 4369, "撤单提示").
  void confirmWithDraw(Pending order);
  // The order confirmed, taken (nothing when none is pending).
  std::optional<Pending> takePendingWithDraw();

private:
  int32_t nContactIDIndex_ = -1;
  int32_t nMarketIndex_ = -1;
  std::string nMarketIndexName_;
  std::optional<Pending> pending_;
};
