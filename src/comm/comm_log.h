// Log lines of the wire layer: printed when the process log mask has the given bit
// (2 link errors, 4 traffic, 8 details).
#pragma once
#include <string_view>

void qzrCommLog(int bit, std::string_view message);
