/*
 * Tests ui::WebView on the headless engine: loads, scripts, readable text, delegate calls, history
 * and which addresses may be reached. A load first asks the delegate, then reports its start, and
 * finishes or fails when drain() runs the main loop, so tests check the state in between as well
 * as after. The delegates here only record what they hear, apart from one that refuses certain
 * addresses. The fixture's `engine` pointer follows the view made last, and tests use it to tap
 * links, set script answers and read what the engine saw.
 */
#include <fstream>

#include "platform/sys/shared_reset.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

class WebViewTest : public qzrtest::UiTest {
protected:
  // Each call repoints `engine` at the new view's engine. The cast also succeeds for
  // TestOwnedEngine below, which derives from HeadlessWebEngine.
  std::shared_ptr<WebView> makeWebView() {
    auto web = std::make_shared<WebView>(gfx::Rect(0, 0, 320, 400));
    engine = dynamic_cast<HeadlessWebEngine*>(web->engine());
    engine->setSynchronous(true);
    return web;
  }
  HeadlessWebEngine* engine = nullptr;
};

// Keeps the questions asked before a load apart from the events of the load itself. A question is
// noted as the address and the navigation type's number, also when it is refused. Addresses
// containing "blocked" are refused; for others it gives no opinion, and the load goes ahead.
class WebLog : public WebViewDelegate {
public:
  std::optional<bool> shouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType t) override {
    asked.push_back(r.url + " " + std::to_string(static_cast<int>(t)));
    if (r.url.find("blocked") != std::string::npos) return false;
    return std::nullopt;
  }
  void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(WebView& w) override { calls.push_back("finish " + w.request().url); }
  void didFailLoadWithError(WebView&, const WebError& e) override { calls.push_back("fail " + std::to_string(e.code)); }
  std::vector<std::string> asked;
  std::vector<std::string> calls;
};

// The upper-case tag, the blanks around the title, the entities and the mixed quotes are there to
// be handled: the tests expect the title trimmed and decoded, and the values found under either
// kind of quote.
const char* kPage =
    "<html><head><TITLE> 资讯 &amp; 公告 </TITLE></head><body>"
    "<input type='hidden' id='GoBackOnLoad' value=\"1\">"
    "<textarea id=\"memo\">a &lt; b</textarea><a href='next.html'>next</a></body></html>";

TEST_F(WebViewTest, HtmlStringsLoadAndScriptsAnswerTitleAndValues) {
  auto web = makeWebView();
  auto log = std::make_shared<WebLog>();
  web->setDelegate(log);
  web->loadHTMLString(kPage);
  EXPECT_TRUE(web->isLoading());
  drain();
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(log->calls, (std::vector<std::string>{"start", "finish about:blank"}));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "资讯 & 公告");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('GoBackOnLoad').value"), "1");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById(\"memo\").value;"), "a < b");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('none').value"), "");
  // A call the engine has no answer for gives an empty string, though the page has an element with
  // that id.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GoBackOnLoad();"), "");
  engine->setScriptAnswer("getMessage();", "hello");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("getMessage();"), "hello");
  // The title and value reads above are missing from this list because the engine answers them
  // from the document. The two calls are recorded whether or not an answer was set.
  EXPECT_EQ(engine->scripts(), (std::vector<std::string>{"GoBackOnLoad();", "getMessage();"}));
}

// Title, style and script contents are left out, and a tag inside a script's string opens no
// paragraph. Paragraphs, headings and line breaks start a new line, empty ones add no blank line,
// runs of white space become one blank, and entities are decoded. A tag cut off by the end of the
// input is dropped with the blank before it, so "cut <a href='x" gives "cut".
TEST_F(WebViewTest, DocumentTextIsTheBodyAsAReaderSeesIt) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<html><head><title>T</title><style>p{width:100%}</style></head><body>\n<h3>标题</h3>"
       "<p align=right>09:30</p>第一段<p/>第二段 &amp; 更多\n</body></html>",
       "标题\n09:30\n第一段\n第二段 & 更多"},
      {"a  <b>bold</b>\n\n text<script>var x = '<p>';</script><br>end", "a bold text\nend"},
      {"<p></p><p>only</p><p></p>", "only"},
      {"", ""},
      {"cut <a href='x", "cut"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    auto web = makeWebView();
    web->loadHTMLString(c.html);
    drain();
    EXPECT_EQ(engine->documentText(), c.text);
  }
}

TEST_F(WebViewTest, ShouldStartLoadVetoesLoadsAndLinkTaps) {
  qzrtest::TempDir dir;
  std::ofstream(dir.path() / "a.html") << kPage;
  std::ofstream(dir.path() / "b.html") << "<title>B</title>";
  std::string a = "file://" + (dir.path() / "a.html").string();
  std::string b = "file://" + (dir.path() / "b.html").string();
  auto web = makeWebView();
  auto log = std::make_shared<WebLog>();
  web->setDelegate(log);
  // A refused load never begins: the delegate hears no start and no failure, and there is nothing
  // to drain.
  web->loadRequest("file:///blocked.html");
  EXPECT_FALSE(web->isLoading());
  EXPECT_TRUE(log->calls.empty());
  web->loadRequest(a);
  drain();
  EXPECT_EQ(web->title(), "资讯 & 公告");
  EXPECT_FALSE(engine->tapLink("file:///blocked/next.html"));
  EXPECT_TRUE(engine->tapLink(b));
  drain();
  EXPECT_EQ(web->title(), "B");
  EXPECT_TRUE(web->canGoBack());
  web->goBack();
  drain();
  EXPECT_EQ(web->request().url, a);
  // The numbers show who asked: 5 for the application's own loads, 0 for link taps and 2 for going
  // back. Refused addresses appear here but not among the loaded ones, where the first page comes
  // twice because going back loads it again.
  EXPECT_EQ(log->asked, (std::vector<std::string>{"file:///blocked.html 5", a + " 5", "file:///blocked/next.html 0",
                                                  b + " 0", a + " 2"}));
  EXPECT_EQ(engine->loadedURLs(), (std::vector<std::string>{a, b, a}));
}

TEST_F(WebViewTest, FailuresAndStopReachTheDelegate) {
  auto web = makeWebView();
  auto log = std::make_shared<WebLog>();
  web->setDelegate(log);
  web->loadRequest("file:///no/such/file.html");
  drain();
  // Stops the test here if there are fewer calls, since the next line indexes the second one. That
  // line checks only the "fail" prefix and leaves the error code open.
  ASSERT_EQ(log->calls.size(), 2u);
  EXPECT_EQ(log->calls[1].rfind("fail", 0), 0u);
  log->calls.clear();
  web->loadHTMLString("<title>x</title>");
  // The load is still pending because nothing has been drained, so stopping it ends it as a
  // failure with code -999 and no finish follows.
  web->stopLoading();
  drain();
  EXPECT_EQ(log->calls, (std::vector<std::string>{"start", "fail -999"}));
}

TEST_F(WebViewTest, TheHeadlessEngineOnlyReachesLoopbackAndFiles) {
  EXPECT_TRUE(HeadlessWebEngine::isAllowedURL("http://127.0.0.1:8080/index.html"));
  EXPECT_TRUE(HeadlessWebEngine::isAllowedURL("http://localhost/x"));
  EXPECT_TRUE(HeadlessWebEngine::isAllowedURL("file:///tmp/a.html"));
  EXPECT_FALSE(HeadlessWebEngine::isAllowedURL("http://example.com/"));
  // Here the loopback address is only the user part before the @, and in the next line only the
  // start of a longer host name. The check therefore has to compare the whole host, not look for
  // the address at the front of the URL.
  EXPECT_FALSE(HeadlessWebEngine::isAllowedURL("http://127.0.0.1@example.com/"));
  EXPECT_FALSE(HeadlessWebEngine::isAllowedURL("http://127.0.0.1.example.com/"));
  EXPECT_FALSE(HeadlessWebEngine::isAllowedURL("ftp://127.0.0.1/"));
  auto r = HeadlessWebEngine::fetch(URLRequest{"http://example.com/"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.code, -1003);
}

// Records, for each navigation asked about, whether the page itself began it, and leaves the
// decision open so that none is refused.
class OriginLog : public WebViewDelegate {
public:
  std::optional<bool> shouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType) override {
    fromPage.push_back(r.pageInitiated);
    return std::nullopt;
  }
  std::vector<bool> fromPage;
};

TEST_F(WebViewTest, TheCommittedPageIsTheLastThatFinishedAndPageLinksAreMarked) {
  qzrtest::TempDir dir;
  std::ofstream(dir.path() / "a.html") << kPage;
  const std::string a = "file://" + (dir.path() / "a.html").string();
  auto web = makeWebView();
  auto log = std::make_shared<OriginLog>();
  web->setDelegate(log);
  EXPECT_FALSE(web->hasCommittedPage());
  web->loadHTMLString("<title>x</title>");
  EXPECT_FALSE(web->hasCommittedPage());  // still loading
  drain();
  ASSERT_TRUE(web->hasCommittedPage());
  EXPECT_TRUE(web->committedFromHTMLString());
  EXPECT_EQ(web->committedRequest().url, "about:blank");
  web->loadRequest(a);
  // The page loading is not the page shown.
  EXPECT_EQ(web->request().url, a);
  // request() already names the new address, while the committed state still describes the HTML
  // text until the drain completes the load.
  EXPECT_TRUE(web->committedFromHTMLString());
  drain();
  EXPECT_FALSE(web->committedFromHTMLString());
  EXPECT_EQ(web->committedRequest().url, a);
  // A failed navigation leaves the shown page committed, and no page to go back to.
  EXPECT_TRUE(engine->tapLink("file:///no/such/page.html"));
  drain();
  EXPECT_EQ(web->committedRequest().url, a);
  // Back asked by the application is no page navigation; the HTML text is shown again.
  web->goBack();
  drain();
  EXPECT_TRUE(web->committedFromHTMLString());
  // The HTML text was the first entry in the history, so one step back from the file page reaches
  // its start. The failed link added no entry in between.
  EXPECT_FALSE(web->canGoBack());
  // In order: the HTML text, the file load, the link tap and the step back. Only the tap comes
  // from the page, and it was asked about although its load then failed.
  EXPECT_EQ(log->fromPage, (std::vector<bool>{false, false, true, false}));
}

}  // namespace

namespace {

// An engine a test installs, holding that test's state.
class TestOwnedEngine : public HeadlessWebEngine {
public:
  explicit TestOwnedEngine(std::shared_ptr<int> owner) : owner_(std::move(owner)) {}

private:
  // Held for its reference count: the test reads it to see whether anything still keeps the
  // object.
  std::shared_ptr<int> owner_;
};

// A test's engine factory is dropped by the shared reset between tests: later tests' web
// views get the headless engine again, and the factory no longer holds the test's objects.
TEST_F(WebViewTest, TheSharedResetDropsATestsEngineFactory) {
  auto owner = std::make_shared<int>(0);
  WebView::setDefaultEngineFactory([owner] { return std::make_unique<TestOwnedEngine>(owner); });
  EXPECT_TRUE(dynamic_cast<TestOwnedEngine*>(makeWebView()->engine()));
  sys::SharedReset::resetAll();
  // The view made above was a temporary and took its engine's reference with it. A count of one
  // therefore means that the copy captured by the factory is released too, leaving only this
  // test's pointer.
  EXPECT_EQ(owner.use_count(), 1);
  auto after = makeWebView();
  // The cast gives null for a null engine as well, so the next check is needed to show that the
  // view has one.
  EXPECT_FALSE(dynamic_cast<TestOwnedEngine*>(after->engine()));
  EXPECT_TRUE(after->engine());
}

}  // namespace
