/*
 * Packs web files into their stored form, takes them apart again and supplies the key for both.
 * Packing an enciphered type runs gzip, cipher, then CRC; qzrUnpackWebFile only splits off the CRC
 * and deciphers, leaving the CRC check and qzrGunzip to its caller. Both directions use the same
 * XOR, whose key stream is kept between calls under a mutex.
 */
#include "core/qzr_web_stored_form.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include <zlib.h>

#include "core/qzr_compress.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/crypto.h"

namespace {

// Hex-digit pieces in storage order; kWebKeyOrder says which piece stands at each position.
constexpr const char* kWebKeyPieces[16] = {"C", "4", "E", "0", "9", "A", "2", "F", "6", "B", "1", "D", "7", "3", "8", "5"};
// Each entry indexes kWebKeyPieces and must stay within 0 to 15. Changing either array changes the
// default key, and files packed under the former one no longer decipher.
constexpr unsigned char kWebKeyOrder[32] = {5, 13, 0, 9, 2, 7, 10, 15, 4, 11, 1, 8, 14, 3, 12, 6,
                                            7, 2, 11, 0, 15, 9, 5, 3, 13, 6, 1, 14, 8, 12, 4, 10};

bool isDownloadKeyText(std::string_view text) {
  if (text.size() != 32) return false;
  // Read as unsigned char because std::isxdigit is undefined for negative values.
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

// The cipher's key stream depends on the key alone, so the stream of the key in use is kept
// (up to kKeptStreamBytes) and each file costs one XOR instead of the cipher's byte-by-byte
// steps: a page's files are deciphered on every request.
constexpr std::size_t kKeptStreamBytes = 1024 * 1024;

// Room for one key only: a call with another key replaces the stream.
struct KeptStream {
  std::mutex mutex;
  std::string key;
  std::shared_ptr<const std::string> stream;
};

// The first `length` bytes (at least) of the key's stream; nothing past kKeptStreamBytes.
std::shared_ptr<const std::string> keptStream(std::string_view key, std::size_t length) {
  if (length > kKeptStreamBytes) return nullptr;
  static auto* kept = new KeptStream;
  std::lock_guard lock(kept->mutex);
  // The caller shares ownership, so its stream stays valid when another thread replaces the kept
  // one after the lock is released.
  if (kept->stream && kept->key == key && kept->stream->size() >= length) return kept->stream;
  // Doubling leaves room for later, larger files: a length of 100,000 makes a stream of 131,072
  // bytes.
  std::size_t size = 64 * 1024;
  while (size < length) size *= 2;
  size = std::min(size, kKeptStreamBytes);
  // Enciphering zeros yields the bare key stream, since x ^ 0 is x.
  const std::string zeros(size, '\0');
  auto stream = std::make_shared<std::string>(size, '\0');
  qzrStreamCrypt(key, reinterpret_cast<const uint8_t*>(zeros.data()), reinterpret_cast<uint8_t*>(stream->data()), size);
  kept->key = std::string(key);
  kept->stream = stream;
  return stream;
}

std::string streamCrypt(std::string_view bytes, std::string_view key) {
  std::string out(bytes.size(), '\0');
  if (bytes.empty() || key.empty()) return out;
  if (const auto stream = keptStream(key, bytes.size())) {
    const char* in = bytes.data();
    const char* with = stream->data();
    char* to = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) to[i] = static_cast<char>(in[i] ^ with[i]);
    return out;
  }
  qzrStreamCrypt(key, reinterpret_cast<const uint8_t*>(bytes.data()), reinterpret_cast<uint8_t*>(out.data()),
                 bytes.size());
  return out;
}

}  // namespace

std::string qzrDefaultWebDownloadKey() {
  std::string key;
  key.reserve(32);
  for (unsigned char at : kWebKeyOrder) key += kWebKeyPieces[at][0];
  return key;
}

std::string qzrWebDownloadKey() {
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    const auto& dict = config->pDict();
    if (dict.is_object()) {
      auto it = dict.find("qzrWebDownloadKey");
      if (it != dict.end() && it->is_string() && isDownloadKeyText(it->get<std::string>()))
        return it->get<std::string>();
    }
  }
  return qzrDefaultWebDownloadKey();
}

std::optional<qzrStoredWebFile> qzrUnpackWebFile(std::string_view stored, bool enciphered, std::string_view key) {
  if (stored.size() < kQzrStoredFormMinimum) return std::nullopt;
  const auto* tail = reinterpret_cast<const unsigned char*>(stored.data() + stored.size() - 4);
  qzrStoredWebFile file;
  // Each byte is widened before its shift, so the result does not depend on the machine's byte
  // order: 78 56 34 12 (hex) reads as 0x12345678.
  file.crc = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
  const auto payload = stored.substr(0, stored.size() - 4);
  // The CRC covers the bytes as stored, so for an enciphered type it must be checked against the
  // stored form, not against this deciphered payload.
  file.payload = enciphered ? streamCrypt(payload, key) : std::string(payload);
  return file;
}

std::string qzrPackWebFile(std::string_view content, bool enciphered, std::string_view key) {
  // Gzip has to come first, as enciphered bytes hardly compress.
  std::string stored = enciphered ? streamCrypt(qzrGzip(content), key) : std::string(content);
  // Taken before the four CRC bytes are appended, so it covers the payload alone.
  const uint32_t crc = sys::crc32(stored);
  for (int i = 0; i < 4; ++i) stored += static_cast<char>((crc >> (8 * i)) & 0xFF);
  return stored;
}

std::string qzrGzip(std::string_view bytes) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
  if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // Sized by deflateBound so that one deflate call with Z_FINISH can complete.
  std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
}

std::optional<std::string> qzrGunzip(std::string_view bytes, std::size_t maxBytes) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - zs.avail_out);
    // Checked after each chunk, so the output passes the limit by at most one buffer. The error
    // code ends the loop and also overrides a finished stream, so the answer is nothing.
    if (out.size() > maxBytes) rc = Z_MEM_ERROR;
    // A full buffer may mean more output is pending even with the input used up, so only a partly
    // filled one ends the loop.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated input
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}
