// What qzr-sim answers: one table row per action. A row names the action and the function
// that turns a request into the answer's fields; adding an action to the simulator is
// adding a row (here, or at run time through Simulator::addHandler).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_roles.h"

namespace sim {

// One request as the server read it: header values and the body fields in wire order
// (names as sent).
struct SimRequest {
  Role role = Role::Trade;
  ConnectionId connection = 0;
  int action = 0;
  std::string reqno;
  std::string token;  // the link token the client sent
  std::vector<std::pair<std::string, std::string>> fields;

  // The first field whose name equals name ignoring case; "" when absent.
  std::string field(std::string_view name) const;
};

// The body fields of an answer, written as records in this order. The frame's request
// number is the request's; its action too unless `action` is set (the news answers a menu
// request, 80, with 40130 or 44151). An answer needs at least one field: the client drops
// an answer whose body is empty (only the heartbeat's answer has none).
struct SimAnswer {
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<int> action;
  // Seconds of sys::Clock the answer is held back before it is written (0: at once). The
  // connection's later requests wait behind it, as behind a slow handler; a test on the
  // virtual clock releases it with sys::Clock::advance.
  double delaySeconds = 0;

  SimAnswer& set(std::string name, std::string value) {
    fields.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

using SimHandler = std::function<SimAnswer(const SimRequest&)>;

struct SimHandlerRow {
  int action;
  std::string_view name;  // what the action is, for logs
  SimHandler handler;
};

// The built-in rows.
const std::vector<SimHandlerRow>& builtinHandlers();

// The answer to an action no row handles: an error answer, as the server gives.
SimAnswer unknownActionAnswer(const SimRequest& request);

}  // namespace sim
