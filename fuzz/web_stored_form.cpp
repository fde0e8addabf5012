// Fuzzes taking a stored web file apart: any bytes either are refused (under 5 bytes) or give
// the payload and CRC of their layout; packing any content unpacks back to it, and the
// gzip reader never reads past its input or passes its cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/qzr_web_stored_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so any read past the end is caught.
  std::unique_ptr<char[]> block(new char[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);
  const std::string_view stored(block.get(), size);
  const std::string key = qzrDefaultWebDownloadKey();
  for (bool enciphered : {false, true}) {
    const auto file = qzrUnpackWebFile(stored, enciphered, key);
    if ((size >= kQzrStoredFormMinimum) != file.has_value()) std::abort();
    if (file && file->payload.size() != size - 4) std::abort();
    if (file && !enciphered && file->payload != stored.substr(0, size - 4)) std::abort();
    if (file && enciphered) (void)qzrGunzip(file->payload, 1u << 20);
  }
  const auto inflated = qzrGunzip(stored, 1u << 20);
  if (inflated && inflated->size() > (1u << 20)) std::abort();

  const std::string packed = qzrPackWebFile(stored, true, key);
  const auto back = qzrUnpackWebFile(packed, true, key);
  if (!back || qzrGunzip(back->payload, size + 1) != std::string(stored)) std::abort();
  return 0;
}
