// QZRUserInfoDeal: the saved user record, the trading-login state mask with the
// notifications announcing every change, and the saved login-account list. Class
// operations only; everything runs on the main thread.
//
// The record is kept whole (check key and password included) only in the secret store. The
// property list "qzrUserSysternInfo" beside it holds the plain form without the check key
// and the password; a record file or an older "QzrData/Config/Systerm.cfg" that still holds
// them has them moved into the secret store at the next read, then blanked.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sys/value.h"

// Login-state bits.
inline constexpr uint64_t kQzrLoginStock = 0x1;       // stock-trading login (kind 0)
inline constexpr uint64_t kQzrLoginMargin = 0x8;      // margin login (kind 1)
inline constexpr uint64_t kQzrLoginSystem = 0x10000;  // mobile-number login
// Every login the reset and the record write log out (0x10 is not part of it).
inline constexpr uint64_t kQzrAllLoginsMask = 0x9000F;
// What the customer is told when the end of the trading or the credit login ended the other
// too (every trading login ends together).
inline constexpr const char* kQzrBothTradeLoginsEndedText = "交易登录和融资融券登录都已退出！";

class QZRUserInfoDeal {
public:
  QZRUserInfoDeal() = delete;

  // Makes sure the shared user record exists; YES reads the saved record, NO writes it.
  static bool SaveAndLoadLogin(bool bLoad, int nFlag = 0);
  static bool readQzrUserData();
  static bool writeQzrUserData();

  // YES when every bit of the mask is set / when any bit is set.
  static bool IsTradeLogin(uint64_t mask);
  static bool IsHaveTradeLogin(uint64_t mask);
  // State 1 with notifications on announces the login ("QZRNotifi_ChangeLoginState"
  // "<mask>|<state>") and sets the bits; state 1 with notifications off changes nothing. Any
  // other state clears the bits, announcing it (and "QZRNotifi_CheckTradeGrid") only with
  // notifications on and when a bit was set; a logout of the stock login tells the host
  // application.
  static void SetTradeLogState(uint8_t state, uint64_t mask, bool withNotifi = true);
  // The whole mask (0 at start; never saved).
  static uint64_t tradeLoginMask();
  // The device holds a verified mobile number: the user record's number has at least 11
  // UTF-16 units and the mobile-number login (kQzrLoginSystem) is set in this run. The
  // number alone is not proof: an older build's plain file can put one into the record.
  static bool HasVerifiedMobile();

  // With the flag set, saves the saved trading accounts to "qzrLoginUserList" (passwords
  // in the stored-value form). Answers 0.
  static int SaveAndLoadJYAccountList(bool bSave);
  // The number of entries of the array file "qzrTradeAccountInfo" (documents first, then
  // the resources); 0 when the given list count is 0. Stores nothing.
  static int SaveAddLoadJYAccountList(bool bSave, std::size_t givenListCount);

  // Where error reports of a failed record write go besides the log file: the diagnostic
  // report of the communication layer, installed at start-up by its registration (kept
  // across the test resets, as registrations are); none until then.
  static void setLogUploadHandler(std::function<void(const std::string&)> handler);
};
