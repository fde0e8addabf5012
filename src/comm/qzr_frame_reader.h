// Cuts 2013 frames out of a byte stream: bytes are appended as they arrive and complete
// payloads come out in order. Noise before a marker is dropped; a frame announcing length 0
// is consumed without yielding anything; a length above the cap fails the stream (the
// owner drops the connection and reconnects).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QzrFrameReader {
public:
  enum class Status { Ok, Oversized };

  // Appends a chunk (an empty chunk changes nothing). Has no effect once failed.
  void append(std::string_view chunk);

  // The next complete non-empty payload, or nothing when more bytes are needed or the
  // stream failed.
  std::optional<std::string> next();

  // Hands every complete payload of the stream so far plus chunk to onPayload, in order,
  // as a view that is valid during the call only. Frames that lie wholly in the chunk while
  // nothing is held are handed on from the chunk itself; only the unfinished rest is kept.
  // Returns Oversized when the stream failed (now or before).
  template <class Fn>
  Status feed(std::string_view chunk, Fn&& onPayload) {
    if (failed()) return status_;
    if (available() == 0 && !chunk.empty()) {
      std::size_t pos = 0;
      while (std::optional<std::string_view> payload = cut(chunk, pos)) onPayload(*payload);
      if (failed()) return status_;
      chunk.remove_prefix(pos);
    }
    append(chunk);
    while (std::optional<std::string_view> payload = cut(buffer_, start_)) onPayload(*payload);
    dropConsumed();
    return status_;
  }

  Status status() const { return status_; }
  bool failed() const { return status_ != Status::Ok; }
  // Set while a header was taken and its payload is awaited.
  bool awaiting() const { return awaiting_; }
  // Payload length announced by the last header taken.
  std::uint32_t announcedLength() const { return announced_; }
  // Bytes held and not yet handed out.
  std::size_t buffered() const { return buffer_.size() - start_; }
  // Drops everything (on connect and disconnect) and clears a failure.
  void reset();

private:
  // The next payload of region from pos on, pos moved past everything consumed (noise
  // included); nothing when more bytes are needed or the stream fails here.
  std::optional<std::string_view> cut(std::string_view region, std::size_t& pos);
  // Frees the bytes already handed out once nothing is left after them.
  void dropConsumed();
  std::size_t available() const { return buffer_.size() - start_; }

  std::string buffer_;
  std::size_t start_ = 0;  // bytes before start_ are already consumed
  bool awaiting_ = false;
  std::uint32_t announced_ = 0;
  Status status_ = Status::Ok;
};
