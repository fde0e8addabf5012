// qzrCardBankTransform: the bank-securities transfer model of one trading login record.
// It keeps the banks, currencies and fund accounts a login or more-accounts answer named
// (with the banks' codes and password flags), the amounts of the last balance answers and
// the choices made on the transfer form, answers which passwords the form must ask for,
// and builds the request dictionaries of the transfer operations.
//
// Names of banks, currencies and fund accounts are keys upper-cased, so every lookup
// ignores letter case; the lists keep the names as they came. The trade, bank and funds
// passwords live in this object only: it never writes them to a file or a log.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "trade/qzr_money_amount.h"

class qzrNewMSParse;

class qzrCardBankTransform : public sys::Object {
public:
  using TextMap = std::map<std::string, std::string, std::less<>>;
  using ListMap = std::map<std::string, std::vector<std::string>, std::less<>>;

  std::string className() const override { return "qzrCardBankTransform"; }

  // ---- Transfer kinds ----
  // A kind in 3920-3999 or 15000-15499 (credit account).
  static bool IsCreditKind(int64_t kind);
  // A kind in 3843-3860 or 12501-12599 (a customer with several fund accounts).
  static bool IsMultiAccountKind(int64_t kind);
  // Bank to securities, securities to bank and bank balance, in every numbering.
  static bool IsBankToDealerKind(int64_t kind);
  static bool IsDealerToBankKind(int64_t kind);
  static bool IsBalanceKind(int64_t kind);

  // ---- Filling ----
  // Empties every list and map, clears the bank-data flag, every text and the amount; the
  // transfer kind stays.
  void RemoveAllInfo();
  // A bank (name, code, password flag). NO for an empty name. A name already known with a
  // non-empty code changes nothing (YES); otherwise the name is appended, its code stored
  // and a non-empty flag stored.
  bool AddBank(std::string_view bankName, std::string_view bankNo, std::optional<std::string_view> bankPW);
  bool AddBank(std::string_view bankName, std::string_view bankNo);
  // A currency (name, code), by the same first-non-empty-code rule.
  bool AddMoneyType(std::string_view moneyName, std::string_view moneyNo);
  // A fund account with its bank and currency; NO when any is empty. An account that
  // already has a bank changes nothing (YES).
  bool AddAccount(std::string_view account, std::string_view bankName, std::string_view moneyName);
  // An amount under the key "ACCOUNT|CURRENCY" (the account alone when the currency is
  // empty); NO for an empty account or amount. A non-empty amount already stored stays.
  bool AddAvailableVolume(std::string_view account, std::string_view money, std::string_view volume);
  bool AddUseVolume(std::string_view account, std::string_view money, std::string_view volume);
  // Appends the currency to the bank's currencies / the bank to the currency's banks
  // (repeats kept); NO when either is empty.
  bool AddBankToMoney(std::string_view bank, std::string_view money);
  bool AddMoneyToBank(std::string_view money, std::string_view bank);
  void ReceiveBankInfoSuc(bool success) { bGetBankInfoSuc_ = success; }
  void ClearAvailableVolumeData() { mapAccountToAvailableVolume_.clear(); }
  void ClearUseVolumeData() { mapAccountToUseVolume_.clear(); }

  // Fills the model from a trading login answer: RemoveAllInfo, then the banks and
  // currencies of its "Grid" (row 0 holds titles) by the columns the answer names
  // ("bankIndex" 0, "banknameIndex" 1, "CurrencyCodeIndex" 2, "CurrencyIndex" 3 when absent
  // or empty; the password flag in column 6), the login's account, and the login's password
  // when non-empty. The account is the "ACCOUNT" the transfers send beside that password: an
  // empty one would name no account, and would keep the trading header from adding the
  // login's own.
  void FillFromLoginAnswer(const qzrNewMSParse& answer, std::string_view loginAccount, std::string_view loginPassword);
  // Fills the model from the more-accounts answer: RemoveAllInfo, the login's account and
  // password, the answer's "FundAccount" (else the login's fund account), then the fund
  // accounts, banks and currencies of its "Grid" by the columns the answer names
  // ("fundaccountIndex", "bankIndex", "banknameIndex", "CurrencyCodeIndex", "CurrencyIndex",
  // "PasswordIdentifyIndex" as the flag); a column the answer does not name gives no value.
  void FillFromMoreAccountsAnswer(const qzrNewMSParse& answer, std::string_view loginAccount,
                                  std::string_view loginPassword, std::string_view loginFundAccount);

  // ---- Reading ----
  bool HaveBankInfo() const { return bGetBankInfoSuc_; }
  int64_t GetBankCount() const { return static_cast<int64_t>(saBankList_.size()); }
  int64_t GetMoneyTypeCount() const { return static_cast<int64_t>(saMoneyType_.size()); }
  int64_t GetAccountCount() const { return static_cast<int64_t>(saAccountList_.size()); }
  // List items; nothing for a negative or too large index.
  std::optional<std::string> GetBankName(int32_t index) const;
  std::optional<std::string> GetMoneyType(int32_t index) const;
  std::optional<std::string> GetAccount(int32_t index) const;
  // Append every bank / currency name to the given array.
  void GetBankList(std::vector<std::string>& into) const;
  void GetMoneyList(std::vector<std::string>& into) const;
  const std::vector<std::string>& saBankList() const { return saBankList_; }
  const std::vector<std::string>& saMoneyType() const { return saMoneyType_; }
  const std::vector<std::string>& saAccountList() const { return saAccountList_; }
  // The banks met with a currency / the currencies met with a bank; nothing when none.
  std::optional<std::vector<std::string>> GetBankListByMoney(std::string_view money) const;
  std::optional<std::vector<std::string>> GetMoneyListByBank(std::string_view bank) const;
  // The fund account's bank; nothing when unknown or empty.
  std::optional<std::string> GetBankNameByAccount(std::string_view account) const;
  // The first fund account in list order with this bank and currency; nothing when either
  // is empty or none matches.
  std::optional<std::string> getAccountByBank(std::string_view bank, std::string_view money) const;
  std::optional<std::string> getAvailableVolumeByAccount(std::string_view account, std::string_view money) const;
  std::optional<std::string> getUseVolumeByAccount(std::string_view account, std::string_view money) const;
  // The chosen bank name, currency name and currency code.
  const std::string& GetBankName() const { return sBankName_; }
  const std::string& GetMoneyTypeName() const { return sMoneyTypeName_; }
  const std::string& GetMoneyType() const { return sMoneyTypeNo_; }
  const std::string& GetFundAccount() const { return sFundAccount_; }
  const std::string& GetInFundAccount() const { return sInFundAccount_; }
  const std::string& GetOutFundAccount() const { return sOutFundAccount_; }
  // Whether the form asks for the bank password / the funds password for a bank and a
  // transfer kind, by the bank's password flag (older rule under the configuration's
  // bOldDFCGPWShow).
  bool IsShowBankPW(std::string_view bankName, int64_t kind) const;
  bool IsShowFundPW(std::string_view bankName, int64_t kind) const;
  // NO only when the bank's flag is exactly "0".
  bool IsShowBankPW(std::string_view bankName) const;

  // ---- Choosing ----
  // The bank with its code (empty when unknown) and its flag (when it has one).
  void SetBank(std::string_view bankName);
  // The currency with its code (empty when unknown).
  void SetMoneyType(std::string_view moneyName);
  void SetInFundAccount(std::string_view account);
  void SetOutFundAccount(std::string_view account);
  void SetAccount(std::string_view v) { sAccount_ = v; }
  void SetAccountPassword(std::string_view v) { sAccountPW_ = v; }
  void setFundAccount(std::string_view v) { sFundAccount_ = v; }
  void SetBankPassword(std::string_view v) { sBankPW_ = v; }
  void SetDealerPassword(std::string_view v) { sDealerPW_ = v; }
  void SetStartDate(std::string_view v) { sStartDate_ = v; }
  void SetEndDate(std::string_view v) { sEndDate_ = v; }
  void SetTransferVolume(qzrMoneyAmount amount) { fTranseVolume_ = amount; }
  void SetTransferType(int64_t kind) { nQuestType_ = kind; }

  // ---- Building ----
  // Each adds its fields to the request (nil-ignoring setter) and answers the action as
  // text; with no request it adds nothing and answers nothing. The caller adds Reqno (and
  // tokentype for credit kinds) and sends it on the trading link.
  std::optional<std::string> MakeStrBankToDealer(sys::Value* strSend) const;
  // Securities to bank carries the bank password only when one was given (the form empties
  // it unless the bank's flag asks for it).
  std::optional<std::string> MakeStrDealerToBank(sys::Value* strSend) const;
  std::optional<std::string> MakeStrQueryBalance(sys::Value* strSend) const;
  // Transfer history: the flag selects the other numbering of actions, in which a given
  // serial number goes into "errorno".
  std::optional<std::string> MakeStrQueryHistroy(bool flag, const std::optional<std::string>& sNO,
                                                 sys::Value* strSend) const;
  // Transfer between two fund accounts of the customer (action 344).
  std::optional<std::string> MakeStrZiJinNeiZhuan(sys::Value* strSend) const;
  // The bank list request: "Maxcount" "10" and the empty action.
  std::optional<std::string> MakeStrGetBankList(sys::Value* strSend) const;

  // ---- Fields ----
  const std::string& sAccount() const { return sAccount_; }
  void setSAccount(std::string v) { sAccount_ = std::move(v); }
  const std::string& sAccountPW() const { return sAccountPW_; }
  void setSAccountPW(std::string v) { sAccountPW_ = std::move(v); }
  const std::string& sFundAccount() const { return sFundAccount_; }
  void setSFundAccount(std::string v) { sFundAccount_ = std::move(v); }
  const std::string& sBankPW() const { return sBankPW_; }
  void setSBankPW(std::string v) { sBankPW_ = std::move(v); }
  const std::string& sDealerPW() const { return sDealerPW_; }
  void setSDealerPW(std::string v) { sDealerPW_ = std::move(v); }
  qzrMoneyAmount fTranseVolume() const { return fTranseVolume_; }
  void setFTranseVolume(qzrMoneyAmount v) { fTranseVolume_ = v; }
  const std::string& sBankName() const { return sBankName_; }
  void setSBankName(std::string v) { sBankName_ = std::move(v); }
  const std::string& sBankNo() const { return sBankNo_; }
  void setSBankNo(std::string v) { sBankNo_ = std::move(v); }
  const std::string& strBankPWFlag() const { return strBankPWFlag_; }
  void setStrBankPWFlag(std::string v) { strBankPWFlag_ = std::move(v); }
  const std::string& sMoneyTypeName() const { return sMoneyTypeName_; }
  void setSMoneyTypeName(std::string v) { sMoneyTypeName_ = std::move(v); }
  const std::string& sMoneyTypeNo() const { return sMoneyTypeNo_; }
  void setSMoneyTypeNo(std::string v) { sMoneyTypeNo_ = std::move(v); }
  const std::string& sStartDate() const { return sStartDate_; }
  void setSStartDate(std::string v) { sStartDate_ = std::move(v); }
  const std::string& sEndDate() const { return sEndDate_; }
  void setSEndDate(std::string v) { sEndDate_ = std::move(v); }
  const std::string& sInFundAccount() const { return sInFundAccount_; }
  void setSInFundAccount(std::string v) { sInFundAccount_ = std::move(v); }
  const std::string& sOutFundAccount() const { return sOutFundAccount_; }
  void setSOutFundAccount(std::string v) { sOutFundAccount_ = std::move(v); }
  int64_t nQuestType() const { return nQuestType_; }
  void setNQuestType(int64_t v) { nQuestType_ = v; }
  bool bGetBankInfoSuc() const { return bGetBankInfoSuc_; }
  const TextMap& mapBankNameToNo() const { return mapBankNameToNo_; }
  const TextMap& mapBankNameToPWFlag() const { return mapBankNameToPWFlag_; }
  const ListMap& mapBankToMoney() const { return mapBankToMoney_; }
  const TextMap& mapAccountToBank() const { return mapAccountToBank_; }
  const TextMap& mapAccountToMoney() const { return mapAccountToMoney_; }
  const TextMap& mapAccountToAvailableVolume() const { return mapAccountToAvailableVolume_; }
  const TextMap& mapAccountToUseVolume() const { return mapAccountToUseVolume_; }
  const TextMap& mapMoneyTypeToNo() const { return mapMoneyTypeToNo_; }
  const ListMap& mapMoneyToBank() const { return mapMoneyToBank_; }

private:
  // The bank's password flag; nothing when it has none.
  std::optional<std::string> bankFlag(std::string_view bankName) const;

  bool bGetBankInfoSuc_ = false;
  std::vector<std::string> saBankList_;
  TextMap mapBankNameToNo_;
  TextMap mapBankNameToPWFlag_;
  ListMap mapBankToMoney_;
  std::vector<std::string> saAccountList_;
  TextMap mapAccountToBank_;
  TextMap mapAccountToAvailableVolume_;
  TextMap mapAccountToUseVolume_;
  TextMap mapAccountToMoney_;
  std::vector<std::string> saMoneyType_;
  TextMap mapMoneyTypeToNo_;
  ListMap mapMoneyToBank_;
  std::string sAccount_;
  std::string sAccountPW_;
  std::string sFundAccount_;
  std::string sBankPW_;
  std::string sDealerPW_;
  qzrMoneyAmount fTranseVolume_;
  std::string sBankName_;
  std::string sBankNo_;
  std::string strBankPWFlag_;
  std::string sMoneyTypeName_;
  std::string sMoneyTypeNo_;
  std::string sStartDate_;
  std::string sEndDate_;
  std::string sInFundAccount_;
  std::string sOutFundAccount_;
  int64_t nQuestType_ = 0;
};
