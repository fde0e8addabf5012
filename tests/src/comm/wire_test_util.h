// Helpers of the wire tests: reading frames back into their parts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_frame.h"

namespace wiretest {

using Records = std::vector<std::pair<std::string, std::string>>;

// Keys and values reach the callback as views, so they are copied into strings that outlive the
// body. Callback order and repeated keys are kept.
inline Records recordsOf(std::string_view body) {
  Records out;
  qzrForEachBodyRecord(body, [&](std::string_view k, std::string_view v) {
    out.emplace_back(std::string(k), std::string(v));
  });
  return out;
}

// The length at offset 2 counts only the bytes after the head: a 10-byte payload must carry 10
// there.
inline std::string payloadOf(const std::string& frame) {
  EXPECT_GE(frame.size(), kQzrFrameHeadLength);
  EXPECT_EQ(frame.substr(0, 2), std::string("\xDD\x07", 2));
  EXPECT_EQ(qzrReadU32(frame.data() + 2), frame.size() - kQzrFrameHeadLength);
  return frame.substr(kQzrFrameHeadLength);
}

// Low byte first: 0x1234 becomes the bytes 34 12.
inline std::string u16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string u32(std::uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

}  // namespace wiretest
