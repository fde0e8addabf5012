// qzrUISysLoginViewController: the page "手机号码验证" (message 10301) that hosts the
// mobile-number login form. It keeps the message held back for want of a system login; after
// a successful login it closes and replays that message (on a tablet only when it verifies a
// trading login; never for the service centre, never for ID 0); on disappearing it tells its delegate whether the login succeeded.
// The delegate is any object, called by name: "OnDealLoginSucc:wParam_:lParam_:",
// "OnDealLoginCancel:wParam_:lParam_:" (held ID, info, lParam) and
// "OnDealLoginSuccChangeToNine" (the delegate then closes the page itself).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "platform/ui/message_compose.h"
#include "shell/qzr_ui_sys_login_view.h"
#include "trade/qzr_trade_pending_message.h"

class qzrZJAccountInfo;

class qzrUISysLoginViewController : public QZRUIBaseViewController,
                                    public qzrUISysLoginViewDelegate,
                                    public ui::MessageComposeViewControllerDelegate {
public:
  static constexpr long kLoginToolbarTag = 6801;

  std::string className() const override { return "qzrUISysLoginViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Title (tablet: type 4096 with a close button; phone: 4097), the form below it (made once),
  // the page's number and account handed to it.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnReturnBack() override;
  bool responds(qzrOwnerOp op) const override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  unsigned supportedInterfaceOrientations() const override;

  // The form's success: close and replay, or leave it to the delegate.
  void OnLoginSucc() override;
  void OnLoginFail() {}
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController& composer,
                                                       ui::MessageComposeResult result) override;

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) { held_.set(msgID, info, lParam); }
  const qzrTradePendingMessage& heldMessage() const { return held_; }
  std::shared_ptr<sys::Object> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<sys::Object> d) { delegate_ = std::move(d); }
  bool bIsServer() const { return bIsServer_; }
  void setBIsServer(bool v) { bIsServer_ = v; }
  const std::string& nsMobileCode() const { return nsMobileCode_; }
  void setNsMobileCode(std::string v) { nsMobileCode_ = std::move(v); }
  const std::shared_ptr<qzrZJAccountInfo>& pCurZJAccount() const { return pCurZJAccount_; }
  void setPCurZJAccount(std::shared_ptr<qzrZJAccountInfo> v) { pCurZJAccount_ = std::move(v); }
  const std::shared_ptr<qzrUISysLoginView>& pLoginView() const { return pLoginView_; }

  // The hooks the hub and the trading login form call by name.
  static void registerHooks();

private:
  std::shared_ptr<qzrUISysLoginView> pLoginView_;
  qzrTradePendingMessage held_;
  std::weak_ptr<sys::Object> delegate_;
  bool bIsServer_ = false;
  std::string nsMobileCode_;
  std::shared_ptr<qzrZJAccountInfo> pCurZJAccount_;
};
