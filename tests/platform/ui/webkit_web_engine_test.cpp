// The real web engine behind ui::WebView (qzr-webengine, WebKitGTK): pages load, run their
// scripts and draw with their style; the page's own navigations go through the delegate;
// taps, typing and scrolling reach the page; without its program the view says so.
#include <fstream>

#include "platform/gfx/recording_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/host_input.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

class NavigationLog : public WebViewDelegate {
public:
  std::optional<bool> shouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType t) override {
    asked.push_back({r.url, t, r.pageInitiated});
    return allow;
  }
  void webViewDidFinishLoad(WebView& w) override { finished.push_back(w.request().url); }
  void didFailLoadWithError(WebView&, const WebError& e) override { failed.push_back(e); }
  struct Ask {
    std::string url;
    WebViewNavigationType type;
    bool pageInitiated;
  };
  std::optional<bool> allow;
  std::vector<Ask> asked;
  std::vector<std::string> finished;
  std::vector<WebError> failed;
};

class WebKitEngineTest : public qzrtest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    WebKitWebEngine::setProgramPath({});
    WebView::setDefaultEngineFactory(WebKitWebEngine::factory());
  }
  void TearDown() override {
    WebKitWebEngine::setProgramPath({});
    UiTest::TearDown();
  }

  std::shared_ptr<WebView> makeView(gfx::Rect frame = {0, 0, 320, 480}) {
    auto web = std::make_shared<WebView>(frame);
    web->layoutSubviews();
    log = std::make_shared<NavigationLog>();
    web->setDelegate(log);
    return web;
  }
  // Loads `html` and waits for the engine to finish it.
  void show(WebView& web, const std::string& html, const std::string& base = "file:///") {
    const std::size_t before = log->finished.size();
    web.loadHTMLString(html, base);
    ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return log->finished.size() > before || !log->failed.empty(); }, 60))
        << "the page did not load";
    ASSERT_TRUE(log->failed.empty()) << log->failed.front().description;
  }
  // The centre of an element of the page, in the view's points.
  gfx::Point centreOf(WebView& web, const std::string& id) {
    const std::string r = web.stringByEvaluatingJavaScriptFromString(
        "(function(){var r=document.getElementById('" + id + "').getBoundingClientRect();"
        "return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
    const auto comma = r.find(',');
    if (comma == std::string::npos) return {};
    return {std::stod(r.substr(0, comma)), std::stod(r.substr(comma + 1))};
  }
  bool waitFor(WebView& web, const std::string& script, const std::string& value) {
    return sys::MainLoop::shared().pumpUntil([&] { return web.stringByEvaluatingJavaScriptFromString(script) == value; }, 20);
  }
  // A finger's tap at a point of the page (the view must be in the key window).
  void tap(WebView& web, gfx::Point p) { EXPECT_TRUE(EventInjector::tapPoint(web.window()->convertToScreen(web.convertPointTo(p, nullptr)))); }

  std::shared_ptr<NavigationLog> log;
};

TEST_F(WebKitEngineTest, APageRunsItsScriptAndIsDrawnWithItsStyleAtTheDeviceScale) {
  auto web = makeView();
  show(*web,
       "<html><head><title>行情 Quotes</title><style>body{margin:0;background:#fff8e0}"
       "h1{margin:0;height:60px;background:#c00000;color:#fff}</style></head>"
       "<body><h1>标题</h1><p id=o></p><script>document.getElementById('o').textContent='ran '+(1+2);</script></body></html>");
  EXPECT_EQ(web->title(), "行情 Quotes");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.getElementById('o').textContent"), "ran 3");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("undefined"), "");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("6*7"), "42");

  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_NE(engine, nullptr);
  gfx::ImagePtr page = engine->snapshot();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->pixelWidth(), 640);
  EXPECT_EQ(page->size().width, 320);
  const gfx::Color heading = page->pixel(600, 20), body = page->pixel(600, 400);
  EXPECT_NEAR(heading.r, 0xc0 / 255.0, 0.02);
  EXPECT_NEAR(heading.g, 0, 0.02);
  EXPECT_NEAR(body.b, 0xe0 / 255.0, 0.02);
  EXPECT_NEAR(body.g, 0xf8 / 255.0, 0.02);

  // A new size lays the page out again at that width.
  web->setFrame({0, 0, 200, 300});
  web->layoutSubviews();
  EXPECT_TRUE(waitFor(*web, "String(window.innerWidth)", "200"));
}

TEST_F(WebKitEngineTest, APageThatChangesByItselfAsksToBeDrawnAgainAndIsDrawnAsItIsNow) {
  auto web = makeView();
  show(*web, "<html><body style='margin:0;background:#ffffff'><script>"
             "window.go=function(){setTimeout(function(){document.body.style.background='#0000ff'},200)};"
             "</script></body></html>");
  gfx::RecordingContext first;
  web->drawRect(first, web->bounds());
  web->clearNeedsDisplay();
  // An answer arriving later (a timer here) changes the page without any input.
  web->stringByEvaluatingJavaScriptFromString("go()");
  ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return web->needsDisplay(); }, 10));
  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_TRUE(sys::MainLoop::shared().pumpUntil(
      [&] {
        gfx::ImagePtr now = engine->snapshot();
        return now && now->pixel(20, 20).b > 0.9 && now->pixel(20, 20).r < 0.1;
      },
      10));
}

TEST_F(WebKitEngineTest, LinksAndScriptNavigationsAskTheDelegateAndARefusalKeepsThePage) {
  qzrtest::TempDir dir;
  const auto next = dir.path() / "next.html";
  std::ofstream(next) << "<html><head><title>next</title></head><body>next page</body></html>";
  const std::string nextURL = "file://" + next.string();
  const std::string page = "<html><body style='margin:0'><a id=a href='" + nextURL +
                           "' style='display:block;height:80px'>next</a></body></html>";
  struct Case {
    const char* name;
    std::optional<bool> allow;
    bool byScript;
    WebViewNavigationType type;
    bool lands;
  } cases[] = {
      {"tapped link, refused", false, false, WebViewNavigationType::LinkClicked, false},
      {"tapped link, allowed", std::nullopt, false, WebViewNavigationType::LinkClicked, true},
      {"script, refused", false, true, WebViewNavigationType::Other, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = makeKeyWindow();
    auto web = makeView();
    window->addSubview(web);
    show(*web, page);
    log->asked.clear();
    log->allow = c.allow;
    if (c.byScript) web->stringByEvaluatingJavaScriptFromString("location.href='" + nextURL + "'");
    else tap(*web, centreOf(*web, "a"));
    ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return !log->asked.empty(); }, 20));
    EXPECT_EQ(log->asked.front().url, nextURL);
    EXPECT_EQ(log->asked.front().type, c.type);
    EXPECT_TRUE(log->asked.front().pageInitiated);
    if (c.lands) {
      ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return log->finished.size() == 2; }, 20));
      EXPECT_EQ(log->finished.back(), nextURL);
      EXPECT_EQ(web->title(), "next");
    } else {
      sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
      EXPECT_EQ(web->title(), "");
      EXPECT_EQ(log->finished.size(), 1u);
      EXPECT_TRUE(log->failed.empty());
    }
  }
}

TEST_F(WebKitEngineTest, TypingAfterATapOnAFieldGoesIntoIt) {
  auto window = makeKeyWindow();
  auto web = makeView();
  window->addSubview(web);
  show(*web, "<html><body style='margin:0'><input id=f style='width:200px;height:40px'><p id=p>text</p></body></html>");
  EXPECT_FALSE(web->engine()->tapAt(centreOf(*web, "p")));
  tap(*web, centreOf(*web, "f"));
  ASSERT_TRUE(web->isFirstResponder());
  EXPECT_TRUE(HostInput::commitText("中国"));
  EXPECT_TRUE(HostInput::deleteBackward());
  EXPECT_TRUE(HostInput::commitText("A"));
  EXPECT_TRUE(waitFor(*web, "document.getElementById('f').value", "中A"));
}

TEST_F(WebKitEngineTest, TheWheelAndDragsScrollThePage) {
  auto web = makeView();
  show(*web, "<html><body style='margin:0'><div style='height:3000px'>long</div></body></html>");
  EXPECT_TRUE(web->scrollPage({0, 300}));
  EXPECT_TRUE(waitFor(*web, "String(window.scrollY)", "300"));
  web->engine()->scrollBy({0, -100});
  EXPECT_TRUE(waitFor(*web, "String(window.scrollY)", "200"));
}

TEST_F(WebKitEngineTest, TheBodysTextSizeAdjustZoomsTheTextAsThePhoneDoes) {
  auto web = makeView();
  show(*web, "<html><body style='margin:0'><p id=p style='margin:0'>资讯正文 text</p>"
             "<div id=box style='width:100px;height:50px'></div></body></html>");
  const auto height = [&](const char* id) {
    return std::stod(web->stringByEvaluatingJavaScriptFromString(
        std::string("String(document.getElementById('") + id + "').getBoundingClientRect().height)"));
  };
  const double text = height("p");
  // The script the information page's text-size menu runs.
  web->stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '150%'");
  ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return height("p") > text * 1.3; }, 10)) << height("p");
  EXPECT_EQ(height("box"), 50) << "only the text grows";
  web->stringByEvaluatingJavaScriptFromString("document.body.style.webkitTextSizeAdjust='100%'");
  EXPECT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return height("p") == text; }, 10));
  // A new page starts at its own size.
  web->stringByEvaluatingJavaScriptFromString("document.body.style.webkitTextSizeAdjust='200%'");
  show(*web, "<html><body style='margin:0'><p id=p style='margin:0'>资讯正文 text</p></body></html>");
  EXPECT_EQ(height("p"), text);
}

TEST_F(WebKitEngineTest, ScriptDialogsReachTheView) {
  auto web = makeView();
  std::vector<std::string> alerts;
  web->setScriptAlertHandler([&](const std::string& m) { alerts.push_back(m); });
  web->setScriptConfirmHandler([](const std::string& m) { return m == "sure?"; });
  show(*web, "<html><body></body></html>");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(confirm('sure?'))"), "true");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(confirm('other'))"), "false");
  web->stringByEvaluatingJavaScriptFromString("alert('已提交')");
  EXPECT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return !alerts.empty(); }, 10));
  EXPECT_EQ(alerts, std::vector<std::string>{"已提交"});
}

TEST_F(WebKitEngineTest, WhereTheEngineCannotRunTheViewSaysSoInOneLineAndLoadsFail) {
  struct Case {
    const char* name;
    std::string program;
  } cases[] = {
      {"no engine program", "/nonexistent/qzr-webengine"},
      {"an engine that ends at once", "/bin/false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebKitWebEngine::setProgramPath(c.program);
    auto web = makeView();
    web->loadHTMLString("<html><body>x</body></html>", "file:///");
    ASSERT_TRUE(sys::MainLoop::shared().pumpUntil([&] { return !log->failed.empty(); }, 20));
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->engine()->unavailableReason().empty());
    gfx::RecordingContext drawn;
    web->drawRect(drawn, web->bounds());
    EXPECT_EQ(drawn.texts(), std::vector<std::string>{WebView::unavailableText()});
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "");
  }
}

}  // namespace
