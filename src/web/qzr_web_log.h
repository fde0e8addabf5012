// Log lines of the web layer: written with qzrWriteLog (console and Documents/qzrlog.plist)
// when the process log mask has the bit, always with the values of secret fields (tokens,
// passwords, check keys, cookies, the loopback server's secret) hidden first.
#pragma once
#include <string_view>

bool qzrWebLogOn(int bit);
void qzrWebLog(int bit, std::string_view text);
