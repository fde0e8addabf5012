// The bare start-up reference of bench_app_startup: a program that links nothing but the C
// and C++ run-time and does the network work of the client's start with blocking calls. It
// connects to the balancing port, sends the request frame given in hex and waits for the
// first bytes of the answer, then connects to each other port given and exits 0 once all
// are open (1 on any failure). With no arguments it exits at once (a bare spawn).
//
//   qzr_bench_bare_client [BALANCING-PORT REQUEST-HEX PORT...]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int connectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string fromHex(const char* hex) {
  std::string bytes;
  for (const char* p = hex; p[0] && p[1]; p += 2) {
    const char pair[3] = {p[0], p[1], 0};
    bytes.push_back(static_cast<char>(std::strtoul(pair, nullptr, 16)));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return 0;
  if (argc < 3) return 2;
  const int balancing = connectLoopback(std::atoi(argv[1]));
  if (balancing < 0) return 1;
  const std::string request = fromHex(argv[2]);
  if (::write(balancing, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return 1;
  timeval wait{2, 0};
  ::setsockopt(balancing, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char answer[4096];
  if (::read(balancing, answer, sizeof answer) <= 0) return 1;
  ::close(balancing);
  std::vector<int> links;
  for (int i = 3; i < argc; ++i) {
    const int fd = connectLoopback(std::atoi(argv[i]));
    if (fd < 0) return 1;
    links.push_back(fd);
  }
  for (int fd : links) ::close(fd);
  return 0;
}
