/*
 * Picks recorded requests out of a log by action and, if wanted, by listener, then counts them or
 * names their fields.
 */
#include "sim/engine/trade/sim_trade_requests.h"

#include "comm/qzr_new_reqno.h"

namespace sim {

std::vector<RequestRecord> simRequestsOf(const std::vector<RequestRecord>& records, int action,
                                         std::optional<std::int64_t> listenerKey) {
  std::vector<RequestRecord> out;
  for (const RequestRecord& record : records) {
    if (record.request.action != action) continue;
    // The listener key is taken out of the request number; without a key, requests of any listener
    // match. Matches keep their recorded order.
    if (listenerKey && qzrNewReqno(record.request.reqno).getIphoneKey() != *listenerKey) continue;
    out.push_back(record);
  }
  return out;
}

std::size_t simCountRequests(const std::vector<RequestRecord>& records, int action,
                             std::optional<std::int64_t> listenerKey) {
  // Counting through the same filter keeps the count equal to the list.
  return simRequestsOf(records, action, listenerKey).size();
}

std::vector<std::string> simFieldNames(const RequestRecord& record) {
  std::vector<std::string> names;
  for (const auto& [name, value] : record.request.fields) names.push_back(name);
  return names;
}

}  // namespace sim
