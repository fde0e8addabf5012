#include "trade/qzr_money_confirm.h"

#include <optional>
#include <utility>

#include "platform/ui/alert_view.h"
#include "trade/qzr_add_account_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_login_form_base.h"
#include "trade/qzr_trade_login_end.h"

namespace {

// What a question's receiver asks under: a confirmation's page (and its kind), or a trade
// form's own page; nothing for a receiver that is neither, or for the logins' own forms.
struct TradeQuestion {
  int64_t pageId = 0;
  std::optional<qzrMoneyKind> kind;
};

std::optional<TradeQuestion> tradeQuestionOf(const QZRUIMessageBoxDelegate* receiver) {
  if (const auto* confirm = dynamic_cast<const qzrMoneyConfirm*>(receiver))
    return TradeQuestion{confirm->pageId(), confirm->kind()};
  const auto* form = dynamic_cast<const qzrBaseTradeView*>(receiver);
  if (!form || dynamic_cast<const qzrLoginFormBase*>(form) || dynamic_cast<const qzrAddAccountView*>(form))
    return std::nullopt;
  return TradeQuestion{form->PageId(), std::nullopt};
}

// The question's login is off: it is closed.
bool tradeQuestionEnded(const std::optional<TradeQuestion>& question) {
  return question && !qzrTradeLoginIsOn(question->pageId);
}

// The cancel a box of type 3 reports: its second button.
constexpr long kTradeQuestionCancel = 1;

}  // namespace

qzrMoneyConfirm::qzrMoneyConfirm(std::shared_ptr<qzrBaseTradeView> form, std::shared_ptr<QZRUIMessageBoxDelegate> answers,
                                 qzrMoneyKind kind, int64_t pageId)
    : form_(std::move(form)), answers_(std::move(answers)), kind_(kind), pageId_(pageId) {}

long qzrMoneyConfirm::answered(long index) {
  if (index != 0 || !form_ || !form_->RefuseAfterLoginEnd(kind_, pageId_)) return index;
  return 1;
}

void qzrMoneyConfirm::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  const long heard = answered(static_cast<long>(index));
  if (answers_) answers_->QZRUIMessageBox_clickedButtonAtIndex(box, heard);
}

void qzrMoneyConfirm::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  const long heard = answered(index);
  if (answers_) answers_->clickedButtonAtIndex(alert, heard);
}

std::vector<qzrUnsentConfirmation> qzrTradeCloseQuestionsOfEndedLogins() {
  std::vector<qzrUnsentConfirmation> unsent;
  auto note = [&](const std::optional<TradeQuestion>& question) {
    if (question->kind) unsent.push_back({*question->kind, question->pageId});
  };
  // A phone's boxes: the box lets its receiver go when it hides, so the receiver is held here
  // to hear the cancel.
  for (const auto& box : std::vector(QZRUIMessageBox::openBoxes())) {
    auto receiver = box->m_pDelegate();
    const auto question = tradeQuestionOf(receiver.get());
    if (!tradeQuestionEnded(question)) continue;
    box->hide();
    receiver->QZRUIMessageBox_clickedButtonAtIndex(*box, kTradeQuestionCancel);
    note(question);
  }
  // A tablet's alerts: taken away without their click, and without the completion that holds
  // a confirmation's receiver until it is answered.
  for (const auto& shown : ui::Alerts::visible()) {
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown);
    auto receiver = alert ? std::dynamic_pointer_cast<QZRUIMessageBoxDelegate>(alert->delegate()) : nullptr;
    const auto question = tradeQuestionOf(receiver.get());
    if (!tradeQuestionEnded(question)) continue;
    alert->setCompletion({});
    alert->dismissWithClickedButtonIndex(kTradeQuestionCancel, false);
    receiver->clickedButtonAtIndex(*alert, kTradeQuestionCancel);
    note(question);
  }
  return unsent;
}
