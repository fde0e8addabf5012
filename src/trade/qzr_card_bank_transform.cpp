/*
 * Keeps what a login answer tells about the customer's banks, currencies and fund accounts, and
 * turns a chosen transfer or query into request fields. An answer fills lists, which keep the
 * order and spelling received, and maps keyed by upper-cased names. Choosing a bank or currency
 * looks up its number, and a MakeStr method writes the choices into the caller's value and answers
 * the action. The kind in nQuestType_ selects the action and some of the fields. Filling begins by
 * wiping everything but that kind, so choices, passwords and amounts belong after it.
 */
#include "trade/qzr_card_bank_transform.h"

#include <cstddef>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/text.h"

namespace {

// Kinds named by the password rules: bank to securities, securities to bank, bank balance.
constexpr int64_t kQzrBankToDealerKinds[] = {3808, 3847, 3950, 12330, 12510, 15100};
// The three lists run in step: 3808, 3809 and 3811 belong together, as do 3847, 3848 and 3850
// (multi-account) and 3950, 3951 and 3953 (credit). No kind stands in two of them, so the password
// rules may test them in any order. A new family of pages needs its kind in each list.
constexpr int64_t kQzrDealerToBankKinds[] = {3809, 3848, 3951, 12331, 12511, 15101};
constexpr int64_t kQzrBalanceKinds[] = {3811, 3850, 3953, 12332, 12512, 15102};
// Under the older rule a bank's flag is read as a number for these kinds only.
constexpr int64_t kQzrOldRuleNumericFlagKinds[] = {3808, 3847, 3850, 3950, 12330, 12510, 12511, 12512, 15100};
// History requests of these kinds carry no ACCOUNT.
constexpr int64_t kQzrHistoryWithoutAccountKinds[] = {3810, 12363};

// Taking the array by reference lets N be deduced, so a list can grow without a count to keep in
// step.
template <std::size_t N>
bool qzrBankKindIn(const int64_t (&kinds)[N], int64_t kind) {
  for (int64_t k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

// Without an existing configuration this answers false, and the newer, digit-based password rules
// apply.
bool qzrBankOldRule() {
  const auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bOldDFCGPWShow();
}

// Every name goes through this before it is stored as a key or looked up, so "icbc" and "ICBC"
// find the same entry. A lookup that skips it would miss names containing lower-case letters.
std::string qzrBankKey(std::string_view name) { return sys::toUpper(name); }

// The key of the amount maps: account and currency joined by "|" (the account alone
// without a currency), upper-cased.
std::string qzrVolumeKey(std::string_view account, std::string_view money) {
  // Account "a12" with currency "usd" gives "A12|USD", and without a currency "A12". The two are
  // separate entries: an amount stored with a currency is not found by the account alone.
  std::string key(account);
  if (!money.empty()) {
    key += '|';
    key += money;
  }
  return sys::toUpper(key);
}

// An entry whose text is empty counts as absent, so callers have one "not known" case to handle.
std::optional<std::string> qzrBankMapText(const qzrCardBankTransform::TextMap& map, std::string_view name) {
  const auto it = map.find(qzrBankKey(name));
  if (it == map.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> qzrBankMapList(const qzrCardBankTransform::ListMap& map,
                                                       std::string_view name) {
  const auto it = map.find(qzrBankKey(name));
  if (it == map.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// "Add if the key has no non-empty value yet" of the two amount maps.
bool qzrAddVolume(qzrCardBankTransform::TextMap& map, std::string_view account, std::string_view money,
                  std::string_view volume) {
  // False means only that the account or the amount was empty. Adding "100" and then "200" under
  // one key answers true both times and keeps "100".
  if (account.empty() || volume.empty()) return false;
  auto& slot = map[qzrVolumeKey(account, money)];
  if (slot.empty()) slot = volume;
  return true;
}

// Items are appended without looking for repeats. Two rows naming the same bank and currency put
// the pair in twice, so a list read back may hold an item more than once.
bool qzrAppendToList(qzrCardBankTransform::ListMap& map, std::string_view key, std::string_view item) {
  if (key.empty() || item.empty()) return false;
  map[qzrBankKey(key)].emplace_back(item);
  return true;
}

// The sign is tested before the cast to an unsigned size; an index outside the list gives nothing
// instead of reading past its end.
std::optional<std::string> qzrBankListItem(const std::vector<std::string>& list, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(index)];
}

// A column number named by an answer field: nothing when the field is absent or empty.
std::optional<int> qzrAnswerColumn(const qzrNewMSParse& answer, std::string_view field) {
  // Absent stays distinct from column 0, so each caller decides: FillFromLoginAnswer puts in a
  // default, FillFromMoreAccountsAnswer leaves the column unread.
  const std::optional<std::string> text = answer.GetByName(field);
  if (!text || text->empty()) return std::nullopt;
  return sys::intValue(*text);
}

// A row's cell; nothing when the column is not named or lies outside the row.
std::optional<std::string_view> qzrRowCell(const std::vector<std::string>& row, std::optional<int> column) {
  // The answer is a view into the row, not a copy, and is valid only while the grid lives. Both
  // fills hold the grid in a local until their loop is over.
  if (!column || *column < 0 || static_cast<std::size_t>(*column) >= row.size()) return std::nullopt;
  return std::string_view(row[static_cast<std::size_t>(*column)]);
}

}  // namespace

// Both ends count. These ranges do not overlap those of IsMultiAccountKind, so a kind is credit,
// multi-account or neither (3808, for one), and the builders' order of testing does not change the
// action.
bool qzrCardBankTransform::IsCreditKind(int64_t kind) {
  return (kind >= 3920 && kind <= 3999) || (kind >= 15000 && kind <= 15499);
}

bool qzrCardBankTransform::IsMultiAccountKind(int64_t kind) {
  return (kind >= 3843 && kind <= 3860) || (kind >= 12501 && kind <= 12599);
}

bool qzrCardBankTransform::IsBankToDealerKind(int64_t kind) { return qzrBankKindIn(kQzrBankToDealerKinds, kind); }
bool qzrCardBankTransform::IsDealerToBankKind(int64_t kind) { return qzrBankKindIn(kQzrDealerToBankKinds, kind); }
bool qzrCardBankTransform::IsBalanceKind(int64_t kind) { return qzrBankKindIn(kQzrBalanceKinds, kind); }

// ---- Filling ----

void qzrCardBankTransform::RemoveAllInfo() {
  // Saved across the assignment below, which replaces the whole object with a fresh one. Losing
  // the kind here would make later requests go out under the wrong action.
  const int64_t kind = nQuestType_;
  *this = qzrCardBankTransform();
  nQuestType_ = kind;
}

bool qzrCardBankTransform::AddBank(std::string_view bankName, std::string_view bankNo,
                                   std::optional<std::string_view> bankPW) {
  // Only an empty name is refused; a bank already known also answers true.
  if (bankName.empty()) return false;
  const std::string key = qzrBankKey(bankName);
  // The first number and flag of a bank stand: a later row for it changes neither, even when its
  // flag differs.
  if (qzrBankMapText(mapBankNameToNo_, bankName)) return true;
  saBankList_.emplace_back(bankName);
  mapBankNameToNo_[key] = bankNo;
  // An empty flag is left out of the map, so the password rules see "no flag" and use their
  // defaults for the kind.
  if (bankPW && !bankPW->empty()) mapBankNameToPWFlag_[key] = *bankPW;
  return true;
}

bool qzrCardBankTransform::AddBank(std::string_view bankName, std::string_view bankNo) {
  return AddBank(bankName, bankNo, std::nullopt);
}

bool qzrCardBankTransform::AddMoneyType(std::string_view moneyName, std::string_view moneyNo) {
  if (moneyName.empty()) return false;
  if (qzrBankMapText(mapMoneyTypeToNo_, moneyName)) return true;
  saMoneyType_.emplace_back(moneyName);
  mapMoneyTypeToNo_[qzrBankKey(moneyName)] = moneyNo;
  return true;
}

// Ties an account to one bank and one currency, those of its first row. If "A12" comes with CNY
// and then with USD, it stays with CNY and is listed once. Refusing empty names is what makes the
// lookup in mapAccountToBank_ a reliable test for a repeat.
bool qzrCardBankTransform::AddAccount(std::string_view account, std::string_view bankName,
                                      std::string_view moneyName) {
  if (account.empty() || bankName.empty() || moneyName.empty()) return false;
  if (qzrBankMapText(mapAccountToBank_, account)) return true;
  const std::string key = qzrBankKey(account);
  saAccountList_.emplace_back(account);
  mapAccountToBank_[key] = bankName;
  mapAccountToMoney_[key] = moneyName;
  return true;
}

// Neither fill supplies amounts, and both clear them, so amounts must be added after the fill.
bool qzrCardBankTransform::AddAvailableVolume(std::string_view account, std::string_view money,
                                              std::string_view volume) {
  return qzrAddVolume(mapAccountToAvailableVolume_, account, money, volume);
}

bool qzrCardBankTransform::AddUseVolume(std::string_view account, std::string_view money, std::string_view volume) {
  return qzrAddVolume(mapAccountToUseVolume_, account, money, volume);
}

bool qzrCardBankTransform::AddBankToMoney(std::string_view bank, std::string_view money) {
  return qzrAppendToList(mapBankToMoney_, bank, money);
}

bool qzrCardBankTransform::AddMoneyToBank(std::string_view money, std::string_view bank) {
  return qzrAppendToList(mapMoneyToBank_, money, bank);
}

// Reads a grid whose rows each describe one bank with one currency. The views passed must not
// point into this object's own texts, since these are wiped before the views are read.
void qzrCardBankTransform::FillFromLoginAnswer(const qzrNewMSParse& answer, std::string_view loginAccount,
                                               std::string_view loginPassword) {
  RemoveAllInfo();
  SetAccount(loginAccount);
  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  // Columns the answer does not name fall back to 0 to 3, in the order bank number, bank name,
  // currency number, currency name.
  const int bankColumn = qzrAnswerColumn(answer, "bankIndex").value_or(0);
  const int nameColumn = qzrAnswerColumn(answer, "banknameIndex").value_or(1);
  const int moneyNoColumn = qzrAnswerColumn(answer, "CurrencyCodeIndex").value_or(2);
  const int moneyColumn = qzrAnswerColumn(answer, "CurrencyIndex").value_or(3);
  // Row 0 is passed over; data is read from row 1 on.
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const auto& row = grid[r];
    // Four cells cover the default columns 0 to 3. A named column may still lie further out, which
    // qzrRowCell catches.
    if (row.size() < 4) continue;
    // Reported from row 1 alone, and not at all when the grid has no such row or that row is
    // shorter than four cells.
    if (r == 1) ReceiveBankInfoSuc(!row[0].empty());
    // The flag has a fixed place here, the seventh cell: a row of six cells has none, and its bank
    // is added without a flag.
    const std::optional<std::string_view> flag = row.size() >= 7 ? std::optional<std::string_view>(row[6]) : std::nullopt;
    const auto bankNo = qzrRowCell(row, bankColumn);
    const auto bankName = qzrRowCell(row, nameColumn);
    const auto moneyNo = qzrRowCell(row, moneyNoColumn);
    const auto moneyName = qzrRowCell(row, moneyColumn);
    // Each pair is added on its own, so a row without its currency cells still contributes its
    // bank.
    if (bankName && bankNo) AddBank(*bankName, *bankNo, flag);
    if (moneyName && moneyNo) AddMoneyType(*moneyName, *moneyNo);
    if (bankName && moneyName) {
      AddBankToMoney(*bankName, *moneyName);
      AddMoneyToBank(*moneyName, *bankName);
    }
  }
  if (!loginPassword.empty()) SetAccountPassword(loginPassword);
}

// The fill for an answer that also ties accounts to banks. Unlike FillFromLoginAnswer it has no
// default columns: one the answer does not name yields nothing, and whatever needs it is skipped,
// except that a bank without a flag is still added.
void qzrCardBankTransform::FillFromMoreAccountsAnswer(const qzrNewMSParse& answer, std::string_view loginAccount,
                                                      std::string_view loginPassword,
                                                      std::string_view loginFundAccount) {
  RemoveAllInfo();
  SetAccount(loginAccount);
  SetAccountPassword(loginPassword);
  const std::string fundAccount = answer.GetByName("FundAccount").value_or("");
  // The answer's own fund account goes first; the one used to log in serves only when the answer
  // gives none.
  setFundAccount(fundAccount.empty() ? loginFundAccount : std::string_view(fundAccount));

  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  const auto accountColumn = qzrAnswerColumn(answer, "fundaccountIndex");
  const auto bankColumn = qzrAnswerColumn(answer, "bankIndex");
  const auto nameColumn = qzrAnswerColumn(answer, "banknameIndex");
  const auto moneyNoColumn = qzrAnswerColumn(answer, "CurrencyCodeIndex");
  const auto moneyColumn = qzrAnswerColumn(answer, "CurrencyIndex");
  const auto flagColumn = qzrAnswerColumn(answer, "PasswordIdentifyIndex");
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const auto& row = grid[r];
    if (row.size() < 5) continue;
    const auto flag = qzrRowCell(row, flagColumn);
    if (r == 1) ReceiveBankInfoSuc(!row[0].empty());
    const auto account = qzrRowCell(row, accountColumn);
    const auto bankNo = qzrRowCell(row, bankColumn);
    const auto bankName = qzrRowCell(row, nameColumn);
    const auto moneyNo = qzrRowCell(row, moneyNoColumn);
    const auto moneyName = qzrRowCell(row, moneyColumn);
    if (account && bankName && moneyName) AddAccount(*account, *bankName, *moneyName);
    if (moneyName && moneyNo) AddMoneyType(*moneyName, *moneyNo);
    if (bankName && bankNo) AddBank(*bankName, *bankNo, flag);
    if (bankName && moneyName) {
      AddBankToMoney(*bankName, *moneyName);
      AddMoneyToBank(*moneyName, *bankName);
    }
  }
}

// ---- Reading ----

std::optional<std::string> qzrCardBankTransform::GetBankName(int32_t index) const {
  return qzrBankListItem(saBankList_, index);
}

std::optional<std::string> qzrCardBankTransform::GetMoneyType(int32_t index) const {
  return qzrBankListItem(saMoneyType_, index);
}

std::optional<std::string> qzrCardBankTransform::GetAccount(int32_t index) const {
  return qzrBankListItem(saAccountList_, index);
}

// Appends to the caller's list without clearing it; a list used twice would hold the banks twice.
void qzrCardBankTransform::GetBankList(std::vector<std::string>& into) const {
  into.insert(into.end(), saBankList_.begin(), saBankList_.end());
}

void qzrCardBankTransform::GetMoneyList(std::vector<std::string>& into) const {
  into.insert(into.end(), saMoneyType_.begin(), saMoneyType_.end());
}

std::optional<std::vector<std::string>> qzrCardBankTransform::GetBankListByMoney(std::string_view money) const {
  return qzrBankMapList(mapMoneyToBank_, money);
}

std::optional<std::vector<std::string>> qzrCardBankTransform::GetMoneyListByBank(std::string_view bank) const {
  return qzrBankMapList(mapBankToMoney_, bank);
}

std::optional<std::string> qzrCardBankTransform::GetBankNameByAccount(std::string_view account) const {
  return qzrBankMapText(mapAccountToBank_, account);
}

// Answers the first account, in the order added, whose bank and currency both match, ignoring
// case. An account matching in only one of the two is passed over.
std::optional<std::string> qzrCardBankTransform::getAccountByBank(std::string_view bank, std::string_view money) const {
  if (bank.empty() || money.empty()) return std::nullopt;
  const std::string wantedBank = qzrBankKey(bank);
  const std::string wantedMoney = qzrBankKey(money);
  for (const auto& account : saAccountList_) {
    const std::string key = qzrBankKey(account);
    const auto bankIt = mapAccountToBank_.find(key);
    const auto moneyIt = mapAccountToMoney_.find(key);
    if (bankIt == mapAccountToBank_.end() || moneyIt == mapAccountToMoney_.end()) continue;
    // The map values keep the spelling received, so they are folded here like the wanted names.
    if (qzrBankKey(bankIt->second) == wantedBank && qzrBankKey(moneyIt->second) == wantedMoney) return account;
  }
  return std::nullopt;
}

// The currency must be given just as when the amount was added: one stored for "A12" with CNY is
// not found when asked without a currency.
std::optional<std::string> qzrCardBankTransform::getAvailableVolumeByAccount(std::string_view account,
                                                                            std::string_view money) const {
  const auto it = mapAccountToAvailableVolume_.find(qzrVolumeKey(account, money));
  if (it == mapAccountToAvailableVolume_.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::optional<std::string> qzrCardBankTransform::getUseVolumeByAccount(std::string_view account,
                                                                      std::string_view money) const {
  const auto it = mapAccountToUseVolume_.find(qzrVolumeKey(account, money));
  if (it == mapAccountToUseVolume_.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::optional<std::string> qzrCardBankTransform::bankFlag(std::string_view bankName) const {
  return qzrBankMapText(mapBankNameToPWFlag_, bankName);
}

// Decides whether the bank password is asked for. Under the newer rule each digit of the flag
// stands for one need: '3' for bank to securities, '1' for securities to bank, '5' for the
// balance. With flag "35", kinds 3808 and 3811 ask for it and 3809 does not.
bool qzrCardBankTransform::IsShowBankPW(std::string_view bankName, int64_t kind) const {
  if (bankName.empty()) return false;
  const std::optional<std::string> flag = bankFlag(bankName);
  if (qzrBankOldRule()) {
    if (!flag) return true;
    // Here the flag is a number, not a set of digits: for kind 3808 "0" hides the password and "1"
    // shows it.
    if (qzrBankKindIn(kQzrOldRuleNumericFlagKinds, kind)) return sys::intValue(*flag) != 0;
    return true;
  }
  // A bank without a flag asks for its password on bank to securities and on the balance, but not
  // on the way to the bank.
  if (!flag) return IsBankToDealerKind(kind) || IsBalanceKind(kind);
  if (IsBankToDealerKind(kind)) return flag->find('3') != std::string::npos;
  if (IsDealerToBankKind(kind)) return flag->find('1') != std::string::npos;
  if (IsBalanceKind(kind)) return flag->find('5') != std::string::npos;
  return true;
}

// The funds-password side of the same flag, with digits '4', '2' and '6'. With flag "14", kind
// 3808 asks for the funds password alone, and kind 3809 for the bank password alone.
bool qzrCardBankTransform::IsShowFundPW(std::string_view bankName, int64_t kind) const {
  // The older rule goes by the kind alone, so it is settled before the bank's name is looked at.
  if (qzrBankOldRule()) return IsDealerToBankKind(kind);
  if (bankName.empty()) return true;
  const std::optional<std::string> flag = bankFlag(bankName);
  if (!flag) return IsDealerToBankKind(kind);
  if (IsBankToDealerKind(kind)) return flag->find('4') != std::string::npos;
  if (IsDealerToBankKind(kind)) return flag->find('2') != std::string::npos;
  if (IsBalanceKind(kind)) return flag->find('6') != std::string::npos;
  return true;
}

// The form without a kind reads no digits: only a flag that is exactly "0" hides the password. An
// empty name shows it here, while the form with a kind hides it.
bool qzrCardBankTransform::IsShowBankPW(std::string_view bankName) const {
  if (bankName.empty()) return true;
  const std::optional<std::string> flag = bankFlag(bankName);
  return !flag || *flag != "0";
}

// ---- Choosing ----

void qzrCardBankTransform::SetBank(std::string_view bankName) {
  // Cleared first so that a bank the maps do not know keeps its name but has an empty number and
  // flag. Otherwise the previous bank's number would be sent with the new name's transfer.
  sBankName_.clear();
  sBankNo_.clear();
  strBankPWFlag_.clear();
  if (bankName.empty()) return;
  sBankName_ = bankName;
  const auto no = mapBankNameToNo_.find(qzrBankKey(bankName));
  if (no != mapBankNameToNo_.end()) sBankNo_ = no->second;
  if (auto flag = bankFlag(bankName)) strBankPWFlag_ = std::move(*flag);
}

// Works like SetBank: an unknown currency keeps its name and has an empty number, and an empty
// name clears the choice.
void qzrCardBankTransform::SetMoneyType(std::string_view moneyName) {
  sMoneyTypeName_.clear();
  sMoneyTypeNo_.clear();
  if (moneyName.empty()) return;
  sMoneyTypeName_ = moneyName;
  const auto no = mapMoneyTypeToNo_.find(qzrBankKey(moneyName));
  if (no != mapMoneyTypeToNo_.end()) sMoneyTypeNo_ = no->second;
}

// Taken as given, without a check against the account list; MakeStrZiJinNeiZhuan sends it.
void qzrCardBankTransform::SetInFundAccount(std::string_view account) { sInFundAccount_ = account; }

void qzrCardBankTransform::SetOutFundAccount(std::string_view account) { sOutFundAccount_ = account; }

// ---- Building ----

std::optional<std::string> qzrCardBankTransform::MakeStrBankToDealer(sys::Value* strSend) const {
  // Without a value to write into there is no request, and the caller gets no action. The same
  // holds for the other builders.
  if (!strSend) return std::nullopt;
  sys::Value& d = *strSend;
  if (IsMultiAccountKind(nQuestType_) && !sFundAccount_.empty()) setQzrValue(d, "FUNDACCOUNT", sFundAccount_);
  setQzrValue(d, "Direction", "B");
  setQzrValue(d, "ACCOUNTYPE", "ZJACCOUNT");
  setQzrValue(d, "ACCOUNT", sAccount_);
  setQzrValue(d, "ENCRYPT", "1");
  setQzrValue(d, "PASSWORD", sAccountPW_);
  // Both directions share one action number, so this field is what tells them apart: "0" here, "1"
  // in MakeStrDealerToBank.
  setQzrValue(d, "BANKDIRECTION", "0");
  setQzrValue(d, "BANKPASSWORD", sBankPW_);
  setQzrValue(d, "FETCHPASSWORD", sDealerPW_);
  setQzrValue(d, "BANKVOLUME", fTranseVolume_.text());
  setQzrValue(d, "BANKINDENT", sBankNo_);
  setQzrValue(d, "MONEYTYPE", sMoneyTypeNo_);
  setQzrValue(d, "BANKPWDFLAG", strBankPWFlag_);
  // Kind 3950 gives "425", 3847 gives "345" and 3808 gives "126".
  if (IsCreditKind(nQuestType_)) return "425";
  return IsMultiAccountKind(nQuestType_) ? "345" : "126";
}

std::optional<std::string> qzrCardBankTransform::MakeStrDealerToBank(sys::Value* strSend) const {
  if (!strSend) return std::nullopt;
  sys::Value& d = *strSend;
  // A multi-account kind writes this even when it is empty, whereas MakeStrBankToDealer leaves an
  // empty one out.
  if (IsMultiAccountKind(nQuestType_)) setQzrValue(d, "FUNDACCOUNT", sFundAccount_);
  setQzrValue(d, "Direction", "B");
  setQzrValue(d, "ACCOUNTTYPE", "ZJACCOUNT");
  setQzrValue(d, "ACCOUNT", sAccount_);
  setQzrValue(d, "ENCRYPT", "1");
  setQzrValue(d, "PASSWORD", sAccountPW_);
  setQzrValue(d, "BANKDIRECTION", "1");
  // A bank whose flag asks for its password on the way to the bank ("1") gets it: the form
  // asks for it, and a transfer without it is refused.
  if (!sBankPW_.empty()) setQzrValue(d, "BANKPASSWORD", sBankPW_);
  setQzrValue(d, "FETCHPASSWORD", sDealerPW_);
  setQzrValue(d, "BANKVOLUME", fTranseVolume_.text());
  setQzrValue(d, "BANKINDENT", sBankNo_);
  setQzrValue(d, "MONEYTYPE", sMoneyTypeNo_);
  if (IsCreditKind(nQuestType_)) return "425";
  return IsMultiAccountKind(nQuestType_) ? "345" : "126";
}

// Asks for a balance at the chosen bank, so it carries the bank password but no amount, direction
// of transfer or funds password. Kind 3953 gives "427", 3850 gives "346" and 3811 gives "128".
std::optional<std::string> qzrCardBankTransform::MakeStrQueryBalance(sys::Value* strSend) const {
  if (!strSend) return std::nullopt;
  sys::Value& d = *strSend;
  if (IsMultiAccountKind(nQuestType_)) setQzrValue(d, "FUNDACCOUNT", sFundAccount_);
  setQzrValue(d, "Direction", "B");
  setQzrValue(d, "ENCRYPT", "1");
  setQzrValue(d, "PASSWORD", sAccountPW_);
  setQzrValue(d, "BANKPASSWORD", sBankPW_);
  setQzrValue(d, "BANKINDENT", sBankNo_);
  setQzrValue(d, "MONEYTYPE", sMoneyTypeNo_);
  if (IsCreditKind(nQuestType_)) return "427";
  return IsMultiAccountKind(nQuestType_) ? "346" : "128";
}

std::optional<std::string> qzrCardBankTransform::MakeStrQueryHistroy(bool flag, const std::optional<std::string>& sNO,
                                                                     sys::Value* strSend) const {
  if (!strSend) return std::nullopt;
  sys::Value& d = *strSend;
  std::string action;
  // With flag set the query names an entry by sNO, and a multi-account kind uses the ordinary
  // "182" without FUNDACCOUNT. Without it, the action is "426" for credit, "341" for multi-account
  // and "127" for the rest.
  if (flag) {
    action = IsCreditKind(nQuestType_) ? "427" : "182";
    setQzrValue(d, "errorno", sNO);
  } else if (IsCreditKind(nQuestType_)) {
    action = "426";
  } else if (IsMultiAccountKind(nQuestType_)) {
    action = "341";
    setQzrValue(d, "FUNDACCOUNT", sFundAccount_);
  } else {
    action = "127";
  }
  setQzrValue(d, "Diretction", "B");
  setQzrValue(d, "ACCOUNTTYPE", "ZJACCOUNT");
  // Kind 3810 without flag, for example, goes out as "127" with no ACCOUNT.
  if (!qzrBankKindIn(kQzrHistoryWithoutAccountKinds, nQuestType_)) setQzrValue(d, "ACCOUNT", sAccount_);
  setQzrValue(d, "ENCRYPT", "1");
  setQzrValue(d, "PASSWORD", sAccountPW_);
  // The history request carries the funds password in the bank-password field.
  setQzrValue(d, "BANKPASSWORD", sDealerPW_);
  // The dates go out in both forms, as they stand, with no check here that the start comes before
  // the end.
  setQzrValue(d, "BANKBEGINDATE", sStartDate_);
  setQzrValue(d, "BANKENDDATE", sEndDate_);
  setQzrValue(d, "BANKINDENT", sBankNo_);
  setQzrValue(d, "MONEYTYPE", sMoneyTypeNo_);
  return action;
}

// Moves money between two fund accounts, so it names both and no bank. The kind is not consulted:
// the action is "344" on every page. Both accounts must have been set beforehand, as nothing here
// checks them.
std::optional<std::string> qzrCardBankTransform::MakeStrZiJinNeiZhuan(sys::Value* strSend) const {
  if (!strSend) return std::nullopt;
  sys::Value& d = *strSend;
  setQzrValue(d, "DIRECTION", "B");
  setQzrValue(d, "ACCOUNTTYPE", "ZJACCOUNT");
  setQzrValue(d, "ENCRYPT", "1");
  setQzrValue(d, "ACCOUNT", sAccount_);
  setQzrValue(d, "PASSWORD", sAccountPW_);
  setQzrValue(d, "BANKDIRECTION", "1");
  setQzrValue(d, "FETCHPASSWORD", sDealerPW_);
  setQzrValue(d, "BANKVOLUME", fTranseVolume_.text());
  setQzrValue(d, "MONEYTYPE", sMoneyTypeNo_);
  setQzrValue(d, "OUTFUNDACCOUNT", sOutFundAccount_);
  setQzrValue(d, "INFUNDACCOUNT", sInFundAccount_);
  return "344";
}

std::optional<std::string> qzrCardBankTransform::MakeStrGetBankList(sys::Value* strSend) const {
  if (!strSend) return std::nullopt;
  // Uses neither the kind nor anything filled or chosen, so this request can be built on a fresh
  // object.
  setQzrValue(*strSend, "Maxcount", "10");
  return "";
}
