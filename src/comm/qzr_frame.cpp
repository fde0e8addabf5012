/*
 * Turns request dictionaries into wire frames and received payloads back into plain body records.
 * Outgoing, the dictionary is flattened to records, compressed if that pays, encoded and wrapped
 * behind a header whose length is filled in last. Incoming, the header is read first, then the
 * body is decoded and, if a raw length is announced, inflated. A raw length of 0 marks an
 * uncompressed body in both directions. Lengths are checked before memory is reserved for them,
 * and failures come back as an empty optional or a status. The compressed form passes through one
 * buffer per thread, lent out by FrameScratch.
 */
#include "comm/qzr_frame.h"

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/data_ext.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_compress.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_owned.h"

namespace {

constexpr std::size_t kZlibMaxRatio = 1032;

// 2013 is 7 * 256 + 221, so with the low byte first the marker reads DD 07.
constexpr char kMarker[2] = {static_cast<char>(kQzrProtocolVersion & 0xFF),
                             static_cast<char>(kQzrProtocolVersion >> 8)};

// The request number and action travel in the payload header, and "qzrIphoneReSend" only steers
// the client. A key missing from this list is sent to the server as a body record.
constexpr std::string_view kLocalKeys[] = {"ReqNo", "Action", "IntactToServer", "qzrIphoneReSend",
                                           "QZRREQUESTPARAM", "QZRREQUESTURL", "QZRREQUESTCRC"};

void appendU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void appendU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Overwrites four bytes that must already exist: at + 4 may not pass the end of out.
void patchU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bytes a request value is sent as: text as UTF-8, a byte block as its bytes, anything
// else as nothing.
std::string_view valueBytes(const sys::Value& value, std::string& scratch) {
  // Text is returned as a view into value itself, bytes as a view into scratch, so the result
  // lasts only until value changes or scratch is used again.
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_binary()) {
    const auto& bin = value.get_binary();
    scratch.assign(reinterpret_cast<const char*>(bin.data()), bin.size());
    return scratch;
  }
  return {};
}

// A byte buffer of the thread for a compressed body on its way in or out, kept between
// frames so a frame allocates nothing for it; a very large one is given back after use.
class FrameScratch {
public:
  // The first user on a thread borrows the shared buffer; one created while that is in use works
  // in own_, so the outer contents survive. Members are initialised in declaration order, so slot_
  // must stay declared before bytes_.
  FrameScratch() : slot_(slot()), bytes_(slot_.inUse ? own_ : slot_.bytes) {
    slot_.inUse = true;
    bytes_.clear();
    nested_ = &bytes_ == &own_;
  }
  ~FrameScratch() {
    // A nested user leaves the flag set, because the outer one still holds the buffer.
    if (nested_) return;
    // The swap really frees the memory; clear() would keep the capacity.
    if (bytes_.capacity() > kKeptCapacity) std::string().swap(bytes_);
    slot_.inUse = false;
  }
  FrameScratch(const FrameScratch&) = delete;
  FrameScratch& operator=(const FrameScratch&) = delete;
  std::string& bytes() { return bytes_; }

private:
  struct Slot {
    std::string bytes;
    bool inUse = false;
  };
  static constexpr std::size_t kKeptCapacity = 1u << 20;
  static Slot& slot() { return sys::threadOwned<Slot>(); }
  Slot& slot_;
  std::string own_;
  std::string& bytes_;
  bool nested_ = false;
};

// A value of another type counts as absent, so a "ReqNo" stored as a number does not reach the
// header.
const sys::Value* textOrBytesField(const sys::Value& dict, std::string_view key) {
  const sys::Value* v = qzrObjectForKey(dict, key);
  return (v && (v->is_string() || v->is_binary())) ? v : nullptr;
}

}  // namespace

std::string_view qzrJYData2013() { return std::string_view(kMarker, 2); }

std::optional<QzrPayloadHeader> qzrParsePayloadHeader(std::string_view payload) {
  // action, reserved, n: 6 bytes; then n bytes, m: 2 bytes, m bytes, raw length: 4 bytes.
  if (payload.size() < 6) return std::nullopt;
  QzrPayloadHeader h;
  h.action = qzrReadU16(payload.data());
  h.reserved = qzrReadU16(payload.data() + 2);
  std::size_t pos = 4;
  const std::size_t n = qzrReadU16(payload.data() + pos);
  pos += 2;
  // Covers the n bytes and the length field after them in one test. The subtraction cannot wrap,
  // because pos is 6 and the size is at least 6.
  if (payload.size() - pos < n + 2) return std::nullopt;
  h.reqno = payload.substr(pos, n);
  pos += n;
  const std::size_t m = qzrReadU16(payload.data() + pos);
  pos += 2;
  if (payload.size() - pos < m + 4) return std::nullopt;
  h.token = payload.substr(pos, m);
  pos += m;
  h.rawLength = qzrReadU32(payload.data() + pos);
  // With n = 3 and m = 0 the body starts at 2 + 2 + 2 + 3 + 2 + 0 + 4 = 15. The offset may equal
  // the payload size, which leaves an empty body for the decoder.
  h.bodyOffset = pos + 4;
  return h;
}

bool qzrIsLocalRequestKey(std::string_view key) {
  for (std::string_view local : kLocalKeys)
    if (sys::equalsIgnoreCase(key, local)) return true;
  return false;
}

bool qzrAppendBodyRecord(std::string& body, std::string_view key, std::string_view value) {
  // Both lengths are tested before anything is appended, so a refused record leaves body untouched
  // and the casts below lose nothing.
  if (key.size() > std::numeric_limits<std::uint16_t>::max()) return false;
  if (value.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  appendU16(body, static_cast<std::uint16_t>(key.size()));
  body.append(key);
  appendU32(body, static_cast<std::uint32_t>(value.size()));
  body.append(value);
  return true;
}

std::optional<std::string> qzrBodyRecordsFromDict(sys::Value& dict) {
  std::string body;
  // A value that is not a dictionary gives an empty body, not a failure.
  if (!dict.is_object()) return body;
  // A snapshot of the keys: resolving a reference writes into dict while we walk it.
  std::vector<std::string> keys;
  keys.reserve(dict.size());
  for (auto it = dict.begin(); it != dict.end(); ++it) keys.push_back(it.key());

  std::string scratch;
  for (const std::string& key : keys) {
    if (qzrIsLocalRequestKey(key)) continue;
    const sys::Value* value = &dict[key];
    if (value->is_string()) {
      const std::string& text = value->get_ref<const std::string&>();
      if (text.size() >= 3 && text.starts_with("($") && text.ends_with(")")) {
        // "($abc)" is 6 bytes long, so 3 bytes from offset 2 give the name "abc".
        const std::string name = text.substr(2, text.size() - 3);
        // The lookup covers local keys too: "($ReqNo)" sends the request number in the body
        // although the field itself is skipped.
        if (const sys::Value* target = qzrObjectForKey(dict, name)) {
          // Copied first because target points into dict and may be the very field being replaced.
          // The copied value is not resolved again, even if it has the same "($name)" form.
          sys::Value copy = *target;
          dict[key] = std::move(copy);
          value = &dict[key];
        }
      }
    }
    if (!qzrAppendBodyRecord(body, key, valueBytes(*value, scratch))) return std::nullopt;
  }
  return body;
}

std::optional<std::string> qzrAssembleFrame(const QzrFrameFields& fields, std::uint32_t rawLength,
                                            std::string_view body) {
  constexpr std::size_t kMaxField = std::numeric_limits<std::uint16_t>::max();
  // Keeps the two u16 length fields below from being cut short.
  if (fields.reqno.size() > kMaxField || fields.token.size() > kMaxField) return std::nullopt;
  // A 5-byte request number, no token and a 20-byte body count as 12 + 5 + 0 + 20 + 10 = 47; the
  // 10 is what the codec adds.
  const std::size_t payloadLength =
      kQzrPayloadFixedLength + fields.reqno.size() + fields.token.size() + body.size() + 10;
  if (payloadLength > kQzrMaxPayloadLength) return std::nullopt;

  std::string frame;
  frame.reserve(kQzrFrameHeadLength + payloadLength);
  frame.append(qzrJYData2013());
  // Holds the place of the length, which is patched at offset 2, just behind the marker, once the
  // encoded size is known.
  appendU32(frame, 0);
  appendU16(frame, fields.action);
  appendU16(frame, fields.reserved);
  appendU16(frame, static_cast<std::uint16_t>(fields.reqno.size()));
  frame.append(fields.reqno);
  appendU16(frame, static_cast<std::uint16_t>(fields.token.size()));
  frame.append(fields.token);
  appendU32(frame, rawLength);
  qzrAppendEncodedData(frame, body);
  // Counts the payload only: a frame of 53 bytes announces 47.
  patchU32(frame, 2, static_cast<std::uint32_t>(frame.size() - kQzrFrameHeadLength));
  return frame;
}

std::optional<std::string> qzrEncodeFrame(const QzrFrameFields& fields, std::string_view records) {
  const auto* plain = reinterpret_cast<const std::uint8_t*>(records.data());
  // 512 bytes go plain, 513 are tried, and from 16385 on the probe has to succeed first. Records
  // above the raw cap are not compressed, since qzrAppendOpenedBody refuses such a raw length.
  const bool worthTrying = records.size() > kQzrUncompressedLimit && records.size() <= kQzrMaxRawLength &&
                           (records.size() <= kQzrProbedBodyLimit ||
                            qzrHeadCompresses(plain, records.size(), kQzrProbeLength));
  if (worthTrying) {
    FrameScratch scratch;
    std::string& packed = scratch.bytes();
    // The buffer is only as large as the input, so a result that grew would not fit; the body then
    // goes out plain below.
    packed.resize(records.size());
    unsigned long packedLength = records.size();
    if (qzrCompressData(reinterpret_cast<std::uint8_t*>(packed.data()), &packedLength,
                        plain, records.size()) &&
        packedLength > 0) {
      return qzrAssembleFrame(fields, static_cast<std::uint32_t>(records.size()),
                              std::string_view(packed.data(), packedLength));
    }
  }
  return qzrAssembleFrame(fields, 0, records);
}

std::optional<QzrRequestFrame> qzrBuildRequestFrame(sys::Value& dict, std::string_view linkToken) {
  QzrRequestFrame out;
  std::string scratch;
  // Header fields are read before the records are built, because that step may rewrite dict.
  if (const sys::Value* resend = textOrBytesField(dict, "qzrIphoneReSend")) {
    const std::string_view text = valueBytes(*resend, scratch);
    out.resend = !text.empty() && sys::intValue(text) > 0;
  }
  if (const sys::Value* action = qzrObjectForKey(dict, "Action")) {
    out.action = static_cast<std::uint16_t>(sys::intValue(*action));
  }
  std::string reqno;
  // Takes its own copy, since the view could point into scratch or dict.
  if (const sys::Value* r = textOrBytesField(dict, "ReqNo")) reqno = std::string(valueBytes(*r, scratch));

  const std::optional<std::string> records = qzrBodyRecordsFromDict(dict);
  if (!records) return std::nullopt;
  std::optional<std::string> frame =
      qzrEncodeFrame(QzrFrameFields{out.action, 0, reqno, linkToken}, *records);
  if (!frame) return std::nullopt;
  out.bytes = std::move(*frame);
  return out;
}

QzrPayloadStatus qzrAppendOpenedBody(std::string_view payload, const QzrPayloadHeader& header,
                                     std::string& out) {
  // Refused before any decoding, so an oversized announcement costs no work or memory.
  if (header.rawLength > kQzrMaxRawLength) return QzrPayloadStatus::RawTooLarge;
  if (header.bodyOffset > payload.size()) return QzrPayloadStatus::BadHeader;
  const std::string_view encoded = payload.substr(header.bodyOffset);
  const auto* encodedBytes = reinterpret_cast<const std::uint8_t*>(encoded.data());
  if (header.rawLength == 0) {
    // An encoded empty body (10 bytes) decodes to nothing, which counts as a failure.
    return qzrAppendDecodedData(out, encodedBytes, encoded.size()) ? QzrPayloadStatus::Ok
                                                                   : QzrPayloadStatus::DecodeFailed;
  }
  FrameScratch scratch;
  std::string& packed = scratch.bytes();
  if (!qzrAppendDecodedData(packed, encodedBytes, encoded.size())) return QzrPayloadStatus::DecodeFailed;
  // zlib cannot inflate beyond about 1032 times its input: do not allocate for a raw length
  // that this body could never fill.
  if (header.rawLength / kZlibMaxRatio > packed.size() + 64) return QzrPayloadStatus::InflateFailed;
  // Marks where the caller's data ends, so a failed inflate can be cut back to it. The write
  // address is taken after the resize, which may move the buffer.
  const std::size_t start = out.size();
  out.resize(start + header.rawLength);
  if (!qzrUncompressData(reinterpret_cast<const std::uint8_t*>(packed.data()), static_cast<long>(packed.size()),
                         reinterpret_cast<std::uint8_t*>(out.data() + start),
                         static_cast<long>(header.rawLength))) {
    out.resize(start);
    return QzrPayloadStatus::InflateFailed;
  }
  return QzrPayloadStatus::Ok;
}

QzrOpenedPayload qzrOpenPayload(std::string_view payload) {
  QzrOpenedPayload out;
  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  // The status starts as BadHeader, so returning here already reports the right failure.
  if (!header) return out;
  out.header = *header;
  out.status = qzrAppendOpenedBody(payload, *header, out.body);
  return out;
}
