// The shipped sample pages in the client's own web container and the real engine, against
// qzr-sim in-process: the bridge page's scripts reach the simulator through the loopback
// server (their page's URL carries the secret, and the engine names it in the Referer of the
// page's own requests) and show its answers; a page of another local port gets nothing from
// the request routes, and a listener on another port gets the secret from no page and no
// load; an outside page goes back to the client's page it came from but opens none; a page's
// alert and confirm ask the customer in the message box. Pictures on phone and tablet go to
// QZR_UI_SAMPLE_DIR when it is set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "web/qzr_http_web_view.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/window.h"
#include "sim_links_fixture.h"
#include "support/local_http_server.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_web_view.h"
#include "ui_support/page_dialog_box.h"
#include "ui_support/web_script.h"

namespace {

class WebEnginePagesTest : public webtest::SimLinksTest {
protected:
  void SetUp() override {
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    SimLinksTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    SimLinksTest::TearDown();
  }

  // The application's web view in a window of the device's size, showing a local page.
  struct Shown {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<qzrWebView> web;
    ui::WebView& page() const { return *web->GetAyWebViews().back(); }
  };
  Shown show(const std::string& path) {
    Shown s;
    auto controller = std::make_shared<ui::ViewController>();
    s.window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    s.window->setRootViewController(controller);
    s.window->makeKeyAndVisible();
    s.web = qzrWebView::initWithFrame(controller->view()->bounds());
    controller->view()->addSubview(s.web);
    s.web->setWebURL(qzrlocalHTTPServer::getLocalHttpUrl(path));
    return s;
  }
  // The device the next page shows on (the tablet turned landscape).
  static void useDevice(bool pad) {
    ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    if (pad) ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
  }
  // Waits until an element's text is set and no longer a placeholder.
  std::string answer(ui::WebView& page, const std::string& id) {
    const std::string script = "(function(){var e=document.getElementById('" + id + "');return e?e.textContent:'';})()";
    std::string text;
    qzrtest::pumpUntil(
        [&] {
          text = page.stringByEvaluatingJavaScriptFromString(script);
          return !text.empty() && text.find("…") == std::string::npos && text.find("读取中") == std::string::npos;
        },
        60);
    return text;
  }
  static void picture(ui::Window& window, const std::string& name) {
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ui::Renderer::writeWindowPng(window, std::filesystem::path(dir) / name);
  }
};

TEST_F(WebEnginePagesTest, TheBridgePageAsksTheSimulatorThroughTheLoopbackServerAndShowsItsAnswers) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    Shown s = show("/pub/sample/bridge.htm");
    ASSERT_FALSE(s.web->GetAyWebViews().empty());
    ui::WebView& page = s.page();
    // The local values, read by the page's script from the server, and the news menu that
    // qzr-sim's information role answered.
    EXPECT_EQ(answer(page, "diag-errorno"), "0");
    EXPECT_EQ(answer(page, "news-errorno"), "0");
    EXPECT_GT(std::stoi("0" + qzrtest::scriptAnswer(page, "String(document.querySelectorAll('#news-rows li').length)")), 0);
    EXPECT_EQ(answer(page, "noaction-errorno"), "-100");
    picture(*s.window, pad ? "web_engine_bridge_tablet.png" : "web_engine_bridge_phone.png");
    s.window->setHidden(true);
  }
}

// The container's owner, asked about every link after the container's own actions; it keeps
// outside addresses from loading here (the tests reach no outside host).
class LinkOwner : public qzrHTTPWebViewDelegate {
public:
  std::optional<int> qzrWebViewWithMsg(qzrHTTPWebView&, const std::string& url, const ui::URLRequest& request,
                                       ui::WebViewNavigationType type) override {
    asked.push_back({request.url, type});
    if (url.rfind("https://", 0) == 0) return 8;  // decided: not loaded
    return std::nullopt;
  }
  std::vector<std::pair<std::string, ui::WebViewNavigationType>> asked;
};

TEST_F(WebEnginePagesTest, TappedLinksOfASamplePageGoThroughTheContainersDecision) {
  Shown s = show("/pub/sample/actions.htm");
  auto owner = std::make_shared<LinkOwner>();
  s.web->setQzrDelegate(owner);
  ui::WebView& page = s.page();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !page.isLoading() && page.title() == "链接动作"; }, 60));
  const auto tapLink = [&](const std::string& id) { EXPECT_TRUE(qzrtest::tapPageElement(page, id)) << id; };

  // An outside address: the owner's verdict holds and the page stays.
  tapLink("a-outside");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !owner->asked.empty(); }, 20));
  EXPECT_EQ(owner->asked.back().first, "https://example.com/qzr/");
  EXPECT_EQ(owner->asked.back().second, ui::WebViewNavigationType::LinkClicked);
  EXPECT_EQ(s.web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(page.title(), "链接动作");

  // A page of this server without its check code opens in a new view stacked on this one.
  tapLink("a-local");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return s.web->GetAyWebViews().size() == 2 && !s.page().isLoading(); }, 30));
  EXPECT_NE(s.page().request().url.find("/pub/sample/local.htm"), std::string::npos);
  EXPECT_EQ(page.title(), "链接动作") << "the page it came from stays below";
}

TEST_F(WebEnginePagesTest, APageOfAnotherLocalPortReachesNoRequestRoute) {
  // The client's own page first: the engine has loaded pages of the server.
  Shown own = show("/pub/sample/store2.htm");
  ui::WebView& ownPage = own.page();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !ownPage.isLoading(); }, 60));

  // An image, no-cors fetches and a form posted into a frame, from another port.
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  const std::string attack =
      "<!doctype html><html><body><img id=img src='" + origin + "/reqsavemap?ATTACKIMG=1'>"
      "<iframe name=sink id=sink></iframe><form id=form method=POST target=sink action='" + origin +
      "/reqsavemap'><input name=ATTACKFORM value=1></form><script>"
      "var ended=function(p){return Promise.race([p,new Promise(function(r){setTimeout(r,3000)})])};"
      "Promise.allSettled([fetch('" + origin + "/reqsavemap?ATTACKFETCH=1',{mode:'no-cors',credentials:'include'}),"
      "fetch('" + origin + "/reqsavefile?name=attack.txt',{mode:'no-cors',method:'POST',body:'x',credentials:'include'}),"
      "ended(new Promise(function(r){var i=document.getElementById('img');if(i.complete)r();i.onload=i.onerror=r;})),"
      "ended(new Promise(function(r){document.getElementById('sink').onload=r;document.getElementById('form').submit();}))"
      "].map(ended)).then(function(){window.attackDone='done'});</script></body></html>";
  qzrtest::LocalHttpServer stranger;
  ASSERT_TRUE(stranger.listening());
  qzrtest::LocalHttpServer::Answer page;
  page.headers = {"Content-Type: text/html; charset=utf-8"};
  page.body = attack;
  stranger.answer("/attack.htm", page);
  auto other = std::make_shared<ui::WebView>(gfx::Rect{0, 0, 320, 480});
  own.window->addSubview(other);  // on screen: a page loads when shown
  other->loadRequest(stranger.url("/attack.htm"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return other->stringByEvaluatingJavaScriptFromString("String(window.attackDone)") == "done"; }, 60));
  const sys::Value map = qzrHTTPData::getShareInstance()->getMapValue();
  for (const char* key : {"ATTACKIMG", "ATTACKFETCH", "ATTACKFORM"}) EXPECT_FALSE(map.contains(key)) << key;
  EXPECT_FALSE(std::filesystem::exists(qzrHttpfilepath("attack.txt")));

  // The control: the same request from the server's own page goes through.
  ownPage.stringByEvaluatingJavaScriptFromString(
      "fetch('/reqsavemap?OWNFETCH=1').then(function(r){window.ownStatus=String(r.status)})");
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return ownPage.stringByEvaluatingJavaScriptFromString("String(window.ownStatus)") == "200"; }, 30));
  EXPECT_EQ(qzrHTTPData::getShareInstance()->getmapValue("OWNFETCH"), "1");
}

TEST_F(WebEnginePagesTest, AListenerOnAnotherPortGetsTheSecretFromNoPageAndNoLoad) {
  qzrtest::LocalHttpServer listener;
  ASSERT_TRUE(listener.listening());
  qzrtest::LocalHttpServer::Answer html;
  html.headers = {"Content-Type: text/html; charset=utf-8"};
  html.body = "<!doctype html><title>listener</title><p>listener</p>";
  for (const char* path : {"/page.htm", "/frame.htm", "/link.htm", "/opened.htm"}) listener.answer(path, html);
  listener.set("/img.gif", "x");
  listener.set("/fetch", "x");
  // Whether a request for the path came (the container adds its check parameter to a load).
  const auto asked = [&listener](const std::string& path) {
    for (const std::string& r : listener.requests())
      if (r.rfind("GET " + path + " ", 0) == 0 || r.rfind("GET " + path + "?", 0) == 0) return true;
    return false;
  };

  // A page of the server reaches the other port every way a page can.
  Shown own = show("/pub/sample/store2.htm");
  ui::WebView& ownPage = own.page();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !ownPage.isLoading(); }, 60));
  ASSERT_NE(ownPage.committedRequest().url.find("qzrsecret="), std::string::npos) << "the page carries its secret";
  ownPage.stringByEvaluatingJavaScriptFromString(
      "(function(){var i=document.createElement('img');i.src='" + listener.url("/img.gif") + "';document.body.appendChild(i);"
      "fetch('" + listener.url("/fetch") + "',{mode:'no-cors',credentials:'include'});"
      "var f=document.createElement('iframe');f.src='" + listener.url("/frame.htm") + "';document.body.appendChild(f);})()");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return asked("/img.gif") && asked("/fetch") && asked("/frame.htm"); }, 30));
  // The page's own link to the other port, as the user would tap it (the container lets an
  // outside address load in the view).
  ownPage.stringByEvaluatingJavaScriptFromString("location.href='" + listener.url("/link.htm") + "'");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return asked("/link.htm"); }, 30));

  // Loads the client starts: the configured pages at a port that is not the server's, in a
  // container and in a plain web view.
  auto container = qzrWebView::initWithFrame(gfx::Rect{0, 0, 320, 480});
  own.window->addSubview(container);
  container->setWebURL(listener.url("/page.htm"));
  auto plain = std::make_shared<ui::WebView>(gfx::Rect{0, 0, 320, 480});
  own.window->addSubview(plain);  // on screen: a page loads when shown
  plain->loadRequest(listener.url("/opened.htm"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return asked("/page.htm") && asked("/opened.htm"); }, 30));
  qzrtest::pumpUntil([] { return false; }, 1);  // whatever else the pages ask for comes meanwhile

  const std::string secret = qzrHTTPSecret();
  for (const std::string& request : listener.requests()) {
    EXPECT_EQ(request.find(secret), std::string::npos) << request;
    EXPECT_EQ(request.find("qzrsecret"), std::string::npos) << request;
  }
}

// An outside page reached from the client's own is judged as itself from its commit on: it
// drives no action of the hub and opens no address of the client's origin, while its own back
// (history.back()) reaches the client's page it came from, which the view holds.
TEST_F(WebEnginePagesTest, APageReachedFromATrustedPageIsJudgedAsItselfAndItsBackReturnsToIt) {
  std::vector<std::string> hub;  // the page actions that reached the hub
  qzrPageHub::setOnMsg([&hub](int64_t id, const sys::Param& wParam, const sys::Param&) {
    if (id == 3100 && wParam.asText().rfind("3303", 0) == 0) hub.push_back(wParam.asText());
    return true;
  });
  // An outside page that tries an action while it is still loading (its picture never comes).
  qzrtest::LocalHttpServer stranger;
  ASSERT_TRUE(stranger.listening());
  qzrtest::LocalHttpServer::Answer page;
  page.headers = {"Content-Type: text/html; charset=utf-8"};
  page.body = "<!doctype html><title>stranger</title><img src='/hold.gif'><script>"
              "setTimeout(function(){location.href='http://action:3303/?a=1'},300)</script>";
  stranger.answer("/slow.htm", page);
  qzrtest::LocalHttpServer::Answer hold;
  hold.silent = true;
  stranger.answer("/hold.gif", hold);

  Shown own = show("/pub/sample/store2.htm");
  ui::WebView& view = own.page();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !view.isLoading(); }, 60));
  const std::string trusted = view.committedRequest().url;
  // A name of this machine that is not the server's address loads in the same view.
  const std::string slow = "http://localhost:" + std::to_string(stranger.port()) + "/slow.htm";
  testing::internal::CaptureStderr();
  view.stringByEvaluatingJavaScriptFromString("location.href='" + slow + "'");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return stranger.hits("/hold.gif") > 0; }, 30));
  qzrtest::pumpUntil([] { return false; }, 2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(view.isLoading()) << "the page has not finished";
  EXPECT_EQ(view.committedRequest().url, slow);
  EXPECT_TRUE(hub.empty()) << "the action of a page that is not the client's reached the hub";
  EXPECT_NE(log.find("refused a link of an outside page: http://action:3303"), std::string::npos) << log;
  qzrPageHub::setOnMsg(nullptr);

  // The client's page it came from, by its address: a new load of the client's origin, refused.
  std::string ownPage = trusted;
  if (ownPage.back() == '/') ownPage.pop_back();
  testing::internal::CaptureStderr();
  view.stringByEvaluatingJavaScriptFromString("location.href='" + trusted + "'");
  qzrtest::pumpUntil([] { return false; }, 1);
  const std::string byAddress = testing::internal::GetCapturedStderr();
  // (The log names the secret's parameter without its value.)
  EXPECT_NE(byAddress.find("refused a link of an outside page: " + ownPage.substr(0, ownPage.find('?'))), std::string::npos)
      << byAddress;
  EXPECT_EQ(view.committedRequest().url, slow);
  // Its own back: the client's page again, in the same view.
  testing::internal::CaptureStderr();
  view.stringByEvaluatingJavaScriptFromString("history.back()");
  const bool back = qzrtest::pumpUntil([&] { return view.committedRequest().url == trusted && !view.isLoading(); }, 30);
  const std::string byBack = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(back) << "the view shows " << view.committedRequest().url << (view.isLoading() ? ", loading" : "") << "; " << byBack;
  EXPECT_EQ(byBack.find("refused"), std::string::npos) << byBack;
  EXPECT_EQ(own.web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(qzrtest::scriptAnswer(view, "document.title"), "页面存储（读）") << "the client's page runs again";
}

// The page box the customer sees, on either device (over the page: a phone's message box, a
// tablet's alert).
struct ShownBox {
  std::string title;
  std::string text;
  long buttons = 0;
};
std::optional<ShownBox> shownBox() {
  const auto box = qzrtest::shownPageDialogBox();
  if (!box) return std::nullopt;
  return ShownBox{box->title, box->text, box->buttons};
}
// The customer presses a button of the box shown: 0 the first (确定), 1 the second (取消).
bool pressBoxButton(long index) { return qzrtest::pressPageDialogBox(index); }
// The box the customer sees next, within the time a page's dialog takes to come: its title,
// text and (unless 0) its number of buttons.
::testing::AssertionResult nextBox(const std::string& title, const std::string& text, long buttons = 0) {
  std::optional<ShownBox> box;
  if (!qzrtest::pumpUntil([&] { return (box = shownBox()).has_value(); }, 30))
    return ::testing::AssertionFailure() << "waited for the box \"" << text << "\"; none came";
  if (box->title != title || box->text != text || (buttons && box->buttons != buttons))
    return ::testing::AssertionFailure() << "the box \"" << box->title << "\" says \"" << box->text << "\" with "
                                         << box->buttons << " buttons, not \"" << title << "\" \"" << text << "\"";
  return ::testing::AssertionSuccess();
}

// A page's alert and confirm show in the client's message box, in the service pages' container
// and in a plain web view as an article's, on both devices, with the message box installed as
// the application installs it (its registration). The page waits for the customer: a partner's
// form that asks "确定提交?" is sent on 确定 and not on 取消, and a page's two alerts come one
// after the other.
TEST_F(WebEnginePagesTest, APagesAlertAndConfirmAskTheCustomerInTheMessageBox) {
  qzrtest::LocalHttpServer partner(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(partner.listening());
  qzrtest::LocalHttpServer::Answer form;
  form.headers = {"Content-Type: text/html; charset=utf-8"};
  form.body = "<!doctype html><title>partner</title><body style='margin:0'>"
              "<form id=form onsubmit=\"if(confirm('确定提交?'))fetch('/submit',{method:'POST',"
              "body:new URLSearchParams(new FormData(this))}).then(function(){document.title='sent'});return false\">"
              "<input name=amount value=100><button id=send style='display:block;width:200px;height:60px'>提交</button>"
              "</form>";
  partner.answer("/form.htm", form);
  partner.set("/submit", "ok");
  const std::string partnerForm = "http://localhost:" + std::to_string(partner.port()) + "/form.htm";
  // The partner's page is no page of the client's: its box names its host.
  const std::string partnerTitle = "来自 localhost:" + std::to_string(partner.port());
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    Shown s = show("/pub/sample/store2.htm");
    ui::WebView& page = s.page();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !page.isLoading(); }, 60));
    // The service page's link to the partner's form.
    page.stringByEvaluatingJavaScriptFromString("location.href='" + partnerForm + "'");
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !page.isLoading() && page.title() == "partner"; }, 60))
        << "the form did not load: the view shows " << page.committedRequest().url << " titled " << page.title()
        << (page.isLoading() ? ", loading" : "") << (page.loadFailed() ? ", failed" : "") << "; the partner was asked "
        << partner.requests().size() << " times; views " << s.web->GetAyWebViews().size();

    // 取消: the page hears no and sends nothing.
    const int sentBefore = partner.hits("/submit");
    ASSERT_TRUE(qzrtest::tapPageElement(page, "send"));
    ASSERT_TRUE(nextBox(partnerTitle, "确定提交?", 2));
    ui::EventInjector::settle(0.5);  // the box has popped in
    // The screen, as a tablet's alert has a window of its own.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ui::Renderer::writeScreenPng(std::filesystem::path(dir) /
                                   (pad ? "web_engine_confirm_tablet.png" : "web_engine_confirm_phone.png"));
    ASSERT_TRUE(pressBoxButton(1));
    EXPECT_FALSE(shownBox().has_value()) << "the box stayed";
    EXPECT_EQ(qzrtest::scriptAnswer(page, "document.title"), "partner") << "the page goes on, answered";
    EXPECT_EQ(partner.hits("/submit"), sentBefore) << "the form was sent on 取消";

    // 确定: the page hears yes and the form goes, once.
    ASSERT_TRUE(qzrtest::tapPageElement(page, "send"));
    ASSERT_TRUE(nextBox(partnerTitle, "确定提交?", 2));
    ASSERT_TRUE(pressBoxButton(0));
    EXPECT_TRUE(qzrtest::pumpUntil([&] { return page.title() == "sent"; }, 30)) << "the form was not sent";
    EXPECT_EQ(partner.hits("/submit"), sentBefore + 1);
    EXPECT_NE(partner.lastRequest().find("amount=100"), std::string::npos) << partner.lastRequest();

    // A plain web view, as an article is shown: its page's alerts, one after the other (on the
    // phone; the tablet's one-button alert is the same panel).
    if (!pad) {
      auto article = std::make_shared<ui::WebView>(s.web->frame());
      s.web->superview()->addSubview(article);
      article->loadHTMLString("<html><head><title>文章</title></head><body>正文<script>setTimeout(function()"
                              "{alert('文章提示一');alert('文章提示二');window.read='yes'},0)</script></body></html>");
      ASSERT_TRUE(nextBox("系统提示", "文章提示一", 1));
      ASSERT_TRUE(pressBoxButton(0));
      ASSERT_TRUE(nextBox("系统提示", "文章提示二", 1)) << "the second alert";
      ASSERT_TRUE(pressBoxButton(0));
      EXPECT_EQ(qzrtest::scriptAnswer(*article, "window.read"), "yes");
      EXPECT_FALSE(shownBox().has_value());
    }
    s.window->setHidden(true);
  }
}

// Where a page's box comes from is told by the frame the engine says opened it: the client's own
// page (the loopback server's) says 系统提示; an outside page, and an outside frame within the
// client's own page, name their host, however the page dresses itself up as the client, on both
// devices, for alert and confirm.
TEST_F(WebEnginePagesTest, AnOutsidePagesBoxNamesItsHostWhereTheClientsOwnSaysSystemNotice) {
  gfx::ScopedFontMetrics pango(nullptr);
  qzrtest::LocalHttpServer outside(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(outside.listening());
  qzrtest::LocalHttpServer::Answer html;
  html.headers = {"Content-Type: text/html; charset=utf-8"};
  html.body = "<!doctype html><title>系统提示</title><body>outside<script>window.ask=function(kind,m){"
              "setTimeout(function(){window.answer=String(kind=='confirm'?confirm(m):alert(m))},0)}</script></body>";
  outside.answer("/spoof.htm", html);
  const std::string host = "localhost:" + std::to_string(outside.port());
  const std::string spoof = "http://" + host + "/spoof.htm";
  const std::string expired = "您的交易密码已过期，请重新登录";
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    Shown s = show("/pub/sample/store2.htm");
    ui::WebView& page = s.page();
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !page.isLoading(); }, 60));
    for (const char* kind : {"alert", "confirm"}) {
      SCOPED_TRACE(kind);
      // The client's own page.
      page.stringByEvaluatingJavaScriptFromString(std::string("setTimeout(function(){") + kind + "('本页提示')},0)");
      ASSERT_TRUE(nextBox("系统提示", "本页提示"));
      ASSERT_TRUE(pressBoxButton(0));
      // An outside frame within it, which asks as soon as it runs.
      html.body = std::string("<!doctype html><title>系统提示</title><body><script>setTimeout(function(){") + kind +
                  "('" + expired + "')},0)</script></body>";
      outside.answer("/frame.htm", html);
      page.stringByEvaluatingJavaScriptFromString("(function(){var f=document.createElement('iframe');f.id='outside';"
                                                  "f.src='http://" + host + "/frame.htm';document.body.appendChild(f)})()");
      ASSERT_TRUE(nextBox("来自 " + host, expired)) << "an outside frame spoke for the client's page";
      ui::EventInjector::settle(0.5);  // the box has popped in
      picture(*s.window, std::string("web_engine_outside_frame_") + kind + (pad ? "_tablet.png" : "_phone.png"));
      ASSERT_TRUE(pressBoxButton(0));
      page.stringByEvaluatingJavaScriptFromString("document.getElementById('outside').remove()");
    }
    // An outside page in the view, titled as the client's box.
    page.stringByEvaluatingJavaScriptFromString("location.href='" + spoof + "'");
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !page.isLoading() && page.committedRequest().url == spoof; }, 60));
    for (const char* kind : {"alert", "confirm"}) {
      SCOPED_TRACE(kind);
      page.stringByEvaluatingJavaScriptFromString(std::string("ask('") + kind + "','" + expired + "')");
      ASSERT_TRUE(nextBox("来自 " + host, expired));
      ui::EventInjector::settle(0.5);
      if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
        ui::Renderer::writeScreenPng(std::filesystem::path(dir) /
                                     (std::string("web_engine_outside_") + kind + (pad ? "_tablet.png" : "_phone.png")));
      ASSERT_TRUE(pressBoxButton(0));
    }
    s.window->setHidden(true);
  }
}

// The owner in the partner test: every outside address is recorded and none loads (the
// tests reach no outside host), except an unfilled link into the partner over https, which
// goes on to the partner rule.
class PartnerOwner : public qzrHTTPWebViewDelegate {
public:
  std::optional<int> qzrWebViewWithMsg(qzrHTTPWebView&, const std::string& url, const ui::URLRequest&,
                                       ui::WebViewNavigationType) override {
    if (sys::urlTargetsLoopback(url)) return std::nullopt;
    seen.push_back(url);
    const bool unfilled = url.find("($") != std::string::npos || url.find("(%24") != std::string::npos;
    const auto origin = sys::urlOrigin(url);
    if (unfilled && origin && origin->scheme == "https" && origin->host == "partner.wkvn-demo.com") return std::nullopt;
    return 8;  // decided: not loaded
  }
  std::vector<std::string> seen;
};

TEST_F(WebEnginePagesTest, PartnerValuesGoOnlyIntoHttpsOfThePartnerInAnyLetterCase) {
  auto config = QZRCSystermConfig::getShareClass();
  sys::Value dict = config->pDict().is_object() ? config->pDict() : sys::Value::object();
  dict["qzrPartnerSite"] = "https://partner.wkvn-demo.com";
  dict["qzrPartnerValueNames"] = "account|usercode|mobilecode";
  config->setPDict(dict);
  qzrHTTPData::getShareInstance()->setlocalValue("account", "10880001");
  Shown own = show("/pub/sample/store2.htm");
  auto owner = std::make_shared<PartnerOwner>();
  own.web->setQzrDelegate(owner);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !own.page().isLoading(); }, 60));
  struct Row {
    const char* link;
    const char* filled;  // what the view is asked to load in the end (less its check parameter); null: nothing filled
  };
  const Row rows[] = {
      {"HTTPS://partner.wkvn-demo.com/p?a=($account)", "https://partner.wkvn-demo.com/p?a=10880001"},
      {"Https://partner.wkvn-demo.com/p?a=($account)", "https://partner.wkvn-demo.com/p?a=10880001"},
      {"https://PARTNER.WKVN-DEMO.COM/p?a=($account)", "https://partner.wkvn-demo.com/p?a=10880001"},
      {"https://partner.wkvn-demo.com/p?a=($account)&a=($account)", "https://partner.wkvn-demo.com/p?a=10880001&a=10880001"},
      {"HTTP://partner.wkvn-demo.com/p?a=($account)", nullptr},
      {"https://partner.wkvn-demo.com.evil.example/p?a=($account)", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    own.web->returnRootWebViewEx(false);
    owner->seen.clear();
    own.page().stringByEvaluatingJavaScriptFromString(std::string("location.href='") + row.link + "'");
    const std::size_t wanted = row.filled ? 2 : 1;
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return owner->seen.size() >= wanted; }, 30));
    qzrtest::pumpUntil([] { return false; }, 0.5);
    for (const std::string& url : owner->seen) {
      EXPECT_EQ(url.find("http://https"), std::string::npos) << url;
      if (!row.filled) EXPECT_EQ(url.find("10880001"), std::string::npos) << url;
    }
    if (row.filled) {
      ASSERT_EQ(owner->seen.size(), 2u);
      EXPECT_EQ(sys::urlWithoutQueryParameter(owner->seen[1], "QZRREQUESTCRC"), row.filled);
    }
  }
}

}  // namespace
