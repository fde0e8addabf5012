/*
 * Turns an answer into frame bytes and then into timed writes, applying one fault on the way.
 * buildAnswerFrame handles the faults that need the frame built differently, such as a wrong
 * request number or raw length. planWrites then takes the finished frame and handles the faults on
 * the wire. The only state between calls is the caller's held string, which gathers merged frames
 * until a later call sends them.
 */
#include "sim/engine/sim_answer_frames.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>

#include "comm/qzr_frame.h"

namespace sim {

namespace {

constexpr std::uint32_t kOversizedLength = 0xFFFFFFFFu;
constexpr std::uint32_t kWrongReqnoDistance = 0x8000;
// How far the announced raw length of a BadInflate body is from the truth.
constexpr std::uint32_t kRawLengthError = 7;

std::string compressAnyway(std::string_view records) {
  uLongf length = compressBound(static_cast<uLong>(records.size()));
  std::string out(length, '\0');
  // compressBound gave room for the worst case; compress2 overwrites length with the size really
  // used, which the resize below cuts to.
  compress2(reinterpret_cast<Bytef*>(out.data()), &length,
            reinterpret_cast<const Bytef*>(records.data()), static_cast<uLong>(records.size()), 1);
  out.resize(length);
  return out;
}

// Offset in the frame of the encoded body (marker and length included).
std::size_t bodyOffsetInFrame(const std::string& frame) {
  // The encoded body starts after the frame head and a payload header whose size is found by
  // parsing. If parsing fails, the offset falls back to the end of the frame head.
  auto header = qzrParsePayloadHeader(std::string_view(frame).substr(kQzrFrameHeadLength));
  return kQzrFrameHeadLength + (header ? header->bodyOffset : 0);
}

}  // namespace

std::string_view noiseBytes() {
  static const char bytes[] = {'n', 'o', 'i', 's', 'e', '\x00', '\x07', '\xFF', '\x07', '\xDD'};
  return std::string_view(bytes, sizeof bytes);
}

// Replaces only the text between the first two "=" and keeps the rest, so "k=5=x" becomes
// "k=32773=x".
std::string wrongReqno(std::string_view reqno) {
  auto first = reqno.find('=');
  if (first == std::string_view::npos) {
    return "0=" + std::to_string(kWrongReqnoDistance);
  }
  auto second = reqno.find('=', first + 1);
  std::string_view number = reqno.substr(first + 1, second == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : second - first - 1);
  std::uint32_t value = 0;
  // Text that is not a number leaves value at 0, so the result is then 32768.
  std::from_chars(number.data(), number.data() + number.size(), value);
  std::string out(reqno.substr(0, first + 1));
  // The mask wraps the sum to 16 bits: 40000 + 32768 = 72768 becomes 7232.
  out += std::to_string((value + kWrongReqnoDistance) & 0xFFFF);
  if (second != std::string_view::npos) {
    out += reqno.substr(second);
  }
  return out;
}

std::string otherTimeReqno(std::string_view reqno) {
  std::size_t at = 0;
  // Steps past five "=" so that at lands on the sixth part. With fewer than five, a time is
  // appended instead.
  for (int part = 0; part < 5; ++part) {
    const std::size_t eq = reqno.find('=', at);
    if (eq == std::string_view::npos) {
      return std::string(reqno) + "=1.000";
    }
    at = eq + 1;
  }
  double seconds = 0;
  std::from_chars(reqno.data() + at, reqno.data() + reqno.size(), seconds);
  char text[32];
  // Always three decimals: a time part of 34200.5 is sent as 34201.500. Anything after the number
  // is dropped.
  std::snprintf(text, sizeof text, "%.3f", seconds + 1.0);
  return std::string(reqno.substr(0, at)) + text;
}

std::string answerRecords(const SimAnswer& answer) {
  std::string records;
  for (const auto& [name, value] : answer.fields) {
    qzrAppendBodyRecord(records, name, value);
  }
  return records;
}

std::optional<std::string> buildAnswerFrame(int action, std::string_view reqno,
                                            std::string_view token, const SimAnswer& answer,
                                            Fault fault) {
  std::string records;
  for (const auto& [name, value] : answer.fields) {
    // Unlike answerRecords, this stops at the first field that does not fit, so no partial answer
    // is framed.
    if (!qzrAppendBodyRecord(records, name, value)) {
      return std::nullopt;
    }
  }
  std::string sentReqno = fault == Fault::WrongReqno  ? wrongReqno(reqno)
                          : fault == Fault::ReqnoTime ? otherTimeReqno(reqno)
                                                      : std::string(reqno);
  QzrFrameFields fields;
  fields.action = static_cast<std::uint16_t>(action);
  fields.reqno = sentReqno;
  fields.token = token;
  if (fault == Fault::BadInflate) {
    // The frame is assembled by hand because the announced length must differ from the real one:
    // 20 bytes of records are announced as 27.
    return qzrAssembleFrame(fields, static_cast<std::uint32_t>(records.size()) + kRawLengthError,
                            compressAnyway(records));
  }
  return qzrEncodeFrame(fields, records);
}

std::vector<SimWrite> planWrites(Fault fault, std::string frame, std::string& held) {
  // Returns before the switch, so held frames are unaltered and go out with the next frame that
  // has another fault.
  if (fault == Fault::Merge) {
    held += frame;
    return {};
  }
  switch (fault) {
    case Fault::Noise:
      frame.insert(0, noiseBytes());
      break;
    case Fault::ZeroLength:
      // A marker with a length of zero forms an empty frame of its own ahead of the real one.
      frame.insert(0, std::string(qzrJYData2013()) + std::string(4, '\0'));
      break;
    case Fault::BadCheck:
      // Byte 5 of the body holds a check byte; changing it fails the codec's first check.
      frame[bodyOffsetInFrame(frame) + 5] ^= 0x5A;
      break;
    case Fault::Oversized:
      for (int i = 0; i < 4; ++i) {
        // Overwrites the four length bytes after the two-byte marker, lowest byte first; the
        // payload stays as it was.
        frame[2 + i] = static_cast<char>((kOversizedLength >> (8 * i)) & 0xFF);
      }
      break;
    default:
      break;
  }
  const std::size_t frameStart = held.size();
  // Must be computed before frame is moved from. Only Split uses it, and that fault puts nothing
  // in front of the frame.
  const std::size_t bodyStart = frameStart + bodyOffsetInFrame(frame);
  std::string bytes = std::move(held) + std::move(frame);
  held.clear();
  if (fault == Fault::Twice) {
    // Copies from frameStart so that held frames are not repeated, and before bytes is moved into
    // the first write.
    std::string again = bytes.substr(frameStart);
    return {SimWrite{std::move(bytes), 0}, SimWrite{std::move(again), 0}};
  }
  if (fault != Fault::Split) {
    return {SimWrite{std::move(bytes), 0}};
  }
  // Cut inside the marker, inside the length field, and inside the encoded body.
  const std::size_t cuts[] = {frameStart + 1, frameStart + 4, bodyStart + 3};
  std::vector<SimWrite> writes;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // The first piece goes out at once and also carries all held bytes. With 100 held bytes it
    // ends at 101, one byte into this frame.
    writes.push_back({bytes.substr(from, cut - from), from == 0 ? 0 : kSplitPauseSeconds});
    from = cut;
  }
  writes.push_back({bytes.substr(from), kSplitPauseSeconds});
  return writes;
}

}  // namespace sim
