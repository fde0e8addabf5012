// Messages between two processes over a stream socket or pipe: a JSON head and optional
// bytes (a bitmap), each preceded by its length. Used between the client and its web engine
// process. Reads and writes block; both sides read on a thread or loop of their own.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sys {

struct PipeMessage {
  std::string head;   // JSON text
  std::string bytes;  // may be empty
};

// Caps on what one message may carry; a longer length read ends the stream.
inline constexpr std::size_t kPipeHeadLimit = 64u * 1024 * 1024;
inline constexpr std::size_t kPipeBytesLimit = 256u * 1024 * 1024;

// Writes one whole message; false when the other side is gone.
bool writePipeMessage(int fd, const nlohmann::json& head, std::string_view bytes = {});
// Reads one whole message; nothing at the end of the stream, on an error or a length past
// the caps. Reads no byte past the message.
std::optional<PipeMessage> readPipeMessage(int fd);

// Reads the messages of one stream in few reads: a message that has arrived whole takes one
// read, and what came of the next waits in the reader (a loop that waits for the stream to be
// readable asks holdsMessage() before it waits again).
class PipeReader {
public:
  explicit PipeReader(int fd) : fd_(fd) {}
  // The next whole message, as readPipeMessage reads it.
  std::optional<PipeMessage> read();
  // Whether a whole message waits in the reader already.
  bool holdsMessage() const;

private:
  // Reads until `count` bytes wait; false at the end of the stream or on an error.
  bool fill(std::size_t count);
  std::size_t waiting() const { return buffer_.size() - start_; }
  // The length at `offset` of what waits.
  std::size_t lengthAt(std::size_t offset) const;

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace sys
