// qzrUIAddAccountViewController: the add-account page ("账号管理"). The hub opens it for
// 3842 and 10403 (pushed on the trading stack); the login form opens it over the login page
// (a pop-over on a tablet). It hosts the add-account form with the login type and the
// pending message it was given; the form's "账号登录" segment goes back to the login.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_trade_pending_message.h"

class qzrUIAddAccountViewController : public QZRUIBaseViewController, public qzrAddAccountOwner {
public:
  qzrUIAddAccountViewController() = default;
  std::string className() const override { return "qzrUIAddAccountViewController"; }

  void viewWillAppear(bool animated) override;
  // Title "账号管理", type 257 (a tablet: 4096 with a close button, no search bar); the form
  // fills the page below the title, made once with the login type, the page as delegate
  // and the pending message, then asks for the companies.
  void LoadLayoutView() override;
  // The page has no bottom tool bar.
  void CreateToolBar() override {}
  // Back to the login: on a tablet the login page this page took the place of shows again in
  // the pop-over; else the page is dismissed from the page that presented it, or popped from
  // its stack when it was pushed.
  void OnPopSelf() override;
  void OnReturnBack() override { OnPopSelf(); }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  bool responds(qzrOwnerOp op) const override;

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam);
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }
  const std::shared_ptr<qzrAddAccountView>& pAddAccountView() const { return pAddAccountView_; }
  // The login page whose pop-over this page took (tablet), kept until the page goes back to
  // it, with the message the login holds.
  void setReturnPage(std::shared_ptr<ui::ViewController> page) { returnPage_ = std::move(page); }
  const std::shared_ptr<ui::ViewController>& returnPage() const { return returnPage_; }

  // The hooks called by name: "setNLoginType:" and "setMsgID:MsgInfo:LPARAM:".
  static void registerHooks();

private:
  std::shared_ptr<qzrAddAccountView> pAddAccountView_;
  std::shared_ptr<ui::ViewController> returnPage_;
  qzrTradePendingMessage pending_;
  int64_t nLoginType_ = 0;
};
