// Fuzzes the frame reader on a byte stream cut into chunks, and opens every payload it
// yields as a link would (token table, decode, inflate, parse).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "comm/qzr_frame.h"
#include "comm/qzr_frame_reader.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the chunk size, so splits at every place get explored. With its
  // high bit set the rest also goes, as body records, into a well-formed frame put in front
  // of it, so the decoded-answer paths get explored too.
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string stream;
  if (data[0] & 0x80) {
    const std::uint16_t action = rest.size() >= 2 ? qzrReadU16(rest.data()) : 0;
    if (auto frame = qzrEncodeFrame({action, 0, rest.substr(0, 8), rest.substr(0, 3)}, rest)) stream = *frame;
  }
  stream.append(rest);
  QzrFrameReader reader;
  std::size_t fed = 0;
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
    const std::string_view piece = std::string_view(stream).substr(pos, chunk);
    fed += piece.size();
    reader.feed(piece, [](std::string_view payload) {
      if (payload.empty()) std::abort();  // empty payloads are never handed on
      const QzrAnswerDelivery d = qzrReceiveAnswerPayload(payload, 16);
      if (d.kind == QzrAnswerDelivery::Kind::Deliver) {
        qzrNewMSParse answer;
        answer.setActionAns2013(d.buffer);
      }
    });
    if (reader.buffered() > fed) std::abort();
    if (reader.failed()) break;
  }
  return 0;
}
