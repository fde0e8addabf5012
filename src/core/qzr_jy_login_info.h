// qzrJYLoginInfo: one trading login record, and on its class side the process-wide registry
// of records: one ordered list per login type (0 ordinary, 1 credit, 2 futures, 3 Hong Kong,
// 10 common login; 4-9 unused) with a current index per type, and the last "sysnodeid".
// The operations that read answer objects or post hub messages (registration of a login,
// log-out of everything with its message, the bank-model fills, the saved-account list from
// a server answer) live in the trade library (trade/qzr_jy_login_records.h); this class keeps
// what core, comm and framework read.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"

class qzrZJAccountInfo;

class qzrJYLoginInfo : public sys::Object {
public:
  static constexpr int kLoginKinds = 11;
  static constexpr int64_t kCommLoginType = 10;

  qzrJYLoginInfo();
  ~qzrJYLoginInfo() override;
  qzrJYLoginInfo(const qzrJYLoginInfo&) = delete;
  qzrJYLoginInfo& operator=(const qzrJYLoginInfo&) = delete;

  std::string className() const override { return "qzrJYLoginInfo"; }

  // ---- Registry ----
  // The current record of a login type. A type-10 ask with no registry, or whose index lies
  // past the end of its list, answers a new record outside every list wrapping the saved
  // common login; other types answer nullptr then.
  static std::shared_ptr<qzrJYLoginInfo> GetCurJYLoginInfo(int64_t kind);
  // The records of a type (empty for an out-of-range type); asking makes the registry.
  static std::vector<std::shared_ptr<qzrJYLoginInfo>>& sessionsOfKind(int64_t kind);
  static int64_t currentIndex(int64_t kind);
  static void setCurrentIndex(int64_t kind, int64_t index);
  // Makes the index current when the registry exists and the index lies in the type's list.
  static bool SetCurJYLoginInfo(int64_t kind, int64_t index);
  // Makes the registry, appends a new incomplete record of the type holding the account and
  // sets the type's current index to the given one. Answers NO.
  static bool SetCurJYLoginInfo(int64_t kind, int64_t index, const qzrZJAccountInfo* account);
  // Appends a record to its type's list (or keeps its position when it is there already)
  // and makes it current; answers its position.
  static int64_t placeRegisteredRecord(const std::shared_ptr<qzrJYLoginInfo>& record, int64_t kind);
  // Position of the first complete record with exactly this non-empty fund account (and
  // this login type), its list index in listIndex; -1 and -1 when none.
  static int64_t GetLoginIndexOfAyJYLoginEx(std::string_view fundAccount, int64_t loginType, int64_t& listIndex);
  static int64_t GetLoginIndexOfAyJYLogin(std::string_view fundAccount, int64_t& listIndex);
  // Logs one fund account out; the current index of its type keeps naming the same record
  // when an earlier one goes, moves to a neighbour when the current one goes.
  static bool SetLoginOutAccount(std::string_view fundAccount);
  // Logs everything out without the hub message (the trade library adds it): login bits
  // 1, 2, 4 and 8 cleared, every record dropped with its token slot, every token kind and
  // the credit-login token emptied, and the registry back to its state before the first
  // login (every index -1).
  static void clearAllLogins();
  static bool HaveLoginAccount();
  static bool registryExists();
  // The current complete ordinary (type 0) record, or nullptr.
  static std::shared_ptr<qzrJYLoginInfo> currentCompleteOrdinary();
  static int64_t getcreditfund();
  static bool getZRTRight();
  static void SetCurJyLoginInfoFundFxdj(int64_t level, std::string_view levelName);
  // "<name or five blanks>--<fund account><type suffix>" per complete record.
  static bool GetJyAccountList(std::vector<std::string>* list);
  static std::string_view accountListSuffix(int64_t kind);
  // The default account per login type 0-3 in "qzrDefalutAccount", enciphered.
  static std::optional<std::string> GetDefaultAccount(int64_t kind);
  static void SetDefaultAccount(const std::optional<std::string>& account, int64_t kind);
  // The account masked for display: first two characters, asterisks, last two.
  static std::string HideFund(const std::optional<std::string>& account);
  // Saved-account list services.
  static void AddAccountToList(const qzrZJAccountInfo* account);
  static bool DelAccountIndex(int64_t index);
  // The last non-empty "sysnodeid" of a login answer.
  static const std::string& sysnodeid();
  static void setSysnodeid(std::string_view value);

  // ---- Record ----
  // The record's token slot: kept when it lies in 1..10; otherwise a free slot of the
  // record's token kind is reserved in the user record and kept. Nothing when every slot
  // of the kind is taken: the caller refuses the login with NoTokenSlotMessage().
  std::optional<int32_t> GetTokenIndex();
  static std::string_view NoTokenSlotMessage();
  // Copies the saved-account record and takes its account number; none empties both (NO).
  bool SetAccountInfo(const qzrZJAccountInfo* account);
  // Clears the login data, the password among it, and frees the token slot.
  void RemoveAllInfo();

  bool bGetInfoSuc() const { return bGetInfoSuc_; }
  void setBGetInfoSuc(bool v) { bGetInfoSuc_ = v; }
  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  // The trade password: in memory only, never logged or written.
  const std::string& nsPassword() const { return nsPassword_; }
  void setNsPassword(std::string v) { nsPassword_ = std::move(v); }
  const std::string& nsFundAccount() const { return nsFundAccount_; }
  void setNsFundAccount(std::string v) { nsFundAccount_ = std::move(v); }
  const std::shared_ptr<qzrZJAccountInfo>& ZjAccountInfo() const { return ZjAccountInfo_; }
  const std::string& nsUserCode() const { return nsUserCode_; }
  void setNsUserCode(std::string v) { nsUserCode_ = std::move(v); }
  const std::string& nsKHBranch() const { return nsKHBranch_; }
  void setNsKHBranch(std::string v) { nsKHBranch_ = std::move(v); }
  const std::string& nsUserName() const { return nsUserName_; }
  void setNsUserName(std::string v) { nsUserName_ = std::move(v); }
  const std::string& nsScore() const { return nsScore_; }
  void setNsScore(std::string v) { nsScore_ = std::move(v); }
  const std::string& nsUserLevel() const { return nsUserLevel_; }
  void setNsUserLevel(std::string v) { nsUserLevel_ = std::move(v); }
  const std::string& nsLastTime() const { return nsLastTime_; }
  void setNsLastTime(std::string v) { nsLastTime_ = std::move(v); }
  const std::string& nsLastAddr() const { return nsLastAddr_; }
  void setNsLastAddr(std::string v) { nsLastAddr_ = std::move(v); }
  const std::string& nsLoginEcho() const { return nsLoginEcho_; }
  void setNsLoginEcho(std::string v) { nsLoginEcho_ = std::move(v); }
  const std::string& nsYLXX() const { return nsYLXX_; }
  void setNsYLXX(std::string v) { nsYLXX_ = std::move(v); }
  const std::string& nsOsKey() const { return nsOsKey_; }
  void setNsOsKey(std::string v) { nsOsKey_ = std::move(v); }
  int64_t FundTradefxjb() const { return FundTradefxjb_; }
  void setFundTradefxjb(int64_t v) { FundTradefxjb_ = v; }
  const std::string& FundTradefxmc() const { return FundTradefxmc_; }
  void setFundTradefxmc(std::string v) { FundTradefxmc_ = std::move(v); }
  bool bCheckFXCP() const { return bCheckFXCP_; }
  void setBCheckFXCP(bool v) { bCheckFXCP_ = v; }
  // The two bank-transfer models (qzrCardBankTransform of the trade library).
  const std::shared_ptr<sys::Object>& pBDTranseInfo() const { return pBDTranseInfo_; }
  void setPBDTranseInfo(std::shared_ptr<sys::Object> v) { pBDTranseInfo_ = std::move(v); }
  const std::shared_ptr<sys::Object>& pMoreAccountTranseInfo() const { return pMoreAccountTranseInfo_; }
  void setPMoreAccountTranseInfo(std::shared_ptr<sys::Object> v) { pMoreAccountTranseInfo_ = std::move(v); }
  // tokenIndex / tokenType.
  int32_t nTokenIndex() const { return nTokenIndex_; }
  void setNTokenIndex(int32_t v) { nTokenIndex_ = v; }
  int32_t nTokenKind() const { return nTokenKind_; }
  void setNTokenKind(int32_t v) { nTokenKind_ = v; }
  int64_t otherType() const { return otherType_; }
  void setOtherType(int64_t v) { otherType_ = v; }
  bool haveZRTRight() const { return haveZRTRight_; }
  void setHaveZRTRight(bool v) { haveZRTRight_ = v; }
  const std::string& nsRights() const { return nsRights_; }
  void setNsRights(std::string v) { nsRights_ = std::move(v); }
  const std::string& qzrtraderights() const { return qzrtraderights_; }
  void setQzrtraderights(std::string v) { qzrtraderights_ = std::move(v); }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }

private:
  bool bGetInfoSuc_ = false;
  std::string nsAccount_;
  std::string nsPassword_;
  std::string nsFundAccount_;
  std::shared_ptr<qzrZJAccountInfo> ZjAccountInfo_;
  std::string nsUserCode_, nsKHBranch_, nsUserName_, nsScore_, nsUserLevel_, nsLastTime_, nsLastAddr_,
      nsLoginEcho_, nsYLXX_, nsOsKey_;
  int64_t FundTradefxjb_ = -1;
  std::string FundTradefxmc_;
  bool bCheckFXCP_ = false;
  std::shared_ptr<sys::Object> pBDTranseInfo_;
  std::shared_ptr<sys::Object> pMoreAccountTranseInfo_;
  int32_t nTokenIndex_ = -1;
  int32_t nTokenKind_ = 0;
  int64_t otherType_ = 0;
  bool haveZRTRight_ = false;
  std::string nsRights_;
  std::string qzrtraderights_;
  int64_t nLoginType_ = 0;
};
