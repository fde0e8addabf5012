#include "platform/net/http_request_reader.h"

#include <ostream>  // Boost 1.74's string_view output needs it before Beast

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cctype>
#include <utility>

#include "platform/sys/text.h"

namespace net {

namespace http = boost::beast::http;

struct HttpRequestReader::Parser {
  explicit Parser(const Limits& limits) {
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(static_cast<std::uint64_t>(limits.bodyBytes));
    parser.eager(true);
  }
  http::request_parser<http::string_body> parser;
  bool lineChecked = false;
  // The version the request line named when it is not 1.0 or 1.1: the parser reads only
  // those, so the line is handed to it as HTTP/1.1 and the request keeps what was sent.
  std::optional<std::pair<int, int>> otherVersion;
};

namespace {

HttpReadError readErrorOf(const boost::beast::error_code& ec) {
  if (ec == http::error::header_limit) return HttpReadError::HeaderTooLarge;
  if (ec == http::error::body_limit) return HttpReadError::BodyTooLarge;
  return HttpReadError::BadRequest;
}

// Whether a header (up to its blank line, or all of the bytes while it is incomplete) has a
// line ended by a bare LF. Such a request is refused rather than read one way here and
// another way by whatever sits in front of the server.
bool headerHasBareLineFeed(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  const std::string_view head = end == std::string_view::npos ? bytes : bytes.substr(0, end + 4);
  for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1))
    if (at == 0 || head[at - 1] != '\r') return true;
  return false;
}

HttpRequest requestOf(http::request<http::string_body>&& message) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.versionMajor = static_cast<int>(message.version() / 10);
  request.versionMinor = static_cast<int>(message.version() % 10);
  for (const auto& field : message) request.fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
  request.body = std::move(message.body());
  return request;
}

}  // namespace

std::optional<std::string> HttpRequest::field(std::string_view name) const {
  for (const auto& [key, value] : fields)
    if (sys::equalsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

HttpRequestReader::HttpRequestReader() : HttpRequestReader(Limits{}) {}

HttpRequestReader::HttpRequestReader(Limits limits) : limits_(limits) {}

HttpRequestReader::~HttpRequestReader() = default;

void HttpRequestReader::append(std::string_view bytes) {
  if (failed_ != HttpReadError::None) return;
  buffer_.append(bytes);
}

std::size_t HttpRequestReader::buffered() const { return buffer_.size(); }

HttpRequestReader::Result HttpRequestReader::fail(HttpReadError error) {
  failed_ = error;
  buffer_.clear();
  buffer_.shrink_to_fit();
  parser_.reset();
  Result result;
  result.kind = Result::Kind::Error;
  result.error = failed_;
  return result;
}

HttpRequestReader::Result HttpRequestReader::next() {
  Result result;
  if (failed_ != HttpReadError::None) {
    result.kind = Result::Kind::Error;
    result.error = failed_;
    return result;
  }
  if (!parser_) parser_ = std::make_unique<Parser>(limits_);
  if (!parser_->parser.is_header_done() && headerHasBareLineFeed(buffer_)) return fail(HttpReadError::BadRequest);
  if (!parser_->lineChecked) {
    const std::size_t lineEnd = buffer_.find("\r\n");
    if (lineEnd == std::string::npos) {
      if (buffer_.size() <= limits_.headerBytes) return result;
    } else {
      parser_->lineChecked = true;
      // "... HTTP/<digit>.<digit>" at the end of the request line.
      constexpr std::size_t kVersionLength = 8;
      if (lineEnd >= kVersionLength + 1 && buffer_.compare(lineEnd - kVersionLength, 5, "HTTP/") == 0) {
        const std::size_t at = lineEnd - 3;
        const char major = buffer_[at];
        const char minor = buffer_[at + 2];
        if (std::isdigit(static_cast<unsigned char>(major)) && buffer_[at + 1] == '.' &&
            std::isdigit(static_cast<unsigned char>(minor)) && !(major == '1' && (minor == '0' || minor == '1'))) {
          parser_->otherVersion = std::make_pair(major - '0', minor - '0');
          buffer_.replace(at, 3, "1.1");
        }
      }
    }
  }
  while (!buffer_.empty()) {
    boost::beast::error_code ec;
    const std::size_t used = parser_->parser.put(boost::asio::buffer(buffer_.data(), buffer_.size()), ec);
    buffer_.erase(0, used);
    if (ec == http::error::need_more) break;  // the header is not complete yet: the same bytes plus more next time
    if (ec) return fail(readErrorOf(ec));
    if (parser_->parser.is_done()) {
      result.kind = Result::Kind::Request;
      result.request = requestOf(parser_->parser.release());
      if (parser_->otherVersion) {
        result.request.versionMajor = parser_->otherVersion->first;
        result.request.versionMinor = parser_->otherVersion->second;
      }
      parser_.reset();
      return result;
    }
    if (used == 0) break;
  }
  return result;
}

}  // namespace net
