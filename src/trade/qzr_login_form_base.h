// qzrLoginFormBase: what the trading login forms share (the trading login and the dedicated
// credit login): the login on its way (qzrLoginRequest: one at a time, 登 录 disabled
// meanwhile, given up and told when no answer comes within the client's request time-out or
// its link is lost), the tool-bar tags, 删除账号 asking first as the account list's ⊗ does, a
// deleted list entry deleting its saved account, the removal of a server-listed account (209)
// with its answer, and one-shot steps that run on the main loop while the form lives.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/timer.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_login_request.h"

// The account list and the login button (登 录) of both login forms' page definitions.
inline constexpr int64_t kQzrTradeLoginAccount = 1000;
inline constexpr int64_t kQzrTradeLoginButton = 4000;

class qzrNewMSParse;
class qzrUIVCBaseView;
class qzrZJAccountInfo;

class qzrLoginFormBase : public qzrBaseTradeView, public qzrUIDroplistViewDelegate {
public:
  static constexpr double kAnswerStepDelay = 0.1;

  qzrLoginFormBase();
  ~qzrLoginFormBase() override;

  virtual void OnRefreshData() = 0;
  virtual void OnLogin() = 0;
  virtual void OnAddAccount() = 0;
  virtual void OnDelAccount() = 0;

  // 6801 login (after the form's input check; YES also when it fails), 6802 refresh, 6803
  // nothing, 6805 add account, 6806 delete (AskDelAccount): YES; any other tag NO.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // 删除账号: the account list asks its own question about the chosen account, as its ⊗
  // does, and OnDelAccount runs only on OK; without a chosen account OnDelAccount says so.
  void AskDelAccount();
  // A deleted entry of the account list: the saved-account index, then OnDelAccount.
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, int64_t index) override;

  using AccountList = std::vector<std::shared_ptr<qzrZJAccountInfo>>;
  // The saved-account list split: credit accounts (type beginning with "RZRQ" in any case)
  // and the others (also those without a type), each in list order.
  static void SplitSavedAccounts(AccountList& ordinary, AccountList& credit);

  // Whether a login of the form is on its way: sent, neither answered nor given up.
  bool loginInFlight() const { return login_.onItsWay(); }
  // The link failed (event 8): a login on its way is given up.
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;

protected:
  // Sends the login `action` (100 or 104) with its fields, numbered here, through the form's
  // qzrLoginRequest: nothing while a login of the form is on its way (false); a send the link
  // does not take is told (false). While the login is on its way 登 录 is disabled; once it is
  // given up (no answer within kQzrRequestTimeout, or its link lost: the customer told) 登 录
  // takes a tap again.
  bool SendLogin(std::string_view action, sys::Value fields, uint16_t reqnoLimit);
  // For an answer of a login action (100, 104): true when it answers the login on its way,
  // which is then over; false for any other, also the late answer of a login given up (the
  // customer was told then): such an answer makes no login.
  bool TakeLoginAnswer(qzrNewMSParse& answer);
  // 登 录 enabled unless a login is on its way or LoginHeld().
  void UpdateLoginButton();
  // A login made whose continuation has not run yet: 登 录 stays disabled.
  virtual bool LoginHeld() const { return false; }

  // The form's page definition (null before it is made).
  virtual qzrUIVCBaseView* loginTable() const = 0;
  // Sends 209 for a server-listed record; nothing (NO) without its branch code, account or
  // account type. The record is kept until the answer.
  bool SendRemoveAccount(const std::shared_ptr<qzrZJAccountInfo>& record, uint16_t reqnoLimit);
  // A 209 answer the form takes (the server removed the account): its message in a box
  // titled "删除账号", the account forgotten on the device too, the list again 0.1 s later.
  // A refusal is shown by the answer rule and the account stays.
  void TakeRemoveAnswer(qzrNewMSParse& answer);
  // Removes a saved account from the list and from its store (the list is shown again by
  // the caller).
  virtual void ForgetSavedAccount(const std::shared_ptr<qzrZJAccountInfo>& record) = 0;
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
  // The account whose removal (209) is waiting for its answer.
  std::shared_ptr<qzrZJAccountInfo> removing_;
  qzrLoginRequest login_;
};
