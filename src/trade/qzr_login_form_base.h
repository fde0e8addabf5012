// qzrLoginFormBase: what the trading login forms share (the trading login and the dedicated
// credit login): the tool-bar tags, a deleted list entry deleting its saved account, the
// removal of a server-listed account (209) with its answer, and one-shot steps that run
// on the main loop while the form lives.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/timer.h"
#include "trade/qzr_base_trade_view.h"

class qzrNewMSParse;
class qzrUIVCBaseView;
class qzrZJAccountInfo;

class qzrLoginFormBase : public qzrBaseTradeView, public qzrUIDroplistViewDelegate {
public:
  static constexpr double kAnswerStepDelay = 0.1;

  ~qzrLoginFormBase() override;

  virtual void OnRefreshData() = 0;
  virtual void OnLogin() = 0;
  virtual void OnAddAccount() = 0;
  virtual void OnDelAccount() = 0;

  // 6801 login (after the form's input check; YES also when it fails), 6802 refresh, 6803
  // nothing, 6805 add account, 6806 delete: YES; any other tag NO.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // A deleted entry of the account list: the saved-account index, then OnDelAccount.
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, int64_t index) override;

  using AccountList = std::vector<std::shared_ptr<qzrZJAccountInfo>>;
  // The saved-account list split: credit accounts (type beginning with "RZRQ" in any case)
  // and the others (also those without a type), each in list order.
  static void SplitSavedAccounts(AccountList& ordinary, AccountList& credit);

protected:
  // The form's page definition (null before it is made).
  virtual qzrUIVCBaseView* loginTable() const = 0;
  // Sends 209 for a server-listed record; nothing (NO) without its branch code, account or
  // account type.
  bool SendRemoveAccount(const qzrZJAccountInfo& record, uint16_t reqnoLimit);
  // A 209 answer: its message in a box titled "删除账号", the list again 0.1 s later.
  void TakeRemoveAnswer(qzrNewMSParse& answer);
  // Runs a step of the form once, seconds from now, while the form lives.
  template <class Form>
  void after(double seconds, void (Form::*step)()) {
    std::weak_ptr<Form> weak = std::static_pointer_cast<Form>(shared_from_this());
    schedule(seconds, [weak, step] {
      if (auto self = weak.lock()) ((*self).*step)();
    });
  }

private:
  void schedule(double seconds, std::function<void()> step);

  std::vector<std::shared_ptr<sys::Timer>> timers_;
};
