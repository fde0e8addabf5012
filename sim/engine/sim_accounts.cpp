/*
 * Serves two fixed in-memory tables and finds a record by linear scan, returning a pointer into a
 * function-local static vector, so callers own nothing and the pointer stays good until static
 * destruction.
 */
#include "sim/engine/sim_accounts.h"

namespace sim {

const std::vector<SimAccount>& simAccounts() {
  // Built once, on the first call.
  static const std::vector<SimAccount> accounts = {
      {"10880001", "张三", 3},
      {"10880002", "李四", 7},
      {"10880003", "王五", 11},
  };
  return accounts;
}

const SimAccount* findSimAccount(std::string_view account) {
  for (const SimAccount& record : simAccounts())
    if (record.account == account) return &record;
  return nullptr;
}

const std::vector<SimMobileUser>& simMobileUsers() {
  static const std::vector<SimMobileUser> users = {
      {"13800138000", "888888"},
      {"13900139000", "666666"},
  };
  return users;
}

const SimMobileUser* findSimMobileUser(std::string_view mobile) {
  for (const SimMobileUser& user : simMobileUsers())
    if (user.mobile == mobile) return &user;
  return nullptr;
}

}  // namespace sim
