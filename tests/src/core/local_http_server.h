// qzrtest::LocalHttpServer: a tiny HTTP/1.0 server on 127.0.0.1 (port 0) for download tests.
// Each path answers a fixed body (200) or 404; requests are counted by path (query
// included). One connection at a time, on its own thread.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qzrtest {

// The test's thread calls set() and hits() while the serving thread answers, so both maps are used
// under mutex_. The port is known once the constructor returns, and url() can be used at once.
class LocalHttpServer {
public:
  LocalHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then reads back which it was.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() uses the listening socket from its first step.
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    // Set before the shutdown, so that the woken loop finds it and leaves. The socket is closed
    // only after the join, while no thread can still be polling its number.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes the serving thread's poll at once
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void set(const std::string& pathAndQuery, std::string body) {
    std::lock_guard lock(mutex_);
    bodies_[pathAndQuery] = std::move(body);
  }
  int hits(const std::string& pathAndQuery) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(pathAndQuery);
    return it == hits_.end() ? 0 : it->second;
  }

private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The one-second limit makes the loop look at stop_ again even when nobody connects.
      if (::poll(&p, 1, 1000) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buf[2048];
      // Reads up to the blank line that ends the headers, which may take several receives; a
      // request body is not waited for.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      auto sp1 = request.find(' ');
      auto sp2 = request.find(' ', sp1 + 1);
      // For "GET /a.png?x=1 HTTP/1.0" the spaces are at 3 and 14, which gives the ten characters
      // /a.png?x=1. A request without a space gives an empty target.
      std::string target = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
      std::string response;
      {
        std::lock_guard lock(mutex_);
        // Counted before the answer goes out, so a client that has its answer finds its request in
        // hits(). Paths answered with 404 count too.
        ++hits_[target];
        auto it = bodies_.find(target);
        if (it == bodies_.end())
          response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        else
          response = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) + "\r\n\r\n" + it->second;
      }
      std::size_t sent = 0;
      // send may take only part of a large body, so the rest is offered again. MSG_NOSIGNAL turns
      // a client that hung up into an error return instead of a signal that would end the test
      // program.
      while (sent < response.size()) {
        ssize_t n = ::send(c, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> hits_;
};

}  // namespace qzrtest
