// A blocking keep-alive HTTP client for the loopback-server benchmarks: one request, one
// whole reply, framed by its Content-Length.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qzrbench {

class HttpClient {
public:
  explicit HttpClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~HttpClient() { ::close(fd_); }
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Bytes of the whole reply (head and body), or 0 when the exchange failed; the body goes
  // to *body when given.
  std::size_t exchange(const std::string& request, std::string* body = nullptr) {
    if (!send(request)) return 0;
    return receive(body);
  }

  // Sends bytes (part of a request, or several); false when the connection failed.
  bool send(const std::string& bytes) {
    if (!ok_) return false;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads one whole reply: its bytes (head and body), or 0 when the connection failed.
  std::size_t receive(std::string* body = nullptr) {
    if (!ok_) return 0;
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    for (;;) {
      if (headEnd == std::string::npos) {
        headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          const std::size_t at = buffer_.find("Content-Length: ");
          length = at == std::string::npos ? 0 : std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
        }
      }
      if (headEnd != std::string::npos && buffer_.size() >= headEnd + 4 + length) {
        const std::size_t total = headEnd + 4 + length;
        if (body) body->assign(buffer_, headEnd + 4, length);
        buffer_.erase(0, total);
        return total;
      }
      char chunk[65536];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return 0;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

private:
  int fd_ = -1;
  bool ok_ = false;
  std::string buffer_;
};

}  // namespace qzrbench
