/*
 * Adapts Nettle and zlib to byte strings. The DES pair adds and checks the padding itself, because
 * the library ciphers whole blocks only, and both directions build their key through makeKey().
 * Decoders return nothing on malformed input instead of a partial result.
 */
#include "platform/sys/crypto.h"

#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <zlib.h>
#include <cstring>

namespace sys {
namespace {

des_ctx makeKey(std::string_view key8) {
  uint8_t key[DES_KEY_SIZE] = {};
  std::memcpy(key, key8.data(), std::min<std::size_t>(key8.size(), DES_KEY_SIZE));
  des_ctx ctx;
  // A weak key is reported but still scheduled; it is used as given, as the stored values
  // written by earlier builds require.
  des_set_key(&ctx, key);
  return ctx;
}

const uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* bytesOf(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

std::optional<std::string> desEcbEncrypt(std::string_view key8, std::string_view plain) {
  des_ctx ctx = makeKey(key8);
  // The pad is never 0: 5 bytes get three bytes of value 3, and 8 bytes get a whole extra block of
  // 8s, so decryption can always read a pad length from the last byte.
  std::size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
  std::string block(plain);
  block.append(pad, static_cast<char>(pad));
  std::string out(block.size(), '\0');
  des_encrypt(&ctx, block.size(), bytesOf(out), bytesOf(block));
  return out;
}

std::optional<std::string> desEcbDecrypt(std::string_view key8, std::string_view cipher) {
  // Padded text fills at least one block, so empty input cannot be valid; refusing it also keeps
  // out.back() below defined.
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return std::nullopt;
  des_ctx ctx = makeKey(key8);
  std::string out(cipher.size(), '\0');
  des_decrypt(&ctx, cipher.size(), bytesOf(out), bytesOf(cipher));
  auto pad = static_cast<uint8_t>(out.back());
  // This range check must precede the loop: out holds at least 8 bytes, so a pad of at most 8
  // keeps out.size() - pad from wrapping around.
  if (pad < 1 || pad > DES_BLOCK_SIZE) return std::nullopt;
  for (std::size_t i = out.size() - pad; i < out.size(); ++i) {
    if (static_cast<uint8_t>(out[i]) != pad) return std::nullopt;
  }
  out.erase(out.end() - pad, out.end());
  return out;
}

std::string md5Hex(std::string_view bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), bytesOf(bytes));
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * MD5_DIGEST_SIZE);
  for (uint8_t b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), bytesOf(bytes));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string clean;
  // Leaves room for the up to three padding characters added after the loop.
  clean.reserve(text.size() + 3);
  for (char c : text) {
    if (isAlphabet(c) || c == '=') clean.push_back(c);
  }
  while (clean.size() % 4 != 0) clean.push_back('=');
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::string out(BASE64_DECODE_LENGTH(clean.size()), '\0');
  std::size_t len = out.size();
  if (!base64_decode_update(&ctx, &len, bytesOf(out), clean.size(), clean.data()) ||
      !base64_decode_final(&ctx)) {
    return std::nullopt;
  }
  // The buffer was sized for the longest possible result; len now holds the real count. "QUI="
  // reserves 3 bytes and decodes to 2.
  out.resize(len);
  return out;
}

uint32_t crc32(std::string_view bytes, uint32_t crc) {
  uLong c = crc;
  const Bytef* p = reinterpret_cast<const Bytef*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    // zlib takes the length as a uInt, which may be narrower than size_t, so long input goes in
    // steps of at most 1 GiB: 2.5 GiB takes three, each continuing from c.
    uInt chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    c = ::crc32(c, p, chunk);
    p += chunk;
    left -= chunk;
  }
  return static_cast<uint32_t>(c);
}

}  // namespace sys
