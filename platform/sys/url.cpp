/*
 * Escapes and decodes percent sequences, checks and splits URL texts, and tells where they point.
 * parseUrl() accepts only what isValidUrl() passes, and urlOrigin() builds on parseUrl(), so these
 * read a text strictly. urlTargetsLoopback() cuts out the host by itself without that check, so it
 * can also recognise texts the strict path refuses. The functions keep no state between calls.
 */
#include "platform/sys/url.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

#include "platform/sys/encoding.h"
#include "platform/sys/text.h"

namespace sys {
namespace {

// Characters legal in a URL outside escapes (RFC 2396 unreserved and reserved); "#" only
// separates the fragment and is escaped inside a text.
constexpr std::string_view kUrlLegal = "-_.!~*'();/?:@&=+$,";

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSchemeText(std::string_view s) {
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
  for (const char c : s) {
    if (!isAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Length of the scheme when the text starts with "scheme:", else 0.
std::size_t schemeLength(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return 0;
  // A colon after the first slash, question mark or hash belongs to a later part, not to a scheme:
  // "/a:b" gives 0 while "tel:1" gives 3.
  const std::size_t stop = text.find_first_of("/?#");
  if (stop != std::string_view::npos && stop < colon) return 0;
  return colon;
}

bool isDigits(std::string_view s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string percentEscapeExcept(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // The unsigned copy keeps the table indexes below in range for bytes from 0x80 up: 0xC3 gives
    // 12 and 3, so "%C3". Such bytes are escaped even when keep contains them.
    const auto b = static_cast<unsigned char>(c);
    if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        (b < 0x80 && keep.find(c) != std::string_view::npos)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> percentEscapeUtf8(std::string_view text) {
  if (!isValidUtf8(text)) return std::nullopt;
  return percentEscapeExcept(text, kUrlLegal);
}

std::optional<std::string> percentEscapeMacRoman(std::string_view text) {
  const auto bytes = encodeMacRoman(text);
  if (!bytes) return std::nullopt;
  return percentEscapeExcept(*bytes, kUrlLegal);
}

// The percent sign is not kept, so a text that is already escaped gets escaped again: "%20"
// becomes "%2520".
std::string percentEscapeUrl(std::string_view text) { return percentEscapeExcept(text, "&=?/:"); }

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: in "a%4" the sign is at 1, and 1 + 2 reaches the size
    // 3, so the cut escape is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>((hi << 4) | lo));
    i += 2;
  }
  // Checked on the whole result because one character may span several escapes: "%C3" alone is
  // refused, "%C3%A9" is one valid character.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<std::string> formDecode(std::string_view text) {
  // Plus signs are replaced before decoding so that an escaped one survives: "a+b%2Bc" becomes "a
  // b+c".
  return percentDecode(replaceAll(text, "+", " "));
}

bool isValidUrl(std::string_view text) {
  if (text.empty()) return false;
  bool sawFragment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
        return false;
      }
      i += 2;
      continue;
    }
    if (c == '#') {
      if (sawFragment) return false;
      sawFragment = true;
      continue;
    }
    // Square brackets are missing from kUrlLegal, so the escaping functions encode them, but a URL
    // needs them around an IPv6 host.
    if (!isAlnum(c) && kUrlLegal.find(c) == std::string_view::npos && c != '[' && c != ']') {
      return false;
    }
  }
  const std::size_t scheme = schemeLength(text);
  if (text.find(':') != std::string_view::npos && scheme > 0 &&
      !isSchemeText(text.substr(0, scheme))) {
    return false;
  }
  if (scheme > 0 || text.front() == '/') {
    // A port after an authority must be numeric.
    const std::size_t start = scheme > 0 ? scheme + 1 : 0;
    if (text.substr(start, 2) == "//") {
      std::string_view authority = text.substr(start + 2);
      authority = authority.substr(0, authority.find_first_of("/?#"));
      // The last "@" ends the user information: "u:p@h:80" leaves "h:80", so the colon before the
      // password is not taken for a port.
      if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
      }
      // A last colon before the closing bracket is part of an IPv6 address: "[::1]" has no port,
      // while "[::1]:80" has one to check.
      std::size_t colon = authority.rfind(':');
      if (colon != std::string_view::npos && authority.find(']') != std::string_view::npos &&
          colon < authority.find(']')) {
        colon = std::string_view::npos;
      }
      if (colon != std::string_view::npos && !isDigits(authority.substr(colon + 1))) return false;
    }
  }
  return true;
}

std::optional<UrlOrigin> urlOrigin(std::string_view url) {
  const auto parts = parseUrl(url);
  const std::size_t slashes = url.find("://");
  if (!parts || parts->host.empty() || slashes == std::string_view::npos) return std::nullopt;
  const std::string_view rest = url.substr(slashes + 3);
  // parseUrl() drops user information without reporting it, so it is looked for here in the raw
  // authority. An "@" later in the path or query does not count.
  if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) return std::nullopt;
  int port = parts->port;
  if (port < 0) port = parts->scheme == "https" ? 443 : parts->scheme == "http" ? 80 : -1;
  return UrlOrigin{parts->scheme, toLower(parts->host), port};
}

std::optional<UrlParts> parseUrl(std::string_view text) {
  if (!isValidUrl(text)) return std::nullopt;
  const std::size_t schemeLen = schemeLength(text);
  if (schemeLen == 0) return std::nullopt;
  UrlParts parts;
  parts.scheme = toLower(text.substr(0, schemeLen));
  std::string_view rest = text.substr(schemeLen + 1);
  // The fragment is cut off before the query because it may itself hold a question mark: "a:b#c?d"
  // has the fragment "c?d" and no query.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    parts.hasFragment = true;
    rest = rest.substr(0, hash);
  }
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    parts.query = std::string(rest.substr(q + 1));
    parts.hasQuery = true;
    rest = rest.substr(0, q);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    // Query and fragment are already gone, so only a slash can end the authority.
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
      const std::size_t close = authority.find(']');
      // The host is stored without brackets: "[::1]:80" gives the host "::1" and the port text
      // "80".
      host = authority.substr(1, close - 1);
      if (close + 1 < authority.size() && authority[close + 1] == ':') {
        port = authority.substr(close + 2);
      }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    parts.host = std::string(host);
    if (!port.empty()) {
      // The length limit counts leading zeros, so "000080" is refused although it reads as 80.
      if (port.size() > 5 || intValue(port) > 65535) return std::nullopt;
      parts.port = intValue(port);
    }
  }
  parts.path = std::string(rest);
  return parts;
}

bool isLoopbackHost(std::string_view rawHost) {
  // A host that cannot be decoded is examined as it stands rather than refused.
  std::string host = toLower(percentDecode(rawHost).value_or(std::string(rawHost)));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return false;
  if (host == "localhost" || (host.size() > 10 && host.ends_with(".localhost"))) return true;
  // A colon is taken as the sign of an IPv6 address, so the host must come without its port:
  // "localhost:80" ends here as false.
  if (host.find(':') != std::string::npos) {
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && (v6.s6_addr[12] == 127 || (v6.s6_addr[12] | v6.s6_addr[13] | v6.s6_addr[14] | v6.s6_addr[15]) == 0);
  }
  in_addr v4{};
  // inet_aton() also reads the short and non-decimal forms: "127.1", "0x7f.1" and "2130706433" all
  // give 127.0.0.1.
  if (::inet_aton(host.c_str(), &v4) == 0) return false;
  const uint32_t address = ntohl(v4.s_addr);
  return (address >> 24) == 127 || address == 0;
}

bool urlTargetsLoopback(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  // Only the schemes whose URLs name a host.
  const std::string scheme = toLower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "ftp") return false;
  std::string_view rest = url.substr(colon + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    // The brackets may stay, since isLoopbackHost() strips a matching pair.
    host = close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  } else if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
  }
  return isLoopbackHost(host);
}

std::string urlWithoutQueryParameter(std::string_view url, std::string_view name) {
  const std::size_t question = url.find('?');
  if (question == std::string_view::npos) return std::string(url);
  std::size_t end = url.find('#', question);
  if (end == std::string_view::npos) end = url.size();
  const std::string_view query = url.substr(question + 1, end - question - 1);
  std::string kept;
  bool removed = false;
  // Running while at equals the size visits an empty last piece too; amp is then the size and at
  // moves one past it, which ends the loop.
  for (std::size_t at = 0; at <= query.size();) {
    std::size_t amp = query.find('&', at);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view piece = query.substr(at, amp - at);
    // A piece without "=" is all key, so a bare "name" is removed like "name=1". Keys are compared
    // without decoding their escapes.
    const std::string_view key = piece.substr(0, piece.find('='));
    if (equalsIgnoreCase(key, name)) {
      removed = true;
    } else {
      if (!kept.empty()) kept += '&';
      kept += piece;
    }
    at = amp + 1;
  }
  // The input is returned as given because the rebuilt query can differ even with nothing removed:
  // "?&a=1" would lose its empty first piece.
  if (!removed) return std::string(url);
  std::string out(url.substr(0, question));
  if (!kept.empty()) out += "?" + kept;
  out += url.substr(end);
  return out;
}

}  // namespace sys
