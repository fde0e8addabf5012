#include "comm/wire_text.h"

#include <climits>

#include <nlohmann/json.hpp>

namespace qzrwire {

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

int intValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int intOfValue(const sys::Value& value) {
  if (value.is_string()) return intValue(value.get_ref<const std::string&>());
  if (value.is_number_integer()) {
    const long long v = value.get<long long>();
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (!(v == v)) return 0;
    return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v);
  }
  return 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

const sys::Value* findIgnoringCase(const sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  if (auto it = dict.find(key); it != dict.end()) return &*it;
  const auto& object = dict.get_ref<const sys::Value::object_t&>();
  for (auto it = object.rbegin(); it != object.rend(); ++it)
    if (equalsIgnoringCase(it->first, key)) return &it->second;
  return nullptr;
}

}  // namespace qzrwire
