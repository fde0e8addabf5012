// qzrZJAccountInfo: one saved trading-account record, the stores that keep records across
// runs (the last-used stores by login type and the saved-account list, property lists in the
// Documents folder) and the process-wide saved-account list the login forms share.
//
// Every stored value is in the stored-value form (qzrEncryptToBase64). The trade password
// lives in memory only; the communication password is kept in the secret store, one item
// per account that has one (kQzrKeyChainComPass + account), never in a store file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

// Secret-store item name prefix of an account's communication password.
inline constexpr std::string_view kQzrKeyChainComPass = "QZRComPass-";

class qzrZJAccountInfo : public sys::Object {
public:
  std::string className() const override { return "qzrZJAccountInfo"; }

  // The saved accounts of this process, in list order, and the selected index (-1 = none).
  static std::vector<std::shared_ptr<qzrZJAccountInfo>>& savedAccounts();
  static int64_t savedAccountIndex();
  static void setSavedAccountIndex(int64_t index);

  // Copies the record: each non-empty text of the source, the three numbers always. With
  // none, every field goes back to its default.
  void SetZJAccountInfo(const qzrZJAccountInfo* source);

  // The last-used stores (default "qzrRecentAccountEx"), one entry per login type 0, 1, 2,
  // 3 and 10; other types are not stored.
  void SaveCurrentData(int64_t type, std::string_view fileName);
  void SaveCurrentData(int64_t type);
  void ReadLastSaveData(int64_t type, std::string_view fileName);
  void ReadLastSaveData(int64_t type);
  // Empties the whole store, whatever the type.
  void ClearLastSaveData(int64_t type, std::string_view fileName);
  void ClearLastSaveData(int64_t type);

  // The saved-account list store (default "qzrAccountData"): "Grid" holds the records,
  // the most recently saved last.
  void SaveAccountInfo(std::string_view fileName);
  void SaveAccountInfo();
  void DeLAccount(std::string_view account, std::string_view fileName);
  void DeLAccount(std::string_view account);
  static void ReadAccountInfo(std::string_view fileName, std::vector<std::shared_ptr<qzrZJAccountInfo>>& list);
  // Refills the process-wide list from "qzrAccountData".
  static void ReadAccountInfo();
  // "account=name" per record of the re-read process-wide list, joined by "|".
  static std::string GetWebAccountList();
  // The process-wide list's entry at the selected index, when inside and with an account.
  static std::shared_ptr<qzrZJAccountInfo> GetCurAccount();

  // Type key of a last-used store entry; empty for types that are not stored.
  static std::string_view typeKey(int64_t type);

  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  const std::string& nsAccountType() const { return nsAccountType_; }
  void setNsAccountType(std::string v) { nsAccountType_ = std::move(v); }
  const std::string& nsCellIndex() const { return nsCellIndex_; }
  void setNsCellIndex(std::string v) { nsCellIndex_ = std::move(v); }
  const std::string& nsCellName() const { return nsCellName_; }
  void setNsCellName(std::string v) { nsCellName_ = std::move(v); }
  const std::string& nsPassword() const { return nsPassword_; }
  void setNsPassword(std::string v) { nsPassword_ = std::move(v); }
  int64_t nNeedComPwd() const { return nNeedComPwd_; }
  void setNNeedComPwd(int64_t v) { nNeedComPwd_ = v; }
  const std::string& nsCustomID() const { return nsCustomID_; }
  void setNsCustomID(std::string v) { nsCustomID_ = std::move(v); }
  const std::string& nsComPwd() const { return nsComPwd_; }
  void setNsComPwd(std::string v) { nsComPwd_ = std::move(v); }
  const std::string& nsAccountName() const { return nsAccountName_; }
  void setNsAccountName(std::string v) { nsAccountName_ = std::move(v); }
  int64_t nAutoLogin() const { return nAutoLogin_; }
  void setNAutoLogin(int64_t v) { nAutoLogin_ = v; }
  const std::string& Ggt_rights() const { return Ggt_rights_; }
  void setGgt_rights(std::string v) { Ggt_rights_ = std::move(v); }
  const std::string& Ggt_rightsEndDate() const { return Ggt_rightsEndDate_; }
  void setGgt_rightsEndDate(std::string v) { Ggt_rightsEndDate_ = std::move(v); }
  int64_t nLogVolume() const { return nLogVolume_; }
  void setNLogVolume(int64_t v) { nLogVolume_ = v; }

private:
  void resetFields();
  // The record dictionary with every value enciphered; a value that does not encipher is
  // stored as the empty text (keepEmpty) or left out. Never holds the communication
  // password, which goes to the secret store instead.
  sys::Value recordDictionary(bool keepEmpty) const;
  void saveComPwd() const;

  std::string nsAccount_;
  std::string nsAccountType_;
  std::string nsCellIndex_;
  std::string nsCellName_;
  std::string nsPassword_;
  int64_t nNeedComPwd_ = 0;
  std::string nsCustomID_;
  std::string nsComPwd_;
  std::string nsAccountName_;
  int64_t nAutoLogin_ = 0;
  std::string Ggt_rights_;
  std::string Ggt_rightsEndDate_;
  int64_t nLogVolume_ = 0;
};
