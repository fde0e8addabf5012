/*
 * Holds the process's single user data object, with its credentials, flags and a table of account
 * tokens by kind and slot. The table also does the bookkeeping for slots: an empty string means
 * free, getCanUseTokenOfKind reserves a slot, setAccountToken fills or frees it, and
 * delAccountToken frees a whole kind.
 */
#include "core/qzr_user_data.h"

#include "core/qzr_user_info_deal.h"
#include "platform/sys/shared_instance.h"

namespace {

sys::SharedInstance<qzrUserData>& sharedRecord() {
  static sys::SharedInstance<qzrUserData> record("qzrUserData");
  return record;
}

bool inRange(int64_t v) { return v >= 0 && v < qzrUserData::kTokenKinds; }

}  // namespace

std::shared_ptr<qzrUserData> qzrUserData::getShareClass() { return sharedRecord().get(); }

void qzrUserData::initShareClass() { sharedRecord().get(); }

void qzrUserData::freeShareClass() { sharedRecord().free(); }

std::shared_ptr<qzrUserData> qzrUserData::existingShareClass() { return sharedRecord().peek(); }

qzrUserData::qzrUserData() { initData(); }

void qzrUserData::initData() {
  reSetUserData();
  nMZTKFlag_ = 0;
}

// Also frees the token slots and clears the trade login state, but leaves nMZTKFlag_ alone, which
// only initData resets here.
void qzrUserData::reSetUserData() {
  nsMobileCode_.clear();
  nsCheckKEY_.clear();
  nsPassword_.clear();
  iUserType_ = 0;
  nsDBPLoginToken_.clear();
  bRememberPWD_ = false;
  nsLockTradeTime_.clear();
  nsSecure_.clear();
  bNeedShowLock_ = false;
  bCGFenXiang_ = true;
  for (auto& row : ayAccountToken_) row.fill(std::string());
  QZRUserInfoDeal::SetTradeLogState(0, kQzrAllLoginsMask);
}

void qzrUserData::setAccountToken(std::string_view token, int64_t kind, int64_t index) {
  if (!inRange(kind) || index < 0 || index >= kTokenSlots) return;
  ayAccountToken_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)] = std::string(token);
}

std::string qzrUserData::getAccountTokenOfKind(int64_t kind, int64_t index) const {
  if (!inRange(kind) || index < 0 || index >= kTokenSlots) return {};
  return ayAccountToken_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)];
}

// Finding a slot also reserves it. A kind outside the range gets 1 with nothing reserved.
std::optional<int32_t> qzrUserData::getCanUseTokenOfKind(int64_t kind) {
  if (!inRange(kind)) return 1;
  auto& row = ayAccountToken_[static_cast<std::size_t>(kind)];
  // Starts at 1 because callers treat index 0 as holding no slot.
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i].empty()) {
      // A placeholder marks the slot as taken until the real token arrives, so the next caller
      // gets another one.
      row[i].assign(1, '1');
      return static_cast<int32_t>(i);
    }
  }
  return std::nullopt;
}

void qzrUserData::delAccountToken(int64_t kind) {
  if (!inRange(kind)) return;
  ayAccountToken_[static_cast<std::size_t>(kind)].fill(std::string());
}
