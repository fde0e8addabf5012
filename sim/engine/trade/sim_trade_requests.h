// Small readers of the simulator's request record for tests: the requests of an action (and
// of one listener, the key inside the request number), and the field names exactly as sent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine/sim_request_log.h"

namespace sim {

// The records of action, oldest first; only those of the listener key when given.
std::vector<RequestRecord> simRequestsOf(const std::vector<RequestRecord>& records, int action,
                                         std::optional<std::int64_t> listenerKey = std::nullopt);
std::size_t simCountRequests(const std::vector<RequestRecord>& records, int action,
                             std::optional<std::int64_t> listenerKey = std::nullopt);
// The body field names of a request, as sent (spelling and letter case).
std::vector<std::string> simFieldNames(const RequestRecord& record);

}  // namespace sim
