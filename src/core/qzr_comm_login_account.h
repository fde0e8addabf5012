// The saved common login: the account record of login type 10 in the store "qzrCustomerFile",
// valid while the text file Documents/qzrLoginFlag.plist holds an integer of at least 1.
#pragma once
#include <memory>
#include <string_view>

class qzrZJAccountInfo;

// Store and type of the common-login record.
inline constexpr std::string_view kQzrCustomerFile = "qzrCustomerFile";
inline constexpr long long kQzrCommLoginType = 10;

// The saved common-login account (its HK-connect rights and their end date emptied), or
// nullptr when the login flag file is missing, empty or below 1.
std::shared_ptr<qzrZJAccountInfo> qzrGetSavedCommLoginAccount();
