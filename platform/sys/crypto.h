// Ciphers and digests of the stored-value form and request checksums: DES in ECB mode with
// PKCS#7 padding, MD5 as upper-case hex, Base64 (RFC 4648), CRC-32.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// DES-ECB over `plain` padded with PKCS#7 (1 to 8 bytes, each holding the pad length). The
// key is the first 8 bytes of `key8`, filled up with zero bytes when shorter.
std::optional<std::string> desEcbEncrypt(std::string_view key8, std::string_view plain);
// The reverse; nothing when the length is not a positive multiple of 8 or the padding is
// not valid PKCS#7.
std::optional<std::string> desEcbDecrypt(std::string_view key8, std::string_view cipher);

// 32 upper-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

// Standard alphabet with "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
// Characters outside the alphabet (line breaks, blanks, anything else) are skipped; missing
// padding is tolerated. Nothing when what remains is not valid Base64.
std::optional<std::string> base64Decode(std::string_view text);

// zlib's CRC-32, continuing from `crc` (0 to start).
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace sys
