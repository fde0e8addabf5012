#include "sim/engine/sim_balancing.h"

#include "platform/sys/clock.h"
#include "platform/sys/date.h"

namespace sim {

SimAnswer balancingAnswer(const SimRequest&) {
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("Server", "127.0.0.1")
      .set("ServerMr", "127.0.0.1")
      .set("BeginDate", sys::formatDate("yyyyMMdd", sys::Clock::now(), "UTC"))
      .set("UpdateSign", "0")
      .set("UpdateAddr", "")
      .set("ErrorMessage", "");
}

}  // namespace sim
