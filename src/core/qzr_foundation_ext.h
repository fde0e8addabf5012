// The three habits the whole client relies on, as free functions over sys::Value and
// sys::Object: tolerant dictionaries (setters that ignore nil, getters that fall back to a
// key equal ignoring case), calls by name that do nothing when the receiver lacks the
// operation, and a few array and clock helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"

// What the tolerant setters take: a value, or nil. Nil is a null sys::Value, an empty
// optional or a null C string. Only lives for the call it is passed to.
class QzrValueArg {
public:
  QzrValueArg(const sys::Value& value) : kind_(Kind::Json), json_(&value) {}
  QzrValueArg(const std::optional<sys::Value>& value);
  QzrValueArg(const std::optional<std::string>& text)
      : kind_(text ? Kind::Text : Kind::Nil), text_(text ? std::string_view(*text) : "") {}
  QzrValueArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  QzrValueArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  QzrValueArg(const char* text) : kind_(text ? Kind::Text : Kind::Nil), text_(text ? text : "") {}
  QzrValueArg(bool flag) : kind_(Kind::Bool), int_(flag ? 1 : 0) {}
  template <class N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
  QzrValueArg(N number) {
    if constexpr (std::is_floating_point_v<N>) {
      kind_ = Kind::Real, real_ = static_cast<double>(number);
    } else if constexpr (std::is_signed_v<N>) {
      kind_ = Kind::Int, int_ = static_cast<std::int64_t>(number);
    } else {
      kind_ = Kind::Unsigned, unsigned_ = static_cast<std::uint64_t>(number);
    }
  }

  bool isNil() const;
  sys::Value toValue() const;  // the value to store (not for nil)

private:
  enum class Kind { Nil, Json, Text, Bool, Int, Unsigned, Real };
  Kind kind_ = Kind::Nil;
  const sys::Value* json_ = nullptr;
  std::string_view text_;
  std::int64_t int_ = 0;
  std::uint64_t unsigned_ = 0;
  double real_ = 0;
};

// ---- Calls by name ----
// Calls the operation `name` of the target's class (or its bases) with 0, 1 or 2 object
// arguments; nothing, and no effect, when the target (or a null target) lacks it.
std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name);
std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name,
                                             const sys::Param& object);
std::optional<sys::Param> qzrperformSelector(sys::Object& target, std::string_view name,
                                             const sys::Param& object1,
                                             const sys::Param& object2);
std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name);
std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name,
                                             const sys::Param& object);
std::optional<sys::Param> qzrperformSelector(sys::Object* target, std::string_view name,
                                             const sys::Param& object1,
                                             const sys::Param& object2);

// ---- Tolerant dictionaries ----
// The setters store under the key, replacing what is there; a nil value changes nothing
// (an existing entry stays). A null receiver becomes a dictionary; a receiver of another
// kind is left alone.
void setQzrValue(sys::Value& dict, std::string_view key, const QzrValueArg& value);
void setQzrObject(sys::Value& dict, std::string_view key, const QzrValueArg& value);
// The same under the upper-cased key ("reqno" is stored as "REQNO").
void setObjectForUpperKey(sys::Value& dict, std::string_view key, const QzrValueArg& value);
void setValueForUpperKey(sys::Value& dict, std::string_view key, const QzrValueArg& value);
// Removes the key and then every remaining key equal to it ignoring case.
void removeQzrObjectForKey(sys::Value& dict, std::string_view key);

// The entry under the key; else the entry of a key equal to it ignoring case, walking the
// keys from the last to the first in the dictionary's order (the first equal one wins);
// nullptr when there is none or the receiver is not a dictionary. The mutable form gives
// the entry for editing in place.
const sys::Value* qzrObjectForKey(const sys::Value& dict, std::string_view key);
sys::Value* qzrObjectForKey(sys::Value& dict, std::string_view key);
const sys::Value* qzrValueForKey(const sys::Value& dict, std::string_view key);
sys::Value* qzrValueForKey(sys::Value& dict, std::string_view key);
// qzrValueForKey's entry (a copy), or the default when there is none.
sys::Value qzrValuedefault(const sys::Value& dict, const sys::Value& defaultValue,
                           std::string_view key);

// ---- Arrays ----
// Appends, in order, each element of texts that is a non-empty text not yet in the array
// (exact comparison). Nothing when the receiver is not an array.
void appendstrArray(sys::Value& array, const sys::Value& texts);
void appendstrArray(std::vector<std::string>& array, const std::vector<std::string>& texts);

// Moves the element at `from` to `to`: nothing when the two are equal or either is not
// below the count; when `to` is not below the count after the removal, the element goes to
// the end.
void moveObjectFromIndex(sys::Value& array, std::size_t from, std::size_t to);
template <class T>
void moveObjectFromIndex(std::vector<T>& array, std::size_t from, std::size_t to) {
  if (from == to || from >= array.size() || to >= array.size()) return;
  T item = std::move(array[from]);
  array.erase(array.begin() + static_cast<std::ptrdiff_t>(from));
  if (to >= array.size()) {
    array.push_back(std::move(item));
  } else {
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
  }
}

// ---- Dates ----
// Seconds since the start of the current UTC day on sys::Clock (fraction kept): always in
// [0, 86400).
double timeIntervalSinceToday();
// The same for a given moment, in seconds since 1970.
double timeIntervalSinceToday(double secondsSince1970);
