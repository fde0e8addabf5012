// qzrJYLoginInfo: one trading login session; sessions are kept in lists by login kind, one
// of them current per kind. The trading subsystem completes this class.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"

class qzrJYLoginInfo : public sys::Object {
public:
  static constexpr int kLoginKinds = 11;

  std::string className() const override { return "qzrJYLoginInfo"; }

  // The current session of a login kind; nullptr when the kind is out of range or no
  // session of the kind is selected.
  static std::shared_ptr<qzrJYLoginInfo> GetCurJYLoginInfo(int64_t kind);
  // The sessions of a kind (empty for an out-of-range kind) and the current one's index.
  static std::vector<std::shared_ptr<qzrJYLoginInfo>>& sessionsOfKind(int64_t kind);
  static void setCurrentIndex(int64_t kind, int64_t index);

  // The session's token slot: kept when it lies in 1..10; otherwise a free slot of the
  // session's token kind is reserved in the user record and kept. Nothing when every slot
  // of the kind is taken: the caller refuses the session with NoTokenSlotMessage().
  std::optional<int32_t> GetTokenIndex();
  static std::string_view NoTokenSlotMessage();

  const std::string& nsAccount() const { return nsAccount_; }
  void setNsAccount(std::string v) { nsAccount_ = std::move(v); }
  int32_t nTokenKind() const { return nTokenKind_; }
  void setNTokenKind(int32_t v) { nTokenKind_ = v; }
  int32_t nTokenIndex() const { return nTokenIndex_; }
  void setNTokenIndex(int32_t v) { nTokenIndex_ = v; }
  bool haveZRTRight() const { return haveZRTRight_; }
  void setHaveZRTRight(bool v) { haveZRTRight_ = v; }

private:
  std::string nsAccount_;
  int32_t nTokenKind_ = 0;
  int32_t nTokenIndex_ = 0;
  bool haveZRTRight_ = false;
};
