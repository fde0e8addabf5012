#include "core/qzr_base_exten.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/qzr_device_facts.h"
#include "core/qzr_utility.h"
#include "platform/sys/file.h"
#include "platform/sys/format.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/strings_table.h"
#include "platform/sys/text.h"

int32_t qzrBaseExtenInit() {
  qzrSetLogMask(1);
  qzrSetBundleName("WKVN_iphone");
  return sys::intValue(qzrDeviceSystemVersion());
}

bool qzrIsValidMobileCode(std::string_view text) {
  if (text.size() < 11 || text.size() > 40) return false;
  for (unsigned char c : text) {
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letterOrDigit) return false;
  }
  return true;
}

namespace {

// The strings table last read, with the state of its file then. Titles are looked up for every
// row of a menu and every screen of a function, and parsing the table whole for each made a
// look-up about six times as slow. It is read again when another table is asked for or its
// file is another (replaced, resized or written since: a file rewritten to the same size within
// one tick of the file system's clock looks the same; the shipped tables are never rewritten).
struct StringsTableCache {
  std::mutex mutex;
  std::filesystem::path path;
  sys::FileIdentity identity;
  std::shared_ptr<const sys::Value> table;  // null: the file did not read as a table
};

std::shared_ptr<const sys::Value> stringsTable(const std::filesystem::path& path) {
  static sys::SharedState<StringsTableCache> shared("qzrLocalizedStrings", [](StringsTableCache& c) {
    std::lock_guard lock(c.mutex);
    c.path.clear();
    c.table.reset();
  });
  const auto identity = sys::regularFileIdentity(path);
  if (!identity) return nullptr;
  auto& cache = shared.get();
  std::lock_guard lock(cache.mutex);
  if (cache.path != path || cache.identity != *identity) {
    // A file changed between the look at it and its read is read again at the next call,
    // its identity then differing from the one kept.
    auto table = sys::readStringsTable(path);
    cache.path = path;
    cache.identity = *identity;
    cache.table = table && table->is_object() ? std::make_shared<const sys::Value>(std::move(*table)) : nullptr;
  }
  return cache.table;
}

}  // namespace

std::optional<std::string> qzrLocalizedString(std::string_view key) {
  std::filesystem::path bundle = sys::Resources::bundlePath(sys::Resources::brandBundleName());
  if (!sys::isDirectory(bundle)) {
    bundle = sys::Resources::bundlePath(sys::Resources::kGenericBundle);
    if (!sys::isDirectory(bundle)) return std::string(key);
  }
  const auto table = stringsTable(bundle / "qzrLocalizable.strings");
  if (!table) return std::nullopt;
  const auto it = table->find(std::string(key));
  if (it == table->end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  if (text == key) return std::nullopt;
  return text;
}

std::optional<std::string> qzrLocalizedFunctionName(int64_t msgId) {
  return qzrLocalizedString(sys::sprintf("Fuction:%ld", static_cast<long>(msgId)));
}

namespace {

// A decimal number read from the front of a text: value = digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // without leading zeros; empty for zero
  long exponent = 0;
};

// Reads leading blanks, an optional sign, digits, an optional fraction and an optional
// exponent; stops at the first other character. No digits reads as zero.
Decimal readDecimal(std::string_view text) {
  Decimal d;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) d.digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) {
      d.digits += text[i];
      --d.exponent;
    }
  }
  if (any && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    long e = 0;
    bool expDigits = false;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j, expDigits = true) {
      if (e < 100000) e = e * 10 + (text[j] - '0');
    }
    if (expDigits) d.exponent += expNegative ? -e : e;
  }
  const auto firstNonZero = d.digits.find_first_not_of('0');
  d.digits = firstNonZero == std::string::npos ? std::string() : d.digits.substr(firstNonZero);
  while (!d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

double toDouble(const Decimal& d) {
  if (d.digits.empty()) return 0.0;
  const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
  return std::strtod(text.c_str(), nullptr);
}

// The plain text of a decimal: no exponent, no needless zeros.
std::string plainText(const Decimal& d) {
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  if (d.exponent >= 0) return out + d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
  const auto fractionLength = static_cast<std::size_t>(-d.exponent);
  if (d.digits.size() > fractionLength) {
    const auto cut = d.digits.size() - fractionLength;
    return out + d.digits.substr(0, cut) + "." + d.digits.substr(cut);
  }
  return out + "0." + std::string(fractionLength - d.digits.size(), '0') + d.digits;
}

}  // namespace

std::string qzrFormatLargeNumber(const std::optional<std::string>& number, int decimals) {
  if (!number) return {};
  if (decimals < 0) decimals = 0;
  Decimal value = readDecimal(*number);
  const double approx = toDouble(value);
  const char* unit = nullptr;
  if (approx >= 100000000.0) {
    value.exponent -= 8;
    unit = "亿";
  } else if (approx >= 10000.0) {
    value.exponent -= 4;
    unit = "万";
  } else {
    return *number;
  }
  const std::string quotient = plainText(value);
  const auto point = quotient.find('.');
  std::string integer = quotient;
  std::string fraction;
  if (point != std::string::npos && point > 0) {
    integer = quotient.substr(0, point);
    fraction = quotient.substr(point + 1);
  }
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  if (decimals == 0) return integer + unit;
  return integer + "." + fraction + unit;
}
