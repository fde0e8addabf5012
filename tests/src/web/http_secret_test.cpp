// The secret beyond the server: a load is served by the secret in its URL and a page's own
// request by its page's, never by a cookie, and another port gets none; a run with every
// log bit on writes neither the secret nor a password, token or cookie to the console or to
// Documents/qzrlog.plist.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "http_server_fixture.h"
#include "web/qzr_http_secret.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/activity.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"
#include "support/local_http_server.h"
#include "support/captured_output.h"

namespace {

using webtest::HttpServerTest;
using webtest::RawRequest;

// The secret joins the query, before a "#" fragment (which a browser keeps to itself and never
// sends: after it, the secret would not reach the server).
TEST(HttpSecret, IsAddedToTheQueryBeforeAFragment) {
  const std::string secret = "qzrsecret=" + qzrHTTPSecret();
  const std::pair<const char*, std::string> cases[] = {
      {"/a.htm", "/a.htm?" + secret},
      {"/a.htm?x=1", "/a.htm?x=1&" + secret},
      {"/a.htm#top", "/a.htm?" + secret + "#top"},
      {"/a.htm?x=1#top?y=2", "/a.htm?x=1&" + secret + "#top?y=2"},
      {"http://127.0.0.1:8080/a.htm#", "http://127.0.0.1:8080/a.htm?" + secret + "#"},
  };
  for (const auto& [url, withSecret] : cases) EXPECT_EQ(qzrHTTPAddSecret(url), withSecret) << url;
}

ui::HeadlessWebEngine::FetchResult engineGet(const std::string& url) {
  ui::URLRequest request(url);
  request.timeoutSeconds = 10;
  return ui::HeadlessWebEngine::fetch(request);
}

TEST_F(HttpServerTest, TheEngineLoadsByThePagesUrlAndItsRequestsByThePage) {
  ASSERT_EQ(answered(post("/reqsavefile?name=page.txt", "saved")).status, 200);
  const std::string plain = "http://127.0.0.1:" + std::to_string(port) + "/reqreadfile?name=page.txt";
  EXPECT_EQ(engineGet(plain).status, 403);

  const auto first = engineGet(qzrlocalHTTPServer::getLocalHttpUrl("/reqreadfile?name=page.txt"));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "saved");
  // No cookie was handed out: the plain address is refused as before.
  EXPECT_EQ(engineGet(plain).status, 403);
  {
    // A request of a page of the server, as the engine sends it: the page in its Referer.
    ui::URLRequest own(plain);
    own.timeoutSeconds = 10;
    own.headers = {{"Referer", qzrlocalHTTPServer::getLocalHttpUrl("pub/sample/store.htm")}, {"Sec-Fetch-Site", "same-origin"}};
    const auto read = ui::HeadlessWebEngine::fetch(own);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "saved");
  }
  {
    // The bridge builds its request on the main loop: fetched from a thread while it runs.
    const std::string bridge = qzrlocalHTTPServer::getLocalHttpUrl("/reqxml?Action=1");
    auto pending = std::async(std::launch::async, [bridge, hold = sys::Activity::Hold()] { return engineGet(bridge); });
    ASSERT_TRUE(qzrtest::pumpUntil(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20));
    EXPECT_EQ(pending.get().status, 200);
  }

  // Another loopback origin never gets the secret.
  qzrtest::LocalHttpServer other;
  other.set("/x", "x");
  EXPECT_EQ(engineGet(other.url("/x")).body, "x");
  EXPECT_EQ(other.lastRequest().find("qzrsecret"), std::string::npos) << other.lastRequest();
}

TEST_F(HttpServerTest, LogsWithEveryBitOnHideSecretsPasswordsAndTokens) {
  qzrSetLogMask(kQzrLogToFile | kQzrLogErrors | kQzrLogTraffic | kQzrLogDetails);
  const std::string cookie = "qzrsecret=" + qzrHTTPSecret();
  const std::string page = qzrlocalHTTPServer::getLocalHttpUrl("pub/sample/store.htm");
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  post("/reqsavefile?name=log.txt", "password=hunter2&token=T0K3N&checkkey=CK99");
  exchange(RawRequest{.method = "POST",
                      .target = "/reqlocal?Token=T0K3N",
                      .fields = {{"Referer", page}, {"Content-Type", "application/x-www-form-urlencoded"}},
                      .body = "TradePassword=hunter2&name=1",
                      .secret = false});
  exchange(RawRequest{.target = "/reqreadfile?name=log.txt", .fields = {{"Cookie", cookie}, {"Referer", page}}});
  get("/missing/page.htm?password=hunter2");
  qzrtest::settle();
  const std::string console = captured.take();
  const std::string file = sys::readFile(sys::Home::documentsDir() / "qzrlog.plist").value_or("");
  EXPECT_FALSE(console.empty());
  EXPECT_FALSE(file.empty());
  for (const std::string& secret : {qzrHTTPSecret(), std::string("hunter2"), std::string("T0K3N"), std::string("CK99")}) {
    EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    EXPECT_EQ(file.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
