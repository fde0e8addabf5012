// qzrtest::LocalHttpServer: a tiny HTTP/1.0 server on 127.0.0.1 (port 0, or a port asked
// for: another process squatting a port) for download and
// URL-loading tests. Each path answers a fixed body (200), an answer of its own (any status
// and headers, or silence until the client gives up) or 404; requests are counted by
// target (query included, or the whole URL when it is asked as a proxy) and the last one
// is kept. One connection at a time, on its own thread; or, for a browser (which opens
// connections ahead of its requests and may leave one unused), each connection on a thread
// of its own. held() counts the silent answers whose client has not closed yet.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qzrtest {

// A port on 127.0.0.1 where nothing listens (taken and given back).
inline int closedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

class LocalHttpServer {
public:
  struct Answer {
    int status = 200;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    bool silent = false;  // read the request, then say nothing until the client closes
  };

  enum class Connections { OneAtATime, Concurrent };

  // Listens at `port` (0: a free one) with address reuse, as a server that restarts would;
  // listening() tells whether it got the port.
  explicit LocalHttpServer(int port = 0, Connections connections = Connections::OneAtATime)
      : concurrent_(connections == Connections::Concurrent) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = listening_ ? ntohs(addr.sin_port) : 0;
    if (listening_) thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes the serving thread's poll at once
    if (thread_.joinable()) thread_.join();
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  bool listening() const { return listening_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void set(const std::string& pathAndQuery, std::string body) {
    Answer a;
    a.body = std::move(body);
    answer(pathAndQuery, std::move(a));
  }
  void answer(const std::string& pathAndQuery, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[pathAndQuery] = std::move(a);
  }
  int hits(const std::string& pathAndQuery) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(pathAndQuery);
    return it == hits_.end() ? 0 : it->second;
  }
  // Head and body of the last request.
  std::string lastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
  }
  // Requests with a silent answer whose client has not closed its connection yet.
  int held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // Waits up to `seconds` of real time until no silent answer is held; false when one still is.
  bool waitUntilNoneHeld(double seconds) const {
    std::unique_lock lock(mutex_);
    return heldChanged_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return held_ == 0; });
  }
  // Head and body of every request, oldest first.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  static std::size_t contentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
  }

  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      if (concurrent_) connections_.emplace_back([this, c] { answer(c); });
      else answer(c);
    }
  }

  // Reads from a connection, waking every second to see whether the server stops (a browser's
  // unused connection says nothing until it closes).
  ssize_t receive(int c, char* buf, std::size_t size) {
    while (!stop_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 1000) > 0) return ::recv(c, buf, size, 0);
    }
    return 0;
  }

  void answer(int c) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = receive(c, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const auto headEnd = request.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      const std::size_t total = headEnd + 4 + contentLength(request.substr(0, headEnd));
      while (request.size() < total) {
        ssize_t n = receive(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
    }
    auto sp1 = request.find(' ');
    auto sp2 = request.find(' ', sp1 + 1);
    std::string target = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string response;
    bool silent = false;
    {
      std::lock_guard lock(mutex_);
      ++hits_[target];
      lastRequest_ = request;
      requests_.push_back(request);
      auto it = answers_.find(target);
      if (it == answers_.end()) {
        response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      } else {
        const Answer& a = it->second;
        silent = a.silent;
        if (silent) ++held_;
        response = "HTTP/1.0 " + std::to_string(a.status) + " Answer\r\n";
        for (const std::string& h : a.headers) response += h + "\r\n";
        response += "Content-Length: " + std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
      }
    }
    if (silent) {
      // Hold the connection until the client closes it or the server stops (stopping
      // shuts the listening socket down, which wakes this poll with a hang-up on it).
      while (!stop_) {
        pollfd q[] = {{c, POLLIN, 0}, {fd_, 0, 0}};
        if (::poll(q, 2, 1000) <= 0) continue;
        if (q[1].revents != 0) break;
        if ((q[0].revents & (POLLIN | POLLHUP | POLLERR)) && ::recv(c, buf, sizeof buf, 0) <= 0) break;
      }
      ::close(c);
      {
        std::lock_guard lock(mutex_);
        --held_;
      }
      heldChanged_.notify_all();
      return;
    }
    std::size_t sent = 0;
    while (sent < response.size()) {
      ssize_t n = ::send(c, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(c);
  }

  int fd_ = -1;
  bool listening_ = false;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  const bool concurrent_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // the serving thread's own
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  std::string lastRequest_;
  std::vector<std::string> requests_;
  int held_ = 0;
  mutable std::condition_variable heldChanged_;
};

}  // namespace qzrtest
