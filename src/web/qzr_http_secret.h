// The loopback server's per-process secret: 128 random bits as 32 upper-case hexadecimal
// digits, made on first use and kept in memory only. It is a capability of the server's own
// pages: their URLs carry it as the query parameter "qzrsecret", and the server answers a
// request that carries it in its own URL or whose Referer is such a page of the server's
// own origin (the replies keep Referers within that origin). It is never a cookie: cookies
// reach every port of a host.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kQzrHttpSecretName = "qzrsecret";

std::string qzrHTTPSecret();
// The URL with "qzrsecret=<secret>" appended to its query after "?" (or "&" when it has a
// query already), before a "#" fragment.
std::string qzrHTTPAddSecret(std::string_view url);
// True when the text equals the secret; the comparison takes the same time for every text
// of the secret's length.
bool qzrHTTPIsSecret(std::string_view text);
// Cuts every "qzrsecret=..." piece out of a query text ("a=1&qzrsecret=X&b=2" -> "a=1&b=2");
// true when one of them carried the secret.
bool qzrHTTPTakeSecret(std::string& query);
// True when the query text (after "?", without "#...") holds qzrsecret=<secret>.
bool qzrHTTPQueryHasSecret(std::string_view query);
