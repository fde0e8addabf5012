#include "sim/engine/sim_accounts.h"

namespace sim {

const std::vector<SimAccount>& simAccounts() {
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

}  // namespace sim
