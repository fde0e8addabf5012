// A stand-in for a server behind a communication object (the quote link by default), for
// tests of pages and views that request through it: every request the object sends is kept
// (action and the finished dictionary, header fields added) instead of going to a link, and
// answers made from a field table reach every listener through the object's own answer
// path, parsed by the client's own code. Refresh ticks go to every listener as the timer
// sends them.
//
// Header-only (support/comm): include it from any test program that links qzr_comm.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/qzr_frame.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_foundation_ext.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "support/recorded.h"

namespace qzrtest {

// Answer fields in the order they go on the wire; values are sent as they are (bytes).
using AnswerFields = std::vector<std::pair<std::string, std::string>>;

struct SentRequest {
  std::string action;
  sys::Value dict;  // as the link would have framed it
  uint64_t tag = 0;

  // A field of the request as text ("" when it is absent or not text); the key is found
  // ignoring case, as the frame builder does.
  std::string field(std::string_view key) const {
    const sys::Value* value = qzrObjectForKey(dict, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
  }
  bool has(std::string_view key) const { return qzrObjectForKey(dict, key) != nullptr; }
  std::string reqno() const { return field("ReqNo"); }
};

class QuoteLinkDouble {
public:
  explicit QuoteLinkDouble(std::shared_ptr<qzrMoblieStockComm> comm = qzrMoblieStockComm::getSharehqInstance())
      : comm_(std::move(comm)), state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    comm_->setSendSink([weak](std::string_view action, const sys::Value& dict) -> uint64_t {
      auto state = weak.lock();
      if (!state) return 0;
      std::lock_guard lock(state->mutex);
      state->sent.push_back({std::string(action), dict, ++state->nextTag});
      return state->nextTag;
    });
  }
  ~QuoteLinkDouble() { comm_->setSendSink({}); }
  QuoteLinkDouble(const QuoteLinkDouble&) = delete;
  QuoteLinkDouble& operator=(const QuoteLinkDouble&) = delete;

  qzrMoblieStockComm& comm() const { return *comm_; }

  // Every request sent so far, oldest first.
  Recorded<SentRequest> sent() const {
    std::lock_guard lock(state_->mutex);
    return state_->sent;
  }
  // The requests of one action, oldest first.
  Recorded<SentRequest> sentOf(std::string_view action) const {
    Recorded<SentRequest> out;
    for (auto& request : sent()) {
      if (request.action == action) out.push_back(std::move(request));
    }
    return out;
  }
  // The newest request of an action, if any.
  Found<SentRequest> last(std::string_view action) const {
    auto requests = sentOf(action);
    if (requests.empty()) return std::nullopt;
    return std::move(requests.back());
  }
  std::size_t count(std::string_view action) const { return sentOf(action).size(); }
  void clear() {
    std::lock_guard lock(state_->mutex);
    state_->sent.clear();
  }

  // Posts an answer of `action` to the main loop; when it runs, every listener of the
  // communication object is offered it. Pump the main loop (drain) to deliver it.
  void answer(uint16_t action, const AnswerFields& fields, std::string_view reqno = {}) {
    const std::optional<std::string> buffer = answerBuffer(action, fields, reqno, comm_->ntranstype());
    ASSERT_TRUE(buffer) << "answer could not be framed";
    std::weak_ptr<qzrMoblieStockComm> weak = comm_;
    auto shared = std::make_shared<const std::string>(*buffer);
    sys::MainLoop::shared().post([weak, shared] {
      if (auto comm = weak.lock()) deliver(*comm, shared);
    });
  }
  // Answers a request: its action, with its request number.
  void answer(const SentRequest& request, const AnswerFields& fields) {
    answer(static_cast<uint16_t>(std::stoi(request.action)), fields, request.reqno());
  }
  // Answers and delivers at once (drains the main loop).
  void answerNow(const SentRequest& request, const AnswerFields& fields) {
    answer(request, fields);
    sys::MainLoop::shared().drain();
  }

  // A refresh tick, as the communication object's timer gives it to every listener.
  void tick() { comm_->OnRequestData(0, 0); }

  // What the link hands on for an answer: the header as received and the plain body, made
  // from a frame built by the wire encoders and opened by the link's own receiving code.
  static std::optional<std::string> answerBuffer(uint16_t action, const AnswerFields& fields,
                                                 std::string_view reqno, int linkType) {
    std::string records;
    for (const auto& [key, value] : fields) {
      if (!qzrAppendBodyRecord(records, key, value)) return std::nullopt;
    }
    QzrFrameFields header;
    header.action = action;
    header.reqno = reqno;
    const std::optional<std::string> frame = qzrEncodeFrame(header, records);
    if (!frame || frame->size() < kQzrFrameHeadLength) return std::nullopt;
    QzrAnswerDelivery delivery =
        qzrReceiveAnswerPayload(std::string_view(*frame).substr(kQzrFrameHeadLength), linkType);
    if (delivery.kind != QzrAnswerDelivery::Kind::Deliver) return std::nullopt;
    return std::move(delivery.buffer);
  }

  // Hands an answer buffer (answerBuffer) to the communication object's answer path at once,
  // as its link does: every listener is offered the parsed answer. Also for an object whose
  // link is real (an answer the server never sends, put beside the ones it does).
  static void deliver(qzrMoblieStockComm& comm, const std::shared_ptr<const std::string>& buffer) {
    qzrMessageEvent event;
    event.size = 65;
    event.event = kQzrEventAnswer;
    event.status = 4;
    event.total = buffer->size();
    event.transmited = buffer->size();
    event.data = buffer->data();
    event.buffer = buffer;
    comm.OnCommNotify(kQzrEventAnswer, &event);
  }

private:
  struct State {
    std::mutex mutex;
    std::vector<SentRequest> sent;
    uint64_t nextTag = 0;
  };

  std::shared_ptr<qzrMoblieStockComm> comm_;
  std::shared_ptr<State> state_;
};

}  // namespace qzrtest
