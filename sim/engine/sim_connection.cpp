#include "sim/engine/sim_connection.h"

#include <fmt/format.h>
#include <strings.h>

#include <charconv>
#include <optional>

#include "comm/qzr_frame.h"

namespace sim {

namespace {

// Writes to a client that stops reading give up after this long.
constexpr double kWriteTimeoutSeconds = 30;
// The body codec adds 10 bytes to what it encodes.
constexpr std::size_t kEncodedEmptyBodyLength = 10;
constexpr std::string_view kHttpMethod = "POST ";
// The largest HTTP request head taken.
constexpr std::size_t kMaxHttpHead = 16u << 10;

// The value of a header line in an HTTP head, name compared ignoring case; none when absent.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view name) {
  std::size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    const std::size_t start = at + 2;
    const std::size_t end = head.find("\r\n", start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        ::strncasecmp(line.data(), name.data(), name.size()) == 0) {
      std::string_view value = line.substr(name.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return value;
    }
    at = end;
  }
  return std::nullopt;
}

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
  if (mode_ == Mode::Unknown) {
    const std::string_view start = std::string_view(data).substr(0, kHttpMethod.size());
    if (!kHttpMethod.starts_with(start)) {
      mode_ = Mode::Frames;
    } else if (start.size() == kHttpMethod.size()) {
      mode_ = Mode::Http;
    }
  }
  if (mode_ == Mode::Frames) {
    readFrames(data);
  } else {
    readHttp(data);  // also while the first bytes could still be "POST "
  }
  if (!closed_) {
    socket_->read(0);
  }
}

void SimConnection::readFrames(std::string_view data) {
  auto status = reader_.feed(data, [this](std::string_view payload) {
    if (!closed_) {
      handlePayload(payload);
    }
  });
  if (status != QzrFrameReader::Status::Ok) {
    close();  // a request announcing more than any frame may hold
  }
}

void SimConnection::readHttp(const std::string& data) {
  if (!httpHead_.empty() && httpResponseTag_ != 0) {
    return;  // one request per connection; the response is on its way
  }
  httpIn_ += data;
  if (mode_ == Mode::Unknown) {
    if (httpIn_.size() < kHttpMethod.size()) {
      return;
    }
    if (!httpIn_.starts_with(kHttpMethod)) {
      mode_ = Mode::Frames;
      std::string bytes = std::move(httpIn_);
      httpIn_.clear();
      readFrames(bytes);
      return;
    }
    mode_ = Mode::Http;
  }
  const std::size_t headEnd = httpIn_.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    if (httpIn_.size() > kMaxHttpHead) {
      close();
    }
    return;
  }
  const std::string_view head(httpIn_.data(), headEnd);
  const std::string_view lengthText = headerValue(head, "Content-Length").value_or("0");
  std::size_t length = 0;
  const auto parsed = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
  if (parsed.ec != std::errc() || length > kMaxHttpBody) {
    close();
    return;
  }
  if (httpIn_.size() < headEnd + 4 + length) {
    return;
  }
  httpHead_ = std::string(head);
  readFrames(std::string_view(httpIn_).substr(headEnd + 4, length));
  if (closed_) {
    return;
  }
  std::string response = fmt::format(
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n"
      "Connection: close\r\n\r\n",
      httpOut_.size());
  response += httpOut_;
  httpOut_.clear();
  httpResponseTag_ = ++writeTag_;
  socket_->write(std::move(response), kWriteTimeoutSeconds, httpResponseTag_);
}

void SimConnection::socketDidWrite(net::TcpClient&, long tag, std::size_t) {
  if (mode_ == Mode::Http && tag == httpResponseTag_) {
    close();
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
  record.httpHead = httpHead_;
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
  if (mode_ == Mode::Http) {
    // One response carries every answer of the request body; pauses between writes vanish.
    for (auto& write : writes) {
      httpOut_ += write.bytes;
    }
    return;
  }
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
