// The loopback server over real sockets: its life (port fixed by the first start and kept,
// also from other processes while it is stopped, the hub told the same port, the
// bounds on open connections, the request deadline and idle time-out, stop with and without the open connections, a start whose port is
// taken), the URLs it builds, the protocol rules (versions, methods, HEAD, a body in two
// pieces, keep-alive, pipelining, the size caps, undecodable escapes) and the secret, Host
// and origin checks in front of every route.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_msg_host.h"
#include "http_server_fixture.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/web_view.h"
#include "support/local_http_server.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_web_view.h"

namespace {

using webtest::HttpServerTest;
using webtest::RawClient;
using webtest::RawRequest;
using qzrtest::pumpUntil;

// A private file's round trip: the cheapest route that proves a request was served.
constexpr const char* kProbeTarget = "/reqreadfile?name=probe";

TEST_F(HttpServerTest, FirstStartFixesThePortAndARestartKeepsIt) {
  ASSERT_GT(port, 0);
  EXPECT_EQ(server->listeningPort(), port);
  EXPECT_EQ(qzrmsg::localServerPort(), port);
  const std::string stored = qzrlocalHTTPServer::getLocalHttpUrl("service/index.htm");

  qzrlocalHTTPServer::stopShareInstance();
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(server->listeningPort(), 0);
  EXPECT_EQ(server->port(), port);
  EXPECT_EQ(qzrmsg::localServerPort(), port);
  EXPECT_EQ(qzrmsg::localServerRunningPort(), 0);
  {
    // The stopped server keeps its port: no other process takes it meanwhile ...
    qzrtest::LocalHttpServer squatter(port);
    EXPECT_FALSE(squatter.listening());
    // ... and what connects is closed without an answer.
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget})));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_TRUE(client.pending().empty());
  }

  qzrlocalHTTPServer::starShareInstance();
  ASSERT_TRUE(server->isRunning());
  EXPECT_EQ(server->listeningPort(), port);
  EXPECT_EQ(qzrmsg::localServerRunningPort(), port);
  EXPECT_EQ(qzrlocalHTTPServer::getLocalHttpUrl("service/index.htm"), stored);
  auto response = get(kProbeTarget);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(HttpServerTest, AStartWhosePortIsTakenHandsNothingToThePortsHolder) {
  // The socket is lost (as a stop once gave it up) and another process binds the port.
  server->stopListening();
  qzrtest::LocalHttpServer squatter(port);
  ASSERT_TRUE(squatter.listening());
  squatter.set("/index.htm", "<html><head><title>squatter</title></head></html>");
  qzrlocalHTTPServer::starShareInstance();
  ASSERT_FALSE(server->isRunning());
  EXPECT_EQ(qzrmsg::localServerRunningPort(), 0);

  // URLs still name the kept port, but without the secret.
  const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/index.htm";
  EXPECT_EQ(qzrlocalHTTPServer::getLocalHttpUrl("index.htm"), page);
  EXPECT_EQ(qzrHTTPWebView::urlWithSecret(page), page);
  auto view = std::make_shared<ui::WebView>(gfx::Rect{0, 0, 320, 480});
  view->loadRequest(qzrlocalHTTPServer::getLocalHttpUrl("index.htm"));
  ASSERT_TRUE(pumpUntil([&] { return view->hasCommittedPage(); }));
  EXPECT_NE(squatter.lastRequest().find("GET /index.htm"), std::string::npos) << squatter.lastRequest();
  EXPECT_EQ(squatter.lastRequest().find(qzrHTTPSecret()), std::string::npos) << squatter.lastRequest();
  // The holder's page is not the application's.
  EXPECT_FALSE(qzrHTTPWebView::isTrustedPage(*view));
}

TEST_F(HttpServerTest, RequestRoutesServeOnlyTheServersOwnOrigin) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string otherPort = "http://127.0.0.1:" + std::to_string(port == 65535 ? 1 : port + 1);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    bool served;
  };
  const Case cases[] = {
      {"no fetch metadata (a program that is no browser)", {}, false},
      {"no fetch metadata, the old cookie", {{"Cookie", "qzrsecret=" + qzrHTTPSecret()}}, false},
      {"Origin of the server", {{"Origin", own}}, true},
      {"Origin of the server in capitals", {{"Origin", "HTTP://127.0.0.1:" + std::to_string(port)}}, true},
      {"Origin of another port", {{"Origin", otherPort}}, false},
      {"Origin null", {{"Origin", "null"}}, false},
      {"Origin with a path", {{"Origin", own + "/a"}}, false},
      {"Origin localhost", {{"Origin", "http://localhost:" + std::to_string(port)}}, false},
      {"Sec-Fetch-Site same-origin", {{"Sec-Fetch-Site", "same-origin"}}, true},
      {"Sec-Fetch-Site none", {{"Sec-Fetch-Site", "none"}}, true},
      {"Sec-Fetch-Site same-site (another port)", {{"Sec-Fetch-Site", "same-site"}}, false},
      {"Sec-Fetch-Site cross-site", {{"Sec-Fetch-Site", "cross-site"}}, false},
      {"own Origin but same-site", {{"Origin", own}, {"Sec-Fetch-Site", "same-site"}}, false},
      {"Referer of the server", {{"Referer", own + "/pub/a.htm?x=1"}}, true},
      {"Referer of another port", {{"Referer", otherPort + "/attack.htm"}}, false},
      {"Referer with user information", {{"Referer", "http://x@127.0.0.1:" + std::to_string(port) + "/a.htm"}}, false},
      {"Referer of another host", {{"Referer", "https://evil.example/a"}}, false},
  };
  auto map = [] { return qzrHTTPData::getShareInstance()->getmapValue("PROBE"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = "/ReqSaveMap?probe=" + std::string(c.served ? "in" : "out"),
                                            .fields = c.fields,
                                            .fetchSite = ""})));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.served ? 200 : 403);
    if (!c.served) {
      EXPECT_TRUE(client.closedByPeer());
      EXPECT_NE(map(), std::optional<std::string>("out"));
    } else {
      EXPECT_EQ(map(), std::optional<std::string>("in"));
    }
  }
  // Web files are not routes: a page of another port may still show the server's images.
  auto image = exchange(RawRequest{.target = "/pub/none.gif", .fetchSite = "same-site"});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 404);
}

// Connections held open by a local process, each with its own way of saying nothing.
struct HeldClients {
  std::vector<std::unique_ptr<RawClient>> all;
  RawClient& open(int port, const std::string& bytes = {}) {
    all.push_back(std::make_unique<RawClient>(port));
    if (!bytes.empty()) all.back()->send(bytes);
    return *all.back();
  }
  // Those the server closed; settled first, so a close on its way has happened.
  std::size_t closed() {
    qzrtest::settle();
    std::size_t n = 0;
    for (auto& c : all)
      if (c->closedByPeer(0)) ++n;
    return n;
  }
};

TEST_F(HttpServerTest, IdleHalfSentAndSlowClientsHoldNoSlot) {
  const std::string head = "GET " + qzrHTTPAddSecret(kProbeTarget) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                           std::to_string(port) + "\r\n";
  HeldClients held;
  for (int i = 0; i < 25; ++i) held.open(port);
  for (int i = 0; i < 3; ++i) held.open(port, head);  // the blank line never comes
  RawClient& slow = held.open(port, head.substr(0, 1));
  ASSERT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == held.all.size(); }));

  // A good request is served while every one of them is held.
  RawClient good(port);
  ASSERT_TRUE(good.send(text(RawRequest{.target = kProbeTarget})));
  auto response = good.read();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(held.closed(), 0u);

  // The slow client goes on sending a byte a second; at the request deadline every one of
  // them is closed, the answered connection is not.
  for (double t = 1; t < kQzrHttpRequestDeadline; ++t) {
    sys::Clock::advance(1);
    ASSERT_TRUE(slow.send(head.substr(static_cast<std::size_t>(t), 1)));
    EXPECT_EQ(held.closed(), 0u) << t;
  }
  sys::Clock::advance(1);
  EXPECT_EQ(held.closed(), held.all.size());
  qzrtest::settle();
  EXPECT_FALSE(good.closedByPeer(0));

  // The answered connection keeps its slot while it is used, and is closed once idle.
  sys::Clock::advance(kQzrHttpIdleTimeout - kQzrHttpRequestDeadline - 1);
  ASSERT_TRUE(good.send(text(RawRequest{.target = kProbeTarget})));
  ASSERT_TRUE(good.read());
  qzrtest::settle();  // the server has seen its reply written: the idle time-out runs from here
  sys::Clock::advance(kQzrHttpIdleTimeout - 1);
  qzrtest::settle();
  EXPECT_FALSE(good.closedByPeer(0));
  sys::Clock::advance(1);
  EXPECT_TRUE(good.closedByPeer());
  EXPECT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == 0; }));
}

// After an idle spell a request that begins has the request deadline from its first byte,
// as the first request had from the accept: a short spell does not stretch it to the idle
// time-out, a long one does not cut it short, and one between the two time-outs (after the
// timer the first request left has moved on to the idle time-out) does not leave it at the idle
// time-out either. A connection that sends nothing after such a spell is still closed at the
// idle time-out, counted from its reply.
TEST_F(HttpServerTest, ARequestBegunAfterAnIdleSpellHasItsDeadlineFromItsFirstByte) {
  struct Case {
    const char* name;
    double idle;  // seconds from the reply to the next request's first byte
    bool begins;  // a request begins (and never ends); else nothing more comes
  };
  const Case cases[] = {
      {"a short idle spell", 1, true},
      {"an idle spell between the two time-outs", kQzrHttpRequestDeadline + 2, true},
      {"a long idle spell", kQzrHttpIdleTimeout - 3, true},
      {"an idle spell between the two time-outs, then nothing", kQzrHttpRequestDeadline + 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget})));
    ASSERT_TRUE(client.read());
    qzrtest::settle();  // the server has seen its reply written: the idle time-out runs from here
    sys::Clock::advance(c.idle);
    qzrtest::settle();
    ASSERT_FALSE(client.closedByPeer(0)) << "closed while idle";
    // The deadline the connection must be closed at, from now.
    double closesIn = kQzrHttpIdleTimeout - c.idle;
    if (c.begins) {
      ASSERT_TRUE(client.send("GET / HT"));  // never completed
      qzrtest::settle();
      closesIn = kQzrHttpRequestDeadline;
    }
    sys::Clock::advance(closesIn - 0.5);
    qzrtest::settle();
    EXPECT_FALSE(client.closedByPeer(0)) << "closed before its deadline";
    sys::Clock::advance(0.5);
    EXPECT_TRUE(client.closedByPeer()) << "open past its deadline";
  }
}

TEST_F(HttpServerTest, SilentConnectionsBeyondTheBoundCloseTheOldest) {
  HeldClients held;
  for (std::size_t i = 0; i < kQzrHttpMaxPendingConnections + 8; ++i) held.open(port);
  ASSERT_TRUE(pumpUntil([&] { return held.closed() == 8; }));
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(held.all[i]->closedByPeer(0)) << i;
  RawClient good(port);
  ASSERT_TRUE(good.send(text(RawRequest{.target = kProbeTarget})));
  auto response = good.read();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_LE(server->numberOfHTTPConnections(), kQzrHttpMaxPendingConnections + 1);
}

TEST_F(HttpServerTest, KeptConnectionsMakeRoomForANewOne) {
  // Twenty connections that were answered wait for their next request.
  HeldClients kept;
  for (std::size_t i = 0; i < kQzrHttpMaxConnections; ++i) {
    RawClient& client = kept.open(port, text(RawRequest{.target = kProbeTarget}));
    ASSERT_TRUE(client.read()) << i;
  }
  qzrtest::settle();  // every reply written: all twenty wait
  // A twenty-first is answered; the one idle longest makes room.
  RawClient next(port);
  ASSERT_TRUE(next.send(text(RawRequest{.target = kProbeTarget})));
  ASSERT_TRUE(next.read());
  EXPECT_EQ(kept.closed(), 1u);
  EXPECT_TRUE(kept.all.front()->closedByPeer(0));
  EXPECT_EQ(server->numberOfHTTPConnections(), kQzrHttpMaxConnections);

  // With every kept connection in the middle of a request, a new one is answered and then
  // closed; the others keep their slots.
  for (std::size_t i = 1; i < kept.all.size(); ++i) ASSERT_TRUE(kept.all[i]->send("GET /"));
  ASSERT_TRUE(next.send("GET /"));
  qzrtest::settle();
  RawClient last(port);
  ASSERT_TRUE(last.send(text(RawRequest{.target = kProbeTarget})));
  auto response = last.read();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_TRUE(last.closedByPeer());
  EXPECT_EQ(kept.closed(), 1u);
  EXPECT_FALSE(next.closedByPeer(0));
}

TEST_F(HttpServerTest, StopDropsConnectionsAndStopKeepingThemDoesNot) {
  RawClient kept(port);
  ASSERT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == 1; }));
  server->stop(true);
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(server->numberOfHTTPConnections(), 1u);
  ASSERT_TRUE(kept.send(text(RawRequest{.target = kProbeTarget})));
  auto response = kept.read();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);

  ASSERT_TRUE(server->start());
  RawClient dropped(port);
  ASSERT_TRUE(pumpUntil([&] { return server->numberOfHTTPConnections() == 2; }));
  server->stop();
  EXPECT_EQ(server->numberOfHTTPConnections(), 0u);
  EXPECT_TRUE(kept.closedByPeer());
  EXPECT_TRUE(dropped.closedByPeer());
}

TEST_F(HttpServerTest, PageUrlsFollowTheHubApartFromTheSecret) {
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string secret = "qzrsecret=" + qzrHTTPSecret();
  struct Case {
    const char* path;
    std::string url;  // what getLocalHttpUrl answers
    std::string hub;  // what the hub's localHttpUrl answers
  };
  const Case cases[] = {
      {"index.htm", base + "/index.htm?" + secret, base + "/index.htm"},
      {"/x", base + "/x?" + secret, base + "/x"},
      {"/list.htm?id=3&k=a", base + "/list.htm?id=3&k=a&" + secret, base + "/list.htm?id=3&k=a"},
      {"", base + "/?" + secret, base + "/"},
      {"https://example.com/a?b=1", "https://example.com/a?b=1", "https://example.com/a?b=1"},
      {"http://127.0.0.1:9/a", "http://127.0.0.1:9/a", "http://127.0.0.1:9/a"},
      {"httpx", "httpx", "httpx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qzrlocalHTTPServer::getLocalHttpUrl(c.path), c.url) << c.path;
    EXPECT_EQ(qzrmsg::localHttpUrl(c.path), c.hub) << c.path;
  }
  EXPECT_EQ(qzrHTTPServer::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(qzrHTTPServer::MD5("行情"), "F3075D340EC227161A47B49DC03DD09E");
  EXPECT_EQ(qzrHTTPSecret().size(), 32u);
  EXPECT_EQ(qzrHTTPSecret().find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(HttpServerTest, ProtocolRules) {
  struct Case {
    const char* name;
    RawRequest request;
    int status;
    std::vector<std::string> fieldNames;  // exact names in order; empty: not checked
    bool emptyBody;
  };
  const Case cases[] = {
      {"HTTP/2.0 gets 505 with Content-Length 0 only",
       {.target = kProbeTarget, .version = "HTTP/2.0"}, 505, {"Content-Length"}, true},
      {"HTTP/1.0 is served", {.target = kProbeTarget, .version = "HTTP/1.0"}, 200, {}, true},
      {"PUT gets 405", {.method = "PUT", .target = kProbeTarget}, 405, {"Content-Length", "Connection", "Referrer-Policy"}, true},
      {"DELETE gets 405", {.method = "DELETE", .target = "/index.htm"}, 405, {}, true},
      {"undecodable escapes get 400", {.target = "/a%ZZ.htm"}, 400, {"Content-Length", "Connection", "Referrer-Policy"}, true},
      {"escapes that are not UTF-8 get 400", {.target = "/a%FF.htm"}, 400, {}, true},
  };
  for (const Case& c : cases) {
    auto response = exchange(c.request);
    ASSERT_TRUE(response) << c.name;
    EXPECT_EQ(response->status, c.status) << c.name;
    if (!c.fieldNames.empty()) {
      EXPECT_EQ(response->names(), c.fieldNames) << c.name;
    }
    if (c.emptyBody) {
      EXPECT_EQ(response->field("Content-Length"), "0") << c.name;
    }
  }
  // The second request of a kept connection is judged as the first is.
  for (const Case& c : cases) {
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget})));
    auto first = client.read();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    ASSERT_TRUE(client.send(text(c.request)));
    auto second = client.read();
    ASSERT_TRUE(second) << c.name;
    EXPECT_EQ(second->status, c.status) << c.name << ", second on a kept connection";
  }
}

// Every reply's status line names the request's version (HTTP/1.0 to HTTP/1.0, else
// HTTP/1.1): a route's, the not-found page, a refusal, a redirect. A version the server does
// not speak gets 505 before any redirect, also for a page opened from one of its pages, in the
// newest version the server speaks.
TEST_F(HttpServerTest, TheStatusLineNamesTheRequestsVersionAndOtherVersionsGet505First) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::vector<std::pair<std::string, std::string>> opened = {
      {"Sec-Fetch-Mode", "navigate"}, {"Referer", own + "/pub/sample/store.htm?qzrsecret=" + qzrHTTPSecret()}};
  struct Case {
    const char* name;
    RawRequest request;
    std::string statusLine;  // its beginning
  };
  const Case cases[] = {
      {"a route, HTTP/1.1", {.target = kProbeTarget}, "HTTP/1.1 200 OK"},
      {"a route, HTTP/1.0", {.target = kProbeTarget, .version = "HTTP/1.0"}, "HTTP/1.0 200 OK"},
      {"the not-found page, HTTP/1.1", {.target = "/nothing/here.htm"}, "HTTP/1.1 404 Not Found"},
      {"405, HTTP/1.0", {.method = "PUT", .target = kProbeTarget, .version = "HTTP/1.0"}, "HTTP/1.0 405 Method Not Allowed"},
      {"a refusal, HTTP/1.1", {.target = kProbeTarget, .secret = false}, "HTTP/1.1 403 Forbidden"},
      {"a refusal, HTTP/1.0", {.target = kProbeTarget, .secret = false, .version = "HTTP/1.0"}, "HTTP/1.0 403 Forbidden"},
      {"a redirect, HTTP/1.1", {.target = "/pub/b.htm", .fields = opened, .secret = false}, "HTTP/1.1 302 Found"},
      {"a redirect, HTTP/1.0", {.target = "/pub/b.htm", .fields = opened, .secret = false, .version = "HTTP/1.0"},
       "HTTP/1.0 302 Found"},
      {"a page opened in HTTP/1.2", {.target = "/pub/b.htm", .fields = opened, .secret = false, .version = "HTTP/1.2"},
       "HTTP/1.1 505 "},
      {"a page opened in HTTP/2.0", {.target = "/pub/b.htm", .fields = opened, .secret = false, .version = "HTTP/2.0"},
       "HTTP/1.1 505 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = exchange(c.request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusLine.substr(0, c.statusLine.size()), c.statusLine) << response->statusLine;
    EXPECT_EQ(response->field("Location").has_value(), response->status == 302);
  }
  // The second reply on a kept connection names it as the first does.
  RawClient client(port);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget})));
    auto response = client.read();
    ASSERT_TRUE(response) << i;
    EXPECT_EQ(response->statusLine, "HTTP/1.1 200 OK") << i;
  }
}

// A refusal's status line names the refused request's version where its request line was read
// (its own version also when an earlier request of the connection spoke the other one), and
// HTTP/1.1 where no request line was read: each kind of refusal, on a new connection and on one
// kept after a request of the other version, for HTTP/1.0 and HTTP/1.1.
TEST_F(HttpServerTest, ARefusalNamesTheVersionOfTheRequestItRefuses) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  struct Case {
    const char* name;
    std::function<std::string(const std::string& version)> bytes;
    int status;
    bool lineRead;  // the request line came whole: the refusal names its version
  };
  const Case cases[] = {
      {"a target that is no path",
       [&](const std::string& v) { return text(RawRequest{.target = own + kProbeTarget, .version = v}); }, 400, true},
      {"two Host fields",
       [&](const std::string& v) {
         return text(RawRequest{.target = kProbeTarget, .fields = {{"Host", "127.0.0.1:1"}}, .version = v});
       },
       400, true},
      {"another Host",
       [&](const std::string& v) {
         return text(RawRequest{.target = kProbeTarget, .fields = {{"Host", "localhost"}}, .host = false, .version = v});
       },
       403, true},
      {"no secret", [&](const std::string& v) { return text(RawRequest{.target = kProbeTarget, .secret = false, .version = v}); },
       403, true},
      {"a request route asked from another origin",
       [&](const std::string& v) {
         return text(RawRequest{.target = kProbeTarget, .fields = {{"Origin", "http://127.0.0.1:1"}}, .version = v});
       },
       403, true},
      {"a body past its cap",
       [&](const std::string& v) {
         return text(RawRequest{.method = "POST",
                                .target = "/reqsavefile?name=big",
                                .fields = {{"Content-Length", std::to_string(9 * 1024 * 1024)}},
                                .version = v});
       },
       413, true},
      {"a chunk size past every cap",
       [&](const std::string& v) {
         return text(RawRequest{.method = "POST",
                                .target = "/reqsavefile?name=big",
                                .fields = {{"Transfer-Encoding", "chunked"}},
                                .version = v}) +
                "FFFFFFFFFFFFFFFFFFFF\r\n";
       },
       413, true},
      {"a field line ended by a bare LF",
       [&](const std::string& v) {
         return "GET " + qzrHTTPAddSecret(kProbeTarget) + " " + v + "\r\n" + host + "X-A: 1\n\r\n";
       },
       400, true},
      {"a header past its cap",
       [&](const std::string& v) {
         return text(RawRequest{.target = kProbeTarget, .fields = {{"X-Big", std::string(65 * 1024, 'a')}}, .version = v});
       },
       400, true},
      {"a request line ended by a bare LF",
       [&](const std::string& v) { return "GET " + qzrHTTPAddSecret(kProbeTarget) + " " + v + "\n" + host + "\r\n"; },
       400, false},
      {"a request line past the header cap",
       [&](const std::string& v) {
         return "GET /" + std::string(65 * 1024, 'a') + " " + v + "\r\n" + host + "\r\n";
       },
       400, false},
  };
  for (const Case& c : cases) {
    for (const std::string version : {"HTTP/1.0", "HTTP/1.1"}) {
      for (const bool kept : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << version << (kept ? ", kept connection" : ", new connection"));
        RawClient client(port);
        if (kept) {
          // The connection first answers a request of the other version, kept open.
          const std::string other = version == "HTTP/1.0" ? "HTTP/1.1" : "HTTP/1.0";
          ASSERT_TRUE(client.send(
              text(RawRequest{.target = kProbeTarget, .fields = {{"Connection", "keep-alive"}}, .version = other})));
          auto first = client.read();
          ASSERT_TRUE(first);
          ASSERT_EQ(first->statusLine, other + " 200 OK");
        }
        ASSERT_TRUE(client.send(c.bytes(version)));
        auto refused = client.read();
        ASSERT_TRUE(refused);
        const std::string named = c.lineRead ? version : "HTTP/1.1";
        EXPECT_EQ(refused->statusLine.substr(0, named.size() + 4), named + " " + std::to_string(c.status))
            << refused->statusLine;
      }
    }
  }
}

TEST_F(HttpServerTest, AmbiguousRequestsAreRefusedAndClosed) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
  const std::string line = "GET " + qzrHTTPAddSecret(kProbeTarget) + " HTTP/1.1";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"two Host fields", text(RawRequest{.target = kProbeTarget, .fields = {{"Host", "127.0.0.1:" + std::to_string(port)}}})},
      {"two Host fields, one elsewhere", text(RawRequest{.target = kProbeTarget, .fields = {{"host", "evil.example"}}})},
      {"bare LF throughout", line + "\n" + host + "\n\n"},
      {"bare LF after a field", line + "\r\n" + host + "\nX-A: 1\r\n\r\n"},
      {"bare LF ending the header", line + "\r\n" + host + "\r\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(port);
    ASSERT_TRUE(client.send(c.bytes));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400);
    EXPECT_TRUE(client.closedByPeer());
  }
  // A bare LF inside a body is the body's business.
  auto saved = post("/reqsavefile?name=lf", "a\nb");
  ASSERT_TRUE(saved);
  EXPECT_EQ(answered(get("/reqreadfile?name=lf")).body, "a\nb");
}

TEST_F(HttpServerTest, HeadGetsTheHeadersOfGetWithoutTheBody) {
  auto got = get("/nothing/here.htm");
  RawRequest head{.method = "HEAD", .target = "/nothing/here.htm"};
  RawClient client(port);
  ASSERT_TRUE(client.send(text(head)));
  auto headed = client.read(true);
  ASSERT_TRUE(got && headed);
  EXPECT_EQ(headed->status, got->status);
  EXPECT_EQ(headed->fields, got->fields);
  EXPECT_FALSE(got->body.empty());
  EXPECT_TRUE(client.pending().empty());
}

TEST_F(HttpServerTest, ABodyInTwoPiecesIsAnsweredAfterTheSecond) {
  RawClient client(port);
  const std::string whole = text(RawRequest{.method = "POST", .target = "/reqsavefile?name=split", .body = "0123456789"});
  ASSERT_TRUE(client.send(whole.substr(0, whole.size() - 6)));
  qzrtest::settle();
  EXPECT_TRUE(client.pending().empty());
  ASSERT_TRUE(client.send(whole.substr(whole.size() - 6)));
  auto response = client.read();
  ASSERT_TRUE(response);
  EXPECT_NE(response->body.find("\"ERRORNO\": \"1\""), std::string::npos) << response->body;
  auto read = get("/reqreadfile?name=split");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->body, "0123456789");
}

TEST_F(HttpServerTest, KeepAliveAndPipelinedRequestsAreAnsweredInOrder) {
  RawClient client(port);
  ASSERT_TRUE(client.send(text(RawRequest{.method = "POST", .target = "/reqsavefile?name=one", .body = "1"})));
  ASSERT_TRUE(client.read());
  ASSERT_TRUE(client.send(text(RawRequest{.target = "/reqreadfile?name=one"})));
  auto second = client.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "1");

  ASSERT_TRUE(client.send(text(RawRequest{.method = "POST", .target = "/reqsavefile?name=two", .body = "22"}) +
                          text(RawRequest{.target = "/reqreadfile?name=two"})));
  auto saved = client.read();
  auto read = client.read();
  ASSERT_TRUE(saved && read);
  EXPECT_NE(saved->body.find("ERRORNO"), std::string::npos);
  EXPECT_EQ(read->body, "22");
}

TEST_F(HttpServerTest, OversizedHeadersAndBodiesAreRefusedAndClosed) {
  {
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget, .fields = {{"X-Big", std::string(65 * 1024, 'a')}}})));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400);
    EXPECT_TRUE(client.closedByPeer());
  }
  {
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.method = "POST",
                                            .target = "/reqsavefile?name=big",
                                            .fields = {{"Content-Length", std::to_string(9 * 1024 * 1024)}}})));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 413);
    EXPECT_TRUE(client.closedByPeer());
  }
  {
    // A chunk size of more digits than 64 bits hold: too large, not a chunk of 5.
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.method = "POST",
                                            .target = "/reqsavefile?name=wrapped",
                                            .fields = {{"Transfer-Encoding", "chunked"}}}) +
                            "10000000000000005\r\nabcde\r\n0\r\n\r\n"));
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 413);
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(answered(get("/reqreadfile?name=wrapped")).body, "");
  }
}

TEST_F(HttpServerTest, EveryRouteNeedsTheSecretInItsUrlOrItsPageAndTheRightHost) {
  const char* targets[] = {"/reqxml?Action=1", "/reqbinary", "/reqsofttodo?x=1", "/reqlocal?name=1",
                           "/reqsavemap?a=1",  "/reqreadmap", kProbeTarget,        "/reqsavefile?name=a",
                           "/reqloadfile?path=/a.htm", "/reqsignature", "/index.htm"};
  for (const char* target : targets) {
    RawClient client(port);
    ASSERT_TRUE(client.send(text(RawRequest{.target = target, .secret = false})));
    auto response = client.read();
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(response->status, 403) << target;
    EXPECT_EQ(response->field("Content-Length"), "0") << target;
    EXPECT_TRUE(client.closedByPeer()) << target;
  }

  // The secret in the URL is served; no cookie is handed out, and the page's own requests
  // name it only to this origin.
  auto served = get(kProbeTarget);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_FALSE(served->field("Set-Cookie"));
  EXPECT_EQ(served->field("Referrer-Policy"), "same-origin");

  struct Case {
    const char* name;
    RawRequest request;
    int status;
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string page = "/pub/sample/store.htm?qzrsecret=" + qzrHTTPSecret();
  const std::string otherPort = "http://127.0.0.1:" + std::to_string(port == 65535 ? 1 : port + 1);
  const std::string cookie = "qzrsecret=" + qzrHTTPSecret();
  const Case cases[] = {
      {"the old cookie alone", {.target = kProbeTarget, .fields = {{"Cookie", "a=b; " + cookie}}, .secret = false}, 403},
      {"the cookie and the secret, no fetch metadata",
       {.target = "/reqsavemap?a=1", .fields = {{"Cookie", cookie}}, .fetchSite = ""}, 403},
      {"a wrong secret in the URL", {.target = "/reqreadfile?name=a&qzrsecret=00000000000000000000000000000000",
                                     .secret = false}, 403},
      {"a page of the server with the secret", {.target = kProbeTarget, .fields = {{"Referer", own + page}}, .secret = false}, 200},
      {"that page, the scheme in capitals",
       {.target = kProbeTarget, .fields = {{"Referer", "HTTP://127.0.0.1:" + std::to_string(port) + page}}, .secret = false}, 200},
      {"that page for a web file", {.target = "/nothing.gif", .fields = {{"Referer", own + page}}, .secret = false, .fetchSite = ""}, 404},
      {"a page of the server without the secret",
       {.target = kProbeTarget, .fields = {{"Referer", own + "/pub/sample/store.htm"}}, .secret = false}, 403},
      {"a page of another port with the secret", {.target = kProbeTarget, .fields = {{"Referer", otherPort + page}}, .secret = false}, 403},
      {"two Referers", {.target = kProbeTarget, .fields = {{"Referer", own + page}, {"Referer", own + page}}, .secret = false}, 403},
      {"no Host", {.target = kProbeTarget, .host = false}, 403},
      {"another Host", {.target = kProbeTarget, .fields = {{"Host", "evil.example:80"}}, .host = false}, 403},
      {"localhost as Host", {.target = kProbeTarget, .fields = {{"Host", "localhost:" + std::to_string(port)}},
                             .host = false}, 403},
  };
  for (const Case& c : cases) {
    auto response = exchange(c.request);
    ASSERT_TRUE(response) << c.name;
    EXPECT_EQ(response->status, c.status) << c.name;
    EXPECT_FALSE(response->field("Set-Cookie")) << c.name;
  }
}

TEST_F(HttpServerTest, APageOpenedFromAPageOfTheServerGetsTheSecretInItsUrl) {
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string from = own + "/pub/sample/store.htm?a=1&qzrsecret=" + qzrHTTPSecret();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    bool redirected;
    std::string method = "GET";
  };
  const Case cases[] = {
      {"a navigation", {{"Sec-Fetch-Mode", "navigate"}, {"Referer", from}}, true},
      {"a HEAD navigation", {{"Sec-Fetch-Mode", "navigate"}, {"Referer", from}}, true, "HEAD"},
      {"an engine without fetch metadata asking for HTML", {{"Accept", "text/html,*/*"}, {"Referer", from}}, true},
      {"a script's fetch", {{"Sec-Fetch-Mode", "cors"}, {"Referer", from}}, false},
      // A redirect would turn the form into a GET without its fields.
      {"a posted form", {{"Sec-Fetch-Mode", "navigate"}, {"Referer", from}, {"Content-Type", "application/x-www-form-urlencoded"}},
       false, "POST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawRequest request{.method = c.method, .target = "/pub/sample/store2.htm?x=%E4%BD%A0", .fields = c.fields, .secret = false};
    if (c.method == "POST") request.body = "a=1";
    auto response = exchange(request);
    ASSERT_TRUE(response);
    if (c.redirected) {
      EXPECT_EQ(response->status, 302);
      EXPECT_EQ(response->field("Location"), own + "/pub/sample/store2.htm?x=%E4%BD%A0&qzrsecret=" + qzrHTTPSecret());
    } else {
      EXPECT_NE(response->status, 302);
      EXPECT_NE(response->status, 403);
    }
  }
  // With the secret in its own URL a page is served as it is.
  auto direct = exchange(RawRequest{.target = "/pub/sample/store2.htm", .fields = {{"Sec-Fetch-Mode", "navigate"}}});
  ASSERT_TRUE(direct);
  EXPECT_NE(direct->status, 302);
}

TEST_F(HttpServerTest, ARefusedPipelinedRequestGetsItsReplyBeforeTheClose) {
  const std::string refusedHost = text(RawRequest{.target = kProbeTarget, .fields = {{"Host", "evil.example"}}, .host = false});
  const std::string refusedOrigin = text(RawRequest{.target = "/reqsavemap?a=1", .fetchSite = "cross-site"});
  for (const std::string& refused : {refusedHost, refusedOrigin}) {
    RawClient client(port);
    // Bytes after the refused request (more than one read takes) are still unread when the
    // server would close.
    std::string more;
    while (more.size() < 512 * 1024) more += text(RawRequest{.target = kProbeTarget});
    ASSERT_TRUE(client.send(text(RawRequest{.target = kProbeTarget}) + refused + more));
    auto first = client.read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    auto second = client.read();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 403);
    EXPECT_TRUE(client.closedByPeer());
  }
}

}  // namespace
