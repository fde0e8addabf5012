// The stored form of a web file, shared by the client's cache, the packer qzr-webpack and
// qzr-sim's download service: the payload followed by a 4-byte little-endian CRC. For the
// enciphered types (core/qzr_http_private.h, qzrhttpfileIsEnc) the payload is the file's
// gzip content enciphered with qzrStreamCrypt under the download key; other types carry the
// plain content. The CRC is zlib's crc32 of the payload as stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The download key's default: 32 upper-case hexadecimal characters joined from pieces at
// run time (the text is never held whole in the binary). The client, the packer and qzr-sim
// default to it; each can be given another.
std::string qzrDefaultWebDownloadKey();

// The client's download key: the configuration's "qzrWebDownloadKey" when that is 32
// hexadecimal characters, else the default.
std::string qzrWebDownloadKey();

// The smallest stored form that is taken apart: a CRC and at least one payload byte.
inline constexpr std::size_t kQzrStoredFormMinimum = 5;

struct qzrStoredWebFile {
  std::string payload;  // deciphered when enciphered; still gzip content then
  uint32_t crc = 0;
};

// Takes a stored form apart; nothing when it is shorter than kQzrStoredFormMinimum.
std::optional<qzrStoredWebFile> qzrUnpackWebFile(std::string_view stored, bool enciphered, std::string_view key);

// The stored form of a file's content: gzip, encipher and CRC for an enciphered type, CRC
// only otherwise.
std::string qzrPackWebFile(std::string_view content, bool enciphered, std::string_view key);

// gzip of the bytes (level 9, no name or time in the header, so a build is reproducible).
std::string qzrGzip(std::string_view bytes);
// The inflated bytes of gzip content; nothing when it is not gzip or would pass maxBytes.
std::optional<std::string> qzrGunzip(std::string_view bytes, std::size_t maxBytes = 64u << 20);
