// The loopback server's routes into the web-data object over real sockets: /reqlocal by
// prefix on the lower-cased path with the keys' case kept, body escapes kept unless the
// body is declared url-encoded, the check parameter left out; the page map saved and read
// back; native actions; the signature hook with and without an answer.
#include <atomic>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "http_server_fixture.h"
#include "platform/sys/hooks.h"
#include "platform/ui/headless_web_engine.h"
#include "web/qzr_http_connection.h"
#include "web/qzr_http_data.h"

namespace {

using webtest::HttpServerTest;
using webtest::RawRequest;

// Sends requests through the fixture's exchange, get and post and compares the JSON answers with
// whole expected objects, so an extra key fails a test as surely as a missing one. The json helper
// turns a missing response into a default value, which equals none of those objects, so the
// comparison fails without reading an empty optional. Two tests leave that path: one calls the
// connection's parameter filling directly, the other loads through the web engine with engineLoad
// to check who may ask.
sys::Value json(const std::optional<webtest::RawResponse>& response) {
  if (!response) return sys::Value();
  return sys::Value::parse(response->body, nullptr, false);
}

TEST_F(HttpServerTest, LocalValuesByPrefixWithTheKeysCaseKept) {
  struct Case {
    const char* name;
    RawRequest request;
    sys::Value expected;
  };
  // Keys come back upper-cased: "Name=1" gives NAME. A base value wins over what the request sent,
  // so "maxcount=x" still answers 20. With the url-encoded type "a=%41b+c" becomes "Ab c" (%41 is
  // A, + is a space); without it the text stays as sent.
  const Case cases[] = {
      {"mixed-case path and key", {.target = "/ReqLocal?Name=1"}, {{"NAME", "1"}}},
      {"a base local value", {.target = "/reqlocal?maxcount=x"}, {{"MAXCOUNT", "20"}}},
      {"the check parameter is no local value", {.target = "/reqlocal?a=1&QZRREQUESTCRC=ABC"}, {{"A", "1"}}},
      {"a longer path with the prefix", {.target = "/reqlocalvalues?b=2"}, {{"B", "2"}}},
      {"escapes kept without the urlencoded type",
       {.method = "POST", .target = "/reqlocal", .body = "a=%41b+c"}, {{"A", "%41b+c"}}},
      {"escapes decoded with it",
       {.method = "POST", .target = "/reqlocal", .fields = {{"Content-Type", "application/X-WWW-FORM-URLENCODED"}},
        .body = "a=%41b+c"},
       {{"A", "Ab c"}}},
      {"query and body together", {.method = "POST", .target = "/reqlocal?q=1", .body = "b=2"}, {{"Q", "1"}, {"B", "2"}}},
      {"nothing asked", {.target = "/reqlocal"}, sys::Value::object()},
  };
  for (const Case& c : cases) {
    auto response = exchange(c.request);
    // Stops the test here, since the next lines dereference the response.
    ASSERT_TRUE(response) << c.name;
    EXPECT_EQ(response->field("Content-Type"), "application/json;charset=utf-8") << c.name;
    EXPECT_EQ(json(response), c.expected) << c.name << ": " << response->body;
  }
}

TEST_F(HttpServerTest, PageMapSavedThenRead) {
  // Parameters come from both the query and the body. The later read shows them merged, the empty
  // value kept and the check parameter gone.
  auto saved = post("/reqsavemap?Page=home&QZRREQUESTCRC=1", "Tab=2&Empty=");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(json(saved), (sys::Value{{"ERRORNO", "1"}}));
  auto read = get("/reqreadmap");
  EXPECT_EQ(json(read), (sys::Value{{"PAGE", "home"}, {"TAB", "2"}, {"EMPTY", ""}}));
}

TEST_F(HttpServerTest, NativeActionsAnswerWhenAsked) {
  EXPECT_EQ(json(get("/reqsofttodo")), (sys::Value{{"ERRORNO", "-1"}}));
  // The value does not decide the answer: 1 here and 0 in the body below both give "1", while the
  // request without the parameter gives "-1".
  EXPECT_EQ(json(get("/reqsofttodo?savesharesetting=1")), (sys::Value{{"ERRORNO", "1"}}));
  EXPECT_EQ(json(post("/reqsofttodo", "savesharesetting=0")), (sys::Value{{"ERRORNO", "1"}}));
}

TEST_F(HttpServerTest, SignatureHookAnswersOrTheFailureReply) {
  // Has to run before the hook is added below, as it checks the reply when nothing answers.
  EXPECT_EQ(json(get("/reqsignature?original=abc")), (sys::Value{{"ERRORNO", "-1"}}));
  sys::Value seen;
  sys::Hooks::add<qzrHTTPData>("qzrHTTPData", "qzrHttpGetSignatureData:", [&](qzrHTTPData&, const sys::Param& values) {
    seen = values.asValue() ? *values.asValue() : sys::Value();
    return sys::Param::dictionary({{"signature", "SIG"}});
  });
  EXPECT_EQ(json(get("/reqsignature?original=abc&maxcount=1")), (sys::Value{{"signature", "SIG"}}));
  // The hook receives upper-cased keys and the base value 20 in place of the 1 asked for, while
  // its own "signature" key above returns in its own case.
  EXPECT_EQ(seen, (sys::Value{{"ORIGINAL", "abc"}, {"MAXCOUNT", "20"}}));
}

TEST_F(HttpServerTest, TheEarlierParameterFillingDropsFilteredKeysAndFillsPlaceholders) {
  qzrHTTPConnection connection(nullptr, nullptr);
  sys::Value dest{{"tokentype", "0"}};
  // Only "count" gets through: its placeholder turns "n=($maxcount)" into "n=20". Unlike in the
  // routes' answers, the key keeps its case.
  const sys::Value source{{"count", "n=($maxcount)"}, {"MobileCode", "1"}, {"empty", ""}, {"QZRREQUESTCRC", "A"}};
  EXPECT_TRUE(connection.OnDealReplaceValue(dest, source));
  EXPECT_EQ(dest, (sys::Value{{"tokentype", "0"}, {"count", "n=20"}}));
  sys::Value untouched;
  EXPECT_FALSE(connection.OnDealReplaceValue(untouched, sys::Value::object()));
}

// The engine's load on a thread of its own while the main loop runs, as a web view's is:
// these routes answer from the main loop.
ui::HeadlessWebEngine::FetchResult engineLoad(const std::string& url,
                                              std::map<std::string, std::string> headers = {}) {
  ui::HeadlessWebEngine::FetchResult result;
  std::atomic<bool> done{false};
  std::thread loader([&] {
    ui::URLRequest request(url);
    request.headers = headers;
    // Shorter than the 15 seconds of pumping below, so a stuck load gives up while the main loop
    // still runs.
    request.timeoutSeconds = 10;
    result = ui::HeadlessWebEngine::fetch(request);
    // Set last, so the pump ends only after the result has been written.
    done = true;
  });
  qzrtest::pumpUntil([&] { return done.load(); }, 15);
  // The thread holds references to this function's locals, so it must end before the return.
  loader.join();
  return result;
}

TEST_F(HttpServerTest, TheEngineAsksLocalValuesForAPageOfTheServer) {
  const std::string local = "http://127.0.0.1:" + std::to_string(port) + "/reqlocal?maxcount=1";
  // The address is built by hand and carries no proof, so it is refused; the one from
  // getLocalHttpUrl below is answered.
  EXPECT_EQ(engineLoad(local).status, 403);
  ASSERT_EQ(engineLoad(qzrlocalHTTPServer::getLocalHttpUrl("/reqreadmap")).status, 200);
  // Still no secret of its own: a load before is no proof.
  EXPECT_EQ(engineLoad(local).status, 403);
  // The same address is now accepted because the headers name a page of the server as the asker.
  const auto answer = engineLoad(local, {{"Referer", qzrlocalHTTPServer::getLocalHttpUrl("/pub/a.htm")},
                                         {"Sec-Fetch-Site", "same-origin"}});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(sys::Value::parse(answer.body, nullptr, false), (sys::Value{{"MAXCOUNT", "20"}}));
}

}  // namespace
