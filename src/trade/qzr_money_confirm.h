// qzrMoneyConfirm: the delegate of the box that confirms an order, cancel or transfer. The box
// holds it while open and it holds the form, so the customer's answer reaches the form even
// when the form's page closed meanwhile. The end of the login the form trades under takes the
// box away (qzrTradeCloseQuestionsOfEndedLogins); an OK that still comes after that end sends
// nothing: the customer is told the request was not sent and why, the client returns to the
// login, and the form hears the box answered as cancelled. Every other answer goes to the
// form as it came.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/qzr_message_box.h"
#include "trade/qzr_money_request.h"

class qzrBaseTradeView;

class qzrMoneyConfirm : public QZRUIMessageBoxDelegate {
public:
  // `form` is the form that sends the request from page `pageId`; `answers` its handler of
  // the box's answers.
  qzrMoneyConfirm(std::shared_ptr<qzrBaseTradeView> form, std::shared_ptr<QZRUIMessageBoxDelegate> answers,
                  qzrMoneyKind kind, int64_t pageId);

  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  qzrMoneyKind kind() const { return kind_; }
  int64_t pageId() const { return pageId_; }

private:
  // The index the form hears: cancel (1) for an OK after the login ended.
  long answered(long index);

  std::shared_ptr<qzrBaseTradeView> form_;
  std::shared_ptr<QZRUIMessageBoxDelegate> answers_;
  qzrMoneyKind kind_;
  int64_t pageId_;
};

// A confirmation closed with its login: what it would have sent, and the page it was asked
// on (whose login ended).
struct qzrUnsentConfirmation {
  qzrMoneyKind kind;
  int64_t pageId;
};

// The questions open on the screen (confirmations and other OK/cancel boxes) of trade forms
// whose login is off go: each box or alert is taken away and its form hears it answered as
// cancelled, so nothing is sent from it and it never comes back over the login. The logins'
// own forms and the add-account form keep theirs. Answers the confirmations closed (one
// each), for the customer to be told that they were not sent.
std::vector<qzrUnsentConfirmation> qzrTradeCloseQuestionsOfEndedLogins();
