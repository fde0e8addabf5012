// qzrChangePWView: the change-password form. The user picks the password kind (the trade
// password always; the funds and communication passwords where the configuration allows),
// types the old password and the new one twice, confirms, and the form sends action 112 on
// the trading link. After a trade or communication password change the current login ends
// and the user starts trading again from the login; a funds password change only reports
// success. The passwords reach only the request: the editors are emptied after each answer
// and when the page closes. The margin variant replaces the four virtual steps.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/param.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_confirm_box.h"

class qzrUIVCBaseView;

class qzrChangePWView : public qzrBaseTradeView,
                        public qzrUIButtonDelegate,
                        public qzrUIDroplistViewDelegate,
                        public qzrTradeConfirmBoxes {
public:
  // Tags of the page definition "qzrUITradeChangePW".
  static constexpr int64_t kKindList = 1000;
  static constexpr int64_t kOldPassword = 2000;
  static constexpr int64_t kNewPassword = 2001;
  static constexpr int64_t kNewPasswordAgain = 2002;
  static constexpr int64_t kChangeButton = 4000;
  // Box tags: the confirmation and the success box that leads to the new login.
  static constexpr int32_t kConfirmTag = 39321;
  static constexpr int32_t kReloginTag = 30583;
  static constexpr const char* kBoxTitle = "修改密码";

  qzrChangePWView() = default;
  ~qzrChangePWView() override;
  std::string className() const override { return "qzrChangePWView"; }

  // The form below the top edge, less the tablet trade tool bar while it shows; made once.
  void setFrame(gfx::Rect frame) override;
  // Empties the three password editors.
  void ClearData() override;
  void OnRequestData() override { OnSetPicker(); }
  void SetDefaultData() { OnSetPicker(); }
  // The kind list from the configuration, the trade password chosen.
  virtual void OnSetPicker();
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  // The input check; each failure shows its message and answers NO.
  bool CheckInputPW();
  // Closes the keyboard and asks for the confirmation.
  void Check();
  void OnButtonClick(qzrUIButton& button) override;
  // 6801: the check, then the confirmation; handled either way. Other tags: NO.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Sends 112.
  virtual void OnChangePW();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // After a change that needs a new login: the login of the page's kind ends and trading
  // starts again (the first tab on a tablet, the trading root on a phone).
  using qzrBaseTradeView::OnNeedLoginOut;
  virtual void OnNeedLoginOut(const sys::Param& ignored);
  // Logs the current record of a login type (0 ordinary, 1 credit) out.
  virtual void SetOutCurLoginAccount(int64_t loginType);

  // The PASSWORDTYPE sent for a kind ("1" trade "2", "2" funds "1", "3" communication "0").
  static std::string PasswordTypeForKind(int32_t kind);
  // Pages of the credit account: the request carries the credit token kind.
  static bool IsCreditPage(int64_t pageId) { return pageId == 3964 || pageId == 15018; }

  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::vector<std::string>& ayPWData() const { return ayPWData_; }
  const std::vector<std::string>& ayPWType() const { return ayPWType_; }
  int32_t nPWType() const { return nPWType_; }

protected:
  // What the credit variant changes: its kinds (names, codes, the kind chosen first), its
  // action, the PASSWORDTYPE it sends, whether it sends the credit token kind, and the kind
  // whose change keeps the sessions.
  void SetKinds(std::vector<std::string> names, std::vector<std::string> codes, int32_t initial);
  virtual std::string ChangeAction() const { return "112"; }
  virtual std::string PasswordTypeSent() const { return PasswordTypeForKind(nPWType_); }
  virtual bool SendsCreditToken() const { return IsCreditPage(nMsgType()); }
  virtual bool KeepsSessions() const { return nPWType_ == 2; }

  void OnConfirmed(int32_t tag) override;
  std::weak_ptr<QZRUIMessageBoxDelegate> boxDelegate();
  std::string editorText(int64_t tag) const;

private:
  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::vector<std::string> ayPWData_;
  std::vector<std::string> ayPWType_;
  int32_t nPWType_ = 1;
};
