/*
 * Reads numbers from text and measures, cuts, searches, compares and case-maps UTF-8 strings.
 * Number reading is lenient: leading blanks are skipped, trailing characters are ignored and
 * unreadable text gives zero or false, and the Value overloads send strings through the same
 * readers. The utf16 functions take or return positions in UTF-16 units, and decode from the start
 * of the text on each call. Full case mapping and comparison handle pure ASCII directly and pass
 * the rest through UTF-16 to ICU, while the functions with Ascii in their name leave other bytes
 * alone.
 */
#include "platform/sys/text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>
#include <nlohmann/json.hpp>

#include "platform/sys/icu_calls.h"
#include "platform/sys/utf8.h"

namespace sys {
namespace {


// Below 0x21 only the space and 0x09 to 0x0D count, so NUL and the other control characters do
// not. The rest are Unicode blanks, among them the no-break space 0xA0 and the ideographic space
// 0x3000.
bool isWhitespace(char32_t c) {
  if (c < 0x21) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t skipWhitespace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto d = decodeUtf8Char(text, pos);
    // An invalid sequence ends the blanks instead of being skipped.
    if (!d.valid || !isWhitespace(d.cp)) break;
    pos += d.bytes;
  }
  return pos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [blanks][sign]digits into a clamped value in [lo, hi].
long long readInteger(std::string_view text, long long lo, long long hi) {
  std::size_t pos = skipWhitespace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulate the magnitude; the limit for a negative value is one more than for a positive.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(-(lo + 1)) + 1
                                            : static_cast<unsigned long long>(hi);
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    if (overflow) continue;
    const unsigned digit = static_cast<unsigned>(text[pos] - '0');
    // Tests before multiplying, so the magnitude never passes the limit. For int, 214748364
    // followed by 7 passes, as (2147483647 - 7) / 10 = 214748364; followed by 8 the bound drops to
    // 214748363 and the value is clamped.
    if (magnitude > (limit - digit) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (overflow) return negative ? lo : hi;
  if (!negative) return static_cast<long long>(magnitude);
  // The magnitude of the lowest long long, 2^63, does not fit the signed type, so one is taken off
  // before the cast and again after negating: 5 becomes -4 - 1 = -5.
  return magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
}

locale_t cLocale() {
  // Made once and kept for the whole process, so the decimal separator is a point whatever locale
  // the process has set.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

bool isAsciiText(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

template <class T>
T clampReal(double v) {
  if (std::isnan(v)) return 0;
  // Compares with >= because the long long maximum, 2^63 - 1, rounds up to 2^63 as a double, and
  // casting that value back would be undefined. NaN is handled before this, as it would fail both
  // range tests and reach the cast.
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return static_cast<T>(v);
}

// Shared by the integer overloads: numbers outside the range of T are clamped rather than wrapped,
// and null, arrays and objects give 0.
template <class T>
T numberOf(const Value& value, T (*fromText)(std::string_view)) {
  switch (value.type()) {
    case Value::value_t::string:
      return fromText(std::string_view(value.get_ref<const std::string&>()));
    case Value::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
      return static_cast<T>(std::clamp<std::int64_t>(
          value.get<std::int64_t>(), static_cast<std::int64_t>(std::numeric_limits<T>::min()),
          static_cast<std::int64_t>(std::numeric_limits<T>::max())));
    case Value::value_t::number_unsigned: {
      // Kept apart from signed numbers because a value above 2^63 - 1 would turn negative as
      // int64.
      const auto u = value.get<std::uint64_t>();
      const auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
      return static_cast<T>(u > max ? max : u);
    }
    case Value::value_t::number_float:
      return clampReal<T>(value.get<double>());
    default:
      return 0;
  }
}

// The bytes of one character, with end excluded.
struct CharSpan {
  std::size_t begin;
  std::size_t end;
};

}  // namespace

// For example "  12abc" gives 12, "abc" gives 0 and "99999999999" gives 2147483647.
int intValue(std::string_view text) {
  return static_cast<int>(readInteger(text, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

long long longLongValue(std::string_view text) {
  return readInteger(text, std::numeric_limits<long long>::min(),
                     std::numeric_limits<long long>::max());
}

double doubleValue(std::string_view text) {
  // Take the longest run of number characters and let strtod (C locale) read what it can.
  std::size_t pos = skipWhitespace(text, 0);
  // Copied because strtod needs a terminated string. The character filter also keeps strtod from
  // accepting words such as "inf" or hexadecimal: "0x1A" leaves only "0". For "1.5e3kg" the run is
  // "1.5e3", giving 1500, and for "1-2" strtod stops after the 1.
  std::string run;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
      run.push_back(c);
    } else {
      break;
    }
  }
  if (run.empty()) return 0.0;
  char* end = nullptr;
  const double v = strtod_l(run.c_str(), &end, cLocale());
  return end == run.c_str() ? 0.0 : v;
}

// Judges by the first character after blanks, one sign and any zeros. So "007" and "yes" are true,
// while "0", "no" and the empty text are false.
bool boolValue(std::string_view text) {
  std::size_t pos = skipWhitespace(text, 0);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  while (pos < text.size() && text[pos] == '0') ++pos;
  if (pos >= text.size()) return false;
  const char c = text[pos];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The parameter type of numberOf selects the string_view overload here, so this does not call
// itself.
int intValue(const Value& value) { return numberOf<int>(value, &intValue); }
long long longLongValue(const Value& value) { return numberOf<long long>(value, &longLongValue); }

double doubleValue(const Value& value) {
  switch (value.type()) {
    case Value::value_t::string:
      return doubleValue(std::string_view(value.get_ref<const std::string&>()));
    case Value::value_t::boolean:
      return value.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return value.get<double>();
    default:
      return 0.0;
  }
}

bool boolValue(const Value& value) {
  switch (value.type()) {
    case Value::value_t::string:
      return boolValue(std::string_view(value.get_ref<const std::string&>()));
    case Value::value_t::boolean:
      return value.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      // Numbers compare by value, so the number 0.5 is true, although the text "0.5" is false
      // because the text reader stops at the point.
      return value.get<double>() != 0.0;
    default:
      return false;
  }
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeUtf8Char(text, pos);
    // Characters from 0x10000 up take a surrogate pair, hence two units. The loop relies on
    // decodeUtf8Char reporting at least one byte, as do the other decoding loops here.
    units += d.cp >= 0x10000 ? 2 : 1;
    pos += d.bytes;
  }
  return units;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  // The byte count is enough room: a four-byte character becomes two units and shorter ones become
  // one.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeUtf8Char(text, pos);
    if (d.cp >= 0x10000) {
      // The 20 bits left after subtracting are split in two: U+1F600 leaves 0xF600, whose upper
      // part 0x3D gives D83D and lower part 0x200 gives DE00.
      const char32_t v = d.cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(d.cp));
    }
    pos += d.bytes;
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, so the replacement character U+FFFD
      // stands in for it.
      cp = 0xFFFD;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// An index inside a surrogate pair falls back to the start of that character, and one past the end
// gives the text's size. With "a", U+1F600 and "b", index 2 gives byte 1, index 3 gives byte 5 and
// index 9 gives byte 6.
std::size_t utf16ToByteOffset(std::string_view text, std::size_t utf16Index) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeUtf8Char(text, pos);
    const std::size_t width = d.cp >= 0x10000 ? 2 : 1;
    if (units + width > utf16Index) return pos;
    units += width;
    pos += d.bytes;
  }
  return text.size();
}

std::string utf16Substring(std::string_view text, std::size_t start, std::size_t length) {
  const std::size_t begin = utf16ToByteOffset(text, start);
  std::size_t end = text.size();
  // A length of npos, or one whose sum with start wraps around, means up to the end. Both ends
  // round down to a character start, so a range covering only the first half of a pair comes out
  // empty.
  if (length != std::string_view::npos && start + length >= start) {
    end = utf16ToByteOffset(text, start + length);
  }
  if (end < begin) end = begin;
  return std::string(text.substr(begin, end - begin));
}

std::string utf16SubstringTo(std::string_view text, std::size_t end) {
  return std::string(text.substr(0, utf16ToByteOffset(text, end)));
}

std::string utf16SubstringFrom(std::string_view text, std::size_t start) {
  return std::string(text.substr(utf16ToByteOffset(text, start)));
}

// Unlike the substring functions, this can return one half of a surrogate pair. An index past the
// end gives 0, which looks the same as a real NUL in the text.
char16_t utf16At(std::string_view text, std::size_t utf16Index) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeUtf8Char(text, pos);
    if (d.cp >= 0x10000) {
      const char32_t v = d.cp - 0x10000;
      if (utf16Index == units) return static_cast<char16_t>(0xD800 + (v >> 10));
      if (utf16Index == units + 1) return static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      units += 2;
    } else {
      if (utf16Index == units) return static_cast<char16_t>(d.cp);
      units += 1;
    }
    pos += d.bytes;
  }
  return 0;
}

std::optional<std::size_t> utf16Find(std::string_view text, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  const std::size_t at = text.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  // The search runs on bytes and only the result is converted: with U+1F600 followed by "x", the
  // "x" is found at byte 4 and reported as index 2.
  return utf16Length(text.substr(0, at));
}

// Empty pieces are kept, so "a,,b," split at "," gives "a", "", "b" and "". The result has at
// least one piece, even for empty text or an empty separator.
std::vector<std::string> split(std::string_view text, std::string_view sep) {
  std::vector<std::string> pieces;
  if (sep.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    // Continues after the match, so inserted text is not searched again: replacing "aa" with "a"
    // in "aaa" gives "aa". This also ends the loop when the replacement contains the searched
    // text.
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// Treats chars as a set of characters, not as a prefix or suffix: trimming "xy" from "yxaxby"
// leaves "axb". Invalid sequences are never in the set, so trimming stops at them.
std::string trim(std::string_view text, std::string_view chars) {
  std::vector<char32_t> set;
  for (std::size_t pos = 0; pos < chars.size();) {
    const auto d = decodeUtf8Char(chars, pos);
    if (d.valid) set.push_back(d.cp);
    pos += d.bytes;
  }
  const auto inSet = [&](const Utf8Char& d) {
    return d.valid && std::find(set.begin(), set.end(), d.cp) != set.end();
  };
  // Character spans of the text, so the end can be trimmed character by character.
  std::vector<CharSpan> spans;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto d = decodeUtf8Char(text, pos);
    spans.push_back({pos, pos + d.bytes});
    pos += d.bytes;
  }
  std::size_t first = 0;
  std::size_t last = spans.size();
  while (first < last && inSet(decodeUtf8Char(text, spans[first].begin))) ++first;
  while (last > first && inSet(decodeUtf8Char(text, spans[last - 1].begin))) --last;
  // Covers empty text as well, where spans[last - 1] below would be out of range.
  if (first == last) return {};
  return std::string(text.substr(spans[first].begin, spans[last - 1].end - spans[first].begin));
}

std::string trimWhitespace(std::string_view text) { return trim(text, kWhitespaceAndNewlines); }

int compareIgnoreCase(std::string_view a, std::string_view b) {
  if (isAsciiText(a) && isAsciiText(b)) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char x = asciiLower(a[i]);
      const char y = asciiLower(b[i]);
      // Bytes compare as unsigned, and when one text is a prefix of the other the shorter sorts
      // first.
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  const std::u16string ua = toUtf16(a);
  const std::u16string ub = toUtf16(b);
  UErrorCode status = U_ZERO_ERROR;
  // Code point order matters for characters from 0x10000 up: by plain UTF-16 units their
  // surrogates would sort before U+E000 to U+FFFF.
  const int r = icucalls::calls().u_strCaseCompare_(ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                                 static_cast<int32_t>(ub.size()),
                                 U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
  // Falls back to a case-sensitive byte comparison, whose result may be other than -1, 0 or 1, so
  // only the sign carries meaning.
  if (U_FAILURE(status)) return a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (isAsciiText(a) && isAsciiText(b)) {
    // Unequal sizes settle the matter for ASCII only. Full case folding can match texts of
    // different lengths, such as "ß" and "ss", so mixed input goes to compareIgnoreCase.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
  }
  return compareIgnoreCase(a, b) == 0;
}

namespace {

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Runs an ICU mapper over a UTF-16 copy. Eight spare units cover small growth, as when "ß" becomes
// "SS", and a second call handles anything larger. If ICU fails, the text comes back unchanged.
std::string mapCase(std::string_view text, CaseMapper mapper) {
  const std::u16string src = toUtf16(text);
  std::u16string dest(src.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = mapper(reinterpret_cast<UChar*>(dest.data()), static_cast<int32_t>(dest.size()),
                     reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()),
                     "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the length it needs, so the second buffer fits exactly. The status
    // must be cleared first, because ICU functions do nothing when handed a failed status.
    dest.assign(static_cast<std::size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = mapper(reinterpret_cast<UChar*>(dest.data()), static_cast<int32_t>(dest.size()),
               reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()), "",
               &status);
  }
  if (U_FAILURE(status)) return std::string(text);
  // Cuts off the unused units, which would otherwise end up as NUL characters in the result.
  dest.resize(static_cast<std::size_t>(n));
  return fromUtf16(dest);
}

}  // namespace

std::string toUpper(std::string_view text) {
  if (isAsciiText(text)) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
  }
  return mapCase(text, icucalls::calls().u_strToUpper_);
}

std::string toLower(std::string_view text) {
  if (isAsciiText(text)) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
  }
  return mapCase(text, icucalls::calls().u_strToLower_);
}

// Changes only single bytes from A to Z, so the length and byte offsets stay the same as in the
// input.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::size_t at, std::string_view word) {
  // The first test must precede the subtraction, which would wrap around for an offset past the
  // end.
  if (at > text.size() || text.size() - at < word.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (fold(text[at + i]) != fold(word[i])) return false;
  }
  return true;
}

// Offsets are in bytes. An empty word is found at from itself, as long as from is not past the
// end.
std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = from; at <= text.size() && text.size() - at >= word.size(); ++at) {
    if (startsWithIgnoringAsciiCase(text, at, word)) return at;
  }
  return std::string_view::npos;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Runs of ASCII (the bulk of answer texts) eight bytes at a time.
    while (bytes.size() - pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + pos, sizeof word);
      // The mask picks the top bit of each byte, which ASCII leaves clear. One set bit sends the
      // block to the decoder below, which takes a single character before the fast path is tried
      // again.
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    // The fast path may have consumed the text exactly, leaving nothing to decode.
    if (pos >= bytes.size()) break;
    const auto d = decodeUtf8Char(bytes, pos);
    if (!d.valid) return false;
    pos += d.bytes;
  }
  return true;
}

}  // namespace sys
