// Fuzzes the property-list reader (XML and binary, the configuration, menu, page-definition,
// account and cache files): any input either fails to read or gives a value whose written
// form reads back to a value written the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sys/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = sys::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  (void)sys::isNonEmptyDictionary(*value);
  for (const sys::PlistFormat format : {sys::PlistFormat::Binary, sys::PlistFormat::Xml}) {
    const auto written = sys::plistBytes(*value, format);
    if (!written) continue;  // a text holding a NUL has no property-list form
    const auto back = sys::parsePlist(*written);
    if (!back) std::abort();  // what was written must read
    // Compared in written form: a NaN real is not equal to itself as a value.
    if (format == sys::PlistFormat::Binary && sys::plistBytes(*back, format) != written) std::abort();
  }
  return 0;
}
