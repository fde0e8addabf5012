/*
 * Edits and reads dictionaries and arrays while tolerating nil values, null receivers and keys of
 * a different case. The setters hand a QzrValueArg, which borrows its text or value, to store(),
 * which readies the receiver and copies the value in. The getters share findIgnoringCase(), whose
 * answer points into the dictionary itself. Other functions forward calls by name, merge or
 * reorder arrays, and reduce a moment to its seconds within the UTC day.
 */
#include "core/qzr_foundation_ext.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/qzr_utility.h"
#include "platform/sys/clock.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"

namespace {

// Seconds from 1970 to the platform's reference date, 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDate = 978307200.0;
constexpr double kDay = 86400.0;

// A null receiver is a new, empty container; any other non-container is left alone.
bool prepare(sys::Value& value, sys::Value::value_t kind) {
  if (value.is_null()) value = sys::Value(kind);
  return value.type() == kind;
}

// The nil test comes before prepare(), so a nil value leaves even a null receiver null instead of
// making it an empty dictionary.
void store(sys::Value& dict, std::string_view key, const QzrValueArg& value) {
  if (value.isNil() || !prepare(dict, sys::Value::value_t::object)) return;
  dict[std::string(key)] = value.toValue();
}

template <class V>
auto* findIgnoringCase(V& dict, std::string_view key) {
  using Result = decltype(&dict);
  if (!dict.is_object()) return static_cast<Result>(nullptr);
  if (auto it = dict.find(key); it != dict.end()) return &*it;
  // Reached only when no key matches exactly. With "Code" stored before "code", a lookup of "CODE"
  // answers the entry of "code".
  for (auto it = dict.rbegin(); it != dict.rend(); ++it) {
    if (sys::equalsIgnoreCase(it.key(), key)) return &it.value();
  }
  return static_cast<Result>(nullptr);
}

}  // namespace

// Keeps a pointer to the value inside the optional, not a copy, so the optional must outlive this
// object.
QzrValueArg::QzrValueArg(const std::optional<sys::Value>& value)
    : kind_(value ? Kind::Json : Kind::Nil), json_(value ? &*value : nullptr) {}

// A Json argument is judged by the value it points to, so an optional holding a null value is nil
// as well.
bool QzrValueArg::isNil() const {
  return kind_ == Kind::Nil || (kind_ == Kind::Json && (json_->is_null() || json_->is_discarded()));
}

sys::Value QzrValueArg::toValue() const {
  switch (kind_) {
    case Kind::Json:
      return *json_;
    case Kind::Text:
      return sys::Value(std::string(text_));
    // The flag travels in int_ as 0 or 1 and is turned back here, so it is stored as a boolean
    // rather than a number.
    case Kind::Bool:
      return sys::Value(int_ != 0);
    case Kind::Int:
      return sys::Value(int_);
    case Kind::Unsigned:
      return sys::Value(unsigned_);
    case Kind::Real:
      return sys::Value(real_);
    case Kind::Nil:
      break;
  }
  return sys::Value();
}

std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name) {
  return sys::perform(target, name);
}

std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name,
                                             const sys::Param& object) {
  return sys::perform(target, name, {object});
}

std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name,
                                             const sys::Param& object1,
                                             const sys::Param& object2) {
  return sys::perform(target, name, {object1, object2});
}

std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name) {
  if (!target) return std::nullopt;
  return qzrperformSelector(*target, name);
}

std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name,
                                             const sys::Param& object) {
  if (!target) return std::nullopt;
  return qzrperformSelector(*target, name, object);
}

std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name,
                                             const sys::Param& object1,
                                             const sys::Param& object2) {
  if (!target) return std::nullopt;
  return qzrperformSelector(*target, name, object1, object2);
}

void setQzrValue(sys::Value& dict, std::string_view key, const QzrValueArg& value) {
  store(dict, key, value);
}

void setQzrObject(sys::Value& dict, std::string_view key, const QzrValueArg& value) {
  store(dict, key, value);
}

void setObjectForUpperKey(sys::Value& dict, std::string_view key, const QzrValueArg& value) {
  if (value.isNil()) return;
  store(dict, sys::toUpper(key), value);
}

void setValueForUpperKey(sys::Value& dict, std::string_view key, const QzrValueArg& value) {
  if (value.isNil()) return;
  store(dict, sys::toUpper(key), value);
}

void removeQzrObjectForKey(sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return;
  if (auto it = dict.find(key); it != dict.end()) dict.erase(it);
  // Erasing inside the walk would invalidate its iterators, so the matching keys are copied first.
  // Removing "code" where "CODE" and "Code" also exist erases the exact key, then collects and
  // erases the other two.
  std::vector<std::string> variants;
  for (auto it = dict.rbegin(); it != dict.rend(); ++it) {
    if (sys::equalsIgnoreCase(it.key(), key)) variants.push_back(it.key());
  }
  for (const auto& k : variants) dict.erase(k);
}

const sys::Value* qzrObjectForKey(const sys::Value& dict, std::string_view key) {
  return findIgnoringCase(dict, key);
}

sys::Value* qzrObjectForKey(sys::Value& dict, std::string_view key) {
  return findIgnoringCase(dict, key);
}

const sys::Value* qzrValueForKey(const sys::Value& dict, std::string_view key) {
  return qzrObjectForKey(dict, key);
}

sys::Value* qzrValueForKey(sys::Value& dict, std::string_view key) {
  return qzrObjectForKey(dict, key);
}

sys::Value qzrValuedefault(const sys::Value& dict, const sys::Value& defaultValue,
                           std::string_view key) {
  // An entry that holds null still counts as found, so the caller gets null and not the default.
  const sys::Value* found = qzrValueForKey(dict, key);
  return found ? *found : defaultValue;
}

void appendstrArray(sys::Value& array, const sys::Value& texts) {
  // prepare() is tested last, so a null receiver stays null when texts is empty or not an array.
  if (!texts.is_array() || texts.empty() || !prepare(array, sys::Value::value_t::array)) return;
  for (const auto& item : texts) {
    if (!item.is_string()) continue;
    const auto& text = item.get_ref<const std::string&>();
    // The search covers texts appended earlier in this loop, so repeats within texts are dropped
    // too: ["a"] with ["b", "b", "a"] becomes ["a", "b"].
    if (!text.empty() && qzrIndexOfString(array, text) < 0) array.push_back(text);
  }
}

void appendstrArray(std::vector<std::string>& array, const std::vector<std::string>& texts) {
  for (const auto& text : texts) {
    if (!text.empty() && qzrIndexOfString(array, text) < 0) array.push_back(text);
  }
}

void moveObjectFromIndex(sys::Value& array, std::size_t from, std::size_t to) {
  if (!array.is_array() || from == to || from >= array.size() || to >= array.size()) return;
  sys::Value item = std::move(array[from]);
  array.erase(from);
  // The target is the element's final index. In [a, b, c, d], moving 0 to 2 leaves [b, c, d] and
  // inserts at 2, giving [b, c, a, d]; moving 0 to 3 finds only three left and appends, giving [b,
  // c, d, a].
  if (to >= array.size()) {
    array.push_back(std::move(item));
  } else {
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
  }
}

double timeIntervalSinceToday(double secondsSince1970) {
  // Whole days of the seconds since the reference date are dropped. The reference date is a
  // UTC midnight, so the day starts at midnight UTC. Flooring (not truncating) keeps moments
  // before 2001 in [0, 86400) as well.
  double seconds = std::fmod(secondsSince1970 - kReferenceDate, kDay);
  // fmod keeps the sign of its first operand: one second before the reference date gives -1, which
  // becomes 86399.
  if (seconds < 0) seconds += kDay;
  if (seconds >= kDay) seconds = 0;
  return seconds;
}

double timeIntervalSinceToday() { return timeIntervalSinceToday(sys::Clock::now()); }
