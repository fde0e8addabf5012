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
// the caps.
std::optional<PipeMessage> readPipeMessage(int fd);

}  // namespace sys
