/*
 * Runs the bank transfer and bank balance forms, one view serving many numeric kinds that differ
 * in page definition, data source and request. The first usable frame picks the model for the
 * kind, builds the table and fills it; later choices in the drop-lists are written to that model
 * and refill what depends on them. A tap on OK goes through Check to a confirmation, and
 * OnConfirmed leads to doOK, which reads the fields again, has the model build the request and
 * sends it. Answers arrive in OnCommNotify, which stores amounts and shows them. The model sits in
 * one slot shared by all instances, so ChooseModelForKind has to run before the lists are filled.
 */
#include "trade/qzr_bank_dealer_view.h"

#include <algorithm>
#include <initializer_list>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/queue.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"
#include "framework/qzr_navigation.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_money_amount.h"
#include "trade/qzr_trade_busy_view.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

bool bankKindIn(int64_t kind, std::initializer_list<int64_t> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

constexpr double kBankRequeryDelay = 0.1;
// Row names for SetImageHidenFlag. Despite that method's name, false takes a row out of the form
// and true keeps it in.
constexpr const char* kBankRowFundAccount = "QZRZJZH";
constexpr const char* kBankRowAvailable = "QZRKYJE";
constexpr const char* kBankRowBankPassword = "QZRYHMM";
constexpr const char* kBankRowFundsPassword = "QZRZJMM";
constexpr const char* kBankRowOK = "QZRQD";

// The slot is a function-local static, made on first use and returned by reference so that
// SetCurrentModel can assign through it. Every form reads the same slot, and its shared_ptr keeps
// the model alive while it is current.
std::shared_ptr<qzrCardBankTransform>& bankCurrentModelSlot() {
  static std::shared_ptr<qzrCardBankTransform> model;
  return model;
}

// Gives null both for a null object and for an object of another type; callers treat either as
// having no model.
std::shared_ptr<qzrCardBankTransform> bankModelOf(const std::shared_ptr<sys::Object>& object) {
  return std::dynamic_pointer_cast<qzrCardBankTransform>(object);
}

// The kinds that query the balances at once (the forms that show 可用金额, 银行余额 too), and
// again 0.1 s after an answer.
bool bankQueriesOnOpen(int64_t kind) {
  return bankKindIn(kind, {3811, 3845, 3847, 3848, 3850, 3951, 3953, 12332, 12510, 12511, 12512, 12513, 15101, 15102});
}
// None of the kinds that query with 406 is in this set. That matters because the 406 answer also
// ends in answerWithMessage: a kind in both sets would query, answer and query again without end.
bool bankQueriesAfterAnswer(int64_t kind) { return bankKindIn(kind, {3845, 3847, 3848, 12510, 12511, 12513}); }
// The credit kinds that show 可用金额 show the credit account's funds (406).
bool bankShowsKYMoney(int64_t kind) { return bankKindIn(kind, {3951, 3953, 15101, 15102}); }

}  // namespace

// ---- kinds

bool qzrBankDealerView::IsBankToDealer(int64_t kind) { return bankKindIn(kind, {3808, 3847, 3950, 12330, 12510, 15100}); }
// The four direction tests (bank to dealer, dealer to bank, balance, between accounts) do not
// overlap. DefinitionForKind and doOK walk them as an if-chain, so a new kind belongs in exactly
// one of them.
bool qzrBankDealerView::IsDealerToBank(int64_t kind) { return bankKindIn(kind, {3809, 3848, 3951, 12331, 12511, 15101}); }
bool qzrBankDealerView::IsBalance(int64_t kind) { return bankKindIn(kind, {3811, 3850, 3953, 12332, 12512, 15102}); }
bool qzrBankDealerView::IsBetweenAccounts(int64_t kind) { return kind == 3845 || kind == 12513; }
// Cuts across the direction tests: 3847 is both bank to dealer and multi-account. It decides where
// the model comes from and whether the further accounts are asked for, not which form is shown.
bool qzrBankDealerView::IsMultiAccount(int64_t kind) {
  return bankKindIn(kind, {3845, 3847, 3848, 3850, 12510, 12511, 12512, 12513});
}

// The result goes straight to setTableConfig in setFrame, so a kind in none of the four groups
// gets an empty definition name.
std::string qzrBankDealerView::DefinitionForKind(int64_t kind) {
  if (IsBankToDealer(kind)) return "qzrUITradeBankDealer_NewVersion";
  if (IsDealerToBank(kind)) return "qzrUITradeDealerBank_NewVersion";
  if (IsBalance(kind)) return "qzrUITradeBankMoney_NewVersion";
  if (IsBetweenAccounts(kind)) return "qzrUITradeBankNeiZhuan_NewVersion";
  return {};
}

std::shared_ptr<qzrCardBankTransform> qzrBankDealerView::CurrentModel() { return bankCurrentModelSlot(); }

void qzrBankDealerView::SetCurrentModel(std::shared_ptr<qzrCardBankTransform> model) {
  bankCurrentModelSlot() = std::move(model);
}

// The first group takes the model of login record 0, the second that of record 1, and the
// multi-account kinds use record 0 with its further accounts. A missing record clears the slot,
// while a kind in no group leaves the slot as it was.
void qzrBankDealerView::ChooseModelForKind(int64_t kind) {
  if (bankKindIn(kind, {3808, 3809, 3811, 12330, 12331, 12332})) {
    auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    SetCurrentModel(record ? bankModelOf(record->pBDTranseInfo()) : nullptr);
  } else if (bankKindIn(kind, {3950, 3951, 3953, 15100, 15101, 15102})) {
    auto record = qzrJYLoginInfo::GetCurJYLoginInfo(1);
    SetCurrentModel(record ? bankModelOf(record->pBDTranseInfo()) : nullptr);
  } else if (IsMultiAccount(kind)) {
    auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    if (!record) {
      SetCurrentModel(nullptr);
      return;
    }
    auto more = bankModelOf(record->pMoreAccountTranseInfo());
    // The further accounts win only once they hold bank information; until then the login's own
    // model fills the form. This is why takeFurtherAccounts calls this method again after the
    // answer.
    SetCurrentModel(more && more->HaveBankInfo() ? more : bankModelOf(record->pBDTranseInfo()));
  }
}

// ---- layout

void qzrBankDealerView::setFrame(gfx::Rect frame) {
  // A null or empty frame reaches the base class only. The table is created once, so building it
  // waits for a frame with a real size.
  if (frame.isNull() || frame.isEmpty()) {
    qzrBaseTradeView::setFrame(frame);
    return;
  }
  qzrBaseTradeView::setFrame(frame);
  gfx::Rect area = bounds();
  if (auto bar = pTradeToolBar(); bar && !bar->isHidden()) area.size.height -= kTradeToolBarHeight;
  // Done on every usable layout, before the early return for an existing table, so the shared slot
  // points at this form's model again even if another form has changed it in between.
  ChooseModelForKind(nTransferType_);
  if (qzrTableView_) {
    qzrTableView_->setFrame(area);
    return;
  }
  qzrTableView_ = qzrUIVCBaseView::create(area);
  qzrTableView_->setQzrDelegate(weak_from_this());
  qzrTableView_->setTableConfig(DefinitionForKind(nTransferType_));
  // On a tablet the trade tool bar's OK confirms; the definition's own OK row would repeat it.
  if (ToolBarConfirms()) {
    qzrTableView_->SetImageHidenFlag(kBankRowOK, false);
    qzrTableView_->OnRefreshTableView();
  }
  addSubview(qzrTableView_);
  SetDefaultData();
  if (bankQueriesOnOpen(nTransferType_)) doQueryBalance();
  // SetDefaultData sets these flags only when the bank list shows a bank, so they are worked out
  // here once more from the model. The rows are rebuilt only on a difference, because
  // ShowOrHiddenPassControl(true) fills the whole form a second time.
  if (auto model = CurrentModel()) {
    const int64_t bank = model->IsShowBankPW(model->GetBankName(), nTransferType_) ? 1 : 0;
    const int64_t funds = model->IsShowFundPW(model->GetBankName(), nTransferType_) ? 1 : 0;
    if (bank != bNeedBankPW_ || funds != bNeedFundPW_) {
      bNeedBankPW_ = bank;
      bNeedFundPW_ = funds;
      ShowOrHiddenPassControl(true);
    }
  }
  // Comes last: the form is already filled from the model at hand, and the answer refills it
  // through takeFurtherAccounts.
  if (IsMultiAccount(nTransferType_)) askFurtherAccounts();
}

void qzrBankDealerView::didMoveToWindow() {
  qzrBaseTradeView::didMoveToWindow();
  // Leaving the window (the page closed): no typed password stays in the editors.
  if (!window()) ClearData();
}

// ---- filling

void qzrBankDealerView::SetDefaultData() {
  if (!qzrTableView_) return;
  auto model = CurrentModel();
  // Currencies come first because the bank list is filtered by the model's currency. The currency
  // shown has to be in the model before LoadListData(0) runs, or the banks of another currency
  // would be listed.
  LoadListData(1);
  const std::string currency = qzrTableView_->getComBoxText(kQzrBankCurrencyList);
  if (model && !currency.empty()) model->SetMoneyType(currency);
  LoadListData(0);
  const std::string bank = qzrTableView_->getComBoxText(kQzrBankBankList);
  if (model && !bank.empty()) {
    model->SetBank(bank);
    bNeedBankPW_ = model->IsShowBankPW(bank, nTransferType_) ? 1 : 0;
    bNeedFundPW_ = model->IsShowFundPW(bank, nTransferType_) ? 1 : 0;
    // Must pass false: with true, ShowOrHiddenPassControl would call this method again and the two
    // would recurse without end.
    ShowOrHiddenPassControl(false);
  }
  if (IsBetweenAccounts(nTransferType_)) {
    LoadListData(5);
    LoadListData(6);
    // The form opens on a transfer it can make: never from an account to itself.
    moveOffAccount(kQzrBankInAccountList, GetFundAccount(qzrTableView_->getComBoxText(kQzrBankOutAccountList)));
  }
  std::optional<std::string> account;
  if (model) account = model->getAccountByBank(qzrTableView_->getComBoxText(kQzrBankBankList), model->GetMoneyTypeName());
  // A bank list without fund accounts (the login's own): the login's fund account is the one
  // the money moves on, and the one whose amount the form shows.
  if (!account && model && !qzrCardBankTransform::IsCreditKind(nTransferType_)) {
    if (auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0); record && !record->nsFundAccount().empty())
      account = record->nsFundAccount();
  }
  // An account is found only by way of a model, in both lookups above, so the model needs no null
  // check inside this branch.
  if (account) {
    model->setSFundAccount(*account);
    qzrTableView_->setLabelText(*account, kQzrBankFundAccount);
  } else {
    qzrTableView_->setLabelText("", kQzrBankFundAccount);
  }
  showKnownAvailable();
}

// Shows an amount that an earlier answer already brought, without sending anything. When none is
// known the label is left alone, so a refill does not blank a figure already on screen.
void qzrBankDealerView::showKnownAvailable() {
  auto model = CurrentModel();
  if (!model || !qzrTableView_) return;
  if (bankShowsKYMoney(nTransferType_)) {
    if (!nsKYMoney_.empty()) qzrTableView_->setLabelText(nsKYMoney_, kQzrBankAvailable);
    return;
  }
  const std::string account = IsBetweenAccounts(nTransferType_)
                                  ? GetFundAccount(qzrTableView_->getComBoxText(kQzrBankOutAccountList))
                                  : model->GetFundAccount();
  if (account.empty()) return;
  if (auto known = model->getAvailableVolumeByAccount(account, model->GetMoneyTypeName()); known && !known->empty())
    qzrTableView_->setLabelText(*known, kQzrBankAvailable);
}

// Unlike showKnownAvailable, this overwrites the label even when nothing is known: an account
// without an amount shows "0", and the credit kinds show nsKYMoney_ even if it is still empty. The
// figure of the previously shown bank therefore does not stay beside the new one.
void qzrBankDealerView::setAvailableFromAccount(qzrCardBankTransform& model, const std::string& account) {
  // Between accounts the amount is the paying account's, shown with it (updateAvailableVolume).
  if (IsBetweenAccounts(nTransferType_)) return;
  if (bankShowsKYMoney(nTransferType_)) {
    qzrTableView_->setLabelText(nsKYMoney_, kQzrBankAvailable);
    return;
  }
  qzrTableView_->setLabelText(model.getAvailableVolumeByAccount(account, model.GetMoneyTypeName()).value_or("0"),
                              kQzrBankAvailable);
}

// The list codes are 0 for banks, 1 for currencies, 5 for receiving accounts and 6 for paying
// accounts; other codes are ignored. Without a model that has bank information the method returns
// early and leaves the list and its text as they are.
void qzrBankDealerView::LoadListData(int list) {
  auto model = CurrentModel();
  if (!qzrTableView_ || !model || !model->HaveBankInfo()) return;
  if (list != 0 && list != 1 && list != 5 && list != 6) return;
  const std::string currency = model->GetMoneyTypeName();
  const auto currencyBanks = model->GetBankListByMoney(currency);

  std::vector<std::string> items;
  int64_t tag = 0;
  int64_t accountIndex = 0;
  // For banks and currencies this points at a member, so the position survives between loads. For
  // the account lists it points at a local 0, so nothing is remembered for them.
  int64_t* remembered = &accountIndex;
  // Lists 5 and 6 both fill ayAccount_ from the same source. That is why moveOffAccount can search
  // this one vector for either side.
  std::vector<std::string>* target = &ayAccount_;
  if (list == 0) {
    items = currencyBanks ? *currencyBanks : model->saBankList();
    tag = kQzrBankBankList;
    remembered = &nBankTypeIndex_;
    target = &ayBank_;
  } else if (list == 1) {
    items = model->saMoneyType();
    tag = kQzrBankCurrencyList;
    remembered = &nMoneyTypeIndex_;
    target = &ayMoney_;
  } else {
    tag = list == 5 ? kQzrBankInAccountList : kQzrBankOutAccountList;
    // With banks known for the currency, the accounts are collected bank by bank, and the loop
    // below labels them: account 8001 of bank ABC becomes "(8001)ABC". Without them the plain
    // account list is used and entries stay bare. GetFundAccount reads both forms back.
    if (currencyBanks) {
      for (const std::string& bank : *currencyBanks)
        if (auto account = model->getAccountByBank(bank, currency)) items.push_back(*account);
    } else {
      items = model->saAccountList();
    }
  }

  target->clear();
  // The list's selection shows its item: it is handed the position of the item shown, so the
  // chosen bank stays shown (the remembered index only when nothing was shown).
  int64_t handed = *remembered;
  int64_t shownAt = -1;
  bool noneChosen = true;
  std::string chosenBank = model->GetBankName();
  for (std::string item : items) {
    if (item.empty()) continue;
    if ((list == 5 || list == 6) && currencyBanks) {
      for (const std::string& bank : *currencyBanks) {
        if (model->getAccountByBank(bank, currency) == item) {
          item = "(" + item + ")" + bank;
          break;
        }
      }
    }
    // Counts the entries kept, not those read. Empty items are skipped, so for the items "", "A",
    // "B" the entry "A" has position 0, which matches the vector handed to the drop-list.
    const int64_t position = static_cast<int64_t>(target->size());
    target->push_back(item);
    // A bank already in the model switches off the fallbacks further down. The bank list then
    // looks for that bank by name, while the other lists set no text here and rely on the index
    // passed to setComBoxData after the loop.
    if (!chosenBank.empty()) {
      noneChosen = false;
      if (list == 0 && item == chosenBank) {
        shownAt = position;
        qzrTableView_->setComBoxText(item, tag);
        model->SetBank(item);
        if (auto account = model->getAccountByBank(item, currency)) {
          model->setSFundAccount(*account);
          qzrTableView_->setLabelText(*account, kQzrBankFundAccount);
          setAvailableFromAccount(*model, *account);
        } else {
          setAvailableFromAccount(*model, "");
        }
      }
    } else if (list == 0 && *remembered >= 0 && *remembered == position) {
      shownAt = position;
      qzrTableView_->setComBoxText(item, tag);
      model->SetBank(item);
      noneChosen = false;
      chosenBank = item;
    }
    // Gets past this test only while nothing is chosen and the model had no bank. The first
    // non-empty item is then taken, and each branch below clears noneChosen, so later items are
    // just added to the list.
    if (!noneChosen) continue;
    shownAt = position;
    if (list == 1 && *remembered >= 0 && *remembered == position) {
      qzrTableView_->setComBoxText(item, tag);
      noneChosen = false;
    } else if (list == 6) {
      qzrTableView_->setComBoxText(item, tag);
      model->SetOutFundAccount(GetFundAccount(item));
      noneChosen = false;
    } else {
      nBankTypeIndex_ = 0;
      nMoneyTypeIndex_ = 0;
      qzrTableView_->setComBoxText(item, tag);
      noneChosen = false;
      handed = 0;
    }
  }
  // The shown position wins, then the remembered one, and never less than 0: shownAt 2 hands over
  // 2, while shownAt -1 with a remembered -1, as after takeFurtherAccounts resets it, hands over
  // 0.
  qzrTableView_->setComBoxData(*target, *target, shownAt >= 0 ? shownAt : std::max<int64_t>(handed, 0), tag);
  // An empty list also loses its old text. Check and doOK test these texts for emptiness, so a
  // stale entry would pass as a valid choice.
  if (target->empty()) qzrTableView_->setComBoxText("", tag);
}

// Turns the two password flags into visible or hidden rows. For transfers between accounts it
// returns at once, even with reload set. Callers pass true when the bank has changed and the
// account and amount have to follow.
void qzrBankDealerView::ShowOrHiddenPassControl(bool reload) {
  if (!qzrTableView_ || IsBetweenAccounts(nTransferType_)) return;
  // The multi-account kinds such as 3847 are in neither list, so their forms keep both the account
  // and the amount row. The balance kinds listed second lose only the account row.
  if (bankKindIn(nTransferType_, {3808, 3809, 3950, 3951, 12330, 12331, 15100, 15101})) {
    qzrTableView_->SetImageHidenFlag(kBankRowFundAccount, false);
    qzrTableView_->SetImageHidenFlag(kBankRowAvailable, false);
  } else if (bankKindIn(nTransferType_, {3811, 3953, 12332, 15102})) {
    qzrTableView_->SetImageHidenFlag(kBankRowFundAccount, false);
  }
  qzrTableView_->SetImageHidenFlag(kBankRowBankPassword, bNeedBankPW_ != 0);
  qzrTableView_->SetImageHidenFlag(kBankRowFundsPassword, bNeedFundPW_ != 0);
  qzrTableView_->OnRefreshTableView();
  if (reload) SetDefaultData();
}

// Acts only if the list with this tag currently shows the given account, and then moves it to the
// first entry with a different one. With entries "(1)A" and "(2)B", choosing 2 on one side while
// the other shows 2 moves the other to "(1)A". The model is updated along with the text. If there
// is no other account, the list stays where it is.
void qzrBankDealerView::moveOffAccount(int64_t tag, const std::string& account) {
  if (!qzrTableView_ || account.empty() || GetFundAccount(qzrTableView_->getComBoxText(tag)) != account) return;
  auto model = CurrentModel();
  for (std::size_t i = 0; i < ayAccount_.size(); ++i) {
    const std::string other = GetFundAccount(ayAccount_[i]);
    if (other == account) continue;
    qzrTableView_->setComBoxData(ayAccount_, ayAccount_, static_cast<int64_t>(i), tag);
    qzrTableView_->setComBoxText(ayAccount_[i], tag);
    if (model && tag == kQzrBankInAccountList) model->SetInFundAccount(other);
    if (model && tag == kQzrBankOutAccountList) model->SetOutFundAccount(other);
    return;
  }
}

// ---- the further fund accounts

void qzrBankDealerView::askFurtherAccounts() {
  auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  if (!record || awaitsAccounts_) return;
  // Answered once for this login: the lists come from that answer.
  if (record->pMoreAccountTranseInfo()) {
    tellWhenFewerThanTwo();
    return;
  }
  // The flag and the wait panel are set before asking, so a result handed over from inside Ask
  // would still find them and take them down. The flag also keeps a second question from starting
  // while one is open.
  awaitsAccounts_ = true;
  showAccountsWait(true);
  // The answer can arrive after the page has closed. The weak pointer does not keep the form
  // alive, and a late answer is then dropped.
  std::weak_ptr<qzrBankDealerView> weak = std::static_pointer_cast<qzrBankDealerView>(shared_from_this());
  qzrMoreAccountsQuery::Ask(record, [weak](const qzrMoreAccountsQuery::Result& result) {
    if (auto self = weak.lock()) self->takeFurtherAccounts(result);
  });
}

void qzrBankDealerView::takeFurtherAccounts(const qzrMoreAccountsQuery::Result& result) {
  // Lowered for every outcome, so a failed question does not lock the form. For transfers between
  // accounts, Check then asks again on the next tap if the record still has no answer.
  awaitsAccounts_ = false;
  showAccountsWait(false);
  switch (result.outcome) {
    case qzrMoreAccountsQuery::Outcome::Answered:
      // The model has to be chosen again before refilling: the answer may have given the record
      // its further accounts, and the slot still holds the model picked before it.
      ChooseModelForKind(nTransferType_);
      if (qzrTableView_) {
        // The lists of the answer's accounts and banks, chosen afresh, with their amounts.
        nBankTypeIndex_ = -1;
        nMoneyTypeIndex_ = -1;
        SetDefaultData();
        if (bankQueriesOnOpen(nTransferType_)) doQueryBalance();
      }
      tellWhenFewerThanTwo();
      return;
    case qzrMoreAccountsQuery::Outcome::LoginEnded: return;
    case qzrMoreAccountsQuery::Outcome::Refused:
      showText(result.message.empty() ? kQzrBankAccountsUnknown : result.message);
      return;
    case qzrMoreAccountsQuery::Outcome::NotSent:
    case qzrMoreAccountsQuery::Outcome::NotAnswered: showText(kQzrBankAccountsUnknown); return;
  }
}

void qzrBankDealerView::showAccountsWait(bool show) {
  // The panel is found by its tag instead of being kept in a member, so showing it twice adds only
  // one. The search can return this view itself if it bears the tag, and removing that would take
  // the whole form off the screen.
  ui::View* found = viewWithTag(kQzrBankAccountsWaitTag);
  if (found == this) found = nullptr;
  if (!show) {
    if (found) found->removeFromSuperview();
    return;
  }
  if (found) return;
  // Over the whole form: nothing is chosen or confirmed from lists about to change.
  auto panel = std::make_shared<qzrTradeBusyView>(kQzrBankAccountsAsking);
  panel->setTag(kQzrBankAccountsWaitTag);
  addSubview(panel);
  panel->layoutSubviews();
}

void qzrBankDealerView::tellWhenFewerThanTwo() {
  if (!IsBetweenAccounts(nTransferType_) || ayAccount_.size() >= 2) return;
  // Told once the page is laid out and on the screen, not from inside its layout.
  std::weak_ptr<qzrBankDealerView> weak = std::static_pointer_cast<qzrBankDealerView>(shared_from_this());
  // The count and the window are tested again when the block runs, since by then the lists may
  // have been refilled or the page closed.
  sys::Queue::main()->async([weak] {
    if (auto self = weak.lock(); self && self->window() && self->ayAccount_.size() < 2) self->showText(kQzrBankTwoAccountsNeeded);
  });
}

// Takes the text inside the first pair of brackets: for "(8001)ABC" the brackets are at 0 and 5,
// which gives "8001". Text without brackets, with empty ones or with the closing one first comes
// back whole, so bare account entries work too.
std::string qzrBankDealerView::GetFundAccount(const std::string& text) {
  const auto open = text.find('(');
  const auto close = text.find(')');
  if (open == std::string::npos || close == std::string::npos || close <= open + 1) return text;
  return text.substr(open + 1, close - open - 1);
}

// Runs after a 194 answer and after a choice in either account list. Between accounts, the amount
// belongs to the paying account, and the model's fund account stands in while no paying account is
// set.
void qzrBankDealerView::updateAvailableVolume() {
  auto model = CurrentModel();
  if (!model || !qzrTableView_) return;
  std::string account = model->GetFundAccount();
  const std::string currency = model->GetMoneyTypeName();
  if (IsBetweenAccounts(nTransferType_)) {
    if (model->GetOutFundAccount().empty()) model->SetOutFundAccount(account);
    account = model->GetOutFundAccount();
    // The paying list shows the account only as one of its own entries: an account the
    // lists do not hold (none known, or a partial row) is no entry to offer, and its amount is
    // not shown beside a list that does not name it.
    const std::string entry = "(" + account + ")" + model->GetBankNameByAccount(account).value_or("");
    // The labelled form is tried before the bare account, the two shapes LoadListData can produce.
    // The first one found in ayAccount_ is shown.
    bool offered = false;
    for (const std::string& text : {entry, account})
      if (!offered && !account.empty() && std::find(ayAccount_.begin(), ayAccount_.end(), text) != ayAccount_.end()) {
        qzrTableView_->setComBoxText(text, kQzrBankOutAccountList);
        offered = true;
      }
    if (!offered) return;
  }
  const auto available = model->getAvailableVolumeByAccount(account, currency);
  if (available && !available->empty()) qzrTableView_->setLabelText(*available, kQzrBankAvailable);
}

// The text is read back from the table by the list's tag; the index is only remembered for the
// currency and bank lists. The model is updated before any refill, because LoadListData picks the
// bank and currency from the model.
void qzrBankDealerView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  auto model = CurrentModel();
  if (!model || !qzrTableView_) return;
  const int64_t tag = sys::intValue(list.qzrtagcode());
  const std::string text = qzrTableView_->getComBoxText(tag);
  switch (tag) {
    case kQzrBankCurrencyList:
      nMoneyTypeIndex_ = index;
      model->SetMoneyType(text);
      // A new currency changes which banks, accounts and amounts apply, so the whole form is
      // filled again.
      SetDefaultData();
      break;
    case kQzrBankBankList:
      nBankTypeIndex_ = index;
      model->SetBank(text);
      bNeedBankPW_ = model->IsShowBankPW(text, nTransferType_) ? 1 : 0;
      bNeedFundPW_ = model->IsShowFundPW(text, nTransferType_) ? 1 : 0;
      ShowOrHiddenPassControl(true);
      break;
    // 资金内转: the other side moves off the account chosen.
    case kQzrBankInAccountList:
      model->SetInFundAccount(GetFundAccount(text));
      moveOffAccount(kQzrBankOutAccountList, GetFundAccount(text));
      updateAvailableVolume();
      break;
    case kQzrBankOutAccountList:
      model->SetOutFundAccount(GetFundAccount(text));
      moveOffAccount(kQzrBankInAccountList, GetFundAccount(text));
      updateAvailableVolume();
      break;
    default:
      break;
  }
}

// ---- checks and requests

std::string qzrBankDealerView::checkTitle() const {
  if (auto localized = qzrLocalizedFunctionName(nTransferType_); localized && !localized->empty()) return *localized;
  if (IsBankToDealer(nTransferType_)) return "银行转证券";
  if (IsDealerToBank(nTransferType_)) return "证券转银行";
  if (nTransferType_ == 3845) return "资金内转";
  return {};
}

void qzrBankDealerView::showText(const std::string& text) {
  // The empty delegate means nobody is told when the box closes; it only informs.
  showMessageBox(*this, text, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
}

// The amount is decimal text of two decimals at most, above 0.001 (so at least 0.01).
bool qzrBankDealerView::amountUsable(const std::string& text) {
  // Shows its own message on failure, so callers simply return. Text that does not parse and
  // amounts below 1 cent are refused: 0.01 passes and 0 does not.
  const auto amount = qzrMoneyAmount::fromText(text);
  if (!amount || amount->cents() < 1) {
    showText("输入金额无效，请重新输入!");
    return false;
  }
  return true;
}

// Validates and asks for confirmation, but sends no transfer itself. While a money request is
// still running, a tap does nothing. The order counts: waiting for the accounts is tested before
// the lists are judged, since their contents may still change.
void qzrBankDealerView::Check() {
  auto model = CurrentModel();
  if (!model || !qzrTableView_ || MoneyRequestBusy()) return;
  const bool between = IsBetweenAccounts(nTransferType_);
  // Between accounts there is no bank to choose, so the text is left empty here and the bank test
  // below is skipped for that kind.
  const std::string bank = between ? std::string() : qzrTableView_->getComBoxText(kQzrBankBankList);
  const std::string currency = qzrTableView_->getComBoxText(kQzrBankCurrencyList);
  const std::string amount = qzrTableView_->GetEidtorText(kQzrBankAmount).value_or("");
  // The accounts are still being asked: the lists are about to change.
  if (awaitsAccounts_) {
    showText(kQzrBankAccountsAsking);
    return;
  }
  // 资金内转 without an answer of the accounts (the question failed): asked again, and the
  // customer sees the wait.
  if (between) {
    if (auto record = qzrJYLoginInfo::GetCurJYLoginInfo(0); record && !record->pMoreAccountTranseInfo()) {
      askFurtherAccounts();
      // If the question has already come back by now, the checks go on with whatever the lists
      // hold.
      if (awaitsAccounts_) return;
    }
  }
  // Money moves between two of the customer's fund accounts: with fewer listed there is
  // nothing to move it between.
  if (between && ayAccount_.size() < 2) {
    showText(kQzrBankTwoAccountsNeeded);
    return;
  }
  // Without a bank or a currency nothing could be sent: say so before the confirmation.
  if (!between && bank.empty()) {
    showText("请选择转账银行!");
    return;
  }
  if (currency.empty()) {
    showText("请选择币种!");
    return;
  }
  // Balance queries carry no amount, so the amount is tested only for the three transfer
  // directions.
  const bool transfer = IsBankToDealer(nTransferType_) || IsDealerToBank(nTransferType_) || between;
  if (transfer && !amountUsable(amount)) return;
  // Between accounts both accounts are needed: a confirmation without one could send nothing.
  if (between && qzrTableView_->getComBoxText(kQzrBankOutAccountList).empty()) {
    showText("转出账号不能为空！");
    return;
  }
  if (between && qzrTableView_->getComBoxText(kQzrBankInAccountList).empty()) {
    showText("转入账号不能为空！");
    return;
  }
  std::string text;
  if (between) {
    text = sys::sprintf("转账币种: %@\r\n转出账号: %@\r\n转入账号: %@\r\n转账金额: %@\r\n\r\n确认操作？", currency,
                        qzrTableView_->getComBoxText(kQzrBankOutAccountList),
                        qzrTableView_->getComBoxText(kQzrBankInAccountList), amount);
  } else if (IsBalance(nTransferType_)) {
    text = sys::sprintf("查询币种: %@\r\n查询银行: %@\r\n\r\n确认操作？", currency, bank);
  } else {
    text = sys::sprintf("转账币种: %@\r\n转账银行: %@\r\n转账金额: %@\r\n\r\n确认操作？", currency, bank, amount);
  }
  // The tag comes back in OnConfirmed, which starts doOK for this tag only.
  ShowMoneyConfirm(IsBalance(nTransferType_) ? qzrMoneyKind::BankQuery : qzrMoneyKind::Transfer, text, kQzrBankConfirmTag,
                   checkTitle(), "", "");
}

void qzrBankDealerView::OnConfirmed(int32_t tag) {
  if (tag == kQzrBankConfirmTag) doOK();
}

// Reads the fields again and repeats the checks instead of relying on the values Check saw.
// Everything is put into the model first, because the MakeStr calls get only the request to fill
// and take the rest from the model.
void qzrBankDealerView::doOK() {
  auto model = CurrentModel();
  if (!model || !qzrTableView_) return;
  const bool between = IsBetweenAccounts(nTransferType_);
  if (!between) {
    const std::string bank = qzrTableView_->getComBoxText(kQzrBankBankList);
    // The lists may have been loaded anew since the confirmation: what is gone is asked for.
    if (bank.empty()) return showText("请选择转账银行!");
    model->SetBank(bank);
  }
  const std::string currency = qzrTableView_->getComBoxText(kQzrBankCurrencyList);
  if (currency.empty()) return showText("请选择币种!");
  model->SetMoneyType(currency);
  model->SetTransferType(nTransferType_);
  const std::string amountText = qzrTableView_->GetEidtorText(kQzrBankAmount).value_or("");
  const bool transfer = IsBankToDealer(nTransferType_) || IsDealerToBank(nTransferType_) || between;
  if (transfer && !amountUsable(amountText)) return;
  // A balance query has no usable amount text and falls back to a default amount; for transfers
  // amountUsable has already made sure the text parses.
  model->SetTransferVolume(qzrMoneyAmount::fromText(amountText).value_or(qzrMoneyAmount()));
  model->SetBankPassword(qzrTableView_->GetEidtorText(kQzrBankBankPassword).value_or(""));
  model->SetDealerPassword(qzrTableView_->GetEidtorText(kQzrBankFundsPassword).value_or(""));

  sys::Value request = sys::Value::object();
  std::optional<std::string> action;
  if (IsBankToDealer(nTransferType_)) {
    // Blanked before the request is built, so text left in the editor is not sent to a bank that
    // asks for no password.
    if (!model->IsShowBankPW(model->GetBankName())) model->SetBankPassword("");
    action = model->MakeStrBankToDealer(&request);
  } else if (IsDealerToBank(nTransferType_)) {
    // The bank password goes only to a bank whose flag asks for it this way.
    if (!model->IsShowBankPW(model->GetBankName(), nTransferType_)) model->SetBankPassword("");
    action = model->MakeStrDealerToBank(&request);
  } else if (IsBalance(nTransferType_)) {
    action = model->MakeStrQueryBalance(&request);
  } else if (between) {
    const std::string out = qzrTableView_->getComBoxText(kQzrBankOutAccountList);
    if (out.empty()) {
      showText("转出账号不能为空！");
      return;
    }
    if (const std::string account = GetFundAccount(out); !account.empty()) model->SetOutFundAccount(account);
    const std::string in = qzrTableView_->getComBoxText(kQzrBankInAccountList);
    if (in.empty()) {
      showText("转入账号不能为空！");
      return;
    }
    if (const std::string account = GetFundAccount(in); !account.empty()) model->SetInFundAccount(account);
    action = model->MakeStrZiJinNeiZhuan(&request);
  }
  // No action means the kind fits none of the branches or the model built no request; nothing is
  // sent then, and no message is shown.
  if (!action) return;
  if (qzrCardBankTransform::IsCreditKind(nTransferType_)) request["tokentype"] = "1";
  SendMoneyRequest(IsBalance(nTransferType_) ? qzrMoneyKind::BankQuery : qzrMoneyKind::Transfer, *action,
                   std::move(request));
}

void qzrBankDealerView::OnMoneyLinkBack(qzrMoneyKind) {
  // Queries at once, without the delay that answerWithMessage uses.
  if (bankQueriesAfterAnswer(nTransferType_)) doQueryBalance();
}

// Sent directly, without confirmation, because it only reads amounts. Most kinds use action 194,
// which brings amounts by account and currency; the credit kinds use 406, which brings a single
// figure. OnCommNotify tells the answers apart by these numbers.
void qzrBankDealerView::doQueryBalance() {
  sys::Value request = sys::Value::object();
  request["StartPos"] = "0";
  request["MaxCount"] = "10";
  request["Volume"] = "10";
  request["Reqno"] = nextReqno();
  std::string action = "194";
  if (bankShowsKYMoney(nTransferType_)) {
    request["tokentype"] = "1";
    action = "406";
  }
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, request);
}

// Empties the amount and both passwords. It runs on closing the page, on a login end, on an error
// and after an answer, so a further attempt has to be typed in again.
void qzrBankDealerView::ClearData() {
  if (!qzrTableView_) return;
  for (int64_t tag : {kQzrBankAmount, kQzrBankBankPassword, kQzrBankFundsPassword})
    qzrTableView_->setEditorText("", std::nullopt, tag, false);
}

bool qzrBankDealerView::OnToolbarMenuClick(ui::View* sender) {
  // The same tag is handled in OnButtonClick, and both routes end in Check. Returning true reports
  // the tap as handled.
  if (sender && sender->tag() == 6801) {
    Check();
    return true;
  }
  return false;
}

void qzrBankDealerView::OnButtonClick(qzrUIButton& button) {
  const int64_t tag = sys::intValue(button.qzrtagcode());
  if (tag == kQzrBankOK || tag == 6801) {
    Check();
  } else if (tag == 6802) {
    if (auto nav = qzrCurrentNavigationController()) nav->popViewControllerAnimated(false);
  }
}

// ---- answers

void qzrBankDealerView::answerWithMessage(qzrNewMSParse& answer) {
  // Common end for answers that are not a 194 or an error: show the message, empty the fields,
  // then refresh the amounts for the kinds that ask for it. The timer holds a weak pointer, as the
  // page may close before it fires.
  if (auto message = answer.GetErrorMessage(); message && !message->empty()) showText(*message);
  ClearData();
  if (!bankQueriesAfterAnswer(nTransferType_)) return;
  std::weak_ptr<qzrBankDealerView> weak = std::static_pointer_cast<qzrBankDealerView>(shared_from_this());
  sys::Timer::once(sys::Queue::main(), kBankRequeryDelay, [weak] {
    if (auto self = weak.lock()) self->doQueryBalance();
  });
}

// The order of the tests matters: answers not accepted are dropped first, then a login end, then
// errors, and only after that is the action looked at. A failed 194 or 406 thus leaves the stored
// amounts untouched.
std::optional<uint64_t> qzrBankDealerView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !AcceptAnswer(*answer)) return 0;
  const int errorNo = answer->GetErrorNo();
  if (TakeLoginEnd(*answer)) {
    ClearData();
    return 0;
  }
  if (errorNo < 0) {
    if (auto message = answer->GetErrorMessage(); message && !message->empty()) showText(*message);
    ClearData();
    return 0;
  }
  const int action = answer->GetAction();
  auto model = CurrentModel();
  if (action == 406) {
    // The answer itself names the column that holds the amount. If that is missing, empty or
    // negative, the label shows "0.0" and no row is read.
    const int64_t index = sys::intValue(answer->GetByName("ZJKYINDEX").value_or("-1"));
    if (answer->GetByName("ZJKYINDEX").value_or("").empty() || index < 0) {
      if (qzrTableView_) qzrTableView_->setLabelText("0.0", kQzrBankAvailable);
      return 0;
    }
    // Rows too short for the column are skipped. Each later row overwrites the one before, so the
    // last row that reaches the column supplies the figure kept in nsKYMoney_ for later refills.
    for (const auto& row : answer->GetArrayByName("Grid")) {
      if (static_cast<int64_t>(row.size()) <= index) continue;
      nsKYMoney_ = row[static_cast<std::size_t>(index)];
      if (qzrTableView_) qzrTableView_->setLabelText(nsKYMoney_, kQzrBankAvailable);
    }
    answerWithMessage(*answer);
    return 0;
  }
  if (action == 194) {
    if (!model) return 0;
    // Old amounts go first, so an account missing from this answer does not keep its previous
    // figure.
    model->ClearAvailableVolumeData();
    auto column = [&](const char* name) -> int64_t {
      const std::string text = answer->GetByName(name).value_or("");
      // A column the answer does not name becomes -1, which the test below catches before it could
      // be used as an index.
      return text.empty() ? -1 : sys::intValue(text);
    };
    // Between accounts the usable column; else the available one, or the usable one
    // when the answer names no available column.
    int64_t amountColumn = column("USABLEINDEX");
    // With USABLEINDEX 3 and AVAILABLEINDEX 4, a transfer between accounts reads column 3 and the
    // other kinds read column 4. If AVAILABLEINDEX is empty, they all read column 3.
    if (!IsBetweenAccounts(nTransferType_) && !answer->GetByName("AVAILABLEINDEX").value_or("").empty())
      amountColumn = column("AVAILABLEINDEX");
    const int64_t accountColumn = column("FUNDACCOUNTINDEX");
    const int64_t currencyColumn = column("CURRENCYINDEX");
    if (amountColumn < 0 || accountColumn < 0 || currencyColumn < 0) return 0;
    const auto rows = answer->GetArrayByName("Grid");
    // Starts at 1, so row 0 is not taken as an amount. A row must reach all three columns: with 4
    // cells the last index is 3, so an amount column of 4 skips it.
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const auto& row = rows[r];
      const auto size = static_cast<int64_t>(row.size());
      if (size <= amountColumn || size <= accountColumn || size <= currencyColumn) continue;
      model->AddAvailableVolume(row[static_cast<std::size_t>(accountColumn)], row[static_cast<std::size_t>(currencyColumn)],
                                row[static_cast<std::size_t>(amountColumn)]);
    }
    updateAvailableVolume();
    return 0;
  }
  // Answers to any other action, such as the transfers sent by doOK, end here with their message.
  answerWithMessage(*answer);
  return 0;
}
