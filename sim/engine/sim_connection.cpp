#include "sim/engine/sim_connection.h"

#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "comm/data_ext.h"
#include "comm/qzr_frame.h"
#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "sim/engine/sim_event_loop.h"
#include "sim/engine/sim_socket_watch.h"

namespace sim {

namespace {

constexpr std::string_view kHttpMethod = "POST ";
// The largest HTTP request head taken.
constexpr std::size_t kMaxHttpHead = 16u << 10;

// The queue idle checks are handed to by sys::Clock; they go on to the connection's loop.
const std::shared_ptr<sys::Queue>& idleCheckQueue() {
  static const std::shared_ptr<sys::Queue> queue = sys::Queue::create("qzr-sim.idle");
  return queue;
}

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

// The first byte of the plain frame marker 2003 (D3 07), which only the speed test's probe
// starts with; request frames start with 2013 (DD 07).
constexpr unsigned char kProbeMarkerFirstByte = 0xD3;

// The probe's answer: a plain frame of the heartbeat's answer.
std::string probeAnswerBytes() {
  const std::string text = "Action=46\r\nErrorNo=0\r\n";
  std::string bytes = {static_cast<char>(0xD3), static_cast<char>(0x07)};
  const auto length = static_cast<std::uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  return bytes + text;
}

bool simWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

SimConnection::SimConnection(SimConnectionHost& host, Role role, ConnectionId id, int fd, std::string localHost)
    : host_(host), role_(role), id_(id), fd_(fd), localHost_(std::move(localHost)) {
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SimConnection::~SimConnection() {
  if (idleTimer_) {
    idleTimer_->cancel();
  }
  if (!closed_) {
    ::close(fd_);  // the loop ended before the connection was closed
  }
}

void SimConnection::start() {
  lastHeard_ = sys::Clock::now();
  if (!host_.eventLoop().watch(fd_, EPOLLIN, [self = shared_from_this()](std::uint32_t events) { self->onReady(events); })) {
    close();
    return;
  }
  SimSocketWatch::add(fd_);
  armIdleCheck(host_.limits().idleCloseSeconds);
}

void SimConnection::close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (idleTimer_) {
    idleTimer_->cancel();
    idleTimer_.reset();
  }
  outbox_.clear();
  outboxBytes_ = 0;
  SimSocketWatch::remove(fd_);
  host_.eventLoop().unwatch(fd_);
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  SimSocketWatch::noteSent();
  host_.connectionClosed(id_);
}

bool SimConnection::peerGone() const {
  if (closed_) return true;
  pollfd watched{fd_, POLLRDHUP, 0};
  return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SimConnection::onReady(std::uint32_t events) {
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
    onReadable();
  }
  if (closed_ || !(events & EPOLLOUT) || !writeWaiting_) {
    return;
  }
  writeWaiting_ = false;
  host_.eventLoop().modify(fd_, EPOLLIN);
  pump();
}

// One read per readiness: the socket is watched level-triggered, so what the read leaves in
// the kernel is reported again after the loop served the other connections.
void SimConnection::onReadable() {
  const std::span<char> buffer = host_.readBuffer();
  const ssize_t length = ::recv(fd_, buffer.data(), buffer.size(), 0);
  if (length < 0 && simWouldBlock()) {
    return;
  }
  if (length <= 0) {
    close();  // closed by the peer, or the connection failed
    return;
  }
  lastHeard_ = sys::Clock::now();
  received(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

void SimConnection::received(std::string_view data) {
  if (mode_ == Mode::Unknown && !data.empty() && static_cast<unsigned char>(data.front()) == kProbeMarkerFirstByte) {
    mode_ = Mode::Probe;
  }
  if (mode_ == Mode::Probe) {
    answerProbe();
    return;
  }
  if ((mode_ == Mode::Unknown || mode_ == Mode::Get) && receivedGet(data)) {
    return;
  }
  if (mode_ == Mode::Unknown) {
    const std::string_view start = data.substr(0, kHttpMethod.size());
    if (!kHttpMethod.starts_with(start)) {
      mode_ = Mode::Frames;
    } else if (start.size() == kHttpMethod.size()) {
      mode_ = Mode::Http;
    }
  }
  if (mode_ != Mode::Frames) {
    readHttp(data);  // also while the first bytes could still be "POST "
    return;
  }
  reader_.append(data);
  if (!overLimit()) {
    handleFrames();
  }
}

bool SimConnection::overLimit() {
  std::size_t held = reader_.buffered() + outboxBytes_ + held_.size() + httpIn_.size() + httpOut_.size();
  if (reader_.awaiting()) {
    // A request announcing more than the limit is refused before its bytes arrive.
    held = std::max<std::size_t>(held, reader_.announcedLength());
  }
  if (held <= host_.limits().maxBufferedBytes) {
    return false;
  }
  close();
  return true;
}

void SimConnection::handleFrames() {
  while (!closed_ && !handling_) {
    std::optional<std::string> payload = reader_.next();
    if (!payload) {
      break;
    }
    handlePayload(*payload);
  }
  if (closed_) {
    return;
  }
  if (reader_.failed()) {
    close();  // a request announcing more than any frame may hold
    return;
  }
  if (reader_.awaiting() && overLimit()) {
    return;
  }
  if (mode_ == Mode::Http && httpBodyRead_ && !handling_) {
    respondHttp();
  }
}

void SimConnection::readHttp(std::string_view data) {
  if (httpBodyRead_) {
    return;  // one request per connection; its answers are on their way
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
      received(bytes);
      return;
    }
    mode_ = Mode::Http;
  }
  const std::size_t headEnd = httpIn_.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    if (httpIn_.size() > kMaxHttpHead) {
      close();
    } else {
      overLimit();
    }
    return;
  }
  const std::string_view head(httpIn_.data(), headEnd);
  const std::string_view lengthText = headerValue(head, "Content-Length").value_or("0");
  std::size_t length = 0;
  const auto parsed = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
  if (parsed.ec != std::errc() || length > host_.limits().maxBufferedBytes) {
    close();
    return;
  }
  if (httpIn_.size() < headEnd + 4 + length) {
    overLimit();
    return;
  }
  httpHead_ = std::string(head);
  reader_.append(std::string_view(httpIn_).substr(headEnd + 4, length));
  httpIn_.clear();
  httpIn_.shrink_to_fit();
  httpBodyRead_ = true;
  handleFrames();
}

void SimConnection::answerProbe() {
  if (probeAnswered_) return;
  probeAnswered_ = true;
  const SimProbeRule rule = host_.probeRule(localHost_);
  if (rule.silent) return;
  auto reply = [self = shared_from_this()] {
    if (!self->closed_) self->send({SimWrite{probeAnswerBytes()}});
  };
  if (rule.delaySeconds > 0) host_.atClock(rule.delaySeconds, std::move(reply));
  else reply();
}

void SimConnection::respondHttp() {
  if (httpResponded_) {
    return;
  }
  httpResponded_ = true;
  std::string response = fmt::format(
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n"
      "Connection: close\r\n\r\n",
      httpOut_.size());
  response += httpOut_;
  httpOut_.clear();
  outboxBytes_ += response.size();
  outbox_.push_back(SimWrite{std::move(response), 0});
  pump();
}

std::string SimConnection::nextToken() {
  token_ = fmt::format("T{}-{}", id_, ++tokenSerial_);
  return token_;
}

void SimConnection::handlePayload(std::string_view payload) {
  QzrOpenedPayload opened = qzrOpenPayload(payload);
  // A request without fields (the heartbeat) carries the 10-byte encoding of an empty body,
  // which the decoder reports as nothing; with its check bytes right it is a valid empty body.
  const bool emptyBody = opened.status == QzrPayloadStatus::DecodeFailed && opened.header.rawLength == 0 &&
                         qzrIsEncodedEmpty(payload.substr(opened.header.bodyOffset));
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
  const FaultRule rule = host_.takeFault(id_, role_, request.action);
  record.fault = rule.fault;
  // A Delay fault holds the answer back on sys::Clock, as a slow handler would.
  const double faultDelay = rule.fault == Fault::Delay ? rule.delayMs / 1000.0 : 0;

  if (record.fault == Fault::Close || record.fault == Fault::Silent) {
    const bool closing = record.fault == Fault::Close;
    host_.record(std::move(record));
    if (closing) {
      close();
    }
    return;
  }
  if (request.action == kQzrHeartbeatAction) {
    // The heartbeat is answered at once, with an empty body and the token unchanged.
    record.answerToken = token_;
    auto frame = buildAnswerFrame(request.action, request.reqno, record.answerToken, SimAnswer(), record.fault);
    if (faultDelay > 0) {
      host_.atClock(faultDelay, [self = shared_from_this(), record = std::move(record), frame = std::move(frame)]() mutable {
        self->answered(std::move(record), std::move(frame));
      });
      return;
    }
    answered(std::move(record), std::move(frame));
    return;
  }
  // A handler may take its time: it runs off the loop, and this connection's later requests
  // wait in the reader until its answer is out.
  record.answerToken = nextToken();
  handling_ = true;
  SimConnectionHost& host = host_;
  host_.offLoop([&host, self = shared_from_this(), post = host_.loopPoster(), record = std::move(record),
                 faultDelay]() mutable {
    SimAnswer answer = host.answer(record.request);
    answer.delaySeconds += faultDelay;
    auto frame = buildAnswerFrame(answer.action.value_or(record.request.action), record.request.reqno,
                                  record.answerToken, answer,
                                  record.fault);
    std::function<void()> deliver = [self, record = std::move(record), frame = std::move(frame)]() mutable {
      self->handling_ = false;
      self->answered(std::move(record), std::move(frame));
      if (!self->closed_) {
        self->handleFrames();
      }
    };
    if (answer.delaySeconds > 0) {
      // Held back on sys::Clock; this connection's next requests stay in the reader meanwhile.
      host.atClock(answer.delaySeconds, std::move(deliver));
    } else {
      post(std::move(deliver));
    }
  });
}

void SimConnection::answered(RequestRecord record, std::optional<std::string> frame) {
  const Fault fault = record.fault;
  // A lost answer never leaves: the record says it was not answered.
  if (fault == Fault::Lost) record.answerToken.clear();
  host_.record(std::move(record));
  if (fault == Fault::Lost) {
    // Carried out, but the answer never leaves: the link drops before it.
    close();
    return;
  }
  if (frame && !closed_) {
    send(planWrites(fault, std::move(*frame), held_));
  }
}

void SimConnection::send(std::vector<SimWrite> writes) {
  if (mode_ == Mode::Http) {
    // One response carries every answer of the request body; pauses between writes vanish.
    for (auto& write : writes) {
      httpOut_ += write.bytes;
    }
    overLimit();
    return;
  }
  for (auto& write : writes) {
    outboxBytes_ += write.bytes.size();
    outbox_.push_back(std::move(write));
  }
  // What the kernel takes at once is the client's; what stays behind counts to the limit.
  pump();
  if (!closed_) {
    overLimit();
  }
}

void SimConnection::pump() {
  while (!closed_ && !pausing_ && !writeWaiting_ && !outbox_.empty()) {
    SimWrite& next = outbox_.front();
    if (next.delaySeconds > 0) {
      pausing_ = true;
      host_.after(next.delaySeconds, [self = shared_from_this()] {
        self->pausing_ = false;
        if (!self->outbox_.empty()) {
          self->outbox_.front().delaySeconds = 0;
        }
        self->pump();
      });
      return;
    }
    while (writeOffset_ < next.bytes.size()) {
      const ssize_t sent =
          ::send(fd_, next.bytes.data() + writeOffset_, next.bytes.size() - writeOffset_, MSG_NOSIGNAL);
      if (sent < 0 && simWouldBlock()) {
        // The client is not taking its answers: wait for room (the limit bounds what waits).
        writeWaiting_ = true;
        host_.eventLoop().modify(fd_, EPOLLIN | EPOLLOUT);
        return;
      }
      if (sent < 0) {
        close();
        return;
      }
      writeOffset_ += static_cast<std::size_t>(sent);
      SimSocketWatch::noteSent();
    }
    outboxBytes_ -= next.bytes.size();
    outbox_.pop_front();
    writeOffset_ = 0;
  }
  if (!closed_ && outbox_.empty() && httpResponded_) {
    close();  // the HTTP response is out
  }
}

void SimConnection::armIdleCheck(double seconds) {
  std::weak_ptr<SimConnection> weak = weak_from_this();
  idleTimer_ = sys::Timer::once(idleCheckQueue(), seconds, [weak, post = host_.loopPoster()] {
    post([weak] {
      if (auto self = weak.lock(); self && !self->closed_) {
        self->checkIdle();
      }
    });
  });
}

// Closes the connection when nothing arrived for longer than the limit. Bytes waiting in the
// kernel count as heard: the read that takes them may simply not have run yet.
void SimConnection::checkIdle() {
  const double limit = host_.limits().idleCloseSeconds;
  const double now = sys::Clock::now();
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) {
    lastHeard_ = now;
  }
  if (lastHeard_ > now) {
    lastHeard_ = now;  // the clock was set back (a test's virtual clock)
  }
  const double silent = now - lastHeard_;
  if (silent >= limit) {
    close();
    return;
  }
  armIdleCheck(limit - silent);
}

}  // namespace sim
