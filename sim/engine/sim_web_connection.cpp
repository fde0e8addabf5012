// The GET side of a simulator connection: a web-file request read whole, answered by the
// simulator's web files, logged with the other requests, then the connection closes.
#include <string>
#include <string_view>

#include "sim/engine/sim_connection.h"
#include "sim/engine/sim_request_log.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/sim_web_download.h"

namespace sim {

namespace {

constexpr std::string_view kGetMethod = "GET ";
constexpr std::size_t kMaxGetHead = 16u << 10;

}  // namespace

bool SimConnection::receivedGet(std::string_view data) {
  const bool serves = role_ == Role::Info || role_ == Role::WebDownload;
  if (mode_ == Mode::Unknown) {
    if (!serves) {
      return false;
    }
    // httpIn_ may hold the first bytes of "GET " (never of "POST ": the first byte differs).
    const bool heldGet = !httpIn_.empty() && httpIn_.front() == 'G';
    std::string start = (heldGet ? httpIn_ : std::string()) + std::string(data.substr(0, kGetMethod.size()));
    start.resize(std::min(start.size(), kGetMethod.size()));
    if (start.size() < kGetMethod.size() && kGetMethod.starts_with(start)) {
      httpIn_ = start;  // wait for the rest of the method
      return true;
    }
    if (start != kGetMethod) {
      if (heldGet) {
        std::string bytes = httpIn_ + std::string(data);
        httpIn_.clear();
        received(bytes);
        return true;
      }
      if (role_ == Role::WebDownload) {
        close();  // the web-download role answers GET only
        return true;
      }
      return false;
    }
    mode_ = Mode::Get;
    getIn_ = (heldGet ? httpIn_ : std::string()) + std::string(data);
    httpIn_.clear();
  } else {
    if (httpResponded_) {
      return true;  // one request per connection; the answer is on its way
    }
    getIn_ += data;
  }
  if (getIn_.find("\r\n\r\n") == std::string::npos) {
    if (getIn_.size() > kMaxGetHead) {
      close();
    }
    return true;
  }
  answerGet();
  return true;
}

void SimConnection::answerGet() {
  const std::string head = getIn_.substr(0, getIn_.find("\r\n\r\n"));
  getIn_.clear();
  SimWebReply reply = host_.webFiles().reply(head, role_ == Role::WebDownload);
  RequestRecord record;
  record.request.role = role_;
  record.request.connection = id_;
  record.request.action = 0;
  record.httpHead = head;
  record.request.fields.emplace_back("status", std::to_string(reply.status));
  host_.record(std::move(record));
  if (reply.sendBytes < reply.bytes.size()) {
    reply.bytes.resize(reply.sendBytes);  // cut short: the connection closes after these
  }
  httpResponded_ = true;
  outboxBytes_ += reply.bytes.size();
  outbox_.push_back(SimWrite{std::move(reply.bytes), reply.delaySeconds});
  pump();
}

}  // namespace sim
