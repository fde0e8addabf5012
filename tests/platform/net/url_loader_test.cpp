// The URL loader against a small HTTP server on 127.0.0.1: its scheme and host rules,
// redirects, caps, time-outs, streaming and proxies.
#include "platform/net/url_loader.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace {

using net::UrlErrorKind;
using net::UrlLoadOptions;
using net::UrlRequest;
using qzrtest::LocalHttpServer;

LocalHttpServer::Answer redirectTo(const std::string& location, int status = 302) {
  LocalHttpServer::Answer a;
  a.status = status;
  a.headers = {"Location: " + location};
  a.body = "moved";
  return a;
}

net::UrlResult get(const std::string& url, const UrlLoadOptions& options = {}) {
  UrlRequest request;
  request.url = url;
  return net::fetch(request, options);
}

// Sets (or clears) environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
public:
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UrlLoader, SchemeAndHostRules) {
  UrlLoadOptions web;  // http and https, any host
  UrlLoadOptions loopback;
  loopback.schemes = {"http", "https", "file"};
  loopback.hosts = net::UrlHosts::Loopback;
  struct Case {
    const char* url;
    const UrlLoadOptions& options;
    bool allowed;
  } cases[] = {
      {"http://example.com/a", web, true},
      {"HTTPS://Example.com", web, true},
      {"ftp://127.0.0.1/", web, false},
      {"file:///etc/passwd", web, false},
      {"127.0.0.1/index.html", web, false},
      {"", web, false},
      {"http://127.0.0.1:8080/index.html", loopback, true},
      {"http://LOCALHOST/x", loopback, true},
      {"https://[::1]:9000/", loopback, true},
      {"file:///tmp/a.html", loopback, true},
      {"http://example.com/", loopback, false},
      {"http://127.0.0.1@example.com/", loopback, false},
      {"http://user@127.0.0.1/", loopback, false},
      {"http://127.0.0.1.example.com/", loopback, false},
      {"http://example.com/?next=http://127.0.0.1/", loopback, false},
      {"ftp://127.0.0.1/", loopback, false},
  };
  for (const Case& c : cases) EXPECT_EQ(net::urlAllowed(c.url, c.options), c.allowed) << c.url;
}

TEST(UrlLoader, ARefusedUrlIsNeverAsked) {
  LocalHttpServer server;
  server.set("/a", "x");
  UrlLoadOptions loopbackOnly;
  loopbackOnly.hosts = net::UrlHosts::Loopback;
  const std::string tricked = "http://127.0.0.1@localhost.:" + std::to_string(server.port()) + "/a";
  for (const auto& [url, options] : std::vector<std::pair<std::string, UrlLoadOptions>>{
           {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/a", UrlLoadOptions{}},
           {tricked, loopbackOnly}}) {
    const net::UrlResult r = get(url, options);
    EXPECT_EQ(r.error, UrlErrorKind::Refused) << url;
    EXPECT_TRUE(r.body.empty());
  }
  EXPECT_EQ(server.hits("/a"), 0);
}

TEST(UrlLoader, AnswersOfEveryStatusAreResults) {
  LocalHttpServer server;
  server.set("/page", "hello");
  LocalHttpServer::Answer failing;
  failing.status = 500;
  failing.body = "broken";
  server.answer("/fail", failing);
  const net::UrlResult ok = get(server.url("/page"));
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_EQ(ok.finalUrl, server.url("/page"));
  const net::UrlResult fail = get(server.url("/fail"));
  EXPECT_TRUE(fail.ok()) << "a 500 answer is a completed load";
  EXPECT_EQ(fail.status, 500);
  EXPECT_EQ(fail.body, "broken");
  const net::UrlResult missing = get(server.url("/none"));
  EXPECT_EQ(missing.status, 404);
}

TEST(UrlLoader, RedirectsAreFollowedUpToTheLimit) {
  LocalHttpServer server;
  server.answer("/r1", redirectTo("/r2"));
  server.answer("/r2", redirectTo(server.url("/r3"), 301));
  server.answer("/r3", redirectTo("/end", 307));
  server.set("/end", "arrived");
  struct Case {
    int maxRedirects;
    UrlErrorKind error;
    long status;
    std::string body;
    std::string finalPath;
  } cases[] = {
      {3, UrlErrorKind::None, 200, "arrived", "/end"},
      {5, UrlErrorKind::None, 200, "arrived", "/end"},
      {2, UrlErrorKind::TooManyRedirects, 307, "", "/r3"},
      {0, UrlErrorKind::None, 302, "moved", "/r1"},  // not followed: the redirect is the answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxRedirects);
    UrlLoadOptions options;
    options.maxRedirects = c.maxRedirects;
    const int before = server.hits("/end");
    const net::UrlResult r = get(server.url("/r1"), options);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.finalUrl, server.url(c.finalPath));
    EXPECT_EQ(server.hits("/end") - before, c.error == UrlErrorKind::None && c.status == 200 ? 1 : 0);
  }
}

TEST(UrlLoader, RedirectsKeepToTheRules) {
  LocalHttpServer server;
  const std::string port = std::to_string(server.port());
  server.answer("/to-localhost", redirectTo("http://localhost:" + port + "/landed"));
  server.answer("/to-https", redirectTo("https://127.0.0.1:" + port + "/landed"));
  server.answer("/to-file", redirectTo("file:///etc/passwd"));
  server.answer("/to-outside", redirectTo("http://example.invalid/landed"));
  server.set("/landed", "here");
  struct Case {
    const char* name;
    const char* path;
    bool mayChangeHost;
    bool mayChangeScheme;
    net::UrlHosts hosts;
    UrlErrorKind error;
  } cases[] = {
      {"another host allowed", "/to-localhost", true, true, net::UrlHosts::Any, UrlErrorKind::None},
      {"another host refused", "/to-localhost", false, true, net::UrlHosts::Any, UrlErrorKind::RedirectRefused},
      {"another scheme refused", "/to-https", true, false, net::UrlHosts::Any, UrlErrorKind::RedirectRefused},
      {"a scheme outside the list", "/to-file", true, true, net::UrlHosts::Any, UrlErrorKind::RedirectRefused},
      {"leaving the loopback address", "/to-outside", true, true, net::UrlHosts::Loopback,
       UrlErrorKind::RedirectRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UrlLoadOptions options;
    options.maxRedirects = 3;
    options.redirectMayChangeHost = c.mayChangeHost;
    options.redirectMayChangeScheme = c.mayChangeScheme;
    options.hosts = c.hosts;
    const int before = server.hits("/landed");
    const net::UrlResult r = get(server.url(c.path), options);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(server.hits("/landed") - before, c.error == UrlErrorKind::None ? 1 : 0);
    if (c.error != UrlErrorKind::None) {
      EXPECT_TRUE(r.body.empty());
    }
  }
}

TEST(UrlLoader, PostSendsBodyAndHeadersAndA303TurnsItIntoAGet) {
  LocalHttpServer server;
  server.set("/form", "taken");
  const std::string body(3000, 'b');  // large enough that libcurl would ask "Expect: 100-continue"
  UrlRequest request;
  request.url = server.url("/form");
  request.method = UrlRequest::Method::Post;
  request.body = body;
  request.headers = {{"Content-Type", "application/octet-stream"}, {"X-Test", "1"}, {"Expect", ""}};
  const net::UrlResult r = net::fetch(request, {});
  EXPECT_EQ(r.body, "taken");
  const std::string sent = server.lastRequest();
  EXPECT_EQ(sent.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_NE(sent.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nX-Test: 1\r\n"), std::string::npos);
  EXPECT_EQ(sent.find("Expect:"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.find("\r\n\r\n") + 4), body);

  server.answer("/submit", redirectTo("/done", 303));
  server.set("/done", "thanks");
  UrlLoadOptions follow;
  follow.maxRedirects = 1;
  request.url = server.url("/submit");
  EXPECT_EQ(net::fetch(request, follow).body, "thanks");
  EXPECT_EQ(server.lastRequest().rfind("GET /done HTTP/1.1\r\n", 0), 0u) << server.lastRequest();
}

TEST(UrlLoader, CredentialsGoOnlyToTheFirstHost) {
  LocalHttpServer server;
  const std::string port = std::to_string(server.port());
  server.answer("/same", redirectTo("/next"));
  server.answer("/other", redirectTo("http://localhost:" + port + "/next"));
  server.set("/next", "ok");
  UrlLoadOptions follow;
  follow.maxRedirects = 1;
  for (const auto& [path, keeps] : {std::pair{"/same", true}, std::pair{"/other", false}}) {
    UrlRequest request;
    request.url = server.url(path);
    request.headers = {{"Authorization", "Basic dXNlcjpzZWNyZXQ="}, {"Cookie", "s=1"}, {"X-Plain", "y"}};
    EXPECT_EQ(net::fetch(request, follow).body, "ok") << path;
    const std::string sent = server.lastRequest();
    EXPECT_EQ(sent.find("Authorization:") != std::string::npos, keeps) << path;
    EXPECT_EQ(sent.find("Cookie:") != std::string::npos, keeps) << path;
    EXPECT_NE(sent.find("X-Plain: y"), std::string::npos) << path;
  }
}

TEST(UrlLoader, TheBodyCapStopsTheLoad) {
  LocalHttpServer server;
  server.set("/big", std::string(100000, 'x'));
  struct Case {
    std::size_t cap;
    UrlErrorKind error;
  } cases[] = {{100000, UrlErrorKind::None}, {99999, UrlErrorKind::TooLarge}, {0, UrlErrorKind::None}};
  for (const Case& c : cases) {
    UrlLoadOptions options;
    options.maxBodyBytes = c.cap;
    const net::UrlResult r = get(server.url("/big"), options);
    EXPECT_EQ(r.error, c.error) << c.cap;
    EXPECT_EQ(r.body.size(), c.error == UrlErrorKind::None ? 100000u : 0u) << c.cap;
  }
}

TEST(UrlLoader, ASilentServerTimesOutAndAClosedPortFailsToConnect) {
  LocalHttpServer server;
  LocalHttpServer::Answer silence;
  silence.silent = true;
  server.answer("/silent", silence);
  UrlLoadOptions options;
  options.totalTimeout = std::chrono::milliseconds(200);
  const auto started = std::chrono::steady_clock::now();
  const net::UrlResult r = get(server.url("/silent"), options);
  EXPECT_EQ(r.error, UrlErrorKind::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  options.connectTimeout = std::chrono::milliseconds(2000);
  const net::UrlResult refused = get("http://127.0.0.1:" + std::to_string(qzrtest::closedLoopbackPort()) + "/", options);
  EXPECT_EQ(refused.error, UrlErrorKind::CouldNotConnect);
  EXPECT_FALSE(refused.message.empty());
}

TEST(UrlLoader, StreamedBodiesGoToTheReader) {
  LocalHttpServer server;
  const std::string body(50000, 'z');
  server.set("/stream", body);
  int responses = 0;
  std::string streamed;
  net::UrlStream stream;
  stream.onResponse = [&] { ++responses; };
  stream.onData = [&](std::string_view piece) { streamed += piece; };
  UrlLoadOptions options;
  options.maxBodyBytes = 0;
  UrlRequest request;
  request.url = server.url("/stream");
  const net::UrlResult r = net::fetch(request, options, stream);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(responses, 1);
  EXPECT_EQ(streamed, body);
  EXPECT_TRUE(r.body.empty());
}

TEST(UrlLoader, ProxiesAreExplicit) {
  LocalHttpServer origin;
  LocalHttpServer proxy;
  origin.set("/x", "direct");
  const std::string target = origin.url("/x");
  proxy.set(target, "proxied");
  ScopedEnvironment env;
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
  env.set("http_proxy", proxyUrl.c_str());
  for (const char* name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) env.set(name, nullptr);

  struct Case {
    const char* name;
    net::UrlProxy proxy;
    std::string body;
  } cases[] = {
      {"the environment's", {net::UrlProxy::Mode::Environment, ""}, "proxied"},
      {"none, whatever the environment says", {net::UrlProxy::Mode::None, ""}, "direct"},
      {"explicit, with credentials", {net::UrlProxy::Mode::Explicit, "http://user:secret@127.0.0.1:" + std::to_string(proxy.port())},
       "proxied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UrlLoadOptions options;
    options.proxy = c.proxy;
    EXPECT_EQ(get(target, options).body, c.body);
  }
  EXPECT_NE(proxy.lastRequest().find("Proxy-Authorization: Basic"), std::string::npos);

  // A proxy that cannot be reached: the failure names no credentials.
  UrlLoadOptions dead;
  dead.proxy = {net::UrlProxy::Mode::Explicit, "http://user:secret@127.0.0.1:" + std::to_string(qzrtest::closedLoopbackPort())};
  const net::UrlResult r = get(target, dead);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message.find("secret"), std::string::npos) << r.message;
}

TEST(UrlLoader, FileUrlsReadFiles) {
  qzrtest::TempDir dir;
  const auto path = dir.path() / "page.html";
  std::ofstream(path) << "<title>t</title>";
  UrlLoadOptions files;
  files.schemes = {"file"};
  const net::UrlResult r = get("file://" + path.string(), files);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.body, "<title>t</title>");
  EXPECT_EQ(get("file://" + (dir.path() / "missing.html").string(), files).error, UrlErrorKind::FileNotReadable);
}

// Loads on many threads at once, half of them with one cookie jar: every cookie an answer
// sets on any of those threads is in the jar afterwards (the share is used under its
// lock), and the loads without the jar neither send nor keep one.
TEST(UrlLoader, ManyThreadsLoadAtOnceWithOneCookieJar) {
  LocalHttpServer server;
  constexpr int kThreads = 8;
  constexpr int kLoads = 15;
  for (int t = 0; t < kThreads; ++t) {
    LocalHttpServer::Answer setter;
    setter.headers = {"Set-Cookie: t" + std::to_string(t) + "=" + std::to_string(t) + "; Path=/"};
    setter.body = "set";
    server.answer("/set" + std::to_string(t), setter);
  }
  server.set("/page", "page");
  auto jar = std::make_shared<net::UrlCookieJar>();
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      UrlLoadOptions options;
      if (t % 2 == 0) options.cookies = jar;
      for (int i = 0; i < kLoads; ++i) {
        const net::UrlResult r = get(server.url(i == 0 ? "/set" + std::to_string(t) : "/page"), options);
        if (!r.ok() || r.status != 200) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(server.hits("/page"), kThreads * (kLoads - 1));
  EXPECT_EQ(jar->origins(), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});

  UrlLoadOptions withJar;
  withJar.cookies = jar;
  ASSERT_TRUE(get(server.url("/page"), withJar).ok());
  const std::string sent = server.lastRequest();
  for (int t = 0; t < kThreads; ++t) {
    const std::string cookie = "t" + std::to_string(t) + "=" + std::to_string(t);
    EXPECT_EQ(sent.find(cookie) != std::string::npos, t % 2 == 0) << cookie << " in\n" << sent;
  }
  ASSERT_TRUE(get(server.url("/page")).ok());
  EXPECT_EQ(server.lastRequest().find("Cookie:"), std::string::npos) << server.lastRequest();
}

// The process may end while its first load is still opening libcurl on another thread (a
// picture download a page started just before the run ended). The end must wait for the
// opening or keep the libraries' state in place: neither crashes. Each run is a process of
// its own, since only the first load opens the library; the delays cover the opening.
TEST(UrlLoaderDeathTest, TheProcessMayEndWhileTheFirstLoadOpensTheLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string url = "http://127.0.0.1:" + std::to_string(qzrtest::closedLoopbackPort()) + "/";
  for (int delayMs = 0; delayMs <= 100; delayMs += 4) {
    EXPECT_EXIT(
        {
          std::thread([url] { get(url); }).detach();
          std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "ending " << delayMs << " ms after the first load began";
  }
}

}  // namespace
