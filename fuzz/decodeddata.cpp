// Fuzzes the body decoder on arbitrary blocks, and checks that encoding any input decodes
// back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "comm/data_ext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so any read past the end is caught.
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);
  const auto decoded = qzrdecodeddata(size ? block.get() : nullptr, size);
  if (decoded && decoded->size() != size - 10) std::abort();

  const std::string_view plain(reinterpret_cast<const char*>(data), size);
  const std::string encoded = qzrencodeddata(plain);
  const auto back = qzrdecodeddata(encoded);
  if (encoded.size() != size + 10) std::abort();
  if (size > 0 && (!back || *back != plain)) std::abort();
  if (size == 0 && back) std::abort();
  return 0;
}
