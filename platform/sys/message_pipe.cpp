#include "platform/sys/message_pipe.h"

#include <cerrno>
#include <cstdint>

#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace sys {

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send() with MSG_NOSIGNAL on sockets, so a closed peer is an error and not SIGPIPE.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeLength(int fd, std::size_t length) {
  const uint32_t v = static_cast<uint32_t>(length);
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return writeAll(fd, reinterpret_cast<const char*>(b), 4);
}

std::optional<std::size_t> readLength(int fd, std::size_t limit) {
  unsigned char b[4];
  if (!readAll(fd, reinterpret_cast<char*>(b), 4)) return std::nullopt;
  const std::size_t v = static_cast<std::size_t>(b[0]) | static_cast<std::size_t>(b[1]) << 8 |
                        static_cast<std::size_t>(b[2]) << 16 | static_cast<std::size_t>(b[3]) << 24;
  if (v > limit) return std::nullopt;
  return v;
}

}  // namespace

bool writePipeMessage(int fd, const nlohmann::json& head, std::string_view bytes) {
  const std::string text = head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kPipeHeadLimit || bytes.size() > kPipeBytesLimit) return false;
  return writeLength(fd, text.size()) && writeAll(fd, text.data(), text.size()) && writeLength(fd, bytes.size()) &&
         writeAll(fd, bytes.data(), bytes.size());
}

std::optional<PipeMessage> readPipeMessage(int fd) {
  PipeMessage m;
  auto headLength = readLength(fd, kPipeHeadLimit);
  if (!headLength) return std::nullopt;
  m.head.resize(*headLength);
  if (!readAll(fd, m.head.data(), m.head.size())) return std::nullopt;
  auto bytesLength = readLength(fd, kPipeBytesLimit);
  if (!bytesLength) return std::nullopt;
  m.bytes.resize(*bytesLength);
  if (!readAll(fd, m.bytes.data(), m.bytes.size())) return std::nullopt;
  return m;
}

}  // namespace sys
