/*
 * Makes one random secret for the process, puts it on local page URLs and recognises it again in
 * requests. The adding and checking functions read the same shared string, so a URL built earlier
 * still matches at a later check. Reading a query also strips the secret, so the remaining text
 * can be used as ordinary parameters.
 */
#include "web/qzr_http_secret.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/sys/random.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

namespace {

std::string makeHttpSecret() {
  std::string hex;
  // Zero padding fixes the length: 0x1F becomes "0000001F", so four rounds give exactly 32 digits.
  for (int i = 0; i < 4; ++i) hex += fmt::format("{:08X}", sys::random32());
  return hex;
}

sys::SharedInstance<std::string>& httpSecretState() {
  static sys::SharedInstance<std::string> shared("qzrHTTPSecret",
                                                 [] { return std::make_shared<std::string>(makeHttpSecret()); });
  return shared;
}

}  // namespace

std::string qzrHTTPSecret() { return *httpSecretState().get(); }

std::string qzrHTTPAddSecret(std::string_view url) {
  // Into the query, before a "#" fragment, which the browser keeps to itself.
  const std::size_t hash = std::min(url.find('#'), url.size());
  const std::string_view address = url.substr(0, hash);
  std::string out(address);
  // Only the part before the fragment is searched, so "/p#a?b" gets "?", while "/p?x=1#t" becomes
  // "/p?x=1&qzrsecret=...#t".
  out += address.find('?') == std::string_view::npos ? '?' : '&';
  out += std::string(kQzrHttpSecretName) + "=" + qzrHTTPSecret();
  out += url.substr(hash);
  return out;
}

bool qzrHTTPIsSecret(std::string_view text) {
  const std::string secret = qzrHTTPSecret();
  if (text.size() != secret.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    differ |= static_cast<unsigned char>(text[i] ^ secret[i]);
  return differ == 0;
}

bool qzrHTTPTakeSecret(std::string& query) {
  bool carried = false;
  bool removed = false;
  std::string kept;
  for (std::size_t at = 0; at <= query.size();) {
    std::size_t amp = query.find('&', at);
    if (amp == std::string::npos) amp = query.size();
    const std::string_view piece = std::string_view(query).substr(at, amp - at);
    const std::size_t equals = piece.find('=');
    // Without "=", equals is npos and the whole piece is the name: a bare "qzrsecret" is cut out
    // but never counts as carried.
    if (sys::equalsIgnoreCase(piece.substr(0, equals), kQzrHttpSecretName)) {
      removed = true;
      if (equals != std::string_view::npos && qzrHTTPIsSecret(piece.substr(equals + 1))) carried = true;
    } else {
      if (!kept.empty()) kept += '&';
      kept += piece;
    }
    at = amp + 1;
  }
  // Assigned only after the loop, because each piece is a view into query.
  if (removed) query = std::move(kept);
  return carried;
}

bool qzrHTTPQueryHasSecret(std::string_view query) {
  std::string copy(query);
  return qzrHTTPTakeSecret(copy);
}
