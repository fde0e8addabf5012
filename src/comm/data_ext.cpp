#include "comm/data_ext.h"

#include <string>

#include <zlib.h>

#include "comm/comm_log.h"
#include "comm/qzr_codec_values.h"
#include "core/qzr_compress.h"
#include "platform/sys/random.h"

namespace {

constexpr std::size_t kOverhead = 10;

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t len) {
  return static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), bytes, len));
}

std::uint8_t byteOf(std::uint32_t value, int index) {
  return static_cast<std::uint8_t>((value >> (8 * index)) & 0xFFu);
}

// Draws the four key bytes: each a random 32-bit value of the process source modulo 255,
// plus 1 (never 0).
void drawKeyBytes(std::uint8_t (&out)[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(sys::random32() % 255u + 1u);
}

std::string pairText(int a, int b) { return std::to_string(a) + "=" + std::to_string(b); }

}  // namespace

void qzrBodyCrypt(const char* key, const std::uint8_t* in, std::uint8_t* out, std::size_t len) {
  // The schedule adds key bytes as signed values and keeps j with AND 255; reading them
  // unsigned gives the same index modulo 256, which is what the shared cipher does.
  qzrStreamCrypt(std::string_view(key), in, out, len);
}

void qzrAppendEncodedData(std::string& out, std::string_view plain) {
  const std::size_t n = plain.size();
  const std::size_t start = out.size();
  out.resize(start + n + kOverhead);
  auto* block = reinterpret_cast<std::uint8_t*>(out.data() + start);

  char key[qzrcodec::kKeyLength + 1];
  qzrcodec::buildKey(key);
  std::uint8_t keyBytes[4];
  drawKeyBytes(keyBytes);
  for (int i = 0; i < 4; ++i) {
    key[qzrcodec::kKeyPositions[i]] = static_cast<char>(keyBytes[i]);
    block[i] = keyBytes[i];
  }
  qzrBodyCrypt(key, reinterpret_cast<const std::uint8_t*>(plain.data()), block + 7, n);

  const std::uint32_t crc = crcOf(block + 7, n);
  block[4] = byteOf(crc, 0) ^ qzrcodec::kCrcXor[0];
  block[5] = qzrcodec::kPermute[byteOf(crc, 1)];
  block[6] = qzrcodec::kPermute[byteOf(crc, 2)];
  block[7 + n] = byteOf(crc, 1) ^ qzrcodec::kCrcXor[1];
  block[8 + n] = byteOf(crc, 2) ^ qzrcodec::kCrcXor[2];
  block[9 + n] = byteOf(crc, 3) ^ qzrcodec::kCrcXor[3];
}

std::string qzrencodeddata(std::string_view plain) {
  std::string out;
  out.reserve(plain.size() + kOverhead);
  qzrAppendEncodedData(out, plain);
  return out;
}

bool qzrAppendDecodedData(std::string& out, const std::uint8_t* bytes, std::size_t length) {
  if (!bytes || length <= kOverhead) return false;
  const std::size_t n = length - kOverhead;

  // First check: CRC bytes 1 and 2 as carried in front and behind must agree.
  const std::uint8_t lead1 = qzrcodec::kUnpermute[bytes[5]];
  const std::uint8_t lead2 = qzrcodec::kUnpermute[bytes[6]];
  const std::uint8_t trail1 = bytes[length - 3] ^ qzrcodec::kCrcXor[1];
  const std::uint8_t trail2 = bytes[length - 2] ^ qzrcodec::kCrcXor[2];
  if (lead1 != trail1 || lead2 != trail2) {
    if (qzrCommLogOn(2)) qzrCommLog(2, "crc1不一致 " + pairText(lead1, trail1) + " " + pairText(lead2, trail2));
    return false;
  }

  // Second check: the CRC of the ciphertext against all four carried bytes.
  const std::uint32_t crc = crcOf(bytes + 7, n);
  const std::uint8_t carried[4] = {static_cast<std::uint8_t>(bytes[4] ^ qzrcodec::kCrcXor[0]),
                                   lead1, lead2,
                                   static_cast<std::uint8_t>(bytes[length - 1] ^ qzrcodec::kCrcXor[3])};
  for (int i = 0; i < 4; ++i) {
    if (carried[i] != byteOf(crc, i)) {
      if (qzrCommLogOn(2)) {
        qzrCommLog(2, "crc2不一致 " + pairText(byteOf(crc, 0), carried[0]) + " " +
                          pairText(byteOf(crc, 3), carried[3]));
      }
      return false;
    }
  }

  char key[qzrcodec::kKeyLength + 1];
  qzrcodec::buildKey(key);
  for (int i = 0; i < 4; ++i) key[qzrcodec::kKeyPositions[i]] = static_cast<char>(bytes[i]);
  const std::size_t start = out.size();
  out.resize(start + n);
  qzrBodyCrypt(key, bytes + 7, reinterpret_cast<std::uint8_t*>(out.data() + start), n);
  return true;
}

std::optional<std::string> qzrdecodeddata(const std::uint8_t* bytes, std::size_t length) {
  std::string plain;
  if (!qzrAppendDecodedData(plain, bytes, length)) return std::nullopt;
  return plain;
}

bool qzrIsEncodedEmpty(std::string_view block) {
  if (block.size() != kOverhead) return false;
  // The CRC-32 of no bytes is 0, so every carried CRC byte must read 0.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
  return (bytes[4] ^ qzrcodec::kCrcXor[0]) == 0 && qzrcodec::kUnpermute[bytes[5]] == 0 &&
         qzrcodec::kUnpermute[bytes[6]] == 0 && (bytes[7] ^ qzrcodec::kCrcXor[1]) == 0 &&
         (bytes[8] ^ qzrcodec::kCrcXor[2]) == 0 && (bytes[9] ^ qzrcodec::kCrcXor[3]) == 0;
}
