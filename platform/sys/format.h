// printf-style formatting with the formats the client's texts use: "%02d", "%.2f", "%ld",
// "%0.0f%%", "%@%@". Each conversion is written by fmt::sprintf with the argument's own C type, so
// "%u" of -1 gives 4294967295 and "%f" of a 32-bit float prints the float's value.
// "%@" prints any argument's description: texts as they are, numbers in their shortest
// form, nothing given as "(null)". A conversion that does not fit its argument prints the
// argument's description instead of failing; a conversion without argument prints nothing.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/sys/value.h"

namespace sys {
namespace detail {

struct FormatArg {
  enum class Kind { Signed, Unsigned, Real, Text, Pointer };
  Kind kind = Kind::Text;
  unsigned char bytes = 0;       // size of the argument's integer type before it was widened
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  std::string_view text;         // a text argument (valid for the call)
  std::string owned;             // text made for values that are not texts already
  bool isOwned = false;
  const void* p = nullptr;

  std::string_view str() const { return isOwned ? std::string_view(owned) : text; }
};

inline FormatArg textArg(std::string_view s) {
  FormatArg a;
  a.kind = FormatArg::Kind::Text;
  a.text = s;
  return a;
}

inline FormatArg ownedTextArg(std::string s) {
  FormatArg a;
  a.kind = FormatArg::Kind::Text;
  a.owned = std::move(s);
  a.isOwned = true;
  return a;
}

FormatArg valueArg(const Value& v);

template <class T>
FormatArg toFormatArg(const T& v) {
  using D = std::decay_t<T>;
  FormatArg a;
  if constexpr (std::is_array_v<T>) {
    return textArg(std::string_view(static_cast<const char*>(v)));
  } else if constexpr (std::is_same_v<D, Value>) {
    return valueArg(v);
  } else if constexpr (std::is_same_v<D, bool>) {
    a.kind = FormatArg::Kind::Signed;
    a.bytes = sizeof(int);
    a.i = v ? 1 : 0;
  } else if constexpr (std::is_enum_v<D>) {
    return toFormatArg(static_cast<std::underlying_type_t<D>>(v));
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.kind = FormatArg::Kind::Signed;
    a.bytes = sizeof(D);
    a.i = static_cast<long long>(v);
  } else if constexpr (std::is_integral_v<D>) {
    a.kind = FormatArg::Kind::Unsigned;
    a.bytes = sizeof(D);
    a.u = static_cast<unsigned long long>(v);
  } else if constexpr (std::is_floating_point_v<D>) {
    a.kind = FormatArg::Kind::Real;
    a.d = static_cast<double>(v);
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return textArg(v ? std::string_view(v) : std::string_view("(null)"));
  } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    return textArg(std::string_view(v));
  } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
    return textArg(v ? std::string_view(*v) : std::string_view("(null)"));
  } else if constexpr (std::is_pointer_v<D>) {
    a.kind = FormatArg::Kind::Pointer;
    a.p = static_cast<const void*>(v);
  } else {
    static_assert(std::is_pointer_v<D>, "sys::sprintf: unsupported argument type");
  }
  return a;
}

std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace detail

template <class... A>
std::string sprintf(std::string_view format, const A&... args) {
  const std::vector<detail::FormatArg> list{detail::toFormatArg(args)...};
  return detail::formatArgs(format, list);
}

}  // namespace sys
