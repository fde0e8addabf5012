/*
 * Converts between libplist's node trees and Value trees, recursively and with a depth limit in
 * both directions. Reading checks the size, scans binary input for keys libplist cannot survive,
 * lets libplist parse, then copies the nodes into a Value. Writing first refuses texts that would
 * not survive, then builds a node tree and serializes it. One bad element fails the whole
 * conversion, so callers get a complete result or nothing. The file functions add only reading,
 * atomic writing and a check of the root's kind.
 */
#include "platform/sys/plist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "platform/sys/file.h"
#include "platform/sys/text.h"

namespace sys {
namespace {

// The root is at depth 0, so a node at depth 512 still converts and one at 513 fails the whole
// tree. This bounds the recursion on deeply nested input.
constexpr int kMaxPlistDepth = 512;
// 268435456 bytes, which also keeps the cast to a 32-bit length in parsePlist() from cutting the
// size short.
constexpr std::size_t kMaxPlistBytes = 256u << 20;

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<Value> toValue(plist_t node, int depth) {
  if (!node || depth > kMaxPlistDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // The 64 bits are reread as signed, so a node holding all one bits becomes -1.
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      // Stays unsigned, and toPlist() writes an unsigned number as a plain integer, so a UID does
      // not come back as a UID.
      return Value(u);
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The node counts from 2001: 0 seconds and 500000 microseconds give 978307200.5.
      return Value(kPlistDateEpoch + sec + usec / 1e6);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      // A null pointer gives an empty text, whatever the length says.
      std::string text(p ? p : "", p ? len : 0);
      // libplist takes any bytes in an XML text; a text that is not UTF-8 is not well formed.
      if (!isValidUtf8(text)) return std::nullopt;
      return Value(std::move(text));
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      auto* bytes = reinterpret_cast<const uint8_t*>(p);
      return Value::binary(std::vector<uint8_t>(bytes, bytes + (p ? len : 0)));
    }
    case PLIST_ARRAY: {
      Value out = Value::array();
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        auto item = toValue(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        out.push_back(std::move(*item));
      }
      return out;
    }
    case PLIST_DICT: {
      Value out = Value::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return out;
      bool ok = true;
      for (;;) {
        plist_t item = nullptr;
        plist_dict_next_item(node, it, nullptr, &item);
        if (!item) break;
        // libplist asserts (ending the process) when asked for the text of a key that is no
        // key node, which a malformed binary list can make: the key's kind is checked first.
        const plist_t keyNode = plist_dict_item_get_key(item);
        // Allocated by libplist for each entry, so both ways out of the loop body free it. It
        // stays null when the key node is of another kind, which fails the dictionary below.
        char* key = nullptr;
        if (keyNode && plist_get_node_type(keyNode) == PLIST_KEY) plist_get_key_val(keyNode, &key);
        auto v = toValue(item, depth + 1);
        if (!v || !key || !isValidUtf8(key)) {
          free(key);
          ok = false;
          break;
        }
        // When a key occurs twice, the later entry replaces the earlier one.
        out[std::string(key)] = std::move(*v);
        free(key);
      }
      // Failure breaks out of the loop instead of returning, so that the iterator is freed here on
      // both paths.
      free(it);
      if (!ok) return std::nullopt;
      return out;
    }
    default:
      return std::nullopt;
  }
}

// The caller owns the returned tree. Null means failure, whether from too much depth or a kind
// with no property-list form, and passes up through every level.
plist_t toPlist(const Value& v, int depth) {
  if (depth > kMaxPlistDepth) return nullptr;
  switch (v.type()) {
    case Value::value_t::boolean:
      return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
      return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case Value::value_t::number_unsigned:
      return plist_new_uint(v.get<uint64_t>());
    case Value::value_t::number_float:
      return plist_new_real(v.get<double>());
    case Value::value_t::string:
      return plist_new_string(v.get_ref<const std::string&>().c_str());
    case Value::value_t::binary: {
      const auto& b = v.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Value::value_t::array: {
      plist_t arr = plist_new_array();
      for (const auto& item : v) {
        plist_t p = toPlist(item, depth + 1);
        if (!p) {
          // The container owns the items already added, so freeing it frees them too.
          plist_free(arr);
          return nullptr;
        }
        plist_array_append_item(arr, p);
      }
      return arr;
    }
    case Value::value_t::object: {
      plist_t dict = plist_new_dict();
      for (const auto& [key, item] : v.items()) {
        plist_t p = toPlist(item, depth + 1);
        if (!p) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, key.c_str(), p);
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

// A text with an embedded NUL cannot pass through libplist's C strings intact, and one that
// is not UTF-8 comes out cut short in the binary form.
bool isUnwritableText(std::string_view text) { return text.find('\0') != std::string_view::npos || !isValidUtf8(text); }

bool hasUnwritableText(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return isUnwritableText(v.get_ref<const std::string&>());
    case Value::value_t::array:
      return std::any_of(v.begin(), v.end(), hasUnwritableText);
    case Value::value_t::object:
      for (const auto& [key, item] : v.items()) {
        if (isUnwritableText(key) || hasUnwritableText(item)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Big-endian unsigned integer of n (1 to 8) bytes.
std::uint64_t readPlistBigEndian(const unsigned char* p, std::size_t n) {
  // The bytes 01 02 give 0x01 shifted by 8, or 0x02, which is 258.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Whether a binary property list has a dictionary key holding a NUL. libplist reads such a
// list and then ends the process (a failed assertion) when the key's text is asked for.
// False for anything else, tables that cannot be read included (libplist refuses those).
bool binaryPlistKeyHoldsNul(std::string_view bytes) {
  constexpr std::size_t kTrailerLength = 32;
  // Eight bytes of header and the trailer are the least that can be read below.
  if (bytes.size() < 8 + kTrailerLength || bytes.substr(0, 8) != "bplist00") return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const unsigned char* trailer = data + size - kTrailerLength;
  const std::size_t offsetSize = trailer[6];
  const std::size_t refSize = trailer[7];
  // The trailer holds the object count at byte 8 and the offset table's position at byte 24, both
  // eight bytes long.
  const std::uint64_t count = readPlistBigEndian(trailer + 8, 8);
  const std::uint64_t tableAt = readPlistBigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
  // Dividing the space left, rather than multiplying the count, keeps a huge count from
  // overflowing. Past this test every table entry lies inside the input.
  if (tableAt >= size || count > (size - tableAt) / offsetSize) return false;
  // Turns an object number into its position through the offset table: with two-byte offsets,
  // object 3 is read from tableAt + 6.
  const auto objectAt = [&](std::uint64_t index) -> std::optional<std::size_t> {
    if (index >= count) return std::nullopt;
    const std::uint64_t at = readPlistBigEndian(data + tableAt + index * offsetSize, offsetSize);
    if (at >= size) return std::nullopt;
    return static_cast<std::size_t>(at);
  };
  // The element count of the object at `at` (its marker's low half, or the integer object
  // after it when that is 15), and where its elements start.
  const auto countOf = [&](std::size_t at, std::size_t& start) -> std::optional<std::uint64_t> {
    // Marker 0xD3 means three entries starting at the next byte. Marker 0x5F followed by 0x10 0x14
    // means 20 characters, starting three bytes after the marker.
    start = at + 1;
    if ((data[at] & 0x0f) != 0x0f) return data[at] & 0x0f;
    if (start >= size || (data[start] & 0xf0) != 0x10) return std::nullopt;
    // The low half of the integer's marker is a power of two: 0x10 has one byte after it, 0x11
    // two, 0x13 eight. Longer integers are refused.
    const std::size_t n = std::size_t{1} << (data[start] & 0x0f);
    if (n > 8 || n > size - start - 1) return std::nullopt;
    const std::uint64_t value = readPlistBigEndian(data + start + 1, n);
    start += 1 + n;
    return value;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto at = objectAt(i);
    if (!at || (data[*at] & 0xf0) != 0xd0) continue;  // dictionaries only
    std::size_t refs = 0;
    const auto entries = countOf(*at, refs);
    // The start never lies past the end of the input, so the subtraction cannot wrap.
    if (!entries || *entries > (size - refs) / refSize) continue;
    // A dictionary stores all its key references before its value references, so the first ones,
    // as many as there are entries, are the keys.
    for (std::uint64_t k = 0; k < *entries; ++k) {
      const auto keyAt = objectAt(readPlistBigEndian(data + refs + k * refSize, refSize));
      if (!keyAt) continue;
      const unsigned kind = data[*keyAt] & 0xf0;
      if (kind != 0x50 && kind != 0x60) continue;  // ASCII or UTF-16 text
      const std::size_t unit = kind == 0x60 ? 2 : 1;
      std::size_t text = 0;
      const auto length = countOf(*keyAt, text);
      if (!length || *length > (size - text) / unit) continue;
      for (std::uint64_t c = 0; c < *length; ++c) {
        const unsigned char* p = data + text + c * unit;
        // A UTF-16 unit is NUL only when both bytes are zero: 00 41 is the letter A, though its
        // first byte is zero.
        if (p[0] == 0 && (unit == 1 || p[1] == 0)) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<Value> parsePlist(std::string_view bytes) {
  // The size is tested before the scan, so oversized input is turned away without being walked.
  if (bytes.empty() || bytes.size() > kMaxPlistBytes || binaryPlistKeyHoldsNul(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  // Frees the node tree on every return; the Value made from it owns copies of its texts and data.
  PlistPtr hold(root);
  if (!root) return std::nullopt;
  return toValue(root, 0);
}

std::optional<Value> readPlist(const std::filesystem::path& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  return parsePlist(*bytes);
}

std::optional<std::string> plistBytes(const Value& value, PlistFormat format) {
  // Has to come before the tree is built, since toPlist() passes texts as C strings, which end at
  // the first NUL.
  if (hasUnwritableText(value)) return std::nullopt;
  PlistPtr root(toPlist(value, 0));
  if (!root) return std::nullopt;
  char* out = nullptr;
  uint32_t len = 0;
  if (format == PlistFormat::Binary) {
    plist_to_bin(root.get(), &out, &len);
  } else {
    plist_to_xml(root.get(), &out, &len);
  }
  if (!out) return std::nullopt;
  // Copied by length, because binary output may contain zero bytes; libplist's buffer is then
  // released by the function matching its format.
  std::string result(out, len);
  if (format == PlistFormat::Binary) {
    plist_to_bin_free(out);
  } else {
    plist_to_xml_free(out);
  }
  return result;
}

bool writePlist(const std::filesystem::path& path, const Value& value, PlistFormat format) {
  auto bytes = plistBytes(value, format);
  // When the value cannot be converted the write is not attempted, so a file already at the path
  // is left as it was.
  return bytes && writeFileAtomic(path, *bytes);
}

std::optional<Value> readPlistDictionary(const std::filesystem::path& path) {
  auto v = readPlist(path);
  if (!v || !v->is_object()) return std::nullopt;
  return v;
}

std::optional<Value> readPlistArray(const std::filesystem::path& path) {
  auto v = readPlist(path);
  if (!v || !v->is_array()) return std::nullopt;
  return v;
}

Value readPlistDictionaryOrEmpty(const std::filesystem::path& path) {
  if (auto v = readPlistDictionary(path)) return std::move(*v);
  return Value::object();
}

bool isNonEmptyDictionary(const Value& value) { return value.is_object() && !value.empty(); }

}  // namespace sys
