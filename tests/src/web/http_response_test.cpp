// The response writer: the header set of every kind of reply, in order, the 404 page in
// place of a missing 200 body (the bundle's page or the built-in one), HEAD without body,
// and the ETag that reads back as the date it was made from.
#include "web/qzr_http_response.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "support/home_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Builds replies in memory with qzrHTTPResponseData, splits the bytes back into status line,
// fields and body with parse, and compares the parts. No socket is involved. Fields stay in a
// vector of pairs, so a comparison also catches a changed order, a repeated field or one that
// should be absent. The table test covers the writer's choices by status, flags, date and body;
// the later tests change the resources or the settings first, or pass extra fields.
struct Parsed {
  std::string statusLine;
  Fields fields;
  std::string body;
};

// Expects a complete head: the blank line must be present, as its position bounds the loop and
// marks where the body starts.
Parsed parse(const std::string& data) {
  Parsed parsed;
  const std::size_t end = data.find("\r\n\r\n");
  std::size_t at = data.find("\r\n");
  parsed.statusLine = data.substr(0, at);
  // Starts after the status line's break. The last field's line break is the first half of the
  // blank line, so at ends up at end + 2 and the loop stops; a head without fields skips the loop
  // the same way.
  for (at += 2; at < end;) {
    const std::size_t next = data.find("\r\n", at);
    const std::string line = data.substr(at, next - at);
    // Splits at the first colon and space, so a value may itself contain colons.
    const std::size_t colon = line.find(": ");
    parsed.fields.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    at = next + 2;
  }
  // Skips the four bytes of the blank line; the rest is the body untouched, even if it holds line
  // breaks.
  parsed.body = data.substr(end + 4);
  return parsed;
}

class HttpResponseTest : public qzrtest::HomeTest {};

TEST_F(HttpResponseTest, HeaderSets) {
  // Six decimals survive in a double of this size, where neighbouring values lie about 0.00000024
  // apart, so the ETag can be expected as exactly "1765791000.123456".
  const double date = 1765791000.123456;
  // Taken before the table because the first row needs both its text and its length.
  const std::string builtIn = qzrHTTP404Page();
  struct Case {
    const char* name;
    // Filled by position: status, method, date, body, flags and content type; the HTTP/1.0 row
    // adds two more values.
    qzrHTTPReply reply;
    std::string statusLine;
    Fields fields;
    std::string body;
  };
  // A body that is absent and one that is empty differ: with status 200 the first becomes the 404
  // page, the second stays a 200 of length 0. Caching follows the flags and the date: a gzip web
  // file with a date gets max-age=1800 and an ETag, the skin flag lowers that to max-age=0, and
  // without a date both fields are left out. The plain image has a date too, yet gets no-cache and
  // no ETag. The 304, 405 and 401 rows have no body either and do not get the 404 page.
  const Case cases[] = {
      {"200 without body becomes the 404 page",
       {200, "GET", date, std::nullopt, kQzrHttpFlagWebFile, "text/html"},
       "HTTP/1.1 404 Not Found",
       {{"Content-Length", std::to_string(builtIn.size())}, {"Connection", "Keep-Alive"}},
       builtIn},
      {"200 with an empty body stays 200",
       {200, "GET", std::nullopt, std::string(), kQzrHttpFlagWebFile, "text/html"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "0"}, {"Connection", "Keep-Alive"}, {"Content-Type", "text/html"}, {"Cache-Control", "no-cache"}},
       ""},
      {"JSON reply",
       {200, "POST", date, std::string("{}"), kQzrHttpFlagGenerated, "application/json;charset=utf-8"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "2"},
        {"Connection", "Keep-Alive"},
        {"Content-Type", "application/json;charset=utf-8"},
        {"Cache-Control", "no-cache"}},
       "{}"},
      {"stored enciphered web file",
       {200, "GET", date, std::string("gz"), kQzrHttpFlagWebFile | kQzrHttpFlagGzip, "text/html"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "2"},
        {"Connection", "Keep-Alive"},
        {"Content-Encoding", "gzip"},
        {"Content-Type", "text/html"},
        {"Cache-Control", "max-age=1800"},
        {"ETag", "1765791000.123456"}},
       "gz"},
      {"skin file",
       {200, "GET", date, std::string("gz"), kQzrHttpFlagWebFile | kQzrHttpFlagGzip | kQzrHttpFlagSkin, "text/css"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "2"},
        {"Connection", "Keep-Alive"},
        {"Content-Encoding", "gzip"},
        {"Content-Type", "text/css"},
        {"Cache-Control", "max-age=0"},
        {"ETag", "1765791000.123456"}},
       "gz"},
      {"compressed file without a date",
       {200, "GET", std::nullopt, std::string("gz"), kQzrHttpFlagWebFile | kQzrHttpFlagGzip, "text/html"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "2"}, {"Connection", "Keep-Alive"}, {"Content-Encoding", "gzip"}, {"Content-Type", "text/html"}},
       "gz"},
      {"plain web file",
       {200, "GET", date, std::string("png"), kQzrHttpFlagWebFile, "image/png"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "3"}, {"Connection", "Keep-Alive"}, {"Content-Type", "image/png"}, {"Cache-Control", "no-cache"}},
       "png"},
      {"304", {304, "GET", std::nullopt, std::nullopt, kQzrHttpFlagAnalysis, std::nullopt}, "HTTP/1.1 304 Not Modified",
       {{"Content-Length", "0"}, {"Connection", "Keep-Alive"}}, ""},
      {"405", {405, "PUT", std::nullopt, std::nullopt, kQzrHttpFlagAnalysis, std::nullopt},
       "HTTP/1.1 405 Method Not Allowed", {{"Content-Length", "0"}, {"Connection", "Keep-Alive"}}, ""},
      {"401 with the realm", {401, "GET", std::nullopt, std::nullopt, 0, std::nullopt}, "HTTP/1.1 401 Unauthorized",
       {{"Content-Length", "0"},
        {"Connection", "Keep-Alive"},
        {"WWW-Authenticate", "Digest realm=\"qzr-mobile\", qop=\"auth\", nonce=\"\""}},
       ""},
      {"the status line of a reply to HTTP/1.0",
       {200, "GET", date, std::string("png"), kQzrHttpFlagWebFile, "image/png", true, 0},
       "HTTP/1.0 200 OK",
       {{"Content-Length", "3"}, {"Connection", "Keep-Alive"}, {"Content-Type", "image/png"}, {"Cache-Control", "no-cache"}},
       "png"},
      {"HEAD keeps the length and drops the body",
       {200, "HEAD", date, std::string("png"), kQzrHttpFlagWebFile, "image/png"},
       "HTTP/1.1 200 OK",
       {{"Content-Length", "3"}, {"Connection", "Keep-Alive"}, {"Content-Type", "image/png"}, {"Cache-Control", "no-cache"}},
       ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = parse(qzrHTTPResponseData(c.reply));
    EXPECT_EQ(parsed.statusLine, c.statusLine) << c.name;
    // Compares the full list in order, so a field the writer adds for one kind of reply has to be
    // added to that row.
    EXPECT_EQ(parsed.fields, c.fields) << c.name;
    EXPECT_EQ(parsed.body, c.body) << c.name;
  }
}

TEST_F(HttpResponseTest, NotFoundPageComesFromTheBundleWhenItHasOne) {
  // Read before the temporary resources are in place, to have the built-in text for the last
  // check.
  const std::string builtIn = qzrHTTP404Page();
  EXPECT_NE(builtIn.find("404 Not Found"), std::string::npos);
  EXPECT_NE(builtIn.find("id=\"btns\""), std::string::npos);
  EXPECT_NE(builtIn.find("访问出错"), std::string::npos);

  const auto& root = useTemporaryResources();
  writeFile(root, "qzr.bundle/plist/qzr404.html", "<html>品牌 404</html>");
  // The missing body is what brings in the 404 page, now the one just written to the bundle.
  const Parsed branded = parse(qzrHTTPResponseData({200, "GET", std::nullopt, std::nullopt, 1, "text/html"}));
  EXPECT_EQ(branded.body, "<html>品牌 404</html>");
  // The first field is Content-Length, and it counts bytes, not characters: the two Chinese
  // characters take three bytes each in UTF-8, so this page of 19 characters has length 23.
  EXPECT_EQ(branded.fields[0].second, std::to_string(std::string("<html>品牌 404</html>").size()));

  // An empty page in the bundle counts as none, and the file is looked at again for this reply:
  // the branded page served a moment ago is not reused.
  writeFile(root, "qzr.bundle/plist/qzr404.html", "");
  EXPECT_EQ(parse(qzrHTTPResponseData({200, "GET", std::nullopt, std::nullopt, 1, "text/html"})).body, builtIn);
}

TEST_F(HttpResponseTest, RealmIsASetting) {
  auto config = QZRCSystermConfig::getShareClass();
  // The setting replaces the "qzr-mobile" realm that the 401 row of the table expects.
  config->setPDict(sys::Value{{"qzrHttpRealm", "brand"}});
  EXPECT_EQ(qzrHTTPRealm(), "brand");
}

TEST_F(HttpResponseTest, ExtraFieldsFollowTheWritersOwn) {
  const Parsed parsed = parse(qzrHTTPResponseData({200, "GET", std::nullopt, std::string("x"), 16, "text/plain"},
                                                  {{"Set-Cookie", "qzrsecret=A"}}));
  // Four fields of the writer's own and the one passed in; asserted so that taking the last field
  // below is valid.
  ASSERT_EQ(parsed.fields.size(), 5u);
  EXPECT_EQ(parsed.fields.back(), (std::pair<std::string, std::string>{"Set-Cookie", "qzrsecret=A"}));
}

}  // namespace
