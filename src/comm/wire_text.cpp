/*
 * Turns request texts and dynamic values into plain results: clamped ints, key matches, a UTF-8
 * verdict and trimmed views. Both int readings clamp to the int range, and a text value goes
 * through the same digit scanner as plain text. Key matching folds ASCII letters only, while
 * trimming decodes whole code points and knows Unicode's spaces. No state is kept between calls,
 * and the pointer or view that a lookup or trim returns reaches into the caller's data, so that
 * data must outlive it.
 */
#include "comm/wire_text.h"

#include <climits>
#include <utility>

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
    // Stopping just past 2147483648 keeps v far from overflow however many digits follow, yet
    // still lets "-2147483648" come out exactly; the clamps below settle the rest.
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
    // Only NaN differs from itself; it would fail both range tests below and reach a cast that is
    // undefined for it.
    if (!(v == v)) return 0;
    // The range is tested before the cast because casting an out-of-range double is undefined;
    // within it the fraction is dropped, so -3.9 gives -3.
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

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
    else return false;
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must reach.
    // Surrogates and values past 0x10FFFF are refused too, while E2 82 AC gives 0x20AC and passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

bool isSpaceCodePoint(unsigned cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// The code point starting at text[i] and its length in bytes (valid UTF-8 assumed; a bad
// lead byte reads as itself, one byte long).
std::pair<unsigned, std::size_t> codePointAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  // A sequence cut off by the end of the text reads as its lead byte alone, which keeps the loop
  // below inside the view.
  if (i + len > text.size()) return {c, 1};
  unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return {cp, len};
}

}  // namespace

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [cp, len] = codePointAt(text, begin);
    if (!isSpaceCodePoint(cp)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Walks back over continuation bytes to the lead byte: for a trailing E3 80 80, start moves
    // from the last byte to E3 and all three go as U+3000.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto [cp, len] = codePointAt(text, start);
    if (start + len != end || !isSpaceCodePoint(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace qzrwire
