// The text-message registration: the numbers it sends to (settings), the composer and
// "sms:" link it uses, the view QZRSendMsgView (three buttons, each composing "8" to one
// service number) and its page QZRSendMsgViewController ("短信注册"; a 500 x 600 pop-over
// on a tablet, presented from its owner on a phone).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/message_compose.h"
#include "trade/qzr_base_trade_view.h"

class qzrUIVCBaseView;

// ---- settings: the registration service number used when the configuration has no
// "registnumber", and the three service numbers of the registration view (the
// configuration's "SMSServiceNumbers" array, entry by entry, else these).
std::string qzrBuiltInRegistNumber();
void qzrSetBuiltInRegistNumber(std::string number);
std::string qzrSmsServiceNumber(std::size_t index);
void qzrSetBuiltInSmsServiceNumbers(std::vector<std::string> numbers);

// The "sms:" link of a number: only "+" and the digits are kept, percent-escaped; nothing
// when no digit is left.
std::optional<std::string> qzrSmsLink(std::string_view number);
// A composer with the body "8" to the number, its delegate the presenter, presented modally
// (animated) by the presenter, or by the top page when the presenter cannot (a pop-over).
// NO when the platform has no composer or cannot send text.
bool qzrPresentSmsComposer(const std::shared_ptr<sys::Object>& presenter, const std::string& number);

class QZRSendMsgView : public qzrBaseTradeView, public qzrUIButtonDelegate, public ui::MessageComposeViewControllerDelegate {
public:
  static constexpr double kTipHeight = 40;
  static constexpr double kFormHeight = 330;
  static constexpr const char* kForm = "qzrUISendMsgSetting";
  static constexpr const char* kTip = "请编辑短信“8”发送到";

  QZRSendMsgView() = default;
  explicit QZRSendMsgView(gfx::Rect frame) : qzrBaseTradeView(frame) {}
  std::string className() const override { return "QZRSendMsgView"; }

  // The tip (10, 0, W - 20, 40) and the form (0, 40, W, 330), each made once; nothing for a
  // null or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // 4000, 4001 and 4002: the first, second and third service number.
  void OnButtonClick(qzrUIButton& button) override;
  // The composer when there is one, else the "sms:" link; "此设备不支持该功能！" when neither.
  void onSendMessage(const std::string& number);
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController&,
                                                       ui::MessageComposeResult) override {}

  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::shared_ptr<ui::Label>& lbTip() const { return lbTip_; }

private:
  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::shared_ptr<ui::Label> lbTip_;
};

class QZRSendMsgViewController : public QZRUIBaseViewController, public ui::MessageComposeViewControllerDelegate {
public:
  static constexpr double kPopoverWidth = 500;
  static constexpr double kPopoverHeight = 600;

  std::string className() const override { return "QZRSendMsgViewController"; }

  // Shows the page: on a tablet in a pop-over without arrow at the centre of the current
  // stack's top page (else the application's top page); on a phone presented by the owner,
  // which becomes its parent page.
  static void show(const std::shared_ptr<QZRSendMsgViewController>& page, const std::shared_ptr<sys::Object>& owner);

  void viewWillAppear(bool animated) override;
  // Title "短信注册" (tablet: type 4096 with a close button, no search bar; phone: 257), the
  // view below it, made once; the title bar in front.
  void LoadLayoutView() override;
  void OnPopSelf();
  void OnReturnBack() override;
  bool responds(qzrOwnerOp op) const override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // Dismisses the composer, whatever the result.
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController& composer,
                                                       ui::MessageComposeResult result) override;

  const std::shared_ptr<QZRSendMsgView>& pView() const { return pView_; }

private:
  std::shared_ptr<QZRSendMsgView> pView_;
};
