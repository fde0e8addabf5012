#include "platform/sys/date.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/sys/icu_calls.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_owned.h"

namespace sys {
namespace {

using icucalls::calls;

// The locale is built from the Chinese-calendar identifier; ICU reads that as a locale without
// region data, which gives root formats and Monday-first weeks. The calendar
// and digits are pinned so the output never depends on the machine.
constexpr const char* kFixedLocale = "chinese@calendar=gregorian;numbers=latn";

// The TZ text as the device's zone name, or nothing when TZ is unset.
std::optional<std::string> tzSetting() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return std::nullopt;
  std::string_view name(tz);
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  if (const auto at = name.find("zoneinfo/"); at != std::string_view::npos) {
    name.remove_prefix(at + 9);
  }
  if (name.empty()) return std::string("UTC");
  return std::string(name);
}

std::u16string toUChars(std::string_view text) { return toUtf16(text); }

const UChar* uchars(const std::u16string& text) { return reinterpret_cast<const UChar*>(text.data()); }

int32_t length(const std::u16string& text) { return static_cast<int32_t>(text.size()); }

// The zone ICU makes of an identifier: the identifier itself, or "Etc/Unknown" when ICU does
// not know it.
std::u16string zoneIdOf(const std::u16string& requested) {
  UErrorCode status = U_ZERO_ERROR;
  UCalendar* calendar = calls().ucal_open_(uchars(requested), length(requested), kFixedLocale, UCAL_GREGORIAN, &status);
  if (U_FAILURE(status) || calendar == nullptr) return u"Etc/Unknown";
  UChar id[128];
  const int32_t n = calls().ucal_getTimeZoneID_(calendar, id, 128, &status);
  calls().ucal_close_(calendar);
  if (U_FAILURE(status) || n > 128) return u"Etc/Unknown";
  return std::u16string(reinterpret_cast<const char16_t*>(id), static_cast<std::size_t>(n));
}

// The zone to use: the one asked for; else the device's (TZ when ICU knows it, otherwise the
// host's setting).
std::u16string zoneFor(std::string_view requested) {
  if (!requested.empty()) return toUChars(requested);
  if (const auto tz = tzSetting()) {
    const std::u16string zone = toUChars(*tz);
    if (zoneIdOf(zone) != u"Etc/Unknown") return zone;
  }
  UErrorCode status = U_ZERO_ERROR;
  UChar id[128];
  const int32_t n = calls().ucal_getHostTimeZone_(id, 128, &status);
  if (U_FAILURE(status) || n > 128) return u"Etc/Unknown";
  return std::u16string(reinterpret_cast<const char16_t*>(id), static_cast<std::size_t>(n));
}

struct FormatCloser {
  void operator()(UDateFormat* format) const { calls().udat_close_(format); }
};
using Formatter = std::unique_ptr<UDateFormat, FormatCloser>;

// Formatters are costly to build and not safe to share between threads: each thread keeps
// its own, keyed by pattern and zone text.
UDateFormat* formatterFor(std::string_view pattern, std::string_view timeZone) {
  auto& cache = threadOwned<std::unordered_map<std::string, Formatter>>();
  std::string key(pattern);
  key.push_back('\0');
  if (!timeZone.empty()) {
    key.append(timeZone);
  } else {
    key.push_back('\1');
    const char* tz = std::getenv("TZ");
    if (tz != nullptr) key.append("=").append(tz);
  }
  if (const auto it = cache.find(key); it != cache.end()) return it->second.get();

  const std::u16string zone = zoneFor(timeZone);
  const std::u16string pattern16 = toUChars(pattern);
  UErrorCode status = U_ZERO_ERROR;
  Formatter formatter(calls().udat_open_(UDAT_PATTERN, UDAT_PATTERN, kFixedLocale, uchars(zone), length(zone),
                                         uchars(pattern16), length(pattern16), &status));
  if (U_FAILURE(status) || !formatter) return nullptr;
  calls().udat_setLenient_(formatter.get(), false);
  if (cache.size() >= 64) cache.clear();
  return cache.emplace(std::move(key), std::move(formatter)).first->second.get();
}

}  // namespace

std::string deviceTimeZone() {
  const std::u16string zone = zoneFor({});
  // TZ's name as ICU spells it; the host's zone comes in that form.
  const auto tz = tzSetting();
  return fromUtf16(tz && zone == toUChars(*tz) ? zoneIdOf(zone) : zone);
}

std::string formatDate(std::string_view pattern, double secondsSince1970, std::string_view timeZone) {
  UDateFormat* formatter = formatterFor(pattern, timeZone);
  if (formatter == nullptr || !std::isfinite(secondsSince1970)) return {};
  const UDate date = static_cast<UDate>(secondsSince1970 * 1000.0);
  std::u16string text(64, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = calls().udat_formatForFields_(formatter, date, reinterpret_cast<UChar*>(text.data()), length(text),
                                            nullptr, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<std::size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = calls().udat_formatForFields_(formatter, date, reinterpret_cast<UChar*>(text.data()), length(text), nullptr,
                                      &status);
  }
  if (U_FAILURE(status)) return {};
  text.resize(static_cast<std::size_t>(n));
  return fromUtf16(text);
}

std::optional<double> parseDate(std::string_view pattern, std::string_view text, std::string_view timeZone) {
  UDateFormat* formatter = formatterFor(pattern, timeZone);
  if (formatter == nullptr || text.empty()) return std::nullopt;
  const std::u16string input = toUChars(text);
  int32_t position = 0;
  UErrorCode status = U_ZERO_ERROR;
  const UDate date = calls().udat_parse_(formatter, uchars(input), length(input), &position, &status);
  if (U_FAILURE(status) || position != length(input)) return std::nullopt;
  return date / 1000.0;
}

}  // namespace sys
