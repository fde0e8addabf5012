// The accounts the simulated back end knows: a small fixed table of common-login accounts
// with their log-volume values (what the client's saved common login carries as its check
// key). The login services extend the table.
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

}  // namespace sim
