// A raw HTTP client for the loopback server's tests: a blocking connect to 127.0.0.1, bytes
// sent as given (split, pipelined, malformed), and responses read while the main loop is
// pumped, since some routes answer from it.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/pump.h"

namespace webtest {

// Once a wait of a test has run out (one of a second or more: a shorter one only looks), the
// server is not answering that test: its later waits are a second each, so a failing test
// ends in seconds rather than waiting out every step.
class RawClientPatience {
public:
  static double bound(double seconds) { return current() == spentBy() ? std::min(seconds, 1.0) : seconds; }
  static void spent() { spentBy() = current(); }

private:
  static std::string current() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
  }
  static std::string& spentBy() {
    static std::string name;
    return name;
  }
};

struct RawResponse {
  std::string statusLine;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;

  std::optional<std::string> field(const std::string& name) const {
    for (const auto& [key, value] : fields)
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return std::nullopt;
  }
  // The field names in order, the secret cookie left out.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [key, value] : fields)
      if (key != "Set-Cookie") out.push_back(key);
    return out;
  }
};

class RawClient {
public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool send(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The next response; nothing when none completes within the time or the peer closed
  // first. `headOnly`: the response to a HEAD request carries no body.
  std::optional<RawResponse> read(bool headOnly = false, double seconds = 10) {
    std::optional<RawResponse> response;
    if (!qzrtest::pumpUntil(
            [&] {
              pull();
              response = take(headOnly);
              return response.has_value() || closed_;
            },
            RawClientPatience::bound(seconds)) &&
        seconds >= 1)
      RawClientPatience::spent();
    return response;
  }

  // Whether the peer closed the connection (pumping up to `seconds` to see it).
  bool closedByPeer(double seconds = 10) {
    if (!qzrtest::pumpUntil(
            [&] {
              pull();
              return closed_;
            },
            RawClientPatience::bound(seconds)) &&
        seconds >= 1)
      RawClientPatience::spent();
    return closed_;
  }
  // Bytes received and not taken as a response.
  const std::string& pending() {
    pull();
    return buffer_;
  }

private:
  void pull() {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed_ = true;
      return;
    }
  }

  std::optional<RawResponse> take(bool headOnly) {
    const std::size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    RawResponse response;
    std::size_t lineEnd = buffer_.find("\r\n");
    response.statusLine = buffer_.substr(0, lineEnd);
    const std::size_t space = response.statusLine.find(' ');
    response.status = space == std::string::npos ? 0 : std::atoi(response.statusLine.c_str() + space + 1);
    std::size_t length = 0;
    for (std::size_t at = lineEnd + 2; at < end;) {
      std::size_t next = buffer_.find("\r\n", at);
      const std::string line = buffer_.substr(at, next - at);
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
      if (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (strcasecmp(name.c_str(), "Content-Length") == 0) length = std::strtoul(value.c_str(), nullptr, 10);
      response.fields.emplace_back(std::move(name), std::move(value));
      at = next + 2;
    }
    if (headOnly) length = 0;
    if (buffer_.size() < end + 4 + length) return std::nullopt;
    response.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return response;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

}  // namespace webtest
