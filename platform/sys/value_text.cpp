/*
 * Finds a dictionary entry as a pointer, null when there is none, and passes it to a reader that
 * turns null or another kind of value into "".
 */
#include "platform/sys/value_text.h"

#include <cstdint>

namespace sys {

namespace {

const Value* dictEntry(const Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  const auto it = dict.find(key);
  return it == dict.end() ? nullptr : &*it;
}

}  // namespace

std::string asText(const Value* value) {
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::string asTextOrInteger(const Value* value) {
  if (value && value->is_number_integer()) {
    // An unsigned value above the signed maximum, such as 18446744073709551615, would print as
    // negative if read as signed.
    return value->is_number_unsigned() ? std::to_string(value->get<std::uint64_t>())
                                       : std::to_string(value->get<std::int64_t>());
  }
  return asText(value);
}

std::string dictText(const Value& dict, std::string_view key) { return asText(dictEntry(dict, key)); }

std::string dictTextOrInteger(const Value& dict, std::string_view key) {
  return asTextOrInteger(dictEntry(dict, key));
}

}  // namespace sys
