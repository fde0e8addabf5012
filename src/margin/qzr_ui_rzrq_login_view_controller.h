// qzrUIRZRQLoginViewController: the page of the dedicated credit login form. It keeps the
// held message and hands it to the form when the form is made; titled "融资融券登录" (a close
// button on a tablet); with the configuration's bottom tool bar it shows the set
// "QZRToolTradeLogin".
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_trade_pending_message.h"

class qzrRZRQLoginView;

class qzrUIRZRQLoginViewController : public QZRUIBaseViewController {
public:
  static constexpr int32_t kPadTitleType = 4097;
  static constexpr int32_t kPhoneTitleType = 257;

  std::string className() const override { return "qzrUIRZRQLoginViewController"; }

  // The base, the layout, then the form's account list.
  void viewWillAppear(bool animated) override;
  // Title, the form below the title bar (made once), the title bar in front, the tool bar.
  void LoadLayoutView() override;
  // Only with the configuration's bottom tool bar: the set "QZRToolTradeLogin".
  void CreateToolBar() override;
  // The form first, then the base page.
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnMenuOK();
  void OnMenuRefresh();
  // The close button: closes the presented page.
  void OnReturnBack() override;
  bool responds(qzrOwnerOp op) const override;

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam);
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }
  const std::shared_ptr<qzrRZRQLoginView>& pLoginView() const { return pLoginView_; }

  // "setMsgID:MsgInfo:LPARAM:" by name.
  static void registerHooks();

private:
  std::shared_ptr<qzrRZRQLoginView> pLoginView_;
  qzrTradePendingMessage pending_;
};
