// The real web engine behind ui::WebView (qzr-webengine, WebKitGTK): pages load, run their
// scripts and draw with their style; the page's own navigations go through the delegate; its
// alert and confirm wait for the view's panels; taps, typing and scrolling reach the page;
// without its program the view says so. The engine is contained: it saves no download,
// inherits nothing of the client, ends with all it started, never keeps the client waiting, and
// a dead one is replaced on the next page.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/gfx/recording_context.h"
#include "platform/sys/activity.h"
#include "platform/sys/core_time.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/spawn.h"
#include "platform/ui/application.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/host_input.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "support/busy_core.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

namespace fs = std::filesystem;

class NavigationLog : public WebViewDelegate {
public:
  std::optional<bool> shouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType t) override {
    asked.push_back({r.url, t, r.pageInitiated, r.kind});
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { ++started; }
  void webViewDidFinishLoad(WebView& w) override { finished.push_back(w.request().url); }
  void didFailLoadWithError(WebView&, const WebError& e) override { failed.push_back(e); }
  struct Ask {
    std::string url;
    WebViewNavigationType type;
    bool pageInitiated;
    WebNavigationKind kind;
  };
  std::optional<bool> allow;
  std::vector<Ask> asked;
  int started = 0;
  std::vector<std::string> finished;
  std::vector<WebError> failed;
};

// One application home for the whole run, so one engine serves every test.
const fs::path& runHome() {
  static qzrtest::TempDir home;
  return home.path();
}

// What a process's descriptors point at ("socket:[123]", a path, ...).
std::vector<std::string> descriptorsOf(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link;
    targets.push_back(fs::read_symlink(entry.path(), link).string());
  }
  return targets;
}

// A web server on 127.0.0.1 that answers every request with one fixed answer.
class FixedAnswerServer {
public:
  explicit FixedAnswerServer(std::string answer) : answer_(std::move(answer)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        std::string request;
        char buffer[4096];
        ssize_t n;
        while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buffer, sizeof buffer)) > 0)
          request.append(buffer, static_cast<std::size_t>(n));
        ::write(c, answer_.data(), answer_.size());
        ::close(c);
      }
    });
  }
  ~FixedAnswerServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
  std::string answer_;
  int fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port_ = 0;
  std::thread thread_;
};

class WebKitEngineTest : public qzrtest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    sys::Home::setRoot(runHome());
    WebKitWebEngine::setProgramPath({});
    WebView::setDefaultEngineFactory(WebKitWebEngine::factory());
    window_ = makeKeyWindow();
  }
  void TearDown() override {
    WebKitWebEngine::setProgramPath({});
    WebKitWebEngine::setAnswerDeadline(0);
    window_.reset();
    sys::Home::setRoot({});
    UiTest::TearDown();
  }

  // A web view on screen (in the key window), with a fresh navigation log as its delegate.
  std::shared_ptr<WebView> makeView(gfx::Rect frame = {0, 0, 320, 480}) {
    auto web = std::make_shared<WebView>(frame);
    window_->addSubview(web);
    web->layoutSubviews();
    log = std::make_shared<NavigationLog>();
    web->setDelegate(log);
    return web;
  }
  bool askedAbout(WebNavigationKind kind) {
    for (const auto& a : log->asked)
      if (a.kind == kind) return true;
    return false;
  }
  // Loads `html` and waits for the engine to finish it.
  void show(WebView& web, const std::string& html, const std::string& base = "file:///") {
    const std::size_t before = log->finished.size();
    web.loadHTMLString(html, base);
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return log->finished.size() > before || !log->failed.empty(); }, qzrtest::kPatience))
        << "the page did not load";
    ASSERT_TRUE(log->failed.empty()) << log->failed.front().description;
  }
  // A view in its own container on screen, showing `html`.
  std::shared_ptr<WebView> pageIn(std::shared_ptr<View>& container, const std::string& html) {
    container = std::make_shared<View>(gfx::Rect{0, 0, 320, 480});
    window_->addSubview(container);
    auto web = std::make_shared<WebView>(gfx::Rect{0, 0, 320, 480});
    container->addSubview(web);
    web->layoutSubviews();
    log = std::make_shared<NavigationLog>();
    web->setDelegate(log);
    show(*web, html);
    return web;
  }
  // The centre of an element of the page, in the view's points.
  gfx::Point centreOf(WebView& web, const std::string& id) {
    std::string r;
    qzrtest::pumpUntil(
        [&] {
          r = web.stringByEvaluatingJavaScriptFromString("(function(){var r=document.getElementById('" + id +
                                                         "').getBoundingClientRect();"
                                                         "return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
          return !r.empty();
        },
        qzrtest::kPatience);
    const auto comma = r.find(',');
    if (comma == std::string::npos) return {};
    return {std::stod(r.substr(0, comma)), std::stod(r.substr(comma + 1))};
  }
  bool waitFor(WebView& web, const std::string& script, const std::string& value) {
    return qzrtest::pumpUntil([&] { return web.stringByEvaluatingJavaScriptFromString(script) == value; }, qzrtest::kPatience);
  }
  // A finger's tap at a point of the page (the view must be in the key window).
  void tap(WebView& web, gfx::Point p) { EXPECT_TRUE(EventInjector::tapPoint(web.window()->convertToScreen(web.convertPointTo(p, nullptr)))); }

  std::shared_ptr<NavigationLog> log;
  std::shared_ptr<Window> window_;
};

TEST_F(WebKitEngineTest, APageRunsItsScriptAndIsDrawnWithItsStyleAtTheDeviceScale) {
  auto web = makeView();
  show(*web,
       "<html><head><title>行情 Quotes</title><style>body{margin:0;background:#fff8e0}"
       "h1{margin:0;height:60px;background:#c00000;color:#fff}</style></head>"
       "<body><h1>标题</h1><p id=o></p><script>document.getElementById('o').textContent='ran '+(1+2);</script></body></html>");
  EXPECT_EQ(web->title(), "行情 Quotes");
  EXPECT_TRUE(waitFor(*web, "document.getElementById('o').textContent", "ran 3"));
  EXPECT_TRUE(waitFor(*web, "6*7", "42"));
  EXPECT_TRUE(waitFor(*web, "String(undefined === void 0)", "true"));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("undefined"), "");
  // A script that keeps the page busy for a while: the quick call gives it up, a caller that
  // waits (the layout audit reading the page's texts) gets its answer, after the first one
  // has run; a quick script is answered alike to both.
  const std::string busy = "(function(){var t=Date.now();while(Date.now()-t<400){}return 'done';})()";
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(busy), "");
  EXPECT_EQ(web->engine()->evaluateScriptWaiting(busy, qzrtest::kPatience), "done");
  EXPECT_EQ(web->engine()->evaluateScriptWaiting("6*7", qzrtest::kPatience), "42");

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

// The answer to a quick script may be back before its caller begins to wait for it: it is that
// caller's answer all the same, call after call. A script that runs a while is answered while
// its caller waits.
TEST_F(WebKitEngineTest, AScriptsAnswerBackBeforeItsCallerWaitsIsTheCallersAllTheSame) {
  auto web = makeView();
  show(*web, "<html><body><p>x</p></body></html>");
  for (int call = 1; call <= 40; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    ASSERT_EQ(web->engine()->evaluateScriptWaiting(std::to_string(call) + "*2", qzrtest::kPatience), std::to_string(call * 2));
  }
  EXPECT_EQ(web->engine()->evaluateScriptWaiting("(function(){var t=Date.now();while(Date.now()-t<300){}return 'late';})()",
                                                 qzrtest::kPatience),
            "late");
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
  ASSERT_TRUE(waitFor(*web, "go(),'started'", "started"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return web->needsDisplay(); }, qzrtest::kPatience));
  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_TRUE(qzrtest::pumpUntil(
      [&] {
        gfx::ImagePtr now = engine->snapshot();
        return now && now->pixel(20, 20).b > 0.9 && now->pixel(20, 20).r < 0.1;
      },
      qzrtest::kPatience));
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
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->asked.empty(); }, qzrtest::kPatience));
    EXPECT_EQ(log->asked.front().url, nextURL);
    EXPECT_EQ(log->asked.front().type, c.type);
    EXPECT_TRUE(log->asked.front().pageInitiated);
    if (c.lands) {
      ASSERT_TRUE(qzrtest::pumpUntil([&] { return log->finished.size() == 2; }, qzrtest::kPatience));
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
  // The page answers whether a tap focused a field as an event, so a busy page costs the main
  // thread nothing: a tap on the text leaves the view as it was, one on the field makes it
  // take the keys.
  tap(*web, centreOf(*web, "p"));
  EXPECT_TRUE(waitFor(*web, "String(document.activeElement===document.body)", "true"));
  sys::MainLoop::shared().pumpUntil([] { return false; }, 0.3);
  EXPECT_FALSE(web->isFirstResponder());
  tap(*web, centreOf(*web, "f"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return web->isFirstResponder(); }, qzrtest::kPatience));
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
    std::string r;
    qzrtest::pumpUntil(
        [&] {
          r = web->stringByEvaluatingJavaScriptFromString(std::string("String(document.getElementById('") + id +
                                                          "').getBoundingClientRect().height)");
          return !r.empty();
        },
        qzrtest::kPatience);
    return r.empty() ? -1.0 : std::stod(r);
  };
  const double text = height("p");
  // The script the information page's text-size menu runs.
  web->stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '150%'");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return height("p") > text * 1.3; }, qzrtest::kPatience)) << height("p");
  EXPECT_EQ(height("box"), 50) << "only the text grows";
  web->stringByEvaluatingJavaScriptFromString("document.body.style.webkitTextSizeAdjust='100%'");
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return height("p") == text; }, qzrtest::kPatience));
  // A new page starts at its own size.
  web->stringByEvaluatingJavaScriptFromString("document.body.style.webkitTextSizeAdjust='200%'");
  show(*web, "<html><body style='margin:0'><p id=p style='margin:0'>资讯正文 text</p></body></html>");
  EXPECT_EQ(height("p"), text);
}

// A page's alert and confirm reach the view's panels, and the page waits at each until the
// client is done with it (the customer closed the alert, answered the question), while the
// client goes on; a dialog the client drops unanswered lets the page go on, a confirm as no.
TEST_F(WebKitEngineTest, ScriptDialogsReachTheViewAndThePageWaitsForTheAnswer) {
  auto web = makeView();
  std::vector<std::string> alerts;
  web->setScriptAlertHandler([&](const std::string& m) { alerts.push_back(m); });
  web->setScriptConfirmHandler([](const std::string& m) { return m == "sure?"; });
  show(*web, "<html><body></body></html>");
  web->stringByEvaluatingJavaScriptFromString("window.a=String(confirm('sure?'))");
  EXPECT_TRUE(waitFor(*web, "window.a", "true"));
  web->stringByEvaluatingJavaScriptFromString("window.b=String(confirm('other'))");
  EXPECT_TRUE(waitFor(*web, "window.b", "false"));
  web->stringByEvaluatingJavaScriptFromString("alert('已提交')");
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return !alerts.empty(); }, qzrtest::kPatience));
  EXPECT_EQ(alerts, std::vector<std::string>{"已提交"});

  // Panels the customer answers later.
  std::vector<std::string> shown;
  std::function<void()> close;
  std::function<void(bool)> answer;
  web->setScriptPanel([&](WebView&, const ScriptDialog& dialog, std::function<void(bool)> a) -> std::function<void()> {
    shown.push_back(dialog.message);
    if (dialog.kind == ScriptDialog::Kind::Alert)
      close = [a] { a(true); };
    else
      answer = std::move(a);
    return [] {};
  });
  web->stringByEvaluatingJavaScriptFromString(
      "setTimeout(function(){alert('一');window.c=String(confirm('二'))},0)");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !shown.empty(); }, qzrtest::kPatience)) << "no alert came";
  sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
  EXPECT_EQ(shown, std::vector<std::string>{"一"}) << "the page went on past its alert before it was closed";
  close();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return shown.size() == 2; }, qzrtest::kPatience)) << "no question came";
  EXPECT_EQ(shown.back(), "二");
  sys::MainLoop::shared().pumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(window.c)"), "") << "the page answered while it waits";
  answer(true);
  EXPECT_TRUE(waitFor(*web, "window.c", "true"));

  // Dropped unanswered: the page goes on.
  web->setScriptPanel([](WebView&, const ScriptDialog&, std::function<void(bool)>) { return [] {}; });
  web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){alert('x');window.d=String(confirm('y'))},0)");
  EXPECT_TRUE(waitFor(*web, "window.d", "false"));
}

// A dialog comes with the frame that opened it as the engine knows it: the page's main frame,
// or a frame of another origin within it, whatever the page says of itself; and a window a
// frame has left (its alert kept by the page that made it) cannot speak for the page the frame
// shows since.
TEST_F(WebKitEngineTest, AScriptDialogNamesTheFrameThatOpenedIt) {
  qzrtest::LocalHttpServer server(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(server.listening());
  const std::string other = "http://localhost:" + std::to_string(server.port());
  qzrtest::LocalHttpServer::Answer html;
  html.headers = {"Content-Type: text/html; charset=utf-8"};
  html.body = "<!doctype html><title>main</title><body>main<iframe id=f></iframe></body>";
  server.answer("/main.htm", html);
  html.body = "<!doctype html><title>frame</title><body>frame<script>window.say=function(m){alert(m)}</script></body>";
  server.answer("/frame.htm", html);

  auto web = makeView();
  std::vector<ScriptDialog> dialogs;
  web->setScriptPanel([&](WebView&, const ScriptDialog& d, std::function<void(bool)> answer) -> std::function<void()> {
    dialogs.push_back(d);
    answer(true);
    return nullptr;
  });
  web->loadRequest(server.url("/main.htm"));
  ASSERT_TRUE(waitFor(*web, "document.title", "main"));
  const std::string mainURL = server.url("/main.htm");

  // The main frame, though the page calls itself another.
  web->stringByEvaluatingJavaScriptFromString("history.replaceState(null,'','/other.htm');document.title='系统';"
                                              "setTimeout(function(){alert('主页面')},0)");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !dialogs.empty(); }, qzrtest::kPatience)) << "no dialog came";
  EXPECT_EQ(dialogs.back().message, "主页面");
  EXPECT_EQ(dialogs.back().frameURL, server.url("/other.htm")) << "the address the engine holds for the frame";
  EXPECT_TRUE(dialogs.back().mainFrame);

  // The frame's first window, kept by the page, then the frame shows a page of another origin.
  web->stringByEvaluatingJavaScriptFromString("window.kept=document.getElementById('f').contentWindow.alert;"
                                              "document.getElementById('f').src='" + other + "/frame.htm'");
  ASSERT_TRUE(waitFor(*web, "(function(){try{return String(frames[0].location.href)}catch(e){return 'moved'}})()", "moved"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return server.hits("/frame.htm") > 0; }, qzrtest::kPatience));
  const std::size_t before = dialogs.size();
  web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){try{window.kept('旧窗口')}catch(e){};alert('之后')},300)");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return dialogs.size() > before && dialogs.back().message == "之后"; }, qzrtest::kPatience));
  for (std::size_t i = before; i < dialogs.size(); ++i) {
    if (dialogs[i].message != "旧窗口") continue;
    EXPECT_NE(dialogs[i].frameURL, other + "/frame.htm") << "a window the frame left spoke for the page it shows";
  }
  EXPECT_TRUE(dialogs.back().mainFrame);

  // The frame's own page: its dialog names it, not the page it lies in.
  html.body = "<!doctype html><title>frame</title><body>frame<script>setTimeout(function(){alert('框架')},0)</script></body>";
  server.answer("/frame2.htm", html);
  web->stringByEvaluatingJavaScriptFromString("document.getElementById('f').src='" + other + "/frame2.htm'");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return dialogs.back().message == "框架"; }, qzrtest::kPatience)) << "the frame's alert never came";
  EXPECT_EQ(dialogs.back().frameURL, other + "/frame2.htm");
  EXPECT_FALSE(dialogs.back().mainFrame);
}

// A page whose script asks in a loop never lets a load in by itself: leaving it for a load of
// the view's own (back in its history, another address of its site or of another, HTML text)
// still brings that page, without one more box of the page it left; the page left with a
// single question answered goes as ever, and the new page runs.
TEST_F(WebKitEngineTest, APageThatAsksInALoopIsLeftForTheViewsOwnLoad) {
  qzrtest::LocalHttpServer server(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(server.listening());
  qzrtest::LocalHttpServer::Answer html;
  html.headers = {"Content-Type: text/html; charset=utf-8"};
  html.body = "<!doctype html><title>a</title><body>a</body>";
  server.answer("/a.htm", html);
  html.body = "<!doctype html><title>loop</title><body>loop<script>"
              "setTimeout(function(){for(var i=0;;++i)confirm('第'+i)},0)</script></body>";
  server.answer("/loop.htm", html);
  html.body = "<!doctype html><title>once</title><body>once<script>setTimeout(function(){alert('一次')},0)</script></body>";
  server.answer("/once.htm", html);
  const std::string a = server.url("/a.htm");
  const std::string otherSite = "http://localhost:" + std::to_string(server.port());
  struct Case {
    const char* what;
    std::string asking;  // the page that asks
    std::function<void(WebView&)> leave;
    std::string arrives;  // the address the view shows after
  } cases[] = {
      {"back in its history", server.url("/loop.htm"), [](WebView& w) { w.goBack(); }, a},
      {"another address of its site", server.url("/loop.htm"), [&](WebView& w) { w.loadRequest(a); }, a},
      {"back from another site", otherSite + "/loop.htm", [](WebView& w) { w.goBack(); }, a},
      {"HTML text", server.url("/loop.htm"), [](WebView& w) { w.loadHTMLString("<title>html</title>x", "file:///"); },
       "file:///"},
      {"a page that asked once", server.url("/once.htm"), [](WebView& w) { w.goBack(); }, a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto web = makeView();
    std::vector<std::string> shown;
    std::vector<std::function<void(bool)>> answers;
    web->setScriptPanel([&](WebView&, const ScriptDialog& d, std::function<void(bool)> answer) -> std::function<void()> {
      shown.push_back(d.message);
      answers.push_back(std::move(answer));
      return [] {};
    });
    web->loadRequest(a);
    // Loaded whole, so the page that asks is a page of its own to go back from.
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return web->hasCommittedPage() && !web->isLoading(); }, qzrtest::kPatience));
    web->loadRequest(c.asking);
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !shown.empty(); }, qzrtest::kPatience)) << "the page never asked";
    ASSERT_TRUE(web->canGoBack());
    answers.back()(true);  // the customer answers once; a looping page asks again
    const std::size_t asked = shown.size();
    c.leave(*web);
    EXPECT_TRUE(qzrtest::pumpUntil(
        [&] { return !web->isLoading() && web->committedRequest().url.rfind(c.arrives, 0) == 0; }, qzrtest::kPatience))
        << "the view shows " << web->committedRequest().url << (web->isLoading() ? ", loading" : "");
    const std::size_t extra = shown.size() - asked;
    EXPECT_LE(extra, 1u) << "the page left kept showing boxes";
    for (auto& answer : answers) answer(false);
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return web->stringByEvaluatingJavaScriptFromString("String(1+1)") == "2"; },
                                   qzrtest::kPatience))
        << "the page it came to does not run";
    EXPECT_EQ(web->engine()->unavailableReason(), "") << "the view says " << web->engine()->unavailableReason();
    web->removeFromSuperview();
  }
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
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->failed.empty(); }, qzrtest::kPatience));
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->engine()->unavailableReason().empty());
    gfx::RecordingContext drawn;
    web->drawRect(drawn, web->bounds());
    EXPECT_EQ(drawn.texts(), std::vector<std::string>{WebView::unavailableText()});
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "");
  }
}

// Names of files below `root` (all of them, or the top level only), for finding new ones.
std::set<std::string> filesIn(const fs::path& root, bool recursive) {
  std::set<std::string> names;
  std::error_code ec;
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      names.insert(it->path().string());
  } else {
    for (const auto& entry : fs::directory_iterator(root, ec)) names.insert(entry.path().string());
  }
  return names;
}

TEST_F(WebKitEngineTest, DownloadsOfEveryKindSaveNothingAnywhereAndTheDelegateHearsOfThem) {
  FixedAnswerServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Disposition: attachment; filename=\"pwned2.sh\"\r\nContent-Length: 11\r\nConnection: close\r\n\r\necho pwned\n");
  const auto link = [](const std::string& href, const std::string& name) {
    return "var a=document.createElement('a');a.href=" + href + ";a.download='" + name +
           "';a.textContent='x';document.body.appendChild(a);a.click();";
  };
  struct Case {
    const char* name;
    std::string script;
    bool heard;  // the delegate is asked with the kind download
  } cases[] = {
      {"data: link", link("'data:text/plain,pwned1'", "pwned1.txt"), true},
      {"blob: link", link("URL.createObjectURL(new Blob(['pwned5'],{type:'text/plain'}))", "pwned5.txt"), true},
      {"http: link", link("'" + server.url("/pwned2.sh") + "'", "pwned2.sh"), true},
      {"http: attachment opened as a page", "location.href='" + server.url("/pwned3.sh") + "'", false},
  };
  const char* userHome = std::getenv("HOME");
  const std::vector<std::pair<fs::path, bool>> places{
      {runHome(), true}, {fs::current_path(), false}, {fs::temp_directory_path(), false},
      {userHome ? fs::path(userHome) : fs::path("/root"), false},
      {userHome ? fs::path(userHome) / "Downloads" : fs::path("/root/Downloads"), false}};
  std::vector<std::set<std::string>> before;
  for (const auto& [place, recursive] : places) before.push_back(filesIn(place, recursive));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, "<html><head><title>hostile</title></head><body></body></html>");
    log->asked.clear();
    web->stringByEvaluatingJavaScriptFromString(c.script);
    if (c.heard) {
      ASSERT_TRUE(qzrtest::pumpUntil([&] { return askedAbout(WebNavigationKind::Download); }, qzrtest::kPatience));
      EXPECT_TRUE(log->asked.front().pageInitiated);
    } else {
      ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->asked.empty(); }, qzrtest::kPatience));
    }
    // Whatever the delegate said (it said nothing, which allows a page), the page stays.
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return !web->isLoading(); }, qzrtest::kPatience));
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(web->title(), "hostile");
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    for (const auto& name : filesIn(places[i].first, places[i].second)) {
      if (before[i].count(name)) continue;
      EXPECT_EQ(name.find("pwned"), std::string::npos) << "a page saved " << name;
    }
  }
}

TEST_F(WebKitEngineTest, DataAndBlobNavigationsAreAskedOfTheDelegateAndARefusalKeepsThePage) {
  struct Case {
    const char* name;
    const char* script;
    const char* scheme;
  } cases[] = {
      {"data:", "location.href='data:text/html,<title>data</title>'", "data:"},
      {"blob:", "location.href=URL.createObjectURL(new Blob(['<title>blob</title>'],{type:'text/html'}))", "blob:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, "<html><head><title>kept</title></head><body></body></html>");
    log->asked.clear();
    log->allow = false;
    web->stringByEvaluatingJavaScriptFromString(c.script);
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->asked.empty(); }, qzrtest::kPatience));
    EXPECT_EQ(log->asked.front().url.rfind(c.scheme, 0), 0u) << log->asked.front().url;
    EXPECT_EQ(log->asked.front().kind, WebNavigationKind::Page);
    EXPECT_TRUE(log->asked.front().pageInitiated);
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(web->title(), "kept");
  }
}

TEST_F(WebKitEngineTest, NewWindowsAreAskedOfTheDelegateAndOpenInTheView) {
  qzrtest::TempDir dir;
  const auto next = dir.path() / "next.html";
  std::ofstream(next) << "<html><head><title>next</title></head><body>next page</body></html>";
  const std::string nextURL = "file://" + next.string();
  struct Case {
    const char* name;
    std::string page;
    std::optional<bool> allow;
  } cases[] = {
      {"target=_blank, allowed", "<a id=t href='" + nextURL + "' target=_blank style='display:block;height:80px'>next</a>", std::nullopt},
      {"window.open, allowed", "<button id=t onclick=\"window.open('" + nextURL + "')\" style='display:block;height:80px'>open</button>",
       std::nullopt},
      {"target=_blank, refused", "<a id=t href='" + nextURL + "' target=_blank style='display:block;height:80px'>next</a>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, "<html><head><title>first</title></head><body style='margin:0'>" + c.page + "</body></html>");
    log->asked.clear();
    log->allow = c.allow;
    tap(*web, centreOf(*web, "t"));
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->asked.empty(); }, qzrtest::kPatience));
    EXPECT_EQ(log->asked.front().url, nextURL);
    EXPECT_EQ(log->asked.front().kind, WebNavigationKind::NewWindow);
    if (c.allow.value_or(true)) {
      ASSERT_TRUE(qzrtest::pumpUntil([&] { return log->finished.size() == 2; }, qzrtest::kPatience));
      EXPECT_EQ(web->title(), "next");
      EXPECT_TRUE(web->canGoBack());
    } else {
      sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
      EXPECT_EQ(web->title(), "first");
    }
    EXPECT_FALSE(web->isLoading());
  }
}

TEST_F(WebKitEngineTest, TheEngineHoldsNoDescriptorOfTheClientAndAnEnvironmentOfItsOwn) {
  WebKitWebEngine::endProcess();
  // A socket and a file the client opened carelessly (inheritable), open while it starts.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const fs::path clientFile = runHome() / "client-file";
  const int file = ::open(clientFile.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(file, 0);
  ::setenv("QZR_CLIENT_ONLY", "secret", 1);

  auto web = makeView();
  show(*web, "<html><body>a page: the web and network processes run</body></html>");
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  ::unsetenv("QZR_CLIENT_ONLY");

  std::set<std::string> clientSockets;
  for (const auto& target : descriptorsOf(::getpid()))
    if (target.rfind("socket:", 0) == 0) clientSockets.insert(target);
  const auto group = sys::processesOfGroup(engine);
  EXPECT_GE(group.size(), 3u) << "the engine, its display and WebKit's processes";
  for (pid_t pid : group) {
    SCOPED_TRACE("process " + std::to_string(pid));
    for (const auto& target : descriptorsOf(pid)) {
      EXPECT_EQ(clientSockets.count(target), 0u) << target;
      EXPECT_NE(target, clientFile.string());
    }
  }
  // The engine's channel is its descriptor 3.
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(engine) + "/fd/3", ec).string().rfind("socket:", 0), 0u);

  std::ifstream environ("/proc/" + std::to_string(engine) + "/environ");
  std::string entry;
  std::map<std::string, std::string> env;
  while (std::getline(environ, entry, '\0')) env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
  EXPECT_EQ(env.count("QZR_CLIENT_ONLY"), 0u);
  for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(env.count(name), 1u);
    EXPECT_EQ(env[name].rfind(runHome().string(), 0), 0u) << env[name];
  }
  struct stat home {};
  ASSERT_EQ(::stat(env["HOME"].c_str(), &home), 0);
  EXPECT_EQ(home.st_mode & 0777, 0700u);
  struct stat tmp {};
  ASSERT_EQ(::stat(env["TMPDIR"].c_str(), &tmp), 0);
  EXPECT_EQ(tmp.st_mode & 0777, 0700u);
  ::close(file);
  ::close(listener);
}

// The addresses a process's Unix sockets are bound to, from /proc/net/unix ("@name" for
// Linux's abstract ones, a path for a socket file).
std::vector<std::string> unixSocketAddressesOf(pid_t pid) {
  std::set<std::string> inodes;
  for (const auto& target : descriptorsOf(pid))
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  std::vector<std::string> addresses;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, address;
    fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> address;
    if (!address.empty() && inodes.count(inode)) addresses.push_back(address);
  }
  return addresses;
}

// The engine's own display, started where there is none, listens on an abstract socket and
// makes no socket file: the engine's group is killed at its end (by the engine, or the
// client, SIGKILL), and a socket file would stay in /tmp/.X11-unix after every engine. Pages
// are drawn on that display all the same.
TEST_F(WebKitEngineTest, TheEnginesOwnDisplayLeavesNoSocketFileBehind) {
  WebKitWebEngine::endProcess();
  // The client hands the engine its DISPLAY when it has one.
  struct NoDisplay {
    const char* given = std::getenv("DISPLAY");
    std::optional<std::string> display = given ? std::optional<std::string>(given) : std::nullopt;
    NoDisplay() { ::unsetenv("DISPLAY"); }
    ~NoDisplay() {
      if (display) ::setenv("DISPLAY", display->c_str(), 1);
    }
  } noDisplay;
  auto web = makeView();
  show(*web, "<html><body style='background:#0a0'>a page on the engine's own display</body></html>");
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  pid_t display = 0;
  std::string group;
  for (pid_t pid : sys::processesOfGroup(engine)) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    if (name == "Xvfb") display = pid;
    group += " " + std::to_string(pid) + " " + name;
  }
  ASSERT_GT(display, 0) << "the engine's own display among its group:" << group;
  const auto addresses = unixSocketAddressesOf(display);
  std::string listed;
  for (const auto& a : addresses) listed += " " + a;
  EXPECT_TRUE(std::any_of(addresses.begin(), addresses.end(),
                          [](const std::string& a) { return a.rfind("@/tmp/.X11-unix/X", 0) == 0; }))
      << "the display listens on an abstract socket; bound:" << listed;
  for (const auto& a : addresses) EXPECT_EQ(a.front(), '@') << "a socket file the display would leave: " << a;
}

// A process's state letter ('T': stopped; '?' when it is gone).
char stateOf(pid_t pid) {
  std::string line;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

bool gone(pid_t pid) {
  const char state = stateOf(pid);
  return state == '?' || state == 'Z' || state == 'X';
}

// The one line a view draws in place of its page ("" while it draws its page or nothing).
std::string drawnLine(WebView& web) {
  gfx::RecordingContext drawn;
  web.drawRect(drawn, web.bounds());
  const auto texts = drawn.texts();
  return texts.empty() ? std::string() : texts.front();
}

// The watch's bound, in answer limits of real time, on ending a page that stopped answering,
// however loaded the machine: it asks a busy page within two looks (each half the limit) and
// ends it once the answer is three limits late.
constexpr double kLimitsToEnd = 4;

// What ending a page takes besides, in seconds: WebKit ends its process, and the engine and
// then the client hear of it.
constexpr double kEndingTakes = 3;

// What a failing wait on a page's web process says of it.
std::string describePage(WebView& web, pid_t process) {
  std::ostringstream text;
  text << "the view draws \"" << drawnLine(web) << "\"; its web process " << process << " is in state '" << stateOf(process)
       << "'";
  if (const auto main = sys::coreTimesOf(process)) {
    const auto all = sys::processRunningTime(process);
    text << ", its main thread " << std::chrono::duration<double>(main->running).count() << " s on a core and "
         << std::chrono::duration<double>(main->waiting).count() << " s waiting for one, all its threads "
         << (all ? std::chrono::duration<double>(*all).count() : 0) << " s on a core";
  }
  return text.str();
}

// The page's web process. It names itself as the page is made, before its load ends, so a
// page that has loaded is known at once, or within the time news from the engine takes.
pid_t pageProcessOf(WebView& web) {
  auto* engine = dynamic_cast<WebKitWebEngine*>(web.engine());
  if (!engine || !qzrtest::pumpUntil([&] { return engine->pageProcessId() != 0; }, kEndingTakes)) return 0;
  return engine->pageProcessId();
}

// Pumps until the page's `script` answers `value` (asked at most every 0.1 s, so a busy page
// does not pile questions up): false when the page can no longer be shown first, or the time
// is up.
bool pageAnswers(WebView& web, const std::string& script, const std::string& value, double seconds = qzrtest::kPatience) {
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  bool answered = false;
  qzrtest::pumpUntil(
      [&] {
        if (!web.engine()->unavailableReason().empty()) return true;
        if (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(100)) return false;
        last = std::chrono::steady_clock::now();
        return answered = web.stringByEvaluatingJavaScriptFromString(script) == value;
      },
      seconds);
  return answered;
}

// The cap on real time of a wait bounded by a process's own time, which a loaded machine
// stretches without end: only a machine that gives the process almost nothing reaches it.
constexpr double kOwnTimeCap = 10 * qzrtest::kPatience;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits until the view's page says it cannot be shown, which the watch must bring about within
// `limits` answer limits of real time (and the ending's own time): a watch that fails to end
// the page fails the wait as soon as that bound has passed.
::testing::AssertionResult pageEndsWithin(WebView& web, pid_t process, double limit, double limits = kLimitsToEnd) {
  const auto started = std::chrono::steady_clock::now();
  const double bound = limits * limit + kEndingTakes;
  if (qzrtest::pumpUntil([&] { return !web.engine()->unavailableReason().empty(); }, bound))
    return ::testing::AssertionSuccess() << "ended after " << secondsSince(started) << " s";
  return ::testing::AssertionFailure() << "waited " << bound << " s for the page to say it cannot be shown (" << limits
                                       << " times its answer limit of " << limit << " s, and " << kEndingTakes
                                       << " s to end it); " << describePage(web, process);
}

// Pumps while the page stays shown, until a watch that asked it would certainly have ended it:
// the page has had, since now, `askedWithin` limits for the watch to ask it and the limit
// after on its own time (on a stopwatch that leaves out at least what the watch's does), or
// the watch's bound of real time has passed. True when the page is still shown then.
bool stillShownPastTheWatch(WebView& web, pid_t process, double limit, double askedWithin) {
  sys::LoadFreeStopwatch own;
  own.start({{process, 0}, {WebKitWebEngine::processId(), 0}});
  const auto started = std::chrono::steady_clock::now();
  const double ownBound = (askedWithin + 1) * limit + 1, realBound = (askedWithin + 3) * limit + kEndingTakes;
  qzrtest::pumpUntil(
      [&] {
        return !web.engine()->unavailableReason().empty() || std::chrono::duration<double>(own.elapsed()).count() > ownBound ||
               secondsSince(started) > realBound;
      },
      realBound + 1);
  return web.engine()->unavailableReason().empty();
}

TEST_F(WebKitEngineTest, APageWhoseWebProcessDiesStopsOrLoopsSaysSoAndTheNextLoadWorks) {
  struct Case {
    const char* name;
    int signal;  // 0: the page loops in a script
    std::string line;
  };
  // Ended by the watch, stopped or looping, it did not answer; killed by another, it stopped.
  const Case cases[] = {{"killed", SIGKILL, WebView::pageEndedText()},
                        {"stopped", SIGSTOP, WebView::pageHungText()},
                        {"looping", 0, WebView::pageHungText()}};
  // The engine starts with the shorter limit.
  constexpr double kLimit = 3;
  WebKitWebEngine::setAnswerDeadline(kLimit);
  WebKitWebEngine::endProcess();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, "<html><head><title>one</title></head><body style='background:#00ff00'>one</body></html>");
    const pid_t engine = WebKitWebEngine::processId();
    ASSERT_GT(engine, 0);
    const pid_t page = pageProcessOf(*web);
    ASSERT_GT(page, 0) << "the page's web process never named itself";
    if (c.signal) ::kill(page, c.signal);
    else web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){for(;;){}},0)");
    // The page says it cannot be shown; the engine runs on.
    ASSERT_TRUE(pageEndsWithin(*web, page, kLimit));
    EXPECT_EQ(drawnLine(*web), c.line) << "the view draws \"" << drawnLine(*web) << "\"";
    EXPECT_EQ(WebKitWebEngine::processId(), engine);
    EXPECT_FALSE(web->engine()->hasEnded());
    // The next load gets a web process of its own and is drawn.
    show(*web, "<html><head><title>two</title></head><body>two</body></html>");
    EXPECT_EQ(web->title(), "two");
    EXPECT_TRUE(waitFor(*web, "6*7", "42"));
    EXPECT_TRUE(web->engine()->unavailableReason().empty());
    EXPECT_EQ(WebKitWebEngine::processId(), engine);
    // The process ended is gone, a stopped one too.
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return gone(page); })) << "web process " << page << " in state '" << stateOf(page) << "'";
    web->removeFromSuperview();
  }
  WebKitWebEngine::setAnswerDeadline(0);
  WebKitWebEngine::endProcess();
}

// What the engine keeps under the home (its HOME, caches, temporary folders) is the user's
// alone at every level, also what an older run left open to others.
TEST_F(WebKitEngineTest, TheEnginesFilesAreTheUsersAlone) {
  WebKitWebEngine::endProcess();
  const fs::path engineFolder = runHome() / "Library/WebEngine";
  const fs::path old = engineFolder / "home/.cache/left-open";
  fs::create_directories(old);
  std::ofstream(old / "file") << "x";
  ::chmod(old.c_str(), 0755);
  ::chmod((old / "file").c_str(), 0644);
  ::chmod((engineFolder / "home/.cache").c_str(), 0755);
  auto web = makeView();
  show(*web, "<html><head><style>body{background:linear-gradient(#fff,#00f)}</style></head><body>x</body></html>");
  ASSERT_NE(dynamic_cast<WebKitWebEngine*>(web->engine())->snapshot(), nullptr);
  std::vector<std::string> open;
  auto check = [&](const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    if ((st.st_mode & 077) != 0) open.push_back(path.string());
  };
  check(engineFolder);
  std::size_t seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(engineFolder, fs::directory_options::skip_permission_denied)) {
    check(entry.path());
    ++seen;
  }
  EXPECT_GT(seen, 5u);
  EXPECT_TRUE(open.empty()) << open.size() << " open to others, first " << open.front();
  web->removeFromSuperview();
}

TEST_F(WebKitEngineTest, AnEngineThatStopsAnsweringOrDiesIsEndedReportedAndReplacedOnTheNextPage) {
  struct Case {
    const char* name;
    int signal;
  } cases[] = {{"stopped", SIGSTOP}, {"killed", SIGKILL}};
  WebKitWebEngine::setAnswerDeadline(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, "<html><head><title>one</title></head><body>one</body></html>");
    const pid_t engine = WebKitWebEngine::processId();
    ASSERT_GT(engine, 0);
    ::kill(-engine, c.signal);
    // The client does not wait for a stopped engine: a script gets nothing back, a draw
    // draws what it has; the answer that never comes ends the engine at its deadline.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("6*7"), "");
    gfx::RecordingContext drawn;
    web->drawRect(drawn, web->bounds());
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return web->engine()->hasEnded(); }, qzrtest::kPatience));
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return sys::processesOfGroup(engine).empty(); }, qzrtest::kPatience));
    gfx::RecordingContext failed;
    web->drawRect(failed, web->bounds());
    EXPECT_EQ(failed.texts(), std::vector<std::string>{WebView::endedText()});
    // The next page starts a new engine.
    show(*web, "<html><head><title>two</title></head><body>two</body></html>");
    EXPECT_EQ(web->title(), "two");
    EXPECT_NE(WebKitWebEngine::processId(), engine);
  }
}

// What becomes a page of the view and what does not, on a site of another's: every load ends
// (the view stops loading, nothing stays in flight), the history holds the pages a person goes
// back through (an anchor, a redirect, a page that hands over to another while it loads make
// none of their own), and one step back reaches the page before.
TEST_F(WebKitEngineTest, EveryLoadEndsAndTheHistoryHoldsOnlyThePagesAPersonGoesBackThrough) {
  // A browser opens connections ahead of its requests: each is served on its own.
  qzrtest::LocalHttpServer site(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  qzrtest::LocalHttpServer holding(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(site.listening() && holding.listening());
  const auto html = [](const std::string& body) {
    qzrtest::LocalHttpServer::Answer a;
    a.headers = {"Content-Type: text/html; charset=utf-8"};
    a.body = "<!doctype html><html><body style='margin:0'>" + body + "</body></html>";
    return a;
  };
  const std::string link = "style='display:block;height:48px'";
  site.answer("/p.htm", html("<title>P</title>p"));
  site.answer("/a.htm", html("<title>A</title><a id=anchor href='#part' " + link + ">part</a><a id=b href='/b.htm' " + link +
                             ">b</a><a id=r href='/r' " + link + ">r</a><a id=hands href='/hands.htm' " + link +
                             ">hands</a><p id=part style='margin-top:1600px'>part</p>"));
  site.answer("/b.htm", html("<title>B</title>b"));
  // Hands over to B while it loads: a redirect of its own.
  site.answer("/hands.htm", html("<title>H</title><script>location.href='/b.htm'</script>"));
  qzrtest::LocalHttpServer::Answer redirect;
  redirect.status = 302;
  redirect.headers = {"Location: /b.htm"};
  site.answer("/r", redirect);
  qzrtest::LocalHttpServer::Answer never;
  never.silent = true;
  holding.answer("/held", never);

  const auto path = [](const WebView& web) {
    const std::string url = web.committedRequest().url;
    const auto slash = url.find('/', url.find("//") + 2);
    return slash == std::string::npos ? url : url.substr(slash);
  };
  const auto waitShows = [&](WebView& web, const std::string& shown) {
    return qzrtest::pumpUntil([&] { return path(web) == shown && !web.isLoading(); }, qzrtest::kPatience);
  };
  struct Case {
    const char* name;
    std::function<void(WebView&)> act;
    const char* shows;
    const char* backTo;  // one step back
  };
  const Case cases[] = {
      {"an anchor of the page", [&](WebView& web) { tap(web, centreOf(web, "anchor")); }, "/a.htm#part", "/p.htm"},
      {"a link", [&](WebView& web) { tap(web, centreOf(web, "b")); }, "/b.htm", "/a.htm"},
      {"a link the site redirects", [&](WebView& web) { tap(web, centreOf(web, "r")); }, "/b.htm", "/a.htm"},
      {"a link to a page that hands over to another while it loads",
       [&](WebView& web) { tap(web, centreOf(web, "hands")); }, "/b.htm", "/a.htm"},
      {"the page going back in its own history",
       [&](WebView& web) {
         tap(web, centreOf(web, "b"));
         ASSERT_TRUE(waitShows(web, "/b.htm")) << "the link was not followed; the view shows " << path(web);
         web.stringByEvaluatingJavaScriptFromString("history.back()");
       },
       "/a.htm", "/p.htm"},
      {"the view's own load of an anchor of the page shown",
       [&](WebView& web) { web.loadRequest(site.url("/a.htm#part")); }, "/a.htm#part", "/p.htm"},
      {"the view's own load while the page's navigation is on its way",
       [&](WebView& web) {
         const int before = holding.hits("/held");
         web.stringByEvaluatingJavaScriptFromString("location.href='" + holding.url("/held") + "'");
         ASSERT_TRUE(qzrtest::pumpUntil([&] { return holding.hits("/held") > before; }, qzrtest::kPatience))
             << "the page's navigation never began";
         web.loadRequest(site.url("/b.htm"));
       },
       "/b.htm", "/a.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    web->loadRequest(site.url("/p.htm"));
    ASSERT_TRUE(waitShows(*web, "/p.htm")) << "the first page did not load";
    web->stringByEvaluatingJavaScriptFromString("location.href='/a.htm'");
    ASSERT_TRUE(waitShows(*web, "/a.htm")) << "the second page did not load; the view shows " << path(*web);
    c.act(*web);
    EXPECT_TRUE(waitShows(*web, c.shows)) << "the view shows " << path(*web) << (web->isLoading() ? ", loading" : "");
    EXPECT_TRUE(sys::MainLoop::shared().pumpUntilQuiet(qzrtest::kPatience)) << "still in flight: " << sys::Activity::describe();
    EXPECT_FALSE(web->isLoading());
    ASSERT_TRUE(web->canGoBack());
    web->goBack();
    EXPECT_TRUE(waitShows(*web, c.backTo)) << "one step back shows " << path(*web);
    EXPECT_EQ(web->canGoBack(), std::string(c.backTo) != "/p.htm");
    web->removeFromSuperview();
  }
}

TEST_F(WebKitEngineTest, AHiddenViewLoadsWhenItIsFirstDrawn) {
  auto web = makeView();
  web->setHidden(true);
  web->loadHTMLString("<html><head><title>later</title></head><body>x</body></html>", "file:///");
  sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
  EXPECT_TRUE(log->finished.empty()) << "a hidden page is not loaded";
  // Nor is it loading: no load indicator turns on for it, and nothing waits for it.
  EXPECT_EQ(log->started, 0);
  EXPECT_FALSE(web->isLoading());
  web->setHidden(false);
  gfx::RecordingContext drawn;
  web->drawRect(drawn, web->bounds());
  EXPECT_EQ(log->started, 1) << "the load begins, and is announced, when the view is drawn";
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->finished.empty(); }, qzrtest::kPatience));
  EXPECT_EQ(log->started, 1);
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->title(), "later");
}

// A page whose only motion is a 40-point box turning, which counts its own frames (its
// requestAnimationFrame callbacks, one each time WebKit draws it).
constexpr const char* kTurningBox =
    "<html><body style='margin:0;background:#ffffff'><p>行情 quotes</p>"
    "<div style='width:40px;height:40px;margin:20px;background:#c00000;animation:turn 3s linear infinite'></div>"
    "<style>@keyframes turn{to{transform:rotate(360deg)}}</style>"
    "<script>window.drawn=0;(function f(){drawn++;requestAnimationFrame(f);})();</script></body></html>";

// The thread of the engine's display clock (WebKit's, named so).
pid_t displayClockThread(pid_t engine) {
  for (pid_t tid : sys::threadsOf(engine)) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(engine) + "/task/" + std::to_string(tid) + "/comm"), name);
    if (name == "VBlankMonitor") return tid;
  }
  return 0;
}

// What reaches a view over a stretch of time: the pictures of its page and their bytes, and the
// frames the page drew. Rates are per second of real time, and per second of the time the
// threads that make the pictures had a core (the engine's main thread and its display clock,
// the page's web process, this thread): a loaded machine makes pictures late, not fewer.
struct PictureFlow {
  long pictures = 0;
  long long bytes = 0;
  long frames = 0;
  double realSeconds = 0;
  double ownSeconds = 0;

  double perRealSecond(double count) const { return count / std::max(realSeconds, 1e-3); }
  double perOwnSecond(double count) const { return count / std::max(ownSeconds, 1e-3); }
  std::string describe() const {
    std::ostringstream text;
    text << pictures << " pictures (" << bytes << " bytes) and " << frames << " frames of the page in " << realSeconds
         << " s, " << ownSeconds << " s of the pictures' threads' own time";
    return text.str();
  }
};

long framesDrawn(WebView& web) {
  const std::string drawn = web.engine()->evaluateScriptWaiting("String(window.drawn||0)", qzrtest::kPatience);
  return drawn.empty() ? 0 : std::stol(drawn);
}

PictureFlow pictureFlowOver(WebView& web, double seconds) {
  auto* engine = dynamic_cast<WebKitWebEngine*>(web.engine());
  const pid_t process = WebKitWebEngine::processId();
  std::vector<sys::LoadFreeStopwatch::Thread> threads{{::getpid(), 0}, {process, 0}, {engine->pageProcessId(), 0}};
  if (const pid_t clock = displayClockThread(process)) threads.push_back({process, clock});
  PictureFlow flow;
  const long pictures = engine->picturesReceived(), frames = framesDrawn(web);
  const long long bytes = engine->pictureBytesReceived();
  sys::LoadFreeStopwatch own;
  own.start(threads);
  const auto started = std::chrono::steady_clock::now();
  sys::MainLoop::shared().pumpUntil([] { return false; }, seconds);
  flow.ownSeconds = std::chrono::duration<double>(own.elapsed()).count();
  flow.realSeconds = secondsSince(started);
  flow.pictures = engine->picturesReceived() - pictures;
  flow.bytes = engine->pictureBytesReceived() - bytes;
  flow.frames = framesDrawn(web) - frames;
  return flow;
}

// Pumps until the page's pictures have stopped coming for half a second.
bool picturesStop(WebKitWebEngine& engine) {
  for (auto started = std::chrono::steady_clock::now(); secondsSince(started) < qzrtest::kPatience;) {
    const long before = engine.picturesReceived();
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
    if (engine.picturesReceived() == before) return true;
  }
  return false;
}

// Whether two pictures differ anywhere in a rectangle of pixels.
bool differIn(const gfx::Image& a, const gfx::Image& b, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; y += 2)
    for (int x = left; x < right; x += 2)
      if (a.pixel(x, y).r != b.pixel(x, y).r || a.pixel(x, y).g != b.pixel(x, y).g) return true;
  return false;
}

// WebKit draws a moving page at the engine's display clock, ten times a second rather than
// the display's sixty, and the view gets a picture of what changed (the box, not the page)
// each time, at least ten and at most fifteen times a second: the box is seen turning. Ten a
// second over a stretch of it: ten for each of its seconds, less the one tick that may fall
// just outside either end.
TEST_F(WebKitEngineTest, AMovingPageReachesTheViewAsPicturesOfWhatChangedAtABoundedRate) {
  auto web = makeView();
  show(*web, kTurningBox);
  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine->picturesReceived() >= 3 && engine->pageProcessId() != 0; }))
      << "the moving page's pictures do not come: " << engine->picturesReceived();
  const PictureFlow flow = pictureFlowOver(*web, 3);
  EXPECT_GE(flow.frames + 1, 10 * flow.ownSeconds) << flow.describe();
  EXPECT_LE(flow.perRealSecond(flow.frames), 15) << "the page is drawn at the display's rate: " << flow.describe();
  EXPECT_GE(flow.pictures + 1, 10 * flow.ownSeconds) << flow.describe();
  EXPECT_LE(flow.perRealSecond(flow.pictures), 15) << flow.describe();
  // The page's whole picture is 640 x 960 pixels of four bytes; the box turning in it is a
  // square of about 120 pixels.
  EXPECT_LT(flow.bytes, flow.pictures * 640LL * 960 * 4 / 10) << "pictures of the whole page: " << flow.describe();
  // Pictures a tenth of a second apart show the box at other angles; the text above it stays.
  std::vector<gfx::ImagePtr> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(engine->picture());
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.1);
  }
  bool turned = false;
  for (std::size_t i = 1; i < seen.size(); ++i)
    turned = turned || (seen[i] && seen[0] && differIn(*seen[0], *seen[i], 40, 40 + 2 * 40, 200, 300));
  EXPECT_TRUE(turned) << "the view's pictures show the box standing still";
  ASSERT_TRUE(seen.back() && seen.front());
  EXPECT_FALSE(differIn(*seen.front(), *seen.back(), 0, 0, 640, 60)) << "the text above the box changed";
}

// A page that stands still sends no picture once it is drawn.
TEST_F(WebKitEngineTest, AStillPageSendsNoPictureAfterItIsDrawn) {
  auto web = makeView();
  show(*web, "<html><body style='margin:0'><p>行情 quotes</p><div style='width:40px;height:40px;margin:20px;"
             "background:#c00000;transform:rotate(30deg)'></div></body></html>");
  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine->picture() != nullptr && !web->isDrawingPending(); }));
  ASSERT_TRUE(picturesStop(*engine)) << "pictures still come: " << engine->picturesReceived();
  const long pictures = engine->picturesReceived();
  sys::MainLoop::shared().pumpUntil([] { return false; }, 1.5);
  EXPECT_EQ(engine->picturesReceived(), pictures);
}

// A page that changes in several places, and then stands still, is drawn in the view as it is
// now: the parts it received land where they belong.
TEST_F(WebKitEngineTest, APageThatChangesInPartsIsShownAsItIsNow) {
  auto web = makeView();
  show(*web, "<html><body style='margin:0;background:#ffffff'>"
             "<div id=a style='position:absolute;left:10px;top:10px;width:30px;height:30px;background:#ff0000'></div>"
             "<div id=b style='position:absolute;left:250px;top:40px;width:50px;height:20px;background:#00ff00'></div>"
             "<div id=c style='position:absolute;left:100px;top:400px;width:20px;height:60px;background:#0000ff'></div>"
             "<script>window.step=0;function go(){var ids=['a','b','c','a','c'],cs=['#00ff00','#0000ff','#ff0000','#000000','#ffff00'];"
             "var i=0;(function next(){if(i==ids.length){step=1;return;}document.getElementById(ids[i]).style.background=cs[i];"
             "document.getElementById(ids[i]).style.left=(parseInt(document.getElementById(ids[i]).style.left)+7)+'px';i++;"
             "setTimeout(next,120);})();}</script></body></html>");
  auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine->picture() != nullptr && !web->isDrawingPending(); }));
  const long before = engine->picturesReceived();
  ASSERT_TRUE(waitFor(*web, "go(),'started'", "started"));
  ASSERT_TRUE(waitFor(*web, "String(step)", "1"));
  EXPECT_GT(engine->picturesReceived(), before) << "the changes reached the view in no picture";
  const gfx::ImagePtr now = engine->snapshot();
  ASSERT_TRUE(now);
  // The parts still on their way land; a busy core may hold the last of them back for a while,
  // but a part lost or drawn in the wrong place leaves the picture different for good.
  int differ = -1;
  qzrtest::pumpUntil([&] {
    const gfx::ImagePtr shown = engine->picture();
    if (!shown || shown->pixelWidth() != now->pixelWidth() || shown->pixelHeight() != now->pixelHeight()) return false;
    differ = 0;
    for (int y = 0; y < now->pixelHeight(); y += 3)
      for (int x = 0; x < now->pixelWidth(); x += 3) {
        const gfx::Color a = shown->pixel(x, y), b = now->pixel(x, y);
        if (std::abs(a.r - b.r) > 0.02 || std::abs(a.g - b.g) > 0.02 || std::abs(a.b - b.b) > 0.02) ++differ;
      }
    return differ == 0;
  });
  EXPECT_EQ(differ, 0) << "the view's picture is not the page as it is now";
}

// A page off the screen (hidden, or in a tab not shown, or the client in the background) is
// neither drawn by WebKit nor sends pictures; back on screen, it moves again.
TEST_F(WebKitEngineTest, APageOffTheScreenIsNotDrawnAndSendsNoPictures) {
  struct Case {
    const char* name;
    std::function<void(View& container, WebView& web)> leave, come_back;
  };
  const Case cases[] = {
      {"a view above it hidden", [](View& c, WebView&) { c.setHidden(true); }, [](View& c, WebView&) { c.setHidden(false); }},
      {"its tab not shown",
       [](View&, WebView& web) { web.removeFromSuperview(); },
       [](View& c, WebView& web) { c.addSubview(web.sharedView()); }},
      {"the client in the background", [](View&, WebView&) { Application::shared().enterBackground(); },
       [](View&, WebView&) { Application::shared().enterForeground(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<View> container;
    auto web = pageIn(container, kTurningBox);
    auto* engine = dynamic_cast<WebKitWebEngine*>(web->engine());
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine->picturesReceived() >= 3; }));
    c.leave(*container, *web);
    // What was on its way lands; then nothing comes, and the page draws no frame.
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.3);
    const long pictures = engine->picturesReceived(), frames = framesDrawn(*web);
    sys::MainLoop::shared().pumpUntil([] { return false; }, 1.5);
    EXPECT_EQ(engine->picturesReceived(), pictures) << "pictures of a page off the screen";
    EXPECT_EQ(framesDrawn(*web), frames) << "WebKit draws a page off the screen";
    c.come_back(*container, *web);
    gfx::RecordingContext drawn;
    web->drawRect(drawn, web->bounds());
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return engine->picturesReceived() >= pictures + 3; }))
        << "the page back on the screen sends no pictures";
    EXPECT_GT(framesDrawn(*web), frames) << "the page back on the screen is not drawn";
    container->removeFromSuperview();
  }
}

// The engine's life as the client runs it: a start that never gets ready, a program that
// dies at once, a page busy in its scripts, the folders of engines killed earlier, a view
// in no window. Stand-in programs (shell scripts in the test's folder) play the engines
// that misbehave.
class WebEngineLifeTest : public WebKitEngineTest {
protected:
  // Each case starts engines of its own (stand-ins, or one with a shorter answer deadline, which
  // the engine takes at its start): none of them is left to serve the next case.
  void TearDown() override {
    WebKitWebEngine::setStartDeadline(0);
    WebKitWebEngine::setAnswerDeadline(0);
    WebKitWebEngine::endProcess();
    WebKitEngineTest::TearDown();
  }
  // An executable script in the test's own folder, used as the engine program.
  std::string standIn(const std::string& body) {
    const fs::path path = folder_.path() / ("engine-" + std::to_string(++scripts_) + ".sh");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    WebKitWebEngine::setProgramPath(path.string());
    return path.string();
  }
  int linesOf(const fs::path& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  qzrtest::TempDir folder_;
  int scripts_ = 0;
};

TEST_F(WebEngineLifeTest, AnEngineThatNeverGetsReadyIsEndedAtItsStartDeadline) {
  standIn("exec sleep 600");
  WebKitWebEngine::setStartDeadline(1);
  ASSERT_TRUE(WebKitWebEngine::available()) << "started, not yet ready";
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  const bool ended = qzrtest::pumpUntil([] { return WebKitWebEngine::processId() == 0; }, qzrtest::kPatience);
  ASSERT_TRUE(ended) << "the engine " << engine << " still runs " << qzrtest::kPatience << " s after its start deadline of 1 s";
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return sys::processesOfGroup(engine).empty(); }, qzrtest::kPatience));
}

// The pids a stand-in wrote to `file`, one a line, once there are `count` of them.
std::vector<pid_t> pidsIn(const fs::path& file, std::size_t count) {
  std::vector<pid_t> pids;
  qzrtest::pumpUntil([&] {
    pids.clear();
    std::ifstream in(file);
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids.size() >= count;
  });
  return pids;
}

// A start that spins in two processes of its group taking turns on one core (a display or a
// WebKit process looping) uses the core it is given: each waits for the core while the other
// runs, and that wait is the start's own, so its deadline ends it. The deadline is counted on
// the start's own time, on a loaded machine too: there the two share the core with other work
// and reach the deadline later, by their share of the core.
TEST_F(WebEngineLifeTest, AStartThatSpinsInTwoOfItsProcessesTakingTurnsOnOneCoreIsEndedAtItsDeadline) {
  constexpr double kDeadline = 2;
  const fs::path spinnersFile = folder_.path() / "spinners.pid";
  standIn("for i in 1 2; do sh -c 'while :; do :; done' & echo $! >> '" + spinnersFile.string() +
          "'; done; wait; exec sleep 600");
  WebKitWebEngine::setStartDeadline(kDeadline);
  ASSERT_TRUE(WebKitWebEngine::available()) << "started, not yet ready";
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  const auto spinners = pidsIn(spinnersFile, 2);
  ASSERT_EQ(spinners.size(), 2u) << "the stand-in never named its two spinning processes";
  cpu_set_t core{};
  CPU_SET(::sched_getcpu(), &core);
  for (pid_t spinner : spinners) ASSERT_EQ(::sched_setaffinity(spinner, sizeof core, &core), 0);
  // How long the two waited for the core meanwhile, each while the other ran.
  const auto waited = [&] {
    double total = 0;
    for (pid_t spinner : spinners)
      if (auto times = sys::coreTimesOf(spinner)) total += std::chrono::duration<double>(times->waiting).count();
    return total;
  };
  const auto start = std::chrono::steady_clock::now();
  double turns = 0;
  const bool ended = qzrtest::pumpUntil([&] {
    if (WebKitWebEngine::processId() == 0) return true;
    turns = waited();
    return false;
  });
  ASSERT_GT(turns, 0.5) << "the two spinning processes never took turns on their core";
  ASSERT_TRUE(ended) << "a start whose two processes took turns on one core (waiting " << turns << " s for it) still runs "
                     << secondsSince(start) << " s on, with a deadline of " << kDeadline << " s";
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return sys::processesOfGroup(engine).empty(); }));
}

// A start that waits on a process of its group held off its core by other work (WebKit's page
// process on a loaded machine) is late, not stuck: the deadline leaves out the time the
// machine's other work holds it off. Once that process is gone and the start only sleeps, the
// deadline ends it.
TEST_F(WebEngineLifeTest, AStartWaitingOnAHelperHeldOffItsCoreIsLateAndNotEnded) {
  constexpr double kDeadline = 2;
  // Other work: a process spinning on one core. The helper spins there at idle priority from
  // its start: always ready to run, it gets the core only now and then.
  auto rival = std::make_unique<qzrtest::BusyCore>(1);
  const fs::path helperFile = folder_.path() / "helper.pid";
  standIn("taskset -c " + std::to_string(rival->core()) + " chrt -i 0 sh -c 'while :; do :; done' & echo $! > '" +
          helperFile.string() + "'; wait; exec sleep 600");
  WebKitWebEngine::setStartDeadline(kDeadline);
  ASSERT_TRUE(WebKitWebEngine::available()) << "started, not yet ready";
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  const auto started = std::chrono::steady_clock::now();
  const auto helpers = pidsIn(helperFile, 1);
  ASSERT_EQ(helpers.size(), 1u) << "the stand-in never named its helper";
  const pid_t helper = helpers.front();
  // The helper's own time, looked at as the engine's watch looks at it, until the start has run
  // four times its deadline.
  sys::LoadFreeStopwatch helperTime;
  helperTime.start({{helper, 0}});
  while (secondsSince(started) < 4 * kDeadline && WebKitWebEngine::processId() == engine) {
    sys::MainLoop::shared().pumpUntil([] { return false; }, 0.25);
    helperTime.elapsed();
  }
  const auto now = std::chrono::steady_clock::now();
  const double heldOff = std::chrono::duration<double>(now - helperTime.startedAt() - helperTime.elapsed(now)).count();
  EXPECT_EQ(WebKitWebEngine::processId(), engine) << "a start waiting on a helper held off its core for " << heldOff
                                                  << " s of " << secondsSince(started) << " s was ended";
  ASSERT_GT(heldOff, kDeadline) << "the helper was not held off its core for longer than the deadline";
  // The helper gets its core back at the usual priority, and is ended: the start only sleeps.
  rival.reset();
  const sched_param usual{};
  ::sched_setscheduler(helper, SCHED_OTHER, &usual);
  ::kill(helper, SIGKILL);
  const auto helperEnded = std::chrono::steady_clock::now();
  const bool ended = qzrtest::pumpUntil([] { return WebKitWebEngine::processId() == 0; });
  EXPECT_TRUE(ended) << "a start that only sleeps after its helper ended still runs " << secondsSince(helperEnded)
                     << " s on, with a deadline of " << kDeadline << " s";
}

TEST_F(WebEngineLifeTest, ADeadEngineIsStartedAgainAtMostThreeTimesAMinute) {
  const fs::path starts = folder_.path() / "starts";
  standIn("echo started >> '" + starts.string() + "'; exit 1");
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ASSERT_TRUE(qzrtest::pumpUntil([] { return WebKitWebEngine::processId() == 0; }, qzrtest::kPatience))
        << "the stand-in exits at once; " << linesOf(starts) << " started so far";
    WebKitWebEngine::available();
  }
  EXPECT_TRUE(qzrtest::pumpUntil([] { return WebKitWebEngine::processId() == 0; }, qzrtest::kPatience));
  EXPECT_EQ(linesOf(starts), 4) << "the first start and three more within the minute";
}

TEST_F(WebEngineLifeTest, TheFoldersOfEnginesThatAreGoneAreRemovedAtTheNextStart) {
  const fs::path tmp = sys::Home::libraryDir() / "WebEngine" / "tmp";
  // A process that has ended, and one running under the engine's name.
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  fs::create_symlink("/bin/sleep", folder_.path() / "qzr-webengine");
  sys::SpawnOptions sleeper;
  sleeper.program = (folder_.path() / "qzr-webengine").string();
  sleeper.args = {"60"};
  const auto live = sys::spawnProcess(sleeper);
  ASSERT_TRUE(live.has_value());
  struct Case {
    const char* name;
    std::optional<pid_t> pid;  // none: no engine.pid file
    bool old;
    bool kept;
  } cases[] = {
      {"run-gone", gone, false, false},
      {"run-not-an-engine", ::getpid(), false, false},
      {"run-live", *live, false, true},
      {"run-unnamed-old", std::nullopt, true, false},
      {"run-being-made", std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    fs::create_directories(tmp / c.name / "cache");
    if (c.pid) std::ofstream(tmp / c.name / "engine.pid") << *c.pid << "\n";
    if (c.old) fs::last_write_time(tmp / c.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  standIn("exec sleep 600");
  ASSERT_TRUE(WebKitWebEngine::available());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(tmp / c.name), c.kept) << c.name;
  WebKitWebEngine::endProcess();
  ::kill(*live, SIGKILL);
  ::waitpid(*live, nullptr, 0);
}

// A page busy in its scripts for 3 s, less than the answer deadline of 4 s: the engine's own
// loop answers the client's ping (the engine is slow, not hung), and the page's web process
// answers the watch's question once its work is done, so neither is ended.
TEST_F(WebEngineLifeTest, ABusyPageIsSlowNotHung) {
  WebKitWebEngine::setAnswerDeadline(4);
  WebKitWebEngine::endProcess();
  auto web = makeView();
  show(*web, "<html><body>busy</body></html>");
  const pid_t engine = WebKitWebEngine::processId();
  ASSERT_GT(engine, 0);
  const pid_t page = pageProcessOf(*web);
  ASSERT_GT(page, 0) << "the page's web process never named itself";
  web->stringByEvaluatingJavaScriptFromString(
      "(function(){var end=Date.now()+3000;while(Date.now()<end){}window.done=true;return 1;})()");
  const bool answered = pageAnswers(*web, "String(window.done)", "true");
  ASSERT_FALSE(web->engine()->hasEnded()) << "the engine was ended although its page was busy for 3 s only, with a deadline of 4 s";
  ASSERT_TRUE(web->engine()->unavailableReason().empty())
      << "the page was ended although it was busy for 3 s only, with a deadline of 4 s: " << describePage(*web, page);
  ASSERT_TRUE(answered) << "waited for the page to answer after its 3 s of work; " << describePage(*web, page);
  EXPECT_EQ(WebKitWebEngine::processId(), engine);
  EXPECT_TRUE(waitFor(*web, "6*7", "42"));
}

// A tool's script that waits for its answer (the layout audit listing a page's texts) counts
// its limit on the own time of the client and the engine's processes, as a walk's wait for the
// pages does: a page whose web process other work holds off its core answers late, within the
// limit of its own time, and the answer is taken. A script that runs longer than the limit on
// the core it is given is given up at the limit.
TEST_F(WebEngineLifeTest, AWaitingScriptCountsThePagesOwnTimeSoAPageHeldOffItsCoreIsLateNotLost) {
  constexpr double kLimit = 1;
  auto web = makeView();
  show(*web, "<html><body><p>slow</p></body></html>");
  const pid_t page = pageProcessOf(*web);
  ASSERT_GT(page, 0) << "the page's web process never named itself";
  // A count whose time on a core is about 0.3 s: measured on the page's main thread.
  const auto counting = [](long n) {
    return "(function(){var x=0;for(var i=0;i<" + std::to_string(n) + ";i++){x+=i%7;}return String(x>=0);})()";
  };
  const auto ranFor = [&](long n) {
    const auto before = sys::coreTimesOf(page);
    const std::string answer = web->engine()->evaluateScriptWaiting(counting(n), qzrtest::kPatience);
    const auto after = sys::coreTimesOf(page);
    EXPECT_EQ(answer, "true");
    return before && after ? std::chrono::duration<double>(after->running - before->running).count() : 0.0;
  };
  long count = 20'000'000;
  for (int tries = 0; tries < 5; ++tries) {
    const double ran = ranFor(count);
    if (ran >= 0.25 && ran <= 0.5) break;
    count = static_cast<long>(count * 0.3 / std::max(ran, 0.01));
  }
  {
    // Its web process on one core beside eight spinning processes: it gets about a ninth of
    // the core, and the count's answer comes after seconds.
    qzrtest::BusyCore core(page, 8);
    const auto asked = std::chrono::steady_clock::now();
    const auto before = sys::coreTimesOf(page);
    const std::string answer = web->engine()->evaluateScriptWaiting(counting(count), kLimit);
    const auto after = sys::coreTimesOf(page);
    const auto seconds = [](std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); };
    EXPECT_EQ(answer, "true") << "the answer of a count of about 0.3 s on a core, its web process held off its core, was "
                                 "not taken within "
                              << kLimit << " s of its own time (" << secondsSince(asked) << " s in all; its main thread ran "
                              << (before && after ? seconds(after->running - before->running) : -1) << " s and waited "
                              << (before && after ? seconds(after->waiting - before->waiting) : -1) << " s for its core)";
  }
  // The same count twenty times over runs for seconds on the core it is given: given up at
  // the limit.
  EXPECT_EQ(web->engine()->evaluateScriptWaiting(counting(count * 20), kLimit), "")
      << "a script running about 6 s on a core is waited for past a limit of " << kLimit << " s";
}

// A view that is in no window loads nothing until it is put in one and drawn.
TEST_F(WebEngineLifeTest, AViewInNoWindowLoadsWhenItIsShown) {
  auto web = std::make_shared<WebView>(gfx::Rect{0, 0, 320, 480});
  log = std::make_shared<NavigationLog>();
  web->setDelegate(log);
  web->loadHTMLString("<html><head><title>later</title></head><body>x</body></html>", "file:///");
  sys::MainLoop::shared().pumpUntil([] { return false; }, 0.5);
  EXPECT_TRUE(log->finished.empty()) << "a page in no window is not loaded";
  EXPECT_FALSE(web->isLoading());
  ASSERT_EQ(log->started, 0) << "a page in no window is not loading";
  window_->addSubview(web);
  web->layoutSubviews();
  gfx::RecordingContext drawn;
  web->drawRect(drawn, web->bounds());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !log->finished.empty() || !log->failed.empty(); }))
      << "waited for the page to load; the view draws \"" << drawnLine(*web) << "\"";
  ASSERT_TRUE(log->failed.empty()) << "the page failed: " << log->failed.front().description;
  EXPECT_EQ(log->started, 1);
  EXPECT_EQ(web->title(), "later");
}

// The watch over the pages' web processes, as the engine runs it with a short answer limit:
// what it ends (a page that loops, also on a busy core or behind its own workers, a stopped web
// process) and what it leaves (a page slowed by a busy core, one off the screen, one waiting
// for the client's answer). Each wait for the watch is bounded by the watch's own bound of real
// time, so a watch that fails to end a page fails its test within seconds.
class WebPageWatchTest : public WebEngineLifeTest {
protected:
  static constexpr double kLimit = 3;
  void SetUp() override {
    WebEngineLifeTest::SetUp();
    if (IsSkipped()) return;
    WebKitWebEngine::setAnswerDeadline(kLimit);
    WebKitWebEngine::endProcess();
  }
};

// On a core it shares with eight spinning processes a page gets a ninth of the time. One whose
// script runs for over twice the limit there (as one slowed by the machine's load does) had
// the core for a fraction of it and waited the rest: it answers at the end, within three limits
// of the question, and is not ended. One that loops for ever there would take nine limits to
// run one; it is ended within the watch's bound of real time all the same.
TEST_F(WebPageWatchTest, OnABusyCoreAPageThatAnswersLateIsNotEndedAndOneThatLoopsIsEndedInTime) {
  auto web = makeView();
  show(*web, "<html><body>busy</body></html>");
  const pid_t page = pageProcessOf(*web);
  ASSERT_GT(page, 0) << "the page's web process never named itself";
  qzrtest::BusyCore core(page, 8);
  const double scriptRuns = 2.2 * kLimit;
  web->stringByEvaluatingJavaScriptFromString("window.done=false;setTimeout(function(){var end=Date.now()+" +
                                              std::to_string(static_cast<int>(scriptRuns * 1000)) +
                                              ";while(Date.now()<end){}window.done=true;},0)");
  const auto started = std::chrono::steady_clock::now();
  const bool done = pageAnswers(*web, "String(window.done)", "true");
  ASSERT_TRUE(web->engine()->unavailableReason().empty())
      << "ended " << secondsSince(started) << " s after its script of " << scriptRuns
      << " s began, though it had the core for a fraction of that; " << describePage(*web, page);
  ASSERT_TRUE(done) << "waited for the page's script to end; " << describePage(*web, page);

  web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){for(;;){}},0)");
  ASSERT_TRUE(pageEndsWithin(*web, page, kLimit));
  EXPECT_EQ(drawnLine(*web), WebView::pageHungText()) << "the view draws \"" << drawnLine(*web) << "\"";
  EXPECT_FALSE(web->engine()->hasEnded());
}

// The engine's web processes other than `page` (those of other pages, and those WebKit runs
// shared workers in).
std::vector<pid_t> webProcessesBesides(pid_t page) {
  const pid_t engine = WebKitWebEngine::processId();
  std::ifstream children("/proc/" + std::to_string(engine) + "/task/" + std::to_string(engine) + "/children");
  std::vector<pid_t> found;
  for (long pid; children >> pid;) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    if (pid != page && name.rfind("WebKitWebProces", 0) == 0) found.push_back(static_cast<pid_t>(pid));
  }
  return found;
}

// A page that starts sixteen looping workers on its core and then loops itself waits for the
// core nearly all the time, behind its own workers, whether they are threads of its web process
// (dedicated workers) or of a web process of their own (shared workers): that wait is its own
// time, so it is ended once the limit has run, as on a free core, not at the bound of real time
// that ends any page. The wait counts the page's own time as the watch does (the page's main
// thread and the engine's, the page's processes as theirs), from before the watch asks: by
// the end it may be two limits (one until the watch asks, one after) and the ending. (A longer
// limit than the others', so that the bound of real time comes well after that.)
TEST_F(WebPageWatchTest, APageBehindItsOwnLoopingWorkersIsEndedOnItsOwnTime) {
  constexpr double kWorkersLimit = 4;
  WebKitWebEngine::setAnswerDeadline(kWorkersLimit);
  struct Case {
    const char* name;
    const char* worker;  // the worker's script: it says it runs, then loops
    const char* start;   // starts one, `count` hearing that it runs
  } cases[] = {
      {"dedicated workers", "postMessage(1);for(;;){}", "new Worker(source).onmessage=count"},
      {"shared workers", "onconnect=function(e){e.ports[0].postMessage(1);setTimeout(function(){for(;;){}},0);}",
       "new SharedWorker(source,'w'+i).port.onmessage=count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = makeView();
    show(*web, std::string("<html><body><script>window.running=0;var count=function(){window.running++;};"
                           "window.startWorkers=function(n){var source=URL.createObjectURL(new Blob(['") +
                   c.worker + "']));for(var i=0;i<n;i++)" + c.start + ";};</script>workers</body></html>");
    const pid_t page = pageProcessOf(*web);
    ASSERT_GT(page, 0) << "the page's web process never named itself";
    // On one core, with its workers, so that they take the core from its main thread (and leave
    // the machine's other cores to others).
    qzrtest::BusyCore core(page, 0);
    web->stringByEvaluatingJavaScriptFromString("startWorkers(16)");
    ASSERT_TRUE(pageAnswers(*web, "String(window.running)", "16"))
        << "waited for the page's workers to run; " << describePage(*web, page);
    std::vector<pid_t> processes = webProcessesBesides(page);
    for (pid_t other : processes) core.add(other);
    processes.push_back(page);
    sys::LoadFreeStopwatch own;
    own.start({{page, 0}, {WebKitWebEngine::processId(), 0}}, processes, std::chrono::steady_clock::now());
    const auto ownSeconds = [&] { return std::chrono::duration<double>(own.elapsed()).count(); };
    web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){for(;;){}},0)");
    const double ownBound = 2 * kWorkersLimit + kEndingTakes, realBound = kLimitsToEnd * kWorkersLimit + kEndingTakes;
    const auto started = std::chrono::steady_clock::now();
    // Its own time as long as its web process is there to say how long it waited.
    double ownAtEnd = 0;
    qzrtest::pumpUntil(
        [&] {
          if (const double now = ownSeconds(); sys::coreTimesOf(page)) ownAtEnd = now;
          return !web->engine()->unavailableReason().empty() || ownAtEnd > ownBound;
        },
        realBound);
    ASSERT_TRUE(!web->engine()->unavailableReason().empty() && ownAtEnd <= ownBound)
        << "waited " << ownBound << " s of the page's own time for it to say it cannot be shown; after " << ownAtEnd
        << " s of its own time (" << secondsSince(started) << " s in all) " << describePage(*web, page)
        << "; its workers' web processes:" << [&] {
             std::ostringstream text;
             for (pid_t other : processes)
               if (const auto ran = sys::processRunningTime(other); ran && other != page)
                 text << " " << other << " (" << std::chrono::duration<double>(*ran).count() << " s on a core)";
             return text.str();
           }();
    EXPECT_EQ(drawnLine(*web), WebView::pageHungText()) << "the view draws \"" << drawnLine(*web) << "\"";
    web->removeFromSuperview();
  }
}

// A page off the screen (its container hidden, as the closed side panel's) is not asked:
// looping there, it runs on past the time the watch would have taken to end it; back on the
// screen it is asked, and ended.
TEST_F(WebPageWatchTest, APageOffTheScreenIsNotAskedAndIsEndedOnceBackOnItLooping) {
  std::shared_ptr<View> panel;
  auto web = pageIn(panel, "<html><body>panel</body></html>");
  const pid_t page = pageProcessOf(*web);
  ASSERT_GT(page, 0) << "the page's web process never named itself";
  web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){for(;;){}},0)");
  panel->setHidden(true);
  EXPECT_TRUE(stillShownPastTheWatch(*web, page, kLimit, 1))
      << "a page off the screen was asked and ended: " << describePage(*web, page);
  panel->setHidden(false);
  EXPECT_TRUE(pageEndsWithin(*web, page, kLimit));
  EXPECT_EQ(drawnLine(*web), WebView::pageHungText()) << "the view draws \"" << drawnLine(*web) << "\"";
}

// A web process stopped while no page on the screen uses it (its page's container hidden) is
// ended once the limit has passed, and its page then says what a page on the screen would
// have said: it did not answer. A hidden page's web process that runs, and the page on the
// screen, are left alone.
TEST_F(WebPageWatchTest, AStoppedWebProcessNoPageOnTheScreenUsesIsEndedAndItsPageSaysItDidNotAnswer) {
  auto shown = makeView();
  show(*shown, "<html><head><title>shown</title></head><body>shown</body></html>");
  std::shared_ptr<View> stoppedPanel, runningPanel;
  auto stopped = pageIn(stoppedPanel, "<html><head><title>stopped</title></head><body>stopped</body></html>");
  auto running = pageIn(runningPanel, "<html><head><title>running</title></head><body>running</body></html>");
  const pid_t shownProcess = pageProcessOf(*shown), stoppedProcess = pageProcessOf(*stopped),
              runningProcess = pageProcessOf(*running);
  ASSERT_TRUE(shownProcess && stoppedProcess && runningProcess) << "a page's web process never named itself";
  ASSERT_NE(stoppedProcess, runningProcess);
  stoppedPanel->setHidden(true);
  runningPanel->setHidden(true);
  ::kill(stoppedProcess, SIGSTOP);
  // Ended once the limit passed, at the watch's next sweep; its page hears of it as the engine
  // does (once WebKit has seen the process go).
  EXPECT_TRUE(pageEndsWithin(*stopped, stoppedProcess, kLimit));
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return gone(stoppedProcess); }, kEndingTakes))
      << "the stopped web process " << stoppedProcess << " is in state '" << stateOf(stoppedProcess) << "'";
  EXPECT_FALSE(gone(runningProcess)) << "a hidden page's running web process was ended";
  EXPECT_EQ(shown->engine()->unavailableReason(), "");
  stoppedPanel->setHidden(false);
  EXPECT_EQ(drawnLine(*stopped), WebView::pageHungText()) << "the view draws \"" << drawnLine(*stopped) << "\"";
  runningPanel->setHidden(false);
  EXPECT_EQ(running->engine()->unavailableReason(), "");
  EXPECT_TRUE(waitFor(*running, "document.title", "running"));
  EXPECT_TRUE(waitFor(*shown, "document.title", "shown"));
}

// A page whose question (confirm) waits for the client's answer past the limit is not
// counted as hung: its web process waits for the client, not the other way round.
TEST_F(WebPageWatchTest, APageWaitingForTheClientsAnswerPastTheLimitIsNotHung) {
  auto web = makeView();
  show(*web, "<html><body>question</body></html>");
  const pid_t page = pageProcessOf(*web);
  ASSERT_GT(page, 0) << "the page's web process never named itself";
  // The question shows as the client's message box does: the panel returns and the customer
  // answers later, from the main loop.
  std::function<void(bool)> answer;
  web->setScriptPanel([&](WebView&, const ScriptDialog&, std::function<void(bool)> a) {
    answer = std::move(a);
    return [] {};
  });
  web->stringByEvaluatingJavaScriptFromString("setTimeout(function(){window.answer=String(confirm('sure?'))},0)");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return answer != nullptr; })) << "the page's question never came";
  // The customer thinks it over, long enough for the watch to ask an idle page (two limits
  // after its last question, at its next look) and end it for not answering.
  ASSERT_TRUE(stillShownPastTheWatch(*web, page, kLimit, 2.5))
      << "ended while it waited for the answer: " << describePage(*web, page);
  answer(true);
  ASSERT_TRUE(pageAnswers(*web, "window.answer", "true"))
      << "waited for the page to have its answer; " << describePage(*web, page);
}

// A process as a failure names it: "1234 Xvfb (state D, waiting in do_exit)".
std::string describeProcess(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::string comm, line, wchan;
  std::getline(std::ifstream(dir + "/comm"), comm);
  std::getline(std::ifstream(dir + "/stat"), line);
  std::getline(std::ifstream(dir + "/wchan"), wchan);
  const auto close = line.rfind(')');
  const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
  return std::to_string(pid) + " " + comm + " (state " + state + (wchan.empty() || wchan == "0" ? "" : ", in " + wchan) +
         ")";
}

std::string describeGroup(pid_t group) {
  std::string text;
  for (pid_t pid : sys::processesOfGroup(group)) text += (text.empty() ? "" : ", ") + describeProcess(pid);
  return text.empty() ? "none" : text;
}

// Whether the process catches SIGTERM yet (its handler is in place).
bool catchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

// Whether a process is ended as far as anyone but the kernel goes: gone, a zombie, exiting,
// or with SIGKILL pending (the kernel tears it down at its next turn on a core, which on a
// loaded machine may take a while).
bool ended(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return true;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("State:", 0) == 0 && line.find_first_of("ZX", 6) != std::string::npos) return true;
    if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
        ((std::stoull(line.substr(7), nullptr, 16) >> (SIGKILL - 1)) & 1))
      return true;
  }
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return true;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  for (int i = 0; i < 7; ++i) rest >> field;  // state ppid pgrp session tty tpgid flags
  constexpr unsigned long kExiting = 0x4;      // PF_EXITING
  return !field.empty() && (std::stoul(field) & kExiting) != 0;
}

// Every thread of the group's processes still running.
std::vector<sys::LoadFreeStopwatch::Thread> threadsOfGroup(pid_t group) {
  std::vector<sys::LoadFreeStopwatch::Thread> threads;
  for (pid_t pid : sys::processesOfGroup(group))
    for (pid_t tid : sys::threadsOf(pid)) threads.push_back({pid, tid});
  return threads;
}

// How a reaped process ended, as a failure message says it: a crash (the engine killed by a
// signal other than its own SIGKILL) would leave what its handler removes.
std::string howItEnded(bool reaped, int status) {
  if (!reaped) return "not reaped";
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by SIG") + sigabbrev_np(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// What is below a folder, each name after a blank and relative to it, for a failure text.
std::string leftIn(const fs::path& folder) {
  std::string left;
  for (const std::string& name : filesIn(folder, true)) left += " " + fs::relative(name, folder).string();
  return left;
}

std::string notEndedOfGroup(pid_t group) {
  std::string text;
  for (pid_t pid : sys::processesOfGroup(group))
    if (!ended(pid)) text += (text.empty() ? "" : ", ") + describeProcess(pid);
  return text.empty() ? "none" : text;
}

// SIGTERM while the engine starts its display and WebKit: each time, it and everything it
// started are ended within a second of the engine's own time (the engine's part: its handler kills its whole group at
// once) and gone soon after (the kernel's part, slower on a loaded machine), its temporary
// folder with them. A failure says when the signal came, whether the handler was in place,
// what the group held then and what was still running.
TEST(WebEngineProcessTest, SigtermWhileStartingEndsTheEngineAndAllItStartedWithinASecond) {
#ifndef QZR_HAVE_WEBENGINE
  GTEST_SKIP() << "built without WebKitGTK";
#endif
  qzrtest::TempDir tmp, home;
  const std::string program = WebKitWebEngine::programPath();
  using Clock = std::chrono::steady_clock;
  Clock::duration slowest{};
  int slowestRun = -1;
  for (int run = 0; run < 100; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1) + " of 100");
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    sys::SpawnOptions options;
    options.program = program;
    options.args = {"--scale", "2"};
    options.environment = std::vector<std::string>{"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
                                                   "HOME=" + home.str(), "TMPDIR=" + tmp.str()};
    options.passed = {{fds[1], 3}};
    options.ownProcessGroup = true;
    const auto pid = sys::spawnProcess(options);
    ::close(fds[1]);
    ASSERT_TRUE(pid.has_value());
    // Spread over the start: Xvfb starting, GTK and WebKit starting, and just after.
    const int delay = (run * 37) % 1500;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const bool handler = catchesSigterm(*pid);
    const std::string before = describeGroup(*pid);
    const auto sent = Clock::now();
    ::kill(*pid, SIGTERM);
    int status = 0;
    bool reaped = false;
    // Each wait is bounded from its own start: a first wait slowed by the load must not use up the next one's time.
    const auto waitFor = [&](const std::function<bool()>& done, Clock::duration bound) {
      const auto from = Clock::now();
      while (!done() && Clock::now() < from + bound) {
        if (!reaped) reaped = ::waitpid(*pid, &status, WNOHANG) == *pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return done();
    };
    // The second is the engine's own: a loaded machine may keep its handler from a core
    // for longer, which the stopwatch leaves out.
    sys::LoadFreeStopwatch engineTime;
    engineTime.start({{*pid, 0}}, sent);
    const bool allEnded = waitFor(
        [&] { return notEndedOfGroup(*pid) == "none" || engineTime.elapsed() > std::chrono::seconds(1); },
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kOwnTimeCap))) &&
                          notEndedOfGroup(*pid) == "none";
    const auto took = Clock::now() - sent;
    const std::string why = std::string("SIGTERM came ") + std::to_string(delay) + " ms after the start, " +
                            (handler ? "with the engine's handler in place" : "before the engine's handler was in place") +
                            "; the group then: " + before;
    EXPECT_TRUE(allEnded) << why << "; 1 s of the engine's own time later (" << std::chrono::duration<double>(took).count()
                          << " s of real time) not ended: " << notEndedOfGroup(*pid);
    // Gone within 10 s of their own time: a process with SIGKILL pending waits for a core to
    // end on, for seconds on a loaded machine, which the stopwatch leaves out.
    sys::LoadFreeStopwatch goneTime;
    goneTime.start(threadsOfGroup(*pid));
    const bool allGone =
        waitFor([&] { return (reaped && sys::processesOfGroup(*pid).empty()) || goneTime.elapsed() > std::chrono::seconds(10); },
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kOwnTimeCap))) &&
        reaped && sys::processesOfGroup(*pid).empty();
    EXPECT_TRUE(allGone) << why << "; 10 s of their own time later ("
                         << std::chrono::duration<double>(Clock::now() - sent).count()
                         << " s of real time since the signal) still there: " << describeGroup(*pid);
    if (took > slowest) {
      slowest = took;
      slowestRun = run + 1;
    }
    ::close(fds[0]);
    if (!reaped) {
      reaped = ::waitpid(*pid, &status, WNOHANG) == *pid;
      if (!reaped) ADD_FAILURE() << "the engine outlived its SIGTERM";
    }
    // Whatever is left is ended now, so the next run starts alone.
    ::kill(-*pid, SIGKILL);
    if (!reaped) reaped = ::waitpid(*pid, &status, 0) == *pid;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << why << "; the engine " << howItEnded(reaped, status)
                                          << "; left in its temporary folder:" << leftIn(tmp.path());
    if (HasFailure()) break;  // one run's failure says it all; a hundred would take minutes
  }
  std::printf("slowest end (every process killed or gone): %.0f ms (run %d)\n",
              std::chrono::duration<double, std::milli>(slowest).count(), slowestRun);
}

// A SIGTERM the kernel hands to another thread of the engine (a library starts one before the
// engine's main() runs) while the main thread makes the display's folder: the folder and its
// key are still removed. A preloaded library makes the moment certain: the folder's making
// waits 300 ms after it tells the test, and the group's kill waits 600 ms, time in which the
// main thread would make the folder the handler had not found.
TEST(WebEngineProcessTest, ASigtermTakenOnAnotherThreadWhileTheDisplaysFolderIsMadeLeavesNothing) {
#if !defined(QZR_HAVE_WEBENGINE) || !defined(QZR_TEST_ENGINE_END_SIGNAL_SHIM)
  GTEST_SKIP() << "built without WebKitGTK";
#else
  qzrtest::TempDir tmp, home;
  int channel[2], told[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
  ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
  sys::SpawnOptions options;
  options.program = WebKitWebEngine::programPath();
  options.args = {"--scale", "2"};
  options.environment = std::vector<std::string>{"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
                                                 "HOME=" + home.str(), "TMPDIR=" + tmp.str(),
                                                 std::string("LD_PRELOAD=") + QZR_TEST_ENGINE_END_SIGNAL_SHIM,
                                                 "QZR_TEST_FOLDER_FD=4"};
  options.passed = {{channel[1], 3}, {told[1], 4}};
  options.ownProcessGroup = true;
  const auto pid = sys::spawnProcess(options);
  ::close(channel[1]);
  ::close(told[1]);
  ASSERT_TRUE(pid.has_value());
  struct Ended {
    pid_t pid;
    int status = 0;
    bool reaped = false;
    ~Ended() {
      ::kill(-pid, SIGKILL);
      if (!reaped) ::waitpid(pid, &status, 0);
    }
  } engine{*pid};
  // The engine is about to make its folder.
  pollfd ready{told[0], POLLIN, 0};
  const bool making = ::poll(&ready, 1, static_cast<int>(kOwnTimeCap * 1000)) == 1;
  ::close(told[0]);
  ASSERT_TRUE(making) << "the engine never came to make its folder";
  pid_t other = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(*pid) + "/task", ec))
    if (const pid_t tid = static_cast<pid_t>(std::stol(entry.path().filename().string())); tid != *pid) other = tid;
  if (other == 0) GTEST_SKIP() << "the engine has no thread but its main one while it makes its folder";
  ASSERT_EQ(::tgkill(*pid, other, SIGTERM), 0);
  const auto sent = std::chrono::steady_clock::now();
  while (!engine.reaped && secondsSince(sent) < kOwnTimeCap) {
    engine.reaped = ::waitpid(*pid, &engine.status, WNOHANG) == *pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(channel[0]);
  ASSERT_TRUE(engine.reaped) << "the engine outlived its SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(engine.status) && WTERMSIG(engine.status) == SIGKILL)
      << "the engine " << howItEnded(engine.reaped, engine.status) << " (its end kills its group, itself in it)";
  ::kill(-*pid, SIGKILL);
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "left in its temporary folder:" << leftIn(tmp.path());
#endif
}

}  // namespace
