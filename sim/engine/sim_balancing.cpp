/*
 * Builds the balancing answer from settings guarded by one mutex. Setters replace values at any
 * time and answer reads them under the same lock, so a change applies from the next request and no
 * answer mixes half of one setter's change.
 */
#include "sim/engine/sim_balancing.h"

#include <utility>

#include "platform/sys/clock.h"
#include "platform/sys/date.h"

namespace sim {

void SimBalancing::setUpdate(SimUpdateOffer offer) {
  std::lock_guard lock(mutex_);
  update_ = std::move(offer);
}

SimUpdateOffer SimBalancing::update() const {
  std::lock_guard lock(mutex_);
  return update_;
}

void SimBalancing::setMode(SimBalancingMode mode, int errorNo, std::string message) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  // Forces the number below zero: 5 becomes -5, 0 becomes -1 and -3 stays.
  errorNo_ = errorNo < 0 ? errorNo : -(errorNo == 0 ? 1 : errorNo);
  message_ = std::move(message);
}

SimBalancingMode SimBalancing::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

void SimBalancing::setServers(std::string servers) {
  std::lock_guard lock(mutex_);
  servers_ = std::move(servers);
}

SimAnswer SimBalancing::answer(const SimRequest&) const {
  std::lock_guard lock(mutex_);
  if (mode_ == SimBalancingMode::Refuse) {
    return SimAnswer().set("ErrorNo", std::to_string(errorNo_)).set("ErrorMessage", message_);
  }
  SimAnswer answer;
  // Only the action number differs in this mode; the fields below are still filled in.
  if (mode_ == SimBalancingMode::Redirect) answer.action = 25026;
  return answer.set("ErrorNo", "0")
      .set("Server", servers_)
      .set("ServerMr", "127.0.0.1")
      .set("BeginDate", sys::formatDate("yyyyMMdd", sys::Clock::now(), "UTC"))
      .set("UpdateSign", std::to_string(update_.sign))
      .set("UpdateAddr", update_.address)
      .set("ErrorMessage", update_.tip);
}

std::vector<SimHandlerRow> balancingHandlers(const SimBalancing& balancing) {
  // The row captures balancing by reference, so that object must outlive every use of the returned
  // rows.
  return {{2, "balancing", [&balancing](const SimRequest& request) { return balancing.answer(request); }}};
}

SimAnswer balancingAnswer(const SimRequest& request) { return SimBalancing().answer(request); }

}  // namespace sim
