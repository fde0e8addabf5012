// sys::Param: one word of a message or a call by name: nothing, an integer, a text, a
// dictionary (sys::Value, shared: every copy of the Param sees the same mutable dictionary)
// or an object held weakly, so a held message never keeps a closed page alive. Reading a
// word as the wrong kind answers the neutral value (0, "", nullptr).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

namespace sys {

class Param {
public:
  enum class Kind { None, Int, Text, Dictionary, Object };

  Param() = default;
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Param(I value) : v_(static_cast<int64_t>(value)) {}
  Param(bool value) : v_(static_cast<int64_t>(value ? 1 : 0)) {}
  Param(std::string text) : v_(std::move(text)) {}
  Param(std::string_view text) : v_(std::string(text)) {}
  Param(const char* text) : v_(std::string(text ? text : "")) {}
  // Shares the given dictionary (no copy).
  Param(std::shared_ptr<Value> dictionary);
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
  Param(const std::shared_ptr<T>& object) : v_(std::weak_ptr<Object>(object)) {}
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
  Param(const std::weak_ptr<T>& object) : v_(std::weak_ptr<Object>(object)) {}

  // A Param holding a new shared dictionary made from `value`.
  static Param dictionary(const Value& value);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNone() const { return kind() == Kind::None; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isText() const { return kind() == Kind::Text; }
  bool isDictionary() const { return kind() == Kind::Dictionary; }
  bool isObject() const { return kind() == Kind::Object; }

  // The integer, or `fallback` for another kind.
  int64_t asInt(int64_t fallback = 0) const;
  // The text, or "" for another kind.
  const std::string& asText() const;
  // The shared dictionary, or nullptr for another kind. Changes are seen by every copy.
  Value* asValue() const;
  std::shared_ptr<Value> valueRef() const;
  // The object if it is still alive and of kind T, else nullptr.
  template <class T = Object>
  std::shared_ptr<T> asObject() const {
    if (auto* ref = std::get_if<std::weak_ptr<Object>>(&v_)) return std::dynamic_pointer_cast<T>(ref->lock());
    return nullptr;
  }
  // True for an object word whose object has gone.
  bool isExpiredObject() const;

  // Same kind and value; dictionaries compare by content, objects by identity.
  friend bool operator==(const Param& a, const Param& b);

private:
  std::variant<std::monostate, int64_t, std::string, std::shared_ptr<Value>, std::weak_ptr<Object>> v_;
};

}  // namespace sys
