/*
 * Keeps the listening hosts and one probe rule per host behind a single mutex, and parses the text
 * forms of both. The parsers and setHosts share one loopback check, while setProbeRule stores its
 * host unchecked. Getters return copies, so no caller holds a reference into guarded state.
 */
#include "sim/engine/sim_addresses.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

namespace sim {

bool isSimLoopbackHost(const std::string& host) {
  in_addr address{};
  if (::inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

bool SimAddresses::setHosts(std::vector<std::string> hosts) {
  if (hosts.empty() || !std::all_of(hosts.begin(), hosts.end(), isSimLoopbackHost)) return false;
  std::lock_guard lock(mutex_);
  hosts_ = std::move(hosts);
  return true;
}

std::vector<std::string> SimAddresses::hosts() const {
  std::lock_guard lock(mutex_);
  return hosts_;
}

void SimAddresses::setProbeRule(const std::string& host, SimProbeRule rule) {
  std::lock_guard lock(mutex_);
  rules_[host] = rule;
}

SimProbeRule SimAddresses::probeRule(const std::string& host) const {
  std::lock_guard lock(mutex_);
  auto it = rules_.find(host);
  // find, unlike operator[], works on a const map and adds no entry for an unknown host.
  return it == rules_.end() ? SimProbeRule{} : it->second;
}

std::optional<std::vector<std::string>> parseSimHosts(const std::string& text) {
  std::vector<std::string> hosts;
  std::size_t start = 0;
  // With <=, empty text or a trailing comma still yields an empty last host, which the loopback
  // check refuses.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    std::string host = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!isSimLoopbackHost(host)) return std::nullopt;
    // A repeated host is dropped and keeps its first position, because the first host has a
    // special role in listening.
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(std::move(host));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (hosts.empty()) return std::nullopt;
  return hosts;
}

std::optional<std::pair<std::string, SimProbeRule>> parseSimProbeRule(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const std::string host = text.substr(0, equals), value = text.substr(equals + 1);
  if (!isSimLoopbackHost(host)) return std::nullopt;
  SimProbeRule rule;
  if (value == "silent") {
    rule.silent = true;
    return std::make_pair(host, rule);
  }
  // At most five digits reach std::stoi, so it can neither overflow nor meet a sign.
  if (value.empty() || value.size() > 5 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int ms = std::stoi(value);
  if (ms > 60000) return std::nullopt;
  rule.delaySeconds = ms / 1000.0;
  return std::make_pair(host, rule);
}

}  // namespace sim
