/*
 * Expands a printf-style format into a string from a list of type-tagged arguments. The format is
 * scanned once from left to right: plain text is copied, and each conversion is rebuilt as a small
 * format of its own, with positions and stars already resolved, then handed with its argument to
 * formatOne. There the conversion letter and the argument's kind together choose the C type given
 * to fmt::sprintf, and a pair that does not fit falls back to describe. JSON values become
 * arguments beforehand, in valueArg.
 */
#include "platform/sys/format.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <nlohmann/json.hpp>

namespace sys::detail {
namespace {

using Kind = FormatArg::Kind;

// The description "%@" prints: texts as they are, numbers shortest.
std::string describe(const FormatArg& a) {
  switch (a.kind) {
    case Kind::Signed:
      return fmt::format("{}", a.i);
    case Kind::Unsigned:
      return fmt::format("{}", a.u);
    case Kind::Real:
      return fmt::format("{}", a.d);
    case Kind::Text:
      return std::string(a.str());
    case Kind::Pointer:
      return fmt::format("{}", a.p);
  }
  return {};
}

// Writes an integer in the width of the C type it came from.
std::string formatSigned(const std::string& conversion, long long v, unsigned bytes) {
  // An int -1 arrives here widened to long long. Cast back to 4 bytes, "%x" prints it as ffffffff;
  // the widened value would print sixteen f's.
  switch (bytes) {
    case 1:
      return fmt::sprintf(conversion, static_cast<signed char>(v));
    case 2:
      return fmt::sprintf(conversion, static_cast<short>(v));
    case 4:
      return fmt::sprintf(conversion, static_cast<int>(v));
    default:
      return fmt::sprintf(conversion, v);
  }
}

// The unsigned counterpart of formatSigned: 4294967295 from a 4-byte type prints as -1 with "%d",
// but keeps its value when it came from an 8-byte type.
std::string formatUnsigned(const std::string& conversion, unsigned long long v, unsigned bytes) {
  switch (bytes) {
    case 1:
      return fmt::sprintf(conversion, static_cast<unsigned char>(v));
    case 2:
      return fmt::sprintf(conversion, static_cast<unsigned short>(v));
    case 4:
      return fmt::sprintf(conversion, static_cast<unsigned>(v));
    default:
      return fmt::sprintf(conversion, v);
  }
}

// `conversion` is the complete rebuilt format, such as "%-5s"; `conv` is the letter that selects
// the branch, and may still be '@' or 'S' where `conversion` ends in 's'. A description returned
// directly ignores width and precision.
std::string formatOne(const std::string& conversion, char conv, const FormatArg& a) {
  const bool isText = conv == 's' || conv == 'S' || conv == '@';
  const bool isInteger = std::string_view("diouxXc").find(conv) != std::string_view::npos;
  const bool isReal = std::string_view("eEfFgGaA").find(conv) != std::string_view::npos;
  try {
    if (isText) {
      // Numbers become text first, so a precision cuts characters: "%.3s" of 12345 prints 123.
      const std::string text = describe(a);
      return fmt::sprintf(conversion, text);
    }
    if (conv == 'p') {
      if (a.kind == Kind::Pointer) return fmt::sprintf(conversion, a.p);
      return describe(a);
    }
    if (isInteger) {
      switch (a.kind) {
        case Kind::Signed:
          return formatSigned(conversion, a.i, a.bytes);
        case Kind::Unsigned:
          return formatUnsigned(conversion, a.u, a.bytes);
        case Kind::Real:
          // The cast drops the fraction toward zero: 3.9 prints as 3 and -3.9 as -3 with "%d".
          return fmt::sprintf(conversion, static_cast<long long>(a.d));
        default:
          return describe(a);
      }
    }
    if (isReal) {
      switch (a.kind) {
        case Kind::Real:
          return fmt::sprintf(conversion, a.d);
        case Kind::Signed:
          return fmt::sprintf(conversion, static_cast<double>(a.i));
        case Kind::Unsigned:
          return fmt::sprintf(conversion, static_cast<double>(a.u));
        default:
          return describe(a);
      }
    }
  } catch (const fmt::format_error&) {
  }
  return describe(a);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at format[pos]; advances pos.
int readNumber(std::string_view format, std::size_t& pos) {
  int n = 0;
  while (pos < format.size() && isDigit(format[pos])) {
    // The cap keeps a long run of digits from overflowing int: n never exceeds 1048576, so the
    // next step reaches at most 10485769. The remaining digits are still consumed.
    n = std::min(n * 10 + (format[pos] - '0'), 1 << 20);
    ++pos;
  }
  return n;
}

}  // namespace

// Integers and booleans are marked 8 bytes wide, so formatOne passes them on at full 64-bit width.
FormatArg valueArg(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      // The argument only views the string inside `v`, so `v` must outlive the formatting.
      return textArg(v.get_ref<const std::string&>());
    case Value::value_t::boolean:
    case Value::value_t::number_integer: {
      FormatArg a;
      a.kind = Kind::Signed;
      a.bytes = 8;
      a.i = v.is_boolean() ? (v.get<bool>() ? 1 : 0) : v.get<std::int64_t>();
      return a;
    }
    case Value::value_t::number_unsigned: {
      FormatArg a;
      a.kind = Kind::Unsigned;
      a.bytes = 8;
      a.u = v.get<std::uint64_t>();
      return a;
    }
    case Value::value_t::number_float: {
      FormatArg a;
      a.kind = Kind::Real;
      a.d = v.get<double>();
      return a;
    }
    case Value::value_t::null:
    case Value::value_t::discarded:
      return textArg("(null)");
    default:
      // Arrays, objects and binary values print as JSON text. That text is a temporary, so the
      // argument has to own it.
      return ownedTextArg(v.dump());
  }
}

// `next` counts the arguments taken in sequence; a conversion or star with an explicit position
// leaves it unchanged. "%2$s %1$s" with a, b gives "b a".
std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t next = 0;  // next sequential argument
  const auto take = [&](std::size_t index) -> const FormatArg* {
    return index < args.size() ? &args[index] : nullptr;
  };
  std::size_t pos = 0;
  while (pos < format.size()) {
    const std::size_t pct = format.find('%', pos);
    if (pct == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, pct - pos));
    pos = pct + 1;
    if (pos >= format.size()) {
      out.push_back('%');
      break;
    }
    if (format[pos] == '%') {
      out.push_back('%');
      ++pos;
      continue;
    }
    // %[n$][flags][width][.precision][length]conversion
    std::optional<std::size_t> positional;
    {
      // Digits after '%' may be a position or a width, so they are read through a copy of `pos`.
      // In "%2$d" the '$' confirms index 1; in "%12d" `pos` stays put and the digits are read
      // again as the width.
      std::size_t p = pos;
      const int n = readNumber(format, p);
      if (p > pos && p < format.size() && format[p] == '$' && n > 0) {
        positional = static_cast<std::size_t>(n - 1);
        pos = p + 1;
      }
    }
    std::string conversion = "%";
    while (pos < format.size() && std::string_view("-+ #0'").find(format[pos]) != std::string_view::npos) {
      // The grouping flag is accepted but left out of the rebuilt conversion, so digits print
      // ungrouped.
      if (format[pos] != '\'') conversion.push_back(format[pos]);
      ++pos;
    }
    // Handles '*' and "*n$" for width and precision. A sequential star takes its argument before
    // the converted value does: "%*d" with 5, 42 prints 42 padded to five columns. A missing or
    // non-integer argument counts as 0.
    const auto starArg = [&]() -> int {
      ++pos;
      std::size_t index = next;
      std::size_t p = pos;
      const int n = readNumber(format, p);
      if (p > pos && p < format.size() && format[p] == '$' && n > 0) {
        index = static_cast<std::size_t>(n - 1);
        pos = p + 1;
      } else {
        ++next;
      }
      const FormatArg* a = take(index);
      if (!a) return 0;
      if (a->kind == Kind::Signed) return static_cast<int>(a->i);
      if (a->kind == Kind::Unsigned) return static_cast<int>(a->u);
      return 0;
    };
    if (pos < format.size() && format[pos] == '*') {
      int width = starArg();
      // As in C, a negative width means left-aligned: -5 becomes "-5" in the conversion.
      if (width < 0) {
        conversion.push_back('-');
        width = -width;
      }
      conversion += std::to_string(width);
    } else {
      const std::size_t start = pos;
      // Called only to move `pos` past the digits, which are then copied as written.
      readNumber(format, pos);
      conversion.append(format.substr(start, pos - start));
    }
    if (pos < format.size() && format[pos] == '.') {
      ++pos;
      conversion.push_back('.');
      if (pos < format.size() && format[pos] == '*') {
        const int precision = starArg();
        if (precision >= 0) {
          conversion += std::to_string(precision);
        } else {
          // A negative precision counts as none given, so the '.' already added is taken off
          // again.
          conversion.pop_back();
        }
      } else {
        const std::size_t start = pos;
        readNumber(format, pos);
        conversion.append(format.substr(start, pos - start));
      }
    }
    while (pos < format.size() && std::string_view("hlLqjzt").find(format[pos]) != std::string_view::npos) {
      conversion.append(format[pos] == 'q' ? "ll" : std::string(1, format[pos]));
      ++pos;
    }
    // A format that ends inside a conversion prints nothing for it: "abc%5" gives "abc".
    if (pos >= format.size()) break;
    char conv = format[pos++];
    if (std::string_view("diouxXcCeEfFgGaAsSp@").find(conv) == std::string_view::npos) {
      // Not a conversion: keep the text as written.
      out.append(format.substr(pct, pos - pct));
      continue;
    }
    // The index is used up even when no argument is there, so later sequential conversions do not
    // shift.
    const std::size_t index = positional ? *positional : next++;
    const FormatArg* arg = take(index);
    if (!arg) continue;
    // formatOne knows only the lowercase letter as an integer conversion, so this must come before
    // the call.
    if (conv == 'C') conv = 'c';
    conversion.push_back(conv == '@' || conv == 'S' ? 's' : conv);
    out += formatOne(conversion, conv, *arg);
  }
  return out;
}

}  // namespace sys::detail
