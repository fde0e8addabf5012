// The shipped configuration pointed at a simulator on ports of its own choosing: the
// Documents copy of "qzrSystermSetting", which the client reads before the bundle's, with
// each role's demo port replaced by the port the simulator listens on (the balancing, link
// and web-download ports and the web addresses that name them).
#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sim/engine/sim_roles.h"

namespace apptest {

// The bundle's configuration file in the repository.
inline std::filesystem::path shippedConfiguration() {
  return std::filesystem::path(QZR_SOURCE_DIR) / "resources/WKVN_iphone.bundle/plist/qzrSystermSetting.plist";
}

// Writes home/Documents/qzrSystermSetting.plist with every demo port replaced through
// `portOf` (a role's demo port → the port to use; a role it does not name keeps its port).
// False when the shipped file cannot be read or the copy cannot be written.
inline bool writeConfigurationFor(const std::filesystem::path& home, const std::map<int, int>& portOf) {
  std::ifstream in(shippedConfiguration(), std::ios::binary);
  if (!in) return false;
  std::ostringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  for (const auto& [demo, port] : portOf) {
    const std::string from = std::to_string(demo), to = std::to_string(port);
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  std::filesystem::create_directories(home / "Documents");
  std::ofstream out(home / "Documents/qzrSystermSetting.plist", std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

// The demo ports of the roles mapped to the simulator's ports.
template <class Simulator>
std::map<int, int> simulatorPorts(const Simulator& simulator) {
  std::map<int, int> ports;
  for (const sim::RoleInfo& info : sim::roleTable()) {
    if (const int port = simulator.port(info.role); port > 0) ports[info.demoPort] = port;
  }
  return ports;
}

}  // namespace apptest
