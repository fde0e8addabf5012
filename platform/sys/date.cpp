#include "platform/sys/date.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/sys/thread_owned.h"

namespace sys {
namespace {

// The original built its locale from the Chinese-calendar identifier; ICU reads that as a
// locale without region data, which gives root formats and Monday-first weeks. The calendar
// and digits are pinned so the output never depends on the machine.
const icu::Locale& fixedLocale() {
  static const icu::Locale locale("chinese@calendar=gregorian;numbers=latn");
  return locale;
}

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

bool isUnknown(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  zone.getID(id);
  return id == icu::UnicodeString(u"Etc/Unknown");
}

std::unique_ptr<icu::TimeZone> makeZone(std::string_view requested) {
  if (!requested.empty()) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(requested.data(),
                                                      static_cast<int32_t>(requested.size())))));
  }
  if (const auto tz = tzSetting()) {
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*tz)));
    if (!isUnknown(*zone)) return zone;
  }
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

// Formatters are costly to build and not safe to share between threads: each thread keeps
// its own, keyed by pattern and zone text.
icu::SimpleDateFormat* formatterFor(std::string_view pattern, std::string_view timeZone) {
  auto& cache = threadOwned<std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>>>();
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

  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
      fixedLocale(), status);
  if (U_FAILURE(status)) return nullptr;
  formatter->adoptTimeZone(makeZone(timeZone).release());
  formatter->setLenient(false);
  if (cache.size() >= 64) cache.clear();
  return cache.emplace(std::move(key), std::move(formatter)).first->second.get();
}

}  // namespace

std::string deviceTimeZone() {
  std::unique_ptr<icu::TimeZone> zone = makeZone({});
  icu::UnicodeString id;
  zone->getID(id);
  std::string out;
  id.toUTF8String(out);
  return out;
}

std::string formatDate(std::string_view pattern, double secondsSince1970,
                       std::string_view timeZone) {
  icu::SimpleDateFormat* formatter = formatterFor(pattern, timeZone);
  if (formatter == nullptr || !std::isfinite(secondsSince1970)) return {};
  icu::UnicodeString text;
  UErrorCode status = U_ZERO_ERROR;
  formatter->format(static_cast<UDate>(secondsSince1970 * 1000.0), text, nullptr, status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<double> parseDate(std::string_view pattern, std::string_view text,
                                std::string_view timeZone) {
  icu::SimpleDateFormat* formatter = formatterFor(pattern, timeZone);
  if (formatter == nullptr || text.empty()) return std::nullopt;
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition position(0);
  const UDate date = formatter->parse(input, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return date / 1000.0;
}

}  // namespace sys
