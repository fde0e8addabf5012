// Fault injection: what qzr-sim does wrong, to which answers, how many times. Rules are
// kept per connection, per role and globally; the most specific rule that matches an
// answer's action is used and its count goes down by one.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_roles.h"

namespace sim {

using ConnectionId = std::uint64_t;

enum class Fault {
  None,
  Close,       // close the connection instead of answering
  Silent,      // read the request and never answer it
  Noise,       // bytes without a marker in front of the answer frame
  Split,       // the answer frame in several writes, cut inside marker, length and header
  Merge,       // hold the answer and write it together with the next one, in one write
  ZeroLength,  // a frame announcing length 0 in front of the answer
  BadCheck,    // the answer body's check bytes corrupted
  BadInflate,  // the body compressed, but the announced raw length is not what it inflates to
  Oversized,   // the answer frame announces a length far above any cap
  WrongReqno,  // the answer carries another request number than the request's
  ReqnoTime,   // the answer's request number differs from the request's in its time part only
  Delay,       // the answer held back for the rule's delayMs on sys::Clock
  Twice,       // the answer written twice
  Lost,        // the request carried out (an order booked), then the connection closed
               // instead of the answer
};

std::string_view faultName(Fault fault);
std::optional<Fault> faultFromName(std::string_view name);
// Every fault but None, in declaration order.
const std::vector<Fault>& allFaults();

struct FaultRule {
  Fault fault = Fault::None;
  // Answers it applies to; 0 = every answer from now on.
  int count = 1;
  // Only answers to this action; 0 = any action but the heartbeat (46), which a rule
  // reaches only when it names it.
  int action = 0;
  // Delay: how long the answer is held back, in milliseconds of sys::Clock.
  int delayMs = 0;
};

// Parses "KIND[,count=N][,action=A][,ms=N][,role=R]" as given to --fault (ms: the delay). The role, when present,
// goes to *role.
std::optional<FaultRule> parseFaultSpec(std::string_view text, std::optional<Role>* role,
                                        std::string* error);

// The rules in force, shared by the connections of one simulator (thread-safe). A scope
// (global, a role, a connection) holds a list of rules: the first one in the list that
// matches an answer's action is used, so several rules of one scope each keep working
// (for instance one per action), and a rule used up gives way to the next one.
class FaultBook {
public:
  // Replaces the scope's rules with this one.
  void setGlobal(FaultRule rule);
  void setForRole(Role role, FaultRule rule);
  void setForConnection(ConnectionId id, FaultRule rule);
  // Adds a rule after the scope's rules.
  void addGlobal(FaultRule rule);
  void addForRole(Role role, FaultRule rule);
  void clear();
  void forgetConnection(ConnectionId id);

  // The rule for the next answer to action on this connection (fault None when no rule
  // matches); a rule with a count is used up by this call.
  FaultRule take(ConnectionId id, Role role, int action);

private:
  using Rules = std::vector<FaultRule>;
  static bool matches(const FaultRule& rule, int action);
  // Uses the first rule of rules matching action; fault None when none matches.
  static FaultRule use(Rules& rules, int action);

  std::mutex mutex_;
  Rules global_;
  std::map<Role, Rules> roles_;
  std::map<ConnectionId, Rules> connections_;
};

}  // namespace sim
