// The loopback server's 302 that hands a page the secret never leaves the server's own
// origin, whatever the request target looks like; targets that are no path are refused. And
// the end of a connection: "Connection: close" and HTTP/1.0 close after the reply, a kept
// connection stays.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http_server_fixture.h"
#include "platform/sys/url.h"
#include "web/qzr_http_connection.h"

namespace {

using webtest::HttpServerTest;
using webtest::RawClient;
using webtest::RawRequest;

// A navigation from one of the server's own pages (its Referer carries the secret) to
// `target`, which carries none: the server answers 302 with the secret, or refuses.
class RedirectTest : public HttpServerTest {
protected:
  std::string own() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::optional<webtest::RawResponse> navigate(const std::string& target) {
    const std::string from = own() + "/pub/sample/store.htm?qzrsecret=" + qzrHTTPSecret();
    return exchange(RawRequest{.target = target,
                               .fields = {{"Sec-Fetch-Mode", "navigate"}, {"Referer", from}},
                               .secret = false});
  }
};

TEST_F(RedirectTest, TheSecretGoesOnlyToThisServersOwnOrigin) {
  const std::string other = "127.0.0.1:" + std::to_string(port == 65535 ? 1 : port + 1);
  struct Case {
    std::string target;
    std::string path;  // the Location's path, as a browser reads it; empty: refused with 400
  };
  const std::vector<Case> cases = {
      {"/pub/a.htm?x=1", "/pub/a.htm"},
      // Scheme-relative, in every spelling a browser reads as one.
      {"//" + other + "/x", "/" + other + "/x"},
      {"///" + other + "/x", "/" + other + "/x"},
      {"/\\" + other + "/x", "/" + other + "/x"},
      {"/\\\\evil.example/x", "/evil.example/x"},
      {"/\\/evil.example/x", "/evil.example/x"},
      {"/.//" + other + "/x", "/.//" + other + "/x"},
      // Encoded slashes and backslashes stay encoded in the path of this origin.
      {"/%2F%2F" + other + "/x", "/%2F%2F" + other + "/x"},
      {"/%2f/evil.example/x", "/%2f/evil.example/x"},
      {"/%5C%5Cevil.example/x", "/%5C%5Cevil.example/x"},
      {"/%5c/evil.example/x", "/%5c/evil.example/x"},
      // Absolute and other non-path targets: refused.
      {"http://evil.example/x", ""},
      {"HTTP://" + other + "/x", ""},
      {"https://evil.example/x", ""},
      {"http:/evil.example/x", ""},
      {"evil.example:80", ""},
      {"*", ""},
      {"\\\\evil.example/x", ""},
      {"%2F%2Fevil.example/x", ""},
      {"javascript:alert(1)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto response = navigate(c.target);
    ASSERT_TRUE(response);
    if (c.path.empty()) {
      EXPECT_EQ(response->status, 400);
      EXPECT_FALSE(response->field("Location"));
      continue;
    }
    ASSERT_EQ(response->status, 302);
    const std::string location = response->field("Location").value_or("");
    EXPECT_EQ(sys::urlOrigin(location), sys::urlOrigin(own())) << location;
    ASSERT_EQ(location.rfind(own() + "/", 0), 0u) << location;
    const std::string rest = location.substr(own().size());
    EXPECT_EQ(rest.substr(0, rest.find('?')), c.path) << location;
    EXPECT_NE(rest.find("qzrsecret=" + qzrHTTPSecret()), std::string::npos) << location;
    const auto parts = sys::parseUrl(location);
    ASSERT_TRUE(parts) << location;
    EXPECT_EQ(parts->host, "127.0.0.1");
  }
}

TEST_F(RedirectTest, TheRedirectedPageIsServed) {
  auto response = navigate("/pub/sample/store2.htm?x=%E4%BD%A0");
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 302);
  const std::string location = response->field("Location").value_or("");
  EXPECT_EQ(location, own() + "/pub/sample/store2.htm?x=%E4%BD%A0&qzrsecret=" + qzrHTTPSecret());
  // Followed as a browser follows it, the page is answered (no 302 again, no refusal).
  auto followed = exchange(RawRequest{.target = location.substr(own().size()),
                                      .fields = {{"Sec-Fetch-Mode", "navigate"}},
                                      .secret = false});
  ASSERT_TRUE(followed);
  EXPECT_NE(followed->status, 302);
  EXPECT_NE(followed->status, 403);
  EXPECT_NE(followed->status, 400);
}

TEST_F(HttpServerTest, ConnectionCloseAndHttp10EndTheConnectionAfterTheReply) {
  struct Case {
    const char* name;
    RawRequest request;
    bool kept;
  };
  const Case cases[] = {
      {"HTTP/1.1", {.target = "/reqreadfile?name=probe"}, true},
      {"HTTP/1.1 with Connection: close",
       {.target = "/reqreadfile?name=probe", .fields = {{"Connection", "close"}}}, false},
      {"HTTP/1.1 with Connection: Keep-Alive, Close",
       {.target = "/reqreadfile?name=probe", .fields = {{"Connection", "Keep-Alive, Close"}}}, false},
      {"HTTP/1.0", {.target = "/reqreadfile?name=probe", .version = "HTTP/1.0"}, false},
      {"HTTP/1.0 with Connection: keep-alive",
       {.target = "/reqreadfile?name=probe", .fields = {{"Connection", "keep-alive"}}, .version = "HTTP/1.0"}, true},
      {"a web file, HTTP/1.0", {.target = "/nothing/here.htm", .version = "HTTP/1.0"}, false},
      {"a redirect with Connection: close",
       {.target = "/pub/a.htm",
        .fields = {{"Connection", "close"},
                   {"Sec-Fetch-Mode", "navigate"},
                   {"Referer", "http://127.0.0.1:" + std::to_string(port) + "/p.htm?qzrsecret=" + qzrHTTPSecret()}},
        .secret = false},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(port);
    ASSERT_TRUE(client.send(text(c.request)));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->field("Connection"), c.kept ? "Keep-Alive" : "close");
    if (c.kept) {
      // Still open: a second request on it is answered.
      EXPECT_FALSE(client.closedByPeer(0.3));
      ASSERT_TRUE(client.send(text(RawRequest{.target = "/reqreadfile?name=probe"})));
      EXPECT_TRUE(client.read());
    } else {
      // Closed at once, not after the idle time-out.
      EXPECT_TRUE(client.closedByPeer(3));
    }
  }
}

}  // namespace
