// Fuzzes the property-list reader (XML and binary, the configuration, menu, page-definition,
// account and cache files): any input either fails to read or gives a value whose written
// binary form reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sys/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = sys::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  (void)sys::isNonEmptyDictionary(*value);
  // Compared as JSON text: a NaN real is not equal to itself as a value (both print null).
  const std::string text = value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const sys::PlistFormat format : {sys::PlistFormat::Binary, sys::PlistFormat::Xml}) {
    const auto written = sys::plistBytes(*value, format);
    if (!written) continue;  // a text holding a NUL has no property-list form
    const auto back = sys::parsePlist(*written);
    if (!back) std::abort();  // what was written must read
    // The binary writer's bytes vary between runs for equal values; what they say may not.
    if (format == sys::PlistFormat::Binary &&
        back->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) != text)
      std::abort();
  }
  return 0;
}
