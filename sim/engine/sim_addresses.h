// The loopback addresses qzr-sim listens on (every role, on the same port numbers), and how
// each address answers the server speed test's probe (a plain 2003 frame carrying
// "Action=46\r\n"): after a delay, or never. Only 127.0.0.0/8 addresses are taken, so the
// simulator never listens outside the machine. Thread-safe.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimProbeRule {
  double delaySeconds = 0;  // on sys::Clock (the virtual clock in tests)
  bool silent = false;      // the probe gets no answer at all
};

class SimAddresses {
public:
  static constexpr const char* kDefaultHost = "127.0.0.1";

  // The hosts start() listens on, the first one choosing a port when asked for port 0.
  // False (nothing changed) for an empty list or a host outside 127.0.0.0/8.
  bool setHosts(std::vector<std::string> hosts);
  std::vector<std::string> hosts() const;
  void setProbeRule(const std::string& host, SimProbeRule rule);
  // The host's rule; an answer at once when none was set.
  SimProbeRule probeRule(const std::string& host) const;

private:
  mutable std::mutex mutex_;
  std::vector<std::string> hosts_{kDefaultHost};
  std::map<std::string, SimProbeRule> rules_;
};

// A dotted IPv4 address in 127.0.0.0/8.
bool isSimLoopbackHost(const std::string& host);
// "HOST,HOST,..." of loopback addresses; nothing for an empty or wrong list.
std::optional<std::vector<std::string>> parseSimHosts(const std::string& text);
// "HOST=MILLISECONDS" or "HOST=silent"; nothing when wrong (delays up to 60000 ms).
std::optional<std::pair<std::string, SimProbeRule>> parseSimProbeRule(const std::string& text);

}  // namespace sim
