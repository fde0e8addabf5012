/*
 * Finds request fields and gathers the one table that pairs action numbers with their handlers.
 * The table starts with two rows named here, then takes over the rows of the market, list and
 * document modules in that order.
 */
#include "sim/engine/sim_handlers.h"

#include "sim/engine/sim_balancing.h"
#include "sim/engine/sim_documents.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_market.h"

#include <fmt/format.h>

#include <strings.h>

namespace sim {

std::string SimRequest::field(std::string_view name) const {
  // The sizes are compared first, so the comparison stays inside both strings without a
  // terminator, and "Grid" does not match "GridX".
  for (const auto& [key, value] : fields) {
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), key.size()) == 0) {
      return value;
    }
  }
  return {};
}

namespace {

// Action 41040: the client's diagnostic report (device, versions, the failure text). The
// server files it and acknowledges; the client does not wait for the answer.
SimAnswer diagnosticReport(const SimRequest&) {
  return SimAnswer().set("ErrorNo", "0");
}

}  // namespace

const std::vector<SimHandlerRow>& builtinHandlers() {
  // Built on the first call and kept from then on; defaultDocumentFolder is asked only that once.
  static const std::vector<SimHandlerRow> rows = [] {
    std::vector<SimHandlerRow> all = {
        {2, "balancing", balancingAnswer},
        {41040, "diagnostic report", diagnosticReport},
    };
    for (SimHandlerRow& row : marketHandlers()) all.push_back(std::move(row));
    for (SimHandlerRow& row : listHandlers()) all.push_back(std::move(row));
    for (SimHandlerRow& row : documentHandlers(defaultDocumentFolder())) all.push_back(std::move(row));
    return all;
  }();
  return rows;
}

SimAnswer unknownActionAnswer(const SimRequest& request) {
  return SimAnswer()
      .set("ErrorNo", "-1")
      .set("ErrorMessage", fmt::format("不支持的功能号:{}", request.action));
}

}  // namespace sim
