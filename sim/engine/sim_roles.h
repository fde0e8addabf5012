// The server roles qzr-sim plays, one listener each, with the link type bits the client's
// links use for them and the fixed ports of the demo set-up (--demo-ports), which the
// client's sample configuration points at.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

enum class Role { Balancing, Trade, Margin, Info, Quotes, AccountOpening, WebDownload };

struct RoleInfo {
  Role role;
  std::string_view name;  // as written on the command line and in the port lines
  int linkType;           // the client link's type bits
  int demoPort;
};

// Every role, in the order the listeners start and their ports are printed.
const std::vector<RoleInfo>& roleTable();
const RoleInfo& roleInfo(Role role);
std::optional<Role> roleFromName(std::string_view name);

// The web-file download service (HTTP: "/download<path>.d" and plain pages) listens on this
// port under --demo-ports, as the sample configuration's "qzrWebDownloadPort" says.
inline constexpr int kDemoWebDownloadPort = 17778;

}  // namespace sim
