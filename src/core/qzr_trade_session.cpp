/*
 * Keeps the process's trade logins: a list of records per login kind and, beside each list, the
 * index of the record in use. A record reserves a numbered token slot in qzrUserData through
 * GetTokenIndex; SetLoginOutAccount and clearAllLogins take records out, wipe them and free their
 * slots. All lists and indexes live in one shared registry, and its made flag decides whether
 * lookups consult them. Saved accounts and the sysnodeid share that registry but survive a logout,
 * while default accounts are kept in a document file.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/qzr_comm_login_account.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"
#include "platform/sys/value.h"

namespace {

struct JyLoginRegistry {
  // False until sessionsOfKind or setCurrentIndex is called with a valid kind, and false again
  // after clearAllLogins. While it is false, lookups skip the lists.
  bool made = false;
  std::array<std::vector<std::shared_ptr<qzrJYLoginInfo>>, qzrJYLoginInfo::kLoginKinds> lists;
  // One position per kind, into the list of the same kind; -1 means no record is in use.
  std::array<int64_t, qzrJYLoginInfo::kLoginKinds> current{};
  std::string sysnodeid;
  std::vector<std::shared_ptr<qzrZJAccountInfo>> savedAccounts;
  int64_t savedAccountIndex = -1;
  std::vector<std::shared_ptr<qzrJYLoginInfo>> none;

  // Value initialisation leaves zeros, and 0 would name the first record of a list, so the indexes
  // have to start at -1.
  JyLoginRegistry() { current.fill(-1); }
};

JyLoginRegistry& jyRegistry() {
  static sys::SharedState<JyLoginRegistry> s("qzrTradeSessions");
  return s.get();
}

bool jyKindInRange(int64_t kind) { return kind >= 0 && kind < qzrJYLoginInfo::kLoginKinds; }

constexpr std::string_view kJyDefaultAccountStore = "qzrDefalutAccount";

std::string jyDefaultAccountFile() { return std::string(kJyDefaultAccountStore) + ".plist"; }

}  // namespace

std::vector<std::shared_ptr<qzrZJAccountInfo>>& qzrZJAccountInfo::savedAccounts() {
  return jyRegistry().savedAccounts;
}

int64_t qzrZJAccountInfo::savedAccountIndex() { return jyRegistry().savedAccountIndex; }

void qzrZJAccountInfo::setSavedAccountIndex(int64_t index) { jyRegistry().savedAccountIndex = index; }

// ---- Record ----

qzrJYLoginInfo::qzrJYLoginInfo() : ZjAccountInfo_(std::make_shared<qzrZJAccountInfo>()) {}

qzrJYLoginInfo::~qzrJYLoginInfo() { RemoveAllInfo(); }

// A record that already holds a slot from 1 to 10 keeps it, so repeated calls do not use up more.
// Otherwise qzrUserData reserves the first free slot of this kind, and nullopt means all are
// taken. Without a user data object the stored number comes back unchanged.
std::optional<int32_t> qzrJYLoginInfo::GetTokenIndex() {
  if (nTokenIndex_ >= 1 && nTokenIndex_ <= 10) return nTokenIndex_;
  auto record = qzrUserData::existingShareClass();
  if (!record) return nTokenIndex_;
  const auto slot = record->getCanUseTokenOfKind(nTokenKind_);
  if (!slot) return std::nullopt;
  nTokenIndex_ = *slot;
  return nTokenIndex_;
}

std::string_view qzrJYLoginInfo::NoTokenSlotMessage() {
  return "同类账户登录数已达上限,请先退出其他账户后再登录。";
}

bool qzrJYLoginInfo::SetAccountInfo(const qzrZJAccountInfo* account) {
  // RemoveAllInfo leaves this pointer null, so a wiped record needs a new object before it can be
  // filled again.
  if (!ZjAccountInfo_) ZjAccountInfo_ = std::make_shared<qzrZJAccountInfo>();
  ZjAccountInfo_->SetZJAccountInfo(account);
  if (!account) {
    ZjAccountInfo_ = std::make_shared<qzrZJAccountInfo>();
    nsAccount_.clear();
    return false;
  }
  nsAccount_ = account->nsAccount();
  return true;
}

void qzrJYLoginInfo::RemoveAllInfo() {
  bGetInfoSuc_ = false;
  nsAccount_.clear();
  // Overwrite before release so the password does not linger in the freed buffer.
  std::fill(nsPassword_.begin(), nsPassword_.end(), '\0');
  nsPassword_.clear();
  nsFundAccount_.clear();
  for (auto* text : {&nsUserCode_, &nsKHBranch_, &nsUserName_, &nsScore_, &nsUserLevel_, &nsLastTime_, &nsLastAddr_,
                     &nsLoginEcho_, &nsYLXX_, &nsOsKey_, &nsRights_, &qzrtraderights_})
    text->clear();
  ZjAccountInfo_.reset();
  pBDTranseInfo_.reset();
  pMoreAccountTranseInfo_.reset();
  FundTradefxjb_ = -1;
  FundTradefxmc_.clear();
  // The slot must be released while kind and index still name it. Zeroing them afterwards makes a
  // second call, such as the destructor's, skip this step, so it cannot free a slot that another
  // login has since taken.
  if (nTokenIndex_ >= 1) {
    if (auto user = qzrUserData::existingShareClass()) user->setAccountToken("", nTokenKind_, nTokenIndex_);
  }
  nTokenIndex_ = 0;
  nTokenKind_ = 0;
}

// ---- Registry ----

bool qzrJYLoginInfo::registryExists() { return jyRegistry().made; }

// Returns the live list, so the caller's changes are changes to the registry. Asking for a valid
// kind marks the registry as made, even if nothing is added.
std::vector<std::shared_ptr<qzrJYLoginInfo>>& qzrJYLoginInfo::sessionsOfKind(int64_t kind) {
  auto& r = jyRegistry();
  if (!jyKindInRange(kind)) {
    r.none.clear();
    return r.none;
  }
  r.made = true;
  return r.lists[static_cast<std::size_t>(kind)];
}

int64_t qzrJYLoginInfo::currentIndex(int64_t kind) {
  return jyKindInRange(kind) ? jyRegistry().current[static_cast<std::size_t>(kind)] : -1;
}

void qzrJYLoginInfo::setCurrentIndex(int64_t kind, int64_t index) {
  if (!jyKindInRange(kind)) return;
  auto& r = jyRegistry();
  r.made = true;
  r.current[static_cast<std::size_t>(kind)] = index;
}

// Once the registry is made, an index of -1 gives null. Before that, or when the index lies past
// the end of the list, kCommLoginType gets a temporary record filled from the last saved data and
// other kinds get null. The temporary record joins no list, so the next call builds a new one.
std::shared_ptr<qzrJYLoginInfo> qzrJYLoginInfo::GetCurJYLoginInfo(int64_t kind) {
  auto& r = jyRegistry();
  if (r.made && jyKindInRange(kind)) {
    const auto& list = r.lists[static_cast<std::size_t>(kind)];
    const int64_t index = r.current[static_cast<std::size_t>(kind)];
    if (index < 0) return nullptr;
    if (index < static_cast<int64_t>(list.size())) return list[static_cast<std::size_t>(index)];
  }
  if (kind != kCommLoginType) return nullptr;
  auto fallback = std::make_shared<qzrJYLoginInfo>();
  fallback->ZjAccountInfo_->ReadLastSaveData(kQzrCommLoginType, kQzrCustomerFile);
  return fallback;
}

bool qzrJYLoginInfo::SetCurJYLoginInfo(int64_t kind, int64_t index) {
  auto& r = jyRegistry();
  if (!r.made || !jyKindInRange(kind)) return false;
  if (index < 0 || index >= static_cast<int64_t>(r.lists[static_cast<std::size_t>(kind)].size())) return false;
  r.current[static_cast<std::size_t>(kind)] = index;
  return true;
}

bool qzrJYLoginInfo::SetCurJYLoginInfo(int64_t kind, int64_t index, const qzrZJAccountInfo* account) {
  if (!jyKindInRange(kind)) return false;
  auto record = std::make_shared<qzrJYLoginInfo>();
  record->nTokenKind_ = static_cast<int32_t>(kind);
  record->SetAccountInfo(account);
  sessionsOfKind(kind).push_back(record);
  setCurrentIndex(kind, index);
  return false;
}

int64_t qzrJYLoginInfo::placeRegisteredRecord(const std::shared_ptr<qzrJYLoginInfo>& record, int64_t kind) {
  if (!jyKindInRange(kind) || !record) return -1;
  auto& list = sessionsOfKind(kind);
  // Compares pointers, not account numbers: registering the same object again keeps its place and
  // only makes it current.
  auto it = std::find(list.begin(), list.end(), record);
  int64_t position = 0;
  if (it == list.end()) {
    list.push_back(record);
    position = static_cast<int64_t>(list.size()) - 1;
  } else {
    position = static_cast<int64_t>(it - list.begin());
  }
  setCurrentIndex(kind, position);
  SetCurJYLoginInfo(kind, position);
  return position;
}

// Returns the position in the list and sets listIndex to the kind; both are -1 without a match.
// Lists are searched in order of kind and the first match wins, so the third record of kind 1
// gives listIndex 1 and result 2. A negative loginType matches any type.
int64_t qzrJYLoginInfo::GetLoginIndexOfAyJYLoginEx(std::string_view fundAccount, int64_t loginType,
                                                   int64_t& listIndex) {
  listIndex = -1;
  auto& r = jyRegistry();
  if (!r.made || fundAccount.empty()) return -1;
  for (std::size_t kind = 0; kind < r.lists.size(); ++kind) {
    const auto& list = r.lists[kind];
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& rec = list[i];
      if (!rec || !rec->bGetInfoSuc_ || rec->nsFundAccount_.empty() || rec->nsFundAccount_ != fundAccount) continue;
      if (loginType >= 0 && rec->nLoginType_ != loginType) continue;
      listIndex = static_cast<int64_t>(kind);
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

int64_t qzrJYLoginInfo::GetLoginIndexOfAyJYLogin(std::string_view fundAccount, int64_t& listIndex) {
  return GetLoginIndexOfAyJYLoginEx(fundAccount, -1, listIndex);
}

bool qzrJYLoginInfo::SetLoginOutAccount(std::string_view fundAccount) {
  auto& r = jyRegistry();
  if (!r.made) return false;
  int64_t kind = -1;
  const int64_t position = GetLoginIndexOfAyJYLogin(fundAccount, kind);
  if (position < 0 || !jyKindInRange(kind)) return false;
  auto& list = r.lists[static_cast<std::size_t>(kind)];
  int64_t& current = r.current[static_cast<std::size_t>(kind)];
  const bool wasCurrent = position == current;
  // This pointer keeps the record alive past the erase, since it is wiped only after leaving the
  // list.
  auto record = list[static_cast<std::size_t>(position)];
  if (auto user = qzrUserData::existingShareClass(); user && record->nTokenIndex_ >= 1)
    user->setAccountToken("", kind, record->nTokenIndex_);
  list.erase(list.begin() + position);
  record->RemoveAllInfo();
  if (!wasCurrent) {
    // The current record moved down one place when an earlier one went: keep naming it.
    if (current > position) --current;
    return true;
  }
  const int64_t remaining = static_cast<int64_t>(list.size());
  // The record before takes over, or the last one if the first was removed. Of three records,
  // logging out position 2 selects 1, and logging out position 0 leaves two and also selects 1.
  if (remaining == 0) current = -1;
  else current = position > 0 ? position - 1 : remaining - 1;
  return true;
}

void qzrJYLoginInfo::clearAllLogins() {
  QZRUserInfoDeal::SetTradeLogState(0, 15);
  auto& r = jyRegistry();
  for (auto& list : r.lists) {
    // Emptying the list first means that a lookup made during the wipe cannot find a half-cleared
    // record.
    auto dropped = std::move(list);
    list.clear();
    for (auto& record : dropped)
      if (record) record->RemoveAllInfo();
  }
  // Back to the state before the first login, so nothing reads as logged in afterwards.
  r.current.fill(-1);
  r.made = false;
  if (auto user = qzrUserData::existingShareClass()) {
    for (int64_t kind = 0; kind < kLoginKinds; ++kind) user->delAccountToken(kind);
    user->setNsDBPLoginToken("");
  }
}

bool qzrJYLoginInfo::HaveLoginAccount() {
  const auto& r = jyRegistry();
  if (!r.made) return false;
  return std::any_of(r.current.begin(), r.current.end(), [](int64_t i) { return i >= 0; });
}

// Gives null until bGetInfoSuc_ is set, so until then getcreditfund answers 0, getZRTRight answers
// false and SetCurJyLoginInfoFundFxdj stores nothing.
std::shared_ptr<qzrJYLoginInfo> qzrJYLoginInfo::currentCompleteOrdinary() {
  auto record = GetCurJYLoginInfo(0);
  return record && record->bGetInfoSuc_ ? record : nullptr;
}

int64_t qzrJYLoginInfo::getcreditfund() {
  auto record = currentCompleteOrdinary();
  return record ? record->otherType_ : 0;
}

bool qzrJYLoginInfo::getZRTRight() {
  auto record = currentCompleteOrdinary();
  return record && record->otherType_ != 0 && record->haveZRTRight_;
}

void qzrJYLoginInfo::SetCurJyLoginInfoFundFxdj(int64_t level, std::string_view levelName) {
  if (auto record = currentCompleteOrdinary()) {
    record->FundTradefxjb_ = level;
    record->FundTradefxmc_ = std::string(levelName);
  }
}

std::string_view qzrJYLoginInfo::accountListSuffix(int64_t kind) {
  switch (kind) {
    case 0: return "";
    case 1: return "--信用账号";
    case 2: return "--期货账号";
    default: return "--港股账号";
  }
}

// Only a null pointer gives false; with no registry made the list is emptied and the result is
// still true. An entry of kind 1 reads as user name, "--", fund account, then "--信用账号", while kind
// 0 has no suffix.
bool qzrJYLoginInfo::GetJyAccountList(std::vector<std::string>* list) {
  if (!list) return false;
  list->clear();
  const auto& r = jyRegistry();
  if (!r.made) return true;
  for (std::size_t kind = 0; kind < r.lists.size(); ++kind) {
    for (const auto& rec : r.lists[kind]) {
      if (!rec || !rec->bGetInfoSuc_) continue;
      const std::string name = rec->nsUserName_.empty() ? std::string(5, ' ') : rec->nsUserName_;
      list->push_back(name + "--" + rec->nsFundAccount_ + std::string(accountListSuffix(static_cast<int64_t>(kind))));
    }
  }
  return true;
}

std::optional<std::string> qzrJYLoginInfo::GetDefaultAccount(int64_t kind) {
  if (kind < 0 || kind > 3) return std::nullopt;
  const auto dict = qzrReadDocumentDictionary(jyDefaultAccountFile());
  if (!dict) return std::nullopt;
  const auto* value = qzrObjectForKey(*dict, qzrZJAccountInfo::typeKey(kind));
  if (!value || !value->is_string()) return std::nullopt;
  return qzrDecryptFromBase64(value->get<std::string>());
}

// Reads the whole dictionary, replaces one kind's entry and writes everything back, so the other
// kinds keep their defaults. If encryption yields nothing, the old entry stays.
void qzrJYLoginInfo::SetDefaultAccount(const std::optional<std::string>& account, int64_t kind) {
  if (!account) return;
  sys::Value dict = qzrReadDocumentDictionary(jyDefaultAccountFile()).value_or(sys::Value::object());
  if (!dict.is_object()) dict = sys::Value::object();
  if (kind >= 0 && kind <= 3) {
    if (auto sealed = qzrEncryptToBase64(account)) {
      const auto key = qzrZJAccountInfo::typeKey(kind);
      if (auto* existing = qzrObjectForKey(dict, key)) *existing = *sealed;
      else dict[std::string(key)] = *sealed;
    }
  }
  qzrWriteDocumentFile(dict, jyDefaultAccountFile());
}

// Counts decoded characters, not bytes, so a multibyte character is never split. The first two and
// last two stay visible: 1234567890 becomes 12******90. Null gives an empty string, and fewer than
// four characters come back as they are.
std::string qzrJYLoginInfo::HideFund(const std::optional<std::string>& account) {
  if (!account) return std::string();
  const std::u32string chars = sys::decodeUtf8(*account);
  std::string masked;
  if (chars.size() < 4) {
    masked = *account;
  } else {
    // With exactly four characters the difference is 0, and the minimum of one star turns 1234
    // into 12*34.
    const std::size_t stars = std::max<std::size_t>(1, chars.size() - 4);
    masked = sys::encodeUtf8(chars.substr(0, 2)) + std::string(stars, '*') +
             sys::encodeUtf8(chars.substr(chars.size() - 2));
  }
  if (qzrLogMask() & kQzrLogDetails) qzrWriteLog("HideFund:" + masked, qzrLogMask() & kQzrLogToFile);
  return masked;
}

void qzrJYLoginInfo::AddAccountToList(const qzrZJAccountInfo* account) {
  if (!account) return;
  auto& list = jyRegistry().savedAccounts;
  // Names that differ only in case count as one account, and the entry saved first stays.
  const std::string wanted = sys::toUpper(account->nsAccount());
  for (const auto& saved : list)
    if (saved && sys::toUpper(saved->nsAccount()) == wanted) return;
  auto copy = std::make_shared<qzrZJAccountInfo>();
  copy->SetZJAccountInfo(account);
  list.push_back(copy);
}

bool qzrJYLoginInfo::DelAccountIndex(int64_t index) {
  auto& list = jyRegistry().savedAccounts;
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return false;
  list.erase(list.begin() + index);
  return true;
}

const std::string& qzrJYLoginInfo::sysnodeid() { return jyRegistry().sysnodeid; }

void qzrJYLoginInfo::setSysnodeid(std::string_view value) {
  // An empty value leaves the stored id as it was.
  if (!value.empty()) jyRegistry().sysnodeid = std::string(value);
}
