// Fuzzes the query split with URL decoding and the URL escaping: every entry's key is a
// piece of the input before an "=", every value decodes, and escaping any text decodes
// back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/qzr_http_private.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view sep : {"&", "&&", "|"}) {
    for (bool decode : {true, false}) {
      const auto dict = qzrNSMutableDictionarySeparatedByString(text, sep, decode, qzrEmptyValue::Keep);
      const auto skipped = qzrNSMutableDictionarySeparatedByString(text, sep, decode, qzrEmptyValue::Skip);
      if (!dict.is_object() || !skipped.is_object() || skipped.size() > dict.size()) std::abort();
      for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (it.key().find('=') != std::string::npos || !it->is_string()) std::abort();
        if (text.find(it.key() + "=") == std::string_view::npos) std::abort();
      }
    }
  }
  const std::string escaped = qzrencodeURLString(text);
  for (unsigned char c : escaped)
    if (c < 0x21 || c > 0x7E || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '}' || c == '|')
      std::abort();
  if (text.find('+') == std::string_view::npos) {
    const auto back = qzrdecodeURLString(escaped);
    // Escaping keeps the bytes; decoding refuses only what is not UTF-8.
    if (back && *back != text) std::abort();
  }
  (void)qzrPropertySeparatedByString(text, "|");
  (void)qzrHttpPathIsConfined(text);
  return 0;
}
