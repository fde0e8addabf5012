// Fuzzes qzr-sim's reading of request fields: the first byte picks a row of the built-in
// handler table, of the start-up rows or of the own-stock rows (or an action none handles),
// the rest are the request's body records as a client sends them; the answer must go out
// as a frame the client reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/qzr_frame.h"
#include "comm/qzr_frame_reader.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_own_stocks.h"
#include "sim/engine/sim_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::vector<sim::SimHandlerRow> rows = [] {
    std::vector<sim::SimHandlerRow> all = sim::builtinHandlers();
    for (auto& row : sim::startupHandlers([] { return 4321; })) all.push_back(std::move(row));
    for (auto& row : sim::ownStockHandlers(std::make_shared<sim::SimOwnStocks>())) all.push_back(std::move(row));
    return all;
  }();
  const std::size_t pick = data[0] % (rows.size() + 1);
  sim::SimRequest request;
  request.role = (data[0] & 0x80) ? sim::Role::Trade : sim::Role::Quotes;
  request.connection = 1;
  request.action = pick < rows.size() ? rows[pick].action : 30000 + data[0];
  request.reqno = "7=1=0";
  request.token = "T1-1";
  qzrForEachBodyRecord(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                       [&](std::string_view key, std::string_view value) {
                         request.fields.emplace_back(std::string(key), std::string(value));
                       });
  const sim::SimAnswer answer =
      pick < rows.size() ? rows[pick].handler(request) : sim::unknownActionAnswer(request);
  if (answer.fields.empty()) std::abort();  // the client drops an answer without fields

  const std::optional<std::string> frame =
      sim::buildAnswerFrame(request.action, request.reqno, "T1-2", answer, sim::Fault::None);
  if (!frame) return 0;  // a field too long for a record
  QzrFrameReader reader;
  int payloads = 0;
  reader.feed(*frame, [&](std::string_view payload) {
    ++payloads;
    const QzrOpenedPayload opened = qzrOpenPayload(payload);
    if (opened.status != QzrPayloadStatus::Ok || opened.header.action != request.action) std::abort();
  });
  if (payloads != 1) std::abort();
  return 0;
}
