#include "platform/net/http_request_reader.h"

#include <ostream>  // Boost 1.74's string_view output needs it before Beast

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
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
};

namespace {

HttpReadError readErrorOf(const boost::beast::error_code& ec) {
  if (ec == http::error::header_limit) return HttpReadError::HeaderTooLarge;
  if (ec == http::error::body_limit) return HttpReadError::BodyTooLarge;
  return HttpReadError::BadRequest;
}

// Whether a header (up to its blank line, or the bytes looked at while it is incomplete) has
// a line ended by a bare LF. Such a request is refused rather than read one way here and
// another way by whatever sits in front of the server.
bool headerHasBareLineFeed(std::string_view head, std::size_t from) {
  for (std::size_t at = head.find('\n', from); at != std::string_view::npos; at = head.find('\n', at + 1))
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
  chunked_.reset();
  Result result;
  result.kind = Result::Kind::Error;
  result.error = failed_;
  result.version = lineVersion_;
  return result;
}

void HttpRequestReader::checkVersion() {
  if (lineChecked_) return;
  // Only what the header cap lets be looked at: the verdict must not depend on how much more
  // came in the same read.
  const std::size_t lineFeed = buffer_.find('\n');
  if (lineFeed == std::string::npos || lineFeed >= limits_.headerBytes) return;
  lineChecked_ = true;
  // A line ended by a bare LF is refused, and names no version.
  if (lineFeed == 0 || buffer_[lineFeed - 1] != '\r') return;
  const std::size_t lineEnd = lineFeed - 1;
  // "... HTTP/<digit>.<digit>" at the end of the request line.
  constexpr std::size_t kVersionLength = 8;
  if (lineEnd < kVersionLength + 1 || buffer_.compare(lineEnd - kVersionLength, 5, "HTTP/") != 0) return;
  const std::size_t at = lineEnd - 3;
  const char major = buffer_[at];
  const char minor = buffer_[at + 2];
  if (!std::isdigit(static_cast<unsigned char>(major)) || buffer_[at + 1] != '.' ||
      !std::isdigit(static_cast<unsigned char>(minor)))
    return;
  lineVersion_ = std::make_pair(major - '0', minor - '0');
  if (!(major == '1' && (minor == '0' || minor == '1'))) {
    otherVersion_ = true;
    buffer_.replace(at, 3, "1.1");
  }
}

HttpRequestReader::Result HttpRequestReader::complete(Parser& parser, std::size_t used) {
  buffer_.erase(0, used);
  Result result;
  result.kind = Result::Kind::Request;
  result.request = requestOf(parser.parser.release());
  if (otherVersion_ && lineVersion_) {
    result.request.versionMajor = lineVersion_->first;
    result.request.versionMinor = lineVersion_->second;
  }
  parser_.reset();
  lineChecked_ = false;
  lineVersion_.reset();
  otherVersion_ = false;
  return result;
}

namespace {

// Hands the bytes from `at` on to the parser until it completes, fails or wants more; `at`
// moves past what it took. Need-more is no error here.
boost::beast::error_code feedParser(http::request_parser<http::string_body>& parser, std::string_view bytes,
                                    std::size_t& at) {
  while (at < bytes.size() && !parser.is_done()) {
    boost::beast::error_code ec;
    const std::size_t used = parser.put(boost::asio::buffer(bytes.data() + at, bytes.size() - at), ec);
    at += used;
    if (ec == http::error::need_more) return {};
    if (ec) return ec;
    if (used == 0) break;
  }
  return {};
}

}  // namespace

HttpRequestReader::Result HttpRequestReader::next() {
  Result result;
  if (failed_ != HttpReadError::None) {
    result.kind = Result::Kind::Error;
    result.error = failed_;
    result.version = lineVersion_;
    return result;
  }
  if (chunked_) return readChunks();
  if (parser_) {
    // A body of announced length: its bytes mean the same however they are cut.
    std::size_t at = 0;
    const auto ec = feedParser(parser_->parser, buffer_, at);
    if (ec) return fail(readErrorOf(ec));
    if (parser_->parser.is_done()) return complete(*parser_, at);
    buffer_.erase(0, at);
    return result;
  }
  // The header is read only once it is whole, so a line end cut between two reads is judged
  // as it is within one; the parser never sees part of it. Only the first headerBytes bytes
  // are looked at, so the verdict does not depend on how much more has come.
  // What earlier calls looked at is not looked at again, so a header trickled in reads in
  // time linear in its length.
  const std::size_t cap = limits_.headerBytes;
  // The request line's version, as soon as the line is in: a request refused later still
  // names it.
  checkVersion();
  const std::size_t end = buffer_.find("\r\n\r\n", headScanned_ >= 3 ? headScanned_ - 3 : 0);
  const bool whole = end != std::string::npos && end + 4 <= cap;
  const std::string_view head = std::string_view(buffer_).substr(0, whole ? end + 4 : cap);
  if (headerHasBareLineFeed(head, std::min(headScanned_, head.size()))) return fail(HttpReadError::BadRequest);
  if (!whole) {
    if (buffer_.size() >= cap) return fail(HttpReadError::HeaderTooLarge);
    headScanned_ = buffer_.size();
    return result;
  }
  headScanned_ = 0;
  auto parser = std::make_unique<Parser>(limits_);
  std::size_t at = 0;
  // The header alone first: what follows it is read by the parser only when it is a body of
  // announced length.
  auto ec = feedParser(parser->parser, std::string_view(buffer_).substr(0, end + 4), at);
  if (ec) return fail(readErrorOf(ec));
  // The whole header was there: a parser that still wants more for it found it broken (it
  // looks ahead past a short version, so the bytes after the header would decide otherwise).
  if (!parser->parser.is_header_done()) return fail(HttpReadError::BadRequest);
  if (parser->parser.chunked()) {
    // A chunked body is decoded here, each byte looked at once as it comes (the parser's own
    // chunk reading would have to be handed the body again from its first byte).
    buffer_.erase(0, at);
    chunked_ = std::make_unique<ChunkedBody>();
    chunked_->parser = std::move(parser);
    chunked_->framingBytes = at;
    return readChunks();
  }
  if (!parser->parser.is_done()) {
    ec = feedParser(parser->parser, buffer_, at);
    if (ec) return fail(readErrorOf(ec));
  }
  if (parser->parser.is_done()) return complete(*parser, at);
  buffer_.erase(0, at);
  parser_ = std::move(parser);
  return result;
}

namespace {

// The value of a chunk-size line ("1a", "1a;name=value", "1a ;x"): its hex digits, then
// blanks and an extension, which is skipped. Nothing when the line is no chunk size or its
// value passes `cap`.
enum class ChunkSize { Ok, Bad, TooLarge };
ChunkSize chunkSizeOf(std::string_view line, std::uint64_t cap, std::uint64_t& size) {
  size = 0;
  std::size_t at = 0;
  for (; at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at])); ++at) {
    const char c = line[at];
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (size > (cap >> 4)) return ChunkSize::TooLarge;
    size = size * 16 + static_cast<std::uint64_t>(digit);
  }
  if (at == 0) return ChunkSize::Bad;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at < line.size() && line[at] != ';') return ChunkSize::Bad;
  for (; at < line.size(); ++at)
    if (static_cast<unsigned char>(line[at]) < 0x20 && line[at] != '\t') return ChunkSize::Bad;
  return size > cap ? ChunkSize::TooLarge : ChunkSize::Ok;
}

}  // namespace

HttpRequestReader::Result HttpRequestReader::readChunks() {
  ChunkedBody& body = *chunked_;
  // A chunk-size or trailer line may be this long (extensions included).
  constexpr std::size_t kLineBytes = 4096;
  // Framing (sizes, extensions, line ends, trailers) is bounded as a body of twice the cap.
  const std::size_t framingCap = limits_.headerBytes + 2 * limits_.bodyBytes;
  std::size_t at = 0;
  auto consumed = [&](std::size_t n) {
    at += n;
    body.framingBytes += n;
  };
  Result result;
  for (;;) {
    if (body.framingBytes > framingCap) return fail(HttpReadError::BodyTooLarge);
    if (body.state == ChunkedBody::State::Data) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(body.remaining, buffer_.size() - at));
      body.decoded.append(buffer_, at, take);
      at += take;
      body.remaining -= take;
      if (body.remaining > 0) break;
      body.state = ChunkedBody::State::DataEnd;
      continue;
    }
    if (body.state == ChunkedBody::State::DataEnd) {
      if (buffer_.size() - at < 2) break;
      if (buffer_.compare(at, 2, "\r\n") != 0) return fail(HttpReadError::BadRequest);
      consumed(2);
      body.state = ChunkedBody::State::Size;
      continue;
    }
    // A line: a chunk size, or after the last chunk a trailer field or the blank line.
    // The part of a line that came before was looked at by the call that kept it.
    const std::size_t lf = buffer_.find('\n', at == 0 ? body.lineScanned : at);
    if (lf == std::string::npos) {
      if (buffer_.size() - at > kLineBytes) return fail(HttpReadError::BadRequest);
      body.lineScanned = buffer_.size() - at;
      break;
    }
    body.lineScanned = 0;
    if (lf == at || buffer_[lf - 1] != '\r' || lf - at > kLineBytes) return fail(HttpReadError::BadRequest);
    const std::string_view line(buffer_.data() + at, lf - 1 - at);
    consumed(lf + 1 - at);
    if (body.state == ChunkedBody::State::Trailer) {
      if (line.empty()) {
        buffer_.erase(0, at);
        auto parser = std::move(body.parser);
        std::string decoded = std::move(body.decoded);
        chunked_.reset();
        Result done = complete(*parser, 0);
        done.request.body = std::move(decoded);
        return done;
      }
      // Trailer fields are read past, not kept: nothing here asks for them.
      const std::size_t colon = line.find(':');
      if (colon == 0 || colon == std::string_view::npos) return fail(HttpReadError::BadRequest);
      body.trailerBytes += line.size() + 2;
      if (body.trailerBytes > limits_.headerBytes) return fail(HttpReadError::HeaderTooLarge);
      continue;
    }
    std::uint64_t size = 0;
    switch (chunkSizeOf(line, limits_.bodyBytes - body.decoded.size(), size)) {
      case ChunkSize::Bad: return fail(HttpReadError::BadRequest);
      case ChunkSize::TooLarge: return fail(HttpReadError::BodyTooLarge);
      case ChunkSize::Ok: break;
    }
    if (size == 0) {
      body.state = ChunkedBody::State::Trailer;
    } else {
      body.remaining = size;
      body.state = ChunkedBody::State::Data;
    }
  }
  buffer_.erase(0, at);
  return result;
}

}  // namespace net
