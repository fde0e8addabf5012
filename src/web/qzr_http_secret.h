// The loopback server's per-process secret: 128 random bits as 32 upper-case hexadecimal
// digits, made on first use and kept in memory only. Page URLs carry it as the query
// parameter "qzrsecret"; the server answers only requests that carry it in their URL or in
// the cookie of the same name it sets when it sees the parameter.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kQzrHttpSecretName = "qzrsecret";

std::string qzrHTTPSecret();
// The URL with "qzrsecret=<secret>" appended after "?" (or "&" when it has a query already).
std::string qzrHTTPAddSecret(std::string_view url);
// True when the text equals the secret; the comparison takes the same time for every text
// of the secret's length.
bool qzrHTTPIsSecret(std::string_view text);
// Cuts every "qzrsecret=..." piece out of a query text ("a=1&qzrsecret=X&b=2" -> "a=1&b=2");
// true when one of them carried the secret.
bool qzrHTTPTakeSecret(std::string& query);
// True when a Cookie header value holds qzrsecret=<secret>.
bool qzrHTTPCookieHasSecret(std::string_view cookieHeader);
// The Set-Cookie value that hands the secret to the page.
std::string qzrHTTPSecretCookie();
