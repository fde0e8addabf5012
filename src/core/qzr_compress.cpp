#include "core/qzr_compress.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <zlib.h>

int qzrCompressData(uint8_t* dest, unsigned long* destLen, const uint8_t* src, unsigned long srcLen) {
  if (!dest || !destLen || !src) return 0;
  *destLen = srcLen;
  std::memset(dest, 0, srcLen);
  uLongf out = srcLen;
  if (compress2(dest, &out, src, srcLen, 1) != Z_OK) return 0;
  *destLen = out;
  return 1;
}

int qzrUncompressData(const uint8_t* src, long srcLen, uint8_t* dest, long expectedLen) {
  if (!src || !dest || srcLen < 1 || expectedLen < 1) return 0;
  std::memset(dest, 0, static_cast<std::size_t>(expectedLen));
  uLongf out = static_cast<uLongf>(expectedLen);
  if (uncompress(dest, &out, src, static_cast<uLong>(srcLen)) != Z_OK) return 0;
  return out == static_cast<uLongf>(expectedLen) ? 1 : 0;
}

long qzrStreamCrypt(std::string_view key, const uint8_t* in, uint8_t* out, std::size_t len) {
  const std::size_t n = key.size();
  if (n == 0) return 0;
  // State holds 1..256; key bytes are taken unsigned so every index stays in 0..255.
  unsigned state[256];
  for (unsigned i = 0; i < 256; ++i) state[i] = i + 1;
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + state[i] + static_cast<uint8_t>(key[i % n])) & 255u;
    std::swap(state[i], state[j]);
  }
  unsigned i = 0;
  j = 0;
  for (std::size_t k = 0; k < len; ++k) {
    i = (i + 1) & 255u;
    j = (j + state[i]) & 255u;
    std::swap(state[i], state[j]);
    const unsigned t = (state[i] + state[j]) & 255u;
    out[k] = static_cast<uint8_t>(in[k] ^ (state[t] & 0xFFu));
  }
  return static_cast<long>(n);
}

long long qzrRoundHalfAway(double value) {
  return static_cast<long long>(value > 0 ? value + 0.5 : value - 0.5);
}
