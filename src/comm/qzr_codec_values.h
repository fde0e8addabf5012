// Fixed values of the body codec, shared by the client and qzr-sim: the per-message key
// (32 decimal digits joined from one-character pieces at run time, never held whole), the
// four key positions that take the random key bytes, the four XOR constants of the check
// bytes, and the byte permutation (with its inverse) applied to the two leading CRC bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace qzrcodec {

inline constexpr std::size_t kKeyLength = 32;

// Digit pieces in storage order; kKeyOrder says which piece goes at each key position.
inline constexpr const char* kKeyPieces[10] = {"7", "3", "0", "9", "1", "5", "8", "2", "6", "4"};
inline constexpr std::uint8_t kKeyOrder[kKeyLength] = {
    4, 9, 2, 6, 0, 3, 8, 5, 1, 7, 9, 0, 4, 6, 2, 8,
    3, 7, 5, 1, 6, 9, 0, 2, 8, 4, 7, 3, 1, 5, 0, 6};

// Positions (among the first ten) overwritten by random key bytes 0..3, in drawing order.
inline constexpr std::size_t kKeyPositions[4] = {1, 4, 6, 9};

// XOR constants: CRC byte 0 (leading check byte at offset 4), then CRC bytes 1, 2 and 3
// (the three trailing check bytes).
inline constexpr std::uint8_t kCrcXor[4] = {0x5A, 0xC3, 0x3C, 0x96};

// The byte permutation of the leading CRC bytes 1 and 2: xor, rotate left by 3, then an
// odd multiplier and an offset modulo 256 (each step is one-to-one).
constexpr std::array<std::uint8_t, 256> makePermutation() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned x = 0; x < 256; ++x) {
    const unsigned v = x ^ 0xA7u;
    const unsigned rotated = ((v << 3) | (v >> 5)) & 0xFFu;
    table[x] = static_cast<std::uint8_t>((rotated * 0x35u + 0x6Bu) & 0xFFu);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> invert(const std::array<std::uint8_t, 256>& forward) {
  std::array<std::uint8_t, 256> table{};
  for (unsigned x = 0; x < 256; ++x) table[forward[x]] = static_cast<std::uint8_t>(x);
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kPermute = makePermutation();
inline constexpr std::array<std::uint8_t, 256> kUnpermute = invert(kPermute);

constexpr bool permutationRoundTrips() {
  for (unsigned x = 0; x < 256; ++x)
    if (kUnpermute[kPermute[x]] != x) return false;
  return true;
}
static_assert(permutationRoundTrips(), "the check-byte transformation must be one-to-one");

// Joins the key pieces into out (kKeyLength digits plus a terminating zero).
inline void buildKey(char (&out)[kKeyLength + 1]) {
  for (std::size_t i = 0; i < kKeyLength; ++i) out[i] = kKeyPieces[kKeyOrder[i]][0];
  out[kKeyLength] = '\0';
}

}  // namespace qzrcodec
