// qzrUserData: the one shared record of the person using the client: mobile number, check
// key and password of the mobile-number login, a few per-user flags, and the table of
// session tokens the trading logins receive (11 kinds x 11 slots).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/object.h"

class qzrUserData : public sys::Object {
public:
  static constexpr int kTokenKinds = 11;
  static constexpr int kTokenSlots = 11;
  using TokenTable = std::array<std::array<std::string, kTokenSlots>, kTokenKinds>;

  // The shared record, made on first use.
  static std::shared_ptr<qzrUserData> getShareClass();
  static void initShareClass();
  static void freeShareClass();
  // The process-wide reference as it is: nullptr before the record is made.
  static std::shared_ptr<qzrUserData> existingShareClass();

  qzrUserData();  // runs initData
  std::string className() const override { return "qzrUserData"; }

  // reSetUserData, then the disclaimer flag 0.
  void initData();
  // Empties the fields and the token table and logs out every trading login.
  void reSetUserData();

  // Stores the token when kind and index are 0..10; other arguments are ignored.
  void setAccountToken(std::string_view token, int64_t kind, int64_t index);
  // The slot's text; "" outside 0..10.
  std::string getAccountTokenOfKind(int64_t kind, int64_t index) const;
  // Reserves the first free slot from 1 up (marked "1") and answers its index; 1 for a kind
  // above 10 (nothing marked). Nothing when every slot 1..10 of the kind is taken: the
  // caller must refuse the extra session rather than share a slot.
  std::optional<int32_t> getCanUseTokenOfKind(int64_t kind);
  // Empties every slot of the kind (kind below 11).
  void delAccountToken(int64_t kind);

  const std::string& nsMobileCode() const { return nsMobileCode_; }
  void setNsMobileCode(std::string v) { nsMobileCode_ = std::move(v); }
  const std::string& nsCheckKEY() const { return nsCheckKEY_; }
  void setNsCheckKEY(std::string v) { nsCheckKEY_ = std::move(v); }
  const std::string& nsPassword() const { return nsPassword_; }
  void setNsPassword(std::string v) { nsPassword_ = std::move(v); }
  int64_t iUserType() const { return iUserType_; }
  void setIUserType(int64_t v) { iUserType_ = v; }
  const TokenTable& ayAccountToken() const { return ayAccountToken_; }
  const std::string& nsDBPLoginToken() const { return nsDBPLoginToken_; }
  void setNsDBPLoginToken(std::string v) { nsDBPLoginToken_ = std::move(v); }
  int64_t nMZTKFlag() const { return nMZTKFlag_; }
  void setNMZTKFlag(int64_t v) { nMZTKFlag_ = v; }
  bool bRememberPWD() const { return bRememberPWD_; }
  void setBRememberPWD(bool v) { bRememberPWD_ = v; }
  const std::string& nsLockTradeTime() const { return nsLockTradeTime_; }
  void setNsLockTradeTime(std::string v) { nsLockTradeTime_ = std::move(v); }
  const std::string& nsSecure() const { return nsSecure_; }
  void setNsSecure(std::string v) { nsSecure_ = std::move(v); }
  bool bNeedShowLock() const { return bNeedShowLock_; }
  void setBNeedShowLock(bool v) { bNeedShowLock_ = v; }
  bool bCGFenXiang() const { return bCGFenXiang_; }
  void setBCGFenXiang(bool v) { bCGFenXiang_ = v; }

private:
  std::string nsMobileCode_;
  std::string nsCheckKEY_;
  std::string nsPassword_;
  int64_t iUserType_ = 0;
  TokenTable ayAccountToken_;
  std::string nsDBPLoginToken_;
  int64_t nMZTKFlag_ = 0;
  bool bRememberPWD_ = false;
  std::string nsLockTradeTime_;
  std::string nsSecure_;
  bool bNeedShowLock_ = false;
  bool bCGFenXiang_ = true;
};
