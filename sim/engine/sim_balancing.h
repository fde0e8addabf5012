// The balancing server's answer (action 2): the server groups and the balancing servers
// point back at this simulator on 127.0.0.1 (the client takes the ports from its
// configuration), with the server's date and no update.
#pragma once
#include "sim/engine/sim_handlers.h"

namespace sim {

SimAnswer balancingAnswer(const SimRequest& request);

}  // namespace sim
