// The head of an HTTP response as bytes: status line with the standard reason phrase and
// the fields in the order given, ending in the blank line.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// The standard reason phrase of a status ("Not Found"); "Unknown" for a status without one.
std::string httpReasonPhrase(int status);

// "HTTP/<major>.<minor> <status> <reason>\r\n" + "Name: value\r\n" per field + "\r\n".
std::string httpResponseHead(int status, int versionMajor, int versionMinor,
                             const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace net
