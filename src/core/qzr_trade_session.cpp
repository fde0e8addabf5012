#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_data.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/shared_instance.h"

#include <array>

namespace {

struct Sessions {
  std::array<std::vector<std::shared_ptr<qzrJYLoginInfo>>, qzrJYLoginInfo::kLoginKinds> lists;
  std::array<int64_t, qzrJYLoginInfo::kLoginKinds> current{};
  std::vector<std::shared_ptr<qzrZJAccountInfo>> savedAccounts;
  int64_t savedAccountIndex = -1;
  std::vector<std::shared_ptr<qzrJYLoginInfo>> none;

  Sessions() { current.fill(-1); }
};

Sessions& sessions() {
  static sys::SharedState<Sessions> s("qzrTradeSessions");
  return s.get();
}

bool kindInRange(int64_t kind) { return kind >= 0 && kind < qzrJYLoginInfo::kLoginKinds; }

}  // namespace

std::vector<std::shared_ptr<qzrZJAccountInfo>>& qzrZJAccountInfo::savedAccounts() {
  return sessions().savedAccounts;
}

int64_t qzrZJAccountInfo::savedAccountIndex() { return sessions().savedAccountIndex; }

void qzrZJAccountInfo::setSavedAccountIndex(int64_t index) { sessions().savedAccountIndex = index; }

std::vector<std::shared_ptr<qzrJYLoginInfo>>& qzrJYLoginInfo::sessionsOfKind(int64_t kind) {
  auto& s = sessions();
  if (!kindInRange(kind)) {
    s.none.clear();
    return s.none;
  }
  return s.lists[static_cast<std::size_t>(kind)];
}

void qzrJYLoginInfo::setCurrentIndex(int64_t kind, int64_t index) {
  if (kindInRange(kind)) sessions().current[static_cast<std::size_t>(kind)] = index;
}

std::shared_ptr<qzrJYLoginInfo> qzrJYLoginInfo::GetCurJYLoginInfo(int64_t kind) {
  if (!kindInRange(kind)) return nullptr;
  auto& s = sessions();
  const auto& list = s.lists[static_cast<std::size_t>(kind)];
  const int64_t index = s.current[static_cast<std::size_t>(kind)];
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)];
}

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
