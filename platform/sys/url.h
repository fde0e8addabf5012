// Percent escaping and decoding of URL texts, a URL validity check and a URL split into its
// parts, with the rules of a touch platform's URL class, which the pages' links rely on.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Escapes every byte except ASCII letters, digits, "-._~" and the ASCII characters in keep,
// as "%XX" with upper-case hex digits.
std::string percentEscapeExcept(std::string_view bytes, std::string_view keep);

// Escaping of a text in UTF-8 that keeps every character legal in a URL (letters, digits,
// "-_.!~*'()", ";/?:@&=+$,") and escapes the rest, "%" and "#" included ("tel:%@", outside
// addresses). Nothing for invalid UTF-8.
std::optional<std::string> percentEscapeUtf8(std::string_view text);
// The same with the text in Mac OS Roman; nothing when a character has no Mac OS Roman form.
std::optional<std::string> percentEscapeMacRoman(std::string_view text);
// Whole-URL escaping: keeps letters, digits, "-._~" and "&=?/:", escapes everything else.
std::string percentEscapeUrl(std::string_view text);

// "%XX" sequences to bytes; nothing when a "%" is not followed by two hex digits or the
// result is not valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text);
// Form decoding: every "+" becomes a blank first, then percentDecode.
std::optional<std::string> formDecode(std::string_view text);

// The URL with every query piece named `name` (compared ignoring ASCII case) removed, a
// query left empty dropped with its "?"; the fragment stays. Unchanged without such a piece.
std::string urlWithoutQueryParameter(std::string_view url, std::string_view name);

struct UrlParts {
  std::string scheme;    // lower-cased
  std::string host;      // empty when the URL has no "//" authority
  int port = -1;         // -1 when not given
  std::string path;
  std::string query;     // without "?"
  std::string fragment;  // without "#"
  bool hasQuery = false;
  bool hasFragment = false;
};

// A URL text the platform's URL class accepts: not empty, only URL-legal ASCII characters,
// "%" only in "%XX" escapes, a well-formed scheme when there is one, a numeric port.
bool isValidUrl(std::string_view text);
// The parts of a valid absolute URL ("scheme:..."); nothing otherwise.
std::optional<UrlParts> parseUrl(std::string_view text);

// The origin of a URL as browsers compare them: scheme and host in lower case, the port as
// given or the scheme's own (80 for http, 443 for https, -1 for others). Nothing for a URL
// that cannot be read, has no "//" authority or host, or carries user information
// ("name@host"), which people and engines read differently.
struct UrlOrigin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const UrlOrigin&) const = default;
};
std::optional<UrlOrigin> urlOrigin(std::string_view url);

// Whether a host names this machine: "localhost" (and names under ".localhost"), any
// 127.x.x.x or 0.0.0.0 address in the forms browsers accept (decimal, octal, hexadecimal,
// fewer than four parts), "::1" and IPv4-mapped loopback addresses. Percent escapes, a
// trailing dot, brackets and letter case are allowed for.
bool isLoopbackHost(std::string_view host);
// Whether a URL text points at this machine, read as leniently as a browser reads it: the
// scheme's slashes may be missing or backslashes, user information is skipped.
bool urlTargetsLoopback(std::string_view url);

}  // namespace sys
