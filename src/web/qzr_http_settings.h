// Settings of the loopback server's routes: the host web files are downloaded from when the
// server list has no address, and the key of the private files pages store.
#pragma once
#include <string>

// A download port below 1 becomes this.
inline constexpr int kQzrHttpDefaultDownloadPort = 7778;

// The configuration's "qzrWebDownloadHost", else "127.0.0.1".
std::string qzrHttpDefaultDownloadHost();

// The key private files are enciphered under (32 upper-case hexadecimal digits): the
// configuration's "qzrLocalFileKey" when it is such a text; else the one kept in the secret
// store, made from the system's random source at first use.
std::string qzrHttpLocalFileKey();
