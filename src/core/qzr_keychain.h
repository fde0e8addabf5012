// qzrKeyChain: the client's keychain items, kept in the platform's secret store. An item is
// one archived value (a text or a dictionary) under the full item name: the item name, "-"
// and the application's bundle identifier.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

// Names of the items the client keeps. The last three are settings: the configuration's
// "KeyChainMobileCode", "KeyChainUniqueID" and "KeyChainPID" name them when set (read through
// the functions below), these names otherwise.
inline constexpr std::string_view kQzrKeyChainUserData = "qzrUserInfoData";    // the user record
inline constexpr std::string_view kQzrKeyChainMobileCode = "qzrLoggedMobile";  // registered mobile number
inline constexpr std::string_view kQzrKeyChainUniqueID = "qzrDeviceUniqueID";  // push server's device id
inline constexpr std::string_view kQzrKeyChainPID = "qzrAccountPID";           // + "-" + account

// The item names in force (see above).
std::string qzrKeyChainMobileCodeName();
std::string qzrKeyChainUniqueIDName();
std::string qzrKeyChainPIDName();

class qzrKeyChain {
public:
  // Stores the value under the full item name. The old item is replaced atomically: when
  // the save fails the previous item stays readable. Answers whether it was stored.
  static bool save(std::string_view name, const sys::Value& data);
  // The value stored under the name; nothing when there is no item or it does not unarchive.
  static std::optional<sys::Value> load(std::string_view name);
  // Deletes the item; true only when there was one.
  static bool remove(std::string_view name);
  // The item description used by save and load: generic password, service and account
  // equal to the full name, readable after the first unlock.
  static sys::Value getKeychainQuery(std::string_view fullName);
  // Item name + "-" + bundle identifier.
  static std::string fullItemName(std::string_view name);
};
