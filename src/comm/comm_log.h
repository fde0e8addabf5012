// Log lines of the wire layer: printed when the process log mask has the given bit
// (2 link errors, 4 traffic, 8 details). Every line has the values of secret fields
// (tokens, passwords, check keys, cookies, the loopback server's secret) and the
// credentials of addresses replaced by "***".
#pragma once
#include <string>
#include <string_view>

#include "platform/sys/value.h"

void qzrCommLog(int bit, std::string_view message);
// Whether lines of the bit are printed: callers test it before building a line's text, so a
// quiet link formats nothing.
bool qzrCommLogOn(int bit);
// A line written whatever the mask says.
void qzrCommLogAlways(std::string_view message);

// Secret fields by name: tokens, passwords, check keys, cookies and the loopback server's
// secret ("qzrsecret"), in any letter case.
bool qzrIsSecretField(std::string_view key);
// Replaces the values of secret fields, at any depth, with "***".
void qzrRedactSecrets(sys::Value& value);
// The text with secret values hidden: "key": "value" and key=value pairs of secret fields,
// "Name: value" header lines of secret names, and user:password@ in addresses.
std::string qzrRedactLogText(std::string_view text);
