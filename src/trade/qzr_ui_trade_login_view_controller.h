// qzrUITradeLogindViewController: the trading login page the hub's trade-login gate opens
// (page id 10401): a modal page on a phone, a 500 x 500 pop-over on a tablet. It hosts the
// login form, hands it the login type and the pending message, and on a phone with the
// bottom tool bar configured shows the "QZRToolTradeLogin" buttons.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_trade_pending_message.h"

class qzrTradeLoginView;

class qzrUITradeLogindViewController : public QZRUIBaseViewController {
public:
  qzrUITradeLogindViewController() = default;
  std::string className() const override { return "qzrUITradeLogindViewController"; }

  // Pop-over size 500 x 500, the layout, then the form's refresh.
  void viewWillAppear(bool animated) override;
  // Title by login type (type 1 "融资融券登录", else "交易登录"), title type 1 (a tablet:
  // 4096 with a close button, no search bar); the form below the title, made once.
  void LoadLayoutView() override;
  // Only on a phone with the configuration's bottom tool bar.
  void CreateToolBar() override;
  // The form first; what it does not take goes to the page base; 6819 then pops the stack.
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnMenuOK();
  void OnMenuRefresh();
  // Closes the top presented page of the current stack.
  void OnReturnBack() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  bool responds(qzrOwnerOp op) const override;

  // Keeps the pending message (and gives it to the form when there is one).
  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam);
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }
  bool bISHz() const { return bISHz_; }
  void setBISHz(bool v) { bISHz_ = v; }
  const std::shared_ptr<qzrTradeLoginView>& pTradeLoginView() const { return pTradeLoginView_; }

  // The hooks the hub calls by name: "setNLoginType:" and "setMsgID:MsgInfo:LPARAM:".
  static void registerHooks();

private:
  std::shared_ptr<qzrTradeLoginView> pTradeLoginView_;
  qzrTradePendingMessage pending_;
  int64_t nLoginType_ = 0;
  bool bISHz_ = false;
};
