/*
 * Frames messages on a byte stream as a four-byte length and JSON text, then a four-byte length
 * and raw bytes. readPipeMessage() takes exactly one message and keeps nothing, while PipeReader
 * reads ahead into buffer_ and consumes from start_. Once a PipeReader has read from a descriptor,
 * later messages must come through the same reader, since it may already hold their beginning.
 */
#include "platform/sys/message_pipe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace sys {

namespace {

// End of stream counts as failure, like an error, and bytes already taken are not put back. A size
// of 0 succeeds without touching the stream.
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

// Writes the parts whole, in one call while the stream takes them (a message crosses as one
// write: its reader is woken once, not for each part).
bool writeParts(int fd, iovec* parts, int count) {
  while (count > 0) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<std::size_t>(count);
    // sendmsg() with MSG_NOSIGNAL on sockets, so a closed peer is an error and not SIGPIPE.
    ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    // sendmsg() refuses a descriptor that is not a socket, such as a pipe, with ENOTSOCK.
    if (n < 0 && errno == ENOTSOCK) n = ::writev(fd, parts, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto left = static_cast<std::size_t>(n);
    // Steps past what was written, changing the caller's array. With parts of 4 and 10 bytes and n
    // = 9, the first is used up and the second resumes 5 bytes in with 5 left.
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

// Stores the lowest byte first whatever the host's byte order: 258 becomes 2, 1, 0, 0.
void putLength(unsigned char* b, std::size_t length) {
  const uint32_t v = static_cast<uint32_t>(length);
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}

std::size_t lengthOf(const unsigned char* b) {
  return static_cast<std::size_t>(b[0]) | static_cast<std::size_t>(b[1]) << 8 | static_cast<std::size_t>(b[2]) << 16 |
         static_cast<std::size_t>(b[3]) << 24;
}

std::optional<std::size_t> readLength(int fd, std::size_t limit) {
  unsigned char b[4];
  if (!readAll(fd, reinterpret_cast<char*>(b), 4)) return std::nullopt;
  const std::size_t v = lengthOf(b);
  // Refused before the caller sizes a buffer by it.
  if (v > limit) return std::nullopt;
  return v;
}

// What a reader asks of the stream at least, when it must read.
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

bool writePipeMessage(int fd, const nlohmann::json& head, std::string_view bytes) {
  // The replace handler keeps dump() from throwing on invalid UTF-8; the reader then gets
  // replacement characters in those places.
  const std::string text = head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Both sizes are checked before the first write, so a refused message leaves nothing on the
  // stream.
  if (text.size() > kPipeHeadLimit || bytes.size() > kPipeBytesLimit) return false;
  unsigned char lengths[8];
  putLength(lengths, text.size());
  putLength(lengths + 4, bytes.size());
  iovec parts[4] = {{lengths, 4},
                    {const_cast<char*>(text.data()), text.size()},
                    {lengths + 4, 4},
                    {const_cast<char*>(bytes.data()), bytes.size()}};
  // Without bytes the fourth part is left out, but its zero length is still sent, because readers
  // expect it.
  return writeParts(fd, parts, bytes.empty() ? 3 : 4);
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

std::size_t PipeReader::lengthAt(std::size_t offset) const {
  return lengthOf(reinterpret_cast<const unsigned char*>(buffer_.data() + start_ + offset));
}

bool PipeReader::fill(std::size_t count) {
  // Consumed bytes are dropped only when the unread rest falls short of count, so a run of small
  // buffered messages is not shifted for each one.
  if (start_ > 0 && buffer_.size() - start_ < count) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  while (waiting() < count) {
    const std::size_t had = buffer_.size();
    buffer_.resize(had + std::max(count - waiting(), kReadChunk));
    const ssize_t n = ::read(fd_, buffer_.data() + had, buffer_.size() - had);
    // Cut back to what arrived before n is tested; otherwise an interrupted or failed read would
    // leave filler that passes for data.
    buffer_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
  }
  return true;
}

bool PipeReader::holdsMessage() const {
  if (waiting() < 4) return false;
  const std::size_t head = lengthAt(0);
  // The 8 covers both lengths, so the second may be read only after this test. With a head of 10
  // bytes it lies at offset 14, and 5 bytes of payload make 23 in all.
  if (head > kPipeHeadLimit || waiting() < 8 + head) return false;
  return waiting() >= 8 + head + lengthAt(4 + head);
}

std::optional<PipeMessage> PipeReader::read() {
  if (!fill(4)) return std::nullopt;
  const std::size_t headLength = lengthAt(0);
  if (headLength > kPipeHeadLimit || !fill(8 + headLength)) return std::nullopt;
  const std::size_t bytesLength = lengthAt(4 + headLength);
  if (bytesLength > kPipeBytesLimit) return std::nullopt;
  PipeMessage m;
  m.head.assign(buffer_, start_ + 4, headLength);
  start_ += 8 + headLength;
  // The bytes: what waits of them, and the rest read straight into the message.
  const std::size_t have = std::min(bytesLength, waiting());
  m.bytes.resize(bytesLength);
  std::memcpy(m.bytes.data(), buffer_.data() + start_, have);
  start_ += have;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  // Bytes are short only when the buffer has been used up, so the stream's next byte is the one
  // that belongs at this position.
  if (have < bytesLength && !readAll(fd_, m.bytes.data() + have, bytesLength - have)) return std::nullopt;
  return m;
}

}  // namespace sys
