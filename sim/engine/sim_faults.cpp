/*
 * Holds the rules that decide which answers go wrong, and parses them from option text. One table
 * of names serves the lookups in both directions and the list of faults. Rules lie in lists per
 * connection, per role and for the whole simulator, all behind one mutex. Picking a rule and
 * counting it down happen under a single lock, so two threads cannot both use up the last count.
 */
#include "sim/engine/sim_faults.h"

#include <charconv>

namespace sim {

namespace {

constexpr int kHeartbeatAction = 46;

struct FaultName {
  Fault fault;
  std::string_view name;
};

// The row order is the order allFaults() returns, so it has to follow the enum. A fault without a
// row could not be parsed and would be reported as "none".
constexpr FaultName kFaultNames[] = {
    {Fault::None, "none"},
    {Fault::Close, "close"},
    {Fault::Silent, "silent"},
    {Fault::Noise, "noise"},
    {Fault::Split, "split"},
    {Fault::Merge, "merge"},
    {Fault::ZeroLength, "zero-length"},
    {Fault::BadCheck, "bad-check"},
    {Fault::BadInflate, "bad-inflate"},
    {Fault::Oversized, "oversized"},
    {Fault::WrongReqno, "wrong-reqno"},
    {Fault::ReqnoTime, "reqno-time"},
    {Fault::Delay, "delay"},
    {Fault::Twice, "twice"},
    {Fault::Lost, "lost"},
};

// The whole text must be one number that fits an int: "", "5x" and overflowing digits give
// nothing. A minus sign is accepted here, so callers check the range.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string_view faultName(Fault fault) {
  for (const FaultName& entry : kFaultNames) {
    if (entry.fault == fault) {
      return entry.name;
    }
  }
  return "none";
}

std::optional<Fault> faultFromName(std::string_view name) {
  for (const FaultName& entry : kFaultNames) {
    if (entry.name == name) {
      return entry.fault;
    }
  }
  return std::nullopt;
}

const std::vector<Fault>& allFaults() {
  static const std::vector<Fault> faults = [] {
    std::vector<Fault> list;
    for (const FaultName& entry : kFaultNames) {
      if (entry.fault != Fault::None) {
        list.push_back(entry.fault);
      }
    }
    return list;
  }();
  return faults;
}

// The fault name comes first, then the options in any order, the last one winning when a key is
// repeated. "delay,ms=200,count=3" gives Delay with delayMs 200, count 3 and action 0; an option
// left out keeps FaultRule's default.
std::optional<FaultRule> parseFaultSpec(std::string_view text, std::optional<Role>* role,
                                        std::string* error) {
  auto fail = [error](std::string why) -> std::optional<FaultRule> {
    if (error) {
      *error = std::move(why);
    }
    return std::nullopt;
  };
  FaultRule rule;
  bool first = true;
  // The check of first lets empty text through once, so it is reported as an unknown fault instead
  // of yielding a default rule.
  while (!text.empty() || first) {
    auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (first) {
      first = false;
      auto fault = faultFromName(part);
      if (!fault) {
        return fail("unknown fault \"" + std::string(part) + "\"");
      }
      rule.fault = *fault;
      continue;
    }
    auto eq = part.find('=');
    std::string_view key = part.substr(0, eq);
    // A key without "=" gets an empty value, which the number and role checks then treat like any
    // other value.
    std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    if (key == "count" || key == "action" || key == "ms") {
      auto number = parseInt(value);
      if (!number || *number < 0) {
        return fail("bad " + std::string(key) + " \"" + std::string(value) + "\"");
      }
      (key == "count" ? rule.count : key == "action" ? rule.action : rule.delayMs) = *number;
    } else if (key == "role") {
      auto named = roleFromName(value);
      if (!named) {
        return fail("unknown role \"" + std::string(value) + "\"");
      }
      if (role) {
        *role = named;
      }
    } else {
      return fail("unknown fault option \"" + std::string(part) + "\"");
    }
  }
  return rule;
}

void FaultBook::setGlobal(FaultRule rule) {
  std::lock_guard lock(mutex_);
  global_ = {rule};
}

void FaultBook::setForRole(Role role, FaultRule rule) {
  std::lock_guard lock(mutex_);
  roles_[role] = {rule};
}

void FaultBook::setForConnection(ConnectionId id, FaultRule rule) {
  std::lock_guard lock(mutex_);
  connections_[id] = {rule};
}

void FaultBook::addGlobal(FaultRule rule) {
  std::lock_guard lock(mutex_);
  global_.push_back(rule);
}

void FaultBook::addForRole(Role role, FaultRule rule) {
  std::lock_guard lock(mutex_);
  roles_[role].push_back(rule);
}

void FaultBook::clear() {
  std::lock_guard lock(mutex_);
  global_.clear();
  roles_.clear();
  connections_.clear();
}

void FaultBook::forgetConnection(ConnectionId id) {
  std::lock_guard lock(mutex_);
  // Drops what is left for the id; rules with count 0 or with uses remaining would otherwise stay
  // in the map until clear().
  connections_.erase(id);
}

bool FaultBook::matches(const FaultRule& rule, int action) {
  // A None rule matches nothing, so setting one on a scope silences that scope while wider scopes
  // still apply. It also leaves None free to mean "no match" in use() and take().
  if (rule.fault == Fault::None) {
    return false;
  }
  return rule.action == 0 ? action != kHeartbeatAction : rule.action == action;
}

FaultRule FaultBook::use(Rules& rules, int action) {
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (!matches(*it, action)) {
      continue;
    }
    // Copied first because the erase below invalidates the iterator; the copy carries the count
    // from before this use.
    const FaultRule used = *it;
    // A count of 2 drops to 1 and the rule stays; 1 drops to 0 and the rule is erased. A count of
    // 0 skips the decrement, so such a rule is never used up.
    if (it->count > 0 && --it->count == 0) {
      rules.erase(it);
    }
    return used;
  }
  return FaultRule{Fault::None, 0, 0, 0};
}

// At most one rule is spent per answer, and a match in a narrower scope leaves the wider counts
// alone. With "twice" (count 1) on the connection and "delay" (count 2) globally, the connection's
// first matching answer is doubled and its next two are delayed, if no other connection uses the
// global rule meanwhile.
FaultRule FaultBook::take(ConnectionId id, Role role, int action) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(id); it != connections_.end()) {
    if (FaultRule rule = use(it->second, action); rule.fault != Fault::None) {
      return rule;
    }
  }
  if (auto it = roles_.find(role); it != roles_.end()) {
    if (FaultRule rule = use(it->second, action); rule.fault != Fault::None) {
      return rule;
    }
  }
  return use(global_, action);
}

}  // namespace sim
