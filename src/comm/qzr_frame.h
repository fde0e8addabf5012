// The 2013 wire frame, both directions: marker DD 07, u32 payload length, payload.
// Payload: u16 action, u16 reserved, u16 n + request-number text, u16 m + link token,
// u32 raw length (0 = body not compressed), body (records, maybe compressed, then encoded
// with qzrencodeddata). Body records: u16 key length, key, u32 value length, value.
// Integers are little-endian. Client and qzr-sim build and open frames with this code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/value.h"

inline constexpr std::uint16_t kQzrProtocolVersion = 2013;
// Marker and length field in front of every payload.
inline constexpr std::size_t kQzrFrameHeadLength = 6;
// Fixed part of a payload header: action, reserved, n, m and raw length.
inline constexpr std::size_t kQzrPayloadFixedLength = 12;
// Largest raw (inflated) body accepted from or written to the wire: 1 MiB. The largest
// answers the client asks for are K-line pages: a tablet chart asks for at most 1024 bars
// on screen plus the indicators' look-back, and each bar costs about 34 bytes in the body
// (24 bytes in Base64 in "Grid", one year byte in Base64 in "price"), so 1 MiB holds a
// page of 30,000 bars with the answer's other fields; grids, fund-flow points (at most 1000)
// and lists stay far below. A body announcing more fails the stream, so an answer that
// inflates a few kilobytes into many megabytes costs at most this much.
inline constexpr std::uint32_t kQzrMaxRawLength = 1u << 20;
// Largest payload: a raw body (compressed or not; zlib may add a little to incompressible
// data) behind the largest header (two texts of up to 65535 bytes) and the codec's bytes.
inline constexpr std::uint32_t kQzrMaxPayloadLength = kQzrMaxRawLength + 2u * 65535u + 4096u;
// Bodies up to this many bytes go uncompressed.
inline constexpr std::size_t kQzrUncompressedLimit = 512;
// Bodies above this many bytes are deflated only when their first kQzrProbeLength bytes
// deflate smaller on their own: a body of noise (packed or enciphered data) then costs a
// short probe instead of a whole deflate that would not fit anyway.
inline constexpr std::size_t kQzrProbedBodyLimit = 16u << 10;
inline constexpr std::size_t kQzrProbeLength = 4u << 10;
inline constexpr std::uint16_t kQzrHeartbeatAction = 46;

// The two marker bytes (2013 as a little-endian u16).
std::string_view qzrJYData2013();

// Header fields of a payload; the views point into the payload given to the parser.
struct QzrPayloadHeader {
  std::uint16_t action = 0;
  std::uint16_t reserved = 0;
  std::string_view reqno;
  std::string_view token;
  std::uint32_t rawLength = 0;
  std::size_t bodyOffset = 0;  // where the (encoded) body starts
};

// Reads the header; nothing when n, m or the raw-length field reach past the payload.
std::optional<QzrPayloadHeader> qzrParsePayloadHeader(std::string_view payload);

// The keys of a request dictionary that never become body records (any letter case).
bool qzrIsLocalRequestKey(std::string_view key);

// Appends one body record; false (nothing appended) when the key is longer than 65535
// bytes or the value longer than a u32 can say.
bool qzrAppendBodyRecord(std::string& body, std::string_view key, std::string_view value);

// Body records of a request dictionary (local keys skipped). A text value "($name)" sends
// the value of field name (found ignoring case) and is replaced by it in dict; when no such
// field exists the text itself is sent. Values other than text and bytes are sent empty.
// Nothing when a record cannot be written.
std::optional<std::string> qzrBodyRecordsFromDict(sys::Value& dict);

// Walks the body records in order while at least 6 bytes remain; stops silently at a record
// whose key or value runs past the end. The callback sees views into body.
template <class Fn>
void qzrForEachBodyRecord(std::string_view body, Fn&& fn);

struct QzrFrameFields {
  std::uint16_t action = 0;
  std::uint16_t reserved = 0;
  std::string_view reqno;
  std::string_view token;
};

// Builds a frame around body as given (already compressed when rawLength is not 0): the
// body is encoded here. Nothing when n or m exceed 65535 or the payload exceeds the cap.
std::optional<std::string> qzrAssembleFrame(const QzrFrameFields& fields, std::uint32_t rawLength,
                                            std::string_view body);

// Builds a frame from plain body records: above 512 bytes they are compressed (zlib level 1)
// when that makes them smaller, with raw length set; otherwise sent as they are. Above
// 16 KiB, a body whose first 4 KiB do not deflate smaller is sent as it is without trying.
std::optional<std::string> qzrEncodeFrame(const QzrFrameFields& fields, std::string_view records);

struct QzrRequestFrame {
  std::string bytes;
  std::uint16_t action = 0;
  bool resend = false;  // "qzrIphoneReSend" asked to keep the frame for a resend
};

// A request frame from a request dictionary: "Action" and "ReqNo" (ignoring case) go into
// the header, linkToken as the header's token, the other fields into the body.
std::optional<QzrRequestFrame> qzrBuildRequestFrame(sys::Value& dict, std::string_view linkToken);

enum class QzrPayloadStatus {
  Ok,              // header and plain body
  BadHeader,       // header fields reach past the payload
  RawTooLarge,     // announced raw length above the cap
  DecodeFailed,    // body failed the codec's checks (or was too short)
  InflateFailed,   // header valid, body did not inflate to exactly raw length (body empty)
};

struct QzrOpenedPayload {
  QzrPayloadStatus status = QzrPayloadStatus::BadHeader;
  QzrPayloadHeader header;  // views into the payload given
  std::string body;         // plain body records
};

// Decodes and (when raw length is not 0) inflates a payload's body.
QzrOpenedPayload qzrOpenPayload(std::string_view payload);

// The same onto the end of out, for a header read from payload: the body is deciphered (and
// inflated) straight into out. Out keeps only what it held before unless the result is Ok.
QzrPayloadStatus qzrAppendOpenedBody(std::string_view payload, const QzrPayloadHeader& header,
                                     std::string& out);

// Little-endian readers over raw bytes (the caller checks the bounds).
inline std::uint16_t qzrReadU16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
inline std::uint32_t qzrReadU32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

template <class Fn>
void qzrForEachBodyRecord(std::string_view body, Fn&& fn) {
  std::size_t pos = 0;
  while (body.size() - pos >= 6) {
    const std::size_t keyLength = qzrReadU16(body.data() + pos);
    pos += 2;
    if (body.size() - pos < keyLength) return;
    const std::string_view key = body.substr(pos, keyLength);
    pos += keyLength;
    if (body.size() - pos < 4) return;
    const std::size_t valueLength = qzrReadU32(body.data() + pos);
    pos += 4;
    if (body.size() - pos < valueLength) return;
    fn(key, body.substr(pos, valueLength));
    pos += valueLength;
  }
}
