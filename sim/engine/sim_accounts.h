// The accounts the simulated back end knows: a small fixed table of common-login accounts
// with their log-volume values (what the client's saved common login carries as its check
// key), and the mobile numbers of the system login's password users. The login services
// extend the tables.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct SimAccount {
  std::string account;
  std::string name;
  int64_t logVolume;  // the check key a saved login of this account sends
};

const std::vector<SimAccount>& simAccounts();
// The record of an account (exact text), or nullptr.
const SimAccount* findSimAccount(std::string_view account);

// The mobile numbers registered as password users (the system login's user type 1): they log
// in with their password where others type the text-message code.
struct SimMobileUser {
  std::string mobile;
  std::string password;
};

const std::vector<SimMobileUser>& simMobileUsers();
// The password user of a number (exact text), or nullptr.
const SimMobileUser* findSimMobileUser(std::string_view mobile);

}  // namespace sim
