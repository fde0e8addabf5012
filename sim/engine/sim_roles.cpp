/*
 * Holds the one table of roles and looks rows up in it by role or by exact, case-sensitive name.
 */
#include "sim/engine/sim_roles.h"

namespace sim {

const std::vector<RoleInfo>& roleTable() {
  // Built once on first use, so references to its rows stay valid.
  static const std::vector<RoleInfo> table = {
      {Role::Balancing, "balancing", 4, 17700},
      {Role::Trade, "trade", 1, 17701},
      {Role::Quotes, "quotes", 16, 17702},
      {Role::Info, "info", 8, 17703},
      {Role::AccountOpening, "account-opening", 32, 17704},
      {Role::Margin, "margin", 2, 17705},
      {Role::WebDownload, "web-download", 0, kDemoWebDownloadPort},  // HTTP only
  };
  return table;
}

const RoleInfo& roleInfo(Role role) {
  for (const RoleInfo& info : roleTable()) {
    if (info.role == role) {
      return info;
    }
  }
  // A role without a row gets the first one, balancing, so a new Role needs its row here.
  return roleTable().front();
}

std::optional<Role> roleFromName(std::string_view name) {
  for (const RoleInfo& info : roleTable()) {
    if (info.name == name) {
      return info.role;
    }
  }
  return std::nullopt;
}

}  // namespace sim
