#include "sim/engine/sim_connection.h"

#include <fmt/format.h>

#include "comm/qzr_frame.h"

namespace sim {

namespace {

// Writes to a client that stops reading give up after this long.
constexpr double kWriteTimeoutSeconds = 30;
// The body codec adds 10 bytes to what it encodes.
constexpr std::size_t kEncodedEmptyBodyLength = 10;

}  // namespace

SimConnection::SimConnection(SimConnectionHost& host, Role role, ConnectionId id,
                             std::unique_ptr<net::TcpClient> socket)
    : host_(host), role_(role), id_(id), socket_(std::move(socket)) {}

void SimConnection::start() {
  socket_->setDelegate(weak_from_this(), host_.queue());
  socket_->read(0);
}

void SimConnection::close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  outbox_.clear();
  socket_->disconnect();
}

void SimConnection::shutdown() {
  closed_ = true;
  outbox_.clear();
  if (socket_) {
    socket_->detachDelegate();
    socket_.reset();
  }
}

void SimConnection::socketDidRead(net::TcpClient&, const std::string& data, long) {
  if (closed_) {
    return;
  }
  auto status = reader_.feed(data, [this](std::string_view payload) {
    if (!closed_) {
      handlePayload(payload);
    }
  });
  if (status != QzrFrameReader::Status::Ok) {
    close();  // a request announcing more than any frame may hold
    return;
  }
  if (!closed_) {
    socket_->read(0);
  }
}

void SimConnection::socketDidDisconnect(net::TcpClient&, const net::SocketError&) {
  closed_ = true;
  outbox_.clear();
  host_.connectionClosed(id_);
}

std::string SimConnection::nextToken() {
  token_ = fmt::format("T{}-{}", id_, ++tokenSerial_);
  return token_;
}

void SimConnection::handlePayload(std::string_view payload) {
  QzrOpenedPayload opened = qzrOpenPayload(payload);
  // A request without fields (the heartbeat) carries the 10-byte encoding of an empty
  // body, which the decoder reports as nothing; for a request that is a valid empty body.
  const bool emptyBody = opened.status == QzrPayloadStatus::DecodeFailed &&
                         opened.header.rawLength == 0 &&
                         payload.size() - opened.header.bodyOffset == kEncodedEmptyBodyLength;
  if (opened.status != QzrPayloadStatus::Ok && !emptyBody) {
    return;  // a request the server cannot read goes unanswered
  }
  RequestRecord record;
  SimRequest& request = record.request;
  request.role = role_;
  request.connection = id_;
  request.action = opened.header.action;
  request.reqno = std::string(opened.header.reqno);
  request.token = std::string(opened.header.token);
  qzrForEachBodyRecord(opened.body, [&](std::string_view key, std::string_view value) {
    request.fields.emplace_back(std::string(key), std::string(value));
  });
  record.lastIssuedToken = token_;
  record.fault = host_.takeFault(id_, role_, request.action);

  if (record.fault == Fault::Close || record.fault == Fault::Silent) {
    host_.record(record);
    if (record.fault == Fault::Close) {
      close();
    }
    return;
  }
  // The heartbeat is answered with an empty body and the token unchanged.
  const bool heartbeat = request.action == kQzrHeartbeatAction;
  SimAnswer answer = heartbeat ? SimAnswer() : host_.answer(request);
  record.answerToken = heartbeat ? token_ : nextToken();
  auto frame = buildAnswerFrame(request.action, request.reqno, record.answerToken, answer,
                                record.fault);
  host_.record(record);
  if (frame) {
    send(planWrites(record.fault, std::move(*frame), held_));
  }
}

void SimConnection::send(std::vector<SimWrite> writes) {
  for (auto& write : writes) {
    outbox_.push_back(std::move(write));
  }
  pump();
}

void SimConnection::pump() {
  while (!closed_ && !waiting_ && !outbox_.empty()) {
    SimWrite& next = outbox_.front();
    if (next.delaySeconds > 0) {
      waiting_ = true;
      host_.after(next.delaySeconds, [self = shared_from_this()] {
        self->waiting_ = false;
        if (!self->outbox_.empty()) {
          self->outbox_.front().delaySeconds = 0;
        }
        self->pump();
      });
      return;
    }
    socket_->write(std::move(next.bytes), kWriteTimeoutSeconds, ++writeTag_);
    outbox_.pop_front();
  }
}

}  // namespace sim
