/*
 * Builds a response head by plain concatenation, with the reason phrase looked up in Beast's
 * status table; no state is kept between calls.
 */
#include "platform/net/http_response_head.h"

#include <ostream>  // Boost 1.74's string_view output needs it before Beast

#include <boost/beast/http/status.hpp>

namespace net {

std::string httpReasonPhrase(int status) {
  namespace http = boost::beast::http;
  const auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
  return reason.empty() ? std::string("Unknown") : std::string(reason);
}

std::string httpResponseHead(int status, int versionMajor, int versionMinor,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string head = "HTTP/" + std::to_string(versionMajor) + "." + std::to_string(versionMinor) + " " +
                     std::to_string(status) + " " + httpReasonPhrase(status) + "\r\n";
  // Fields go out exactly as given, duplicates included; none is added here, so the caller must
  // supply framing fields such as Content-Length.
  for (const auto& [name, value] : fields) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace net
