// Settings of the web layer: the host web files are downloaded from when the server list has
// no address, the key of the private files pages store, and the partner site whose links
// may carry local values.
#pragma once
#include <string>
#include <string_view>

// A download port below 1 becomes this.
inline constexpr int kQzrHttpDefaultDownloadPort = 7778;

// The configuration's "qzrWebDownloadHost", else "127.0.0.1".
std::string qzrHttpDefaultDownloadHost();

// The key private files are enciphered under (32 upper-case hexadecimal digits): the
// configuration's "qzrLocalFileKey" when it is such a text; else the one kept in the secret
// store, made from the system's random source at first use.
std::string qzrHttpLocalFileKey();

// The partner site whose links may carry local values: the configuration's "qzrPartnerSite"
// (an address such as "https://partner.example.com"), lower-cased, without a trailing "/";
// "" when none is set.
std::string qzrPartnerSiteAddress();
// Whether a partner link may receive the local value of a name: the configuration's
// "qzrPartnerValueNames" ("|"-separated) lists it (ignoring case), and it is not "checkkey"
// and holds neither "token" nor "password", whatever the list says.
bool qzrPartnerMayReceive(std::string_view name);
