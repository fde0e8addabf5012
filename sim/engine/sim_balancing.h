// The balancing server's answer (action 2): the server groups and the balancing servers
// point back at this simulator on 127.0.0.1 (the client takes the ports from its
// configuration), with the server's date and the update the simulator is set to offer. Modes
// let tests and demos see the other answers: action 25026 (balancing ends, nothing applied)
// and a refusal with a negative error number.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// The update the balancing answer offers: "UpdateSign" (0 none, 1 optional, 2 or more
// forced), "UpdateAddr" and the tip, sent as the answer's ErrorMessage.
struct SimUpdateOffer {
  int sign = 0;
  std::string address;
  std::string tip;
};

enum class SimBalancingMode {
  Answer,    // action 2 with the lists, the date and the update offer
  Redirect,  // action 25026 without an error
  Refuse,    // action 2 with the negative error number and its message
};

// The balancing server's settings, shared by the handler threads and the test or the
// command line that sets them.
class SimBalancing {
public:
  void setUpdate(SimUpdateOffer offer);
  SimUpdateOffer update() const;
  // Refuse answers with errorNo (kept negative) and message.
  void setMode(SimBalancingMode mode, int errorNo = -1, std::string message = "均衡服务器拒绝服务");
  SimBalancingMode mode() const;
  // The server group the answer hands out ("Server": addresses joined by "&").
  void setServers(std::string servers);

  SimAnswer answer(const SimRequest& request) const;

private:
  mutable std::mutex mutex_;
  SimUpdateOffer update_;
  SimBalancingMode mode_ = SimBalancingMode::Answer;
  int errorNo_ = -1;
  std::string message_;
  std::string servers_ = "127.0.0.1";
};

// The balancing row answering from these settings.
std::vector<SimHandlerRow> balancingHandlers(const SimBalancing& balancing);

// The answer with the default settings (no update, action 2).
SimAnswer balancingAnswer(const SimRequest& request);

}  // namespace sim
