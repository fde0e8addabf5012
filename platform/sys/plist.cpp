#include "platform/sys/plist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <plist/plist.h>

#include "platform/sys/file.h"
#include "platform/sys/text.h"

namespace sys {
namespace {

constexpr int kMaxDepth = 512;
constexpr std::size_t kMaxPlistBytes = 256u << 20;

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<Value> toValue(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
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
      return Value(kPlistDateEpoch + sec + usec / 1e6);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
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
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          free(key);
          break;
        }
        auto v = toValue(item, depth + 1);
        if (!v || !key || !isValidUtf8(key)) {
          free(key);
          ok = false;
          break;
        }
        out[std::string(key)] = std::move(*v);
        free(key);
      }
      free(it);
      if (!ok) return std::nullopt;
      return out;
    }
    default:
      return std::nullopt;
  }
}

plist_t toPlist(const Value& v, int depth) {
  if (depth > kMaxDepth) return nullptr;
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

}  // namespace

std::optional<Value> parsePlist(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxPlistBytes) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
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
