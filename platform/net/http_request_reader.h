// net::HttpRequestReader: cuts HTTP/1.x requests out of the bytes a server socket receives,
// in whatever pieces they arrive. Header and body sizes are capped before anything is
// kept, bytes after a complete request stay for the next one (pipelining), and a request
// that cannot be read is an error value, after which the reader takes nothing more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

struct HttpRequest {
  std::string method;  // as sent ("GET", "PUT", ...)
  std::string target;  // the request URL as sent ("/a/b.htm?x=1")
  int versionMajor = 1;
  int versionMinor = 1;
  std::vector<std::pair<std::string, std::string>> fields;  // in the order sent
  std::string body;

  // The first field of the name, compared ignoring ASCII case; nothing when absent.
  std::optional<std::string> field(std::string_view name) const;
};

enum class HttpReadError {
  None,
  BadRequest,      // not an HTTP/1.x request, one whose framing is broken, or a header line
                   // ended by a bare LF
  HeaderTooLarge,  // the request line and fields pass the header cap
  BodyTooLarge,    // the announced body passes the body cap (the body is not read)
};

class HttpRequestReader {
public:
  struct Limits {
    std::size_t headerBytes = 64 * 1024;
    std::size_t bodyBytes = 8 * 1024 * 1024;
  };

  HttpRequestReader();
  explicit HttpRequestReader(Limits limits);
  ~HttpRequestReader();
  HttpRequestReader(const HttpRequestReader&) = delete;
  HttpRequestReader& operator=(const HttpRequestReader&) = delete;

  // Keeps received bytes; ignored once the reader has failed.
  void append(std::string_view bytes);

  struct Result {
    enum class Kind { NeedMore, Request, Error };
    Kind kind = Kind::NeedMore;
    HttpRequest request;                         // Kind::Request
    HttpReadError error = HttpReadError::None;  // Kind::Error
    // Kind::Error: the version the failed request's line named ("HTTP/<major>.<minor>" at the
    // end of a request line ended by CR LF within the header cap); nothing when no such line
    // had come.
    std::optional<std::pair<int, int>> version;
  };
  // The next complete request from the bytes kept, an error, or NeedMore. After an error
  // every later call answers the same error.
  Result next();

  // Bytes kept and not yet part of a returned request.
  std::size_t buffered() const;

private:
  struct Parser;
  // Drops what is kept and answers the error from now on.
  Result fail(HttpReadError error);
  // The request the parser completed after taking `used` bytes of the buffer.
  Result complete(Parser& parser, std::size_t used);
  // Reads the version at the end of the request line once the line has come (within the
  // header cap). A version other than 1.0 or 1.1 is handed to the parser as HTTP/1.1 (it
  // reads only those); the request keeps what was sent.
  void checkVersion();
  Limits limits_;
  std::string buffer_;
  // The parser of a request whose body of announced length is being read; none while the
  // header is incomplete or the body is chunked.
  std::unique_ptr<Parser> parser_;
  // A chunked body being decoded: its request's header and the state between reads.
  struct ChunkedBody {
    enum class State { Size, Data, DataEnd, Trailer };
    std::unique_ptr<Parser> parser;  // the header, read
    State state = State::Size;
    std::uint64_t remaining = 0;     // bytes of the current chunk still to come
    std::string decoded;
    std::size_t framingBytes = 0;    // header, sizes, extensions, line ends and trailers
    std::size_t trailerBytes = 0;
    std::size_t lineScanned = 0;     // bytes kept of a line whose end has not come
  };
  std::unique_ptr<ChunkedBody> chunked_;
  // Decodes what came of the chunked body; the request once its last chunk and trailer are in.
  Result readChunks();
  bool lineChecked_ = false;
  // Bytes of an incomplete header already looked at for its end and its line ends.
  std::size_t headScanned_ = 0;
  // The version the request line being read names, and whether the parser was handed 1.1
  // in its place.
  std::optional<std::pair<int, int>> lineVersion_;
  bool otherVersion_ = false;
  HttpReadError failed_ = HttpReadError::None;
};

}  // namespace net
