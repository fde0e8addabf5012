// The application's web page (qzrWebViewController, opened by the hub) over the client's own
// page in the real engine: whatever the page does once it is done (an anchor, a form posted
// into a frame, a link answered with nothing, a navigation it stops) its loading signs end
// (the spinner over the page and the status bar's), the history holds only the pages a person
// goes back through, and the back arrow goes back in one tap.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_http_private.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "core/qzr_web_stored_form.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "http_server_fixture.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/webkit_web_engine.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "ui_support/web_script.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"
#include "web/qzr_web_view_controller.h"

namespace {

using Page = qzrWebViewController;

// The spinner the page shows over its web view while a page loads.
constexpr long kLoadIndicatorTag = 10049;

class WebPageNavigationTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
#ifndef QZR_HAVE_WEBENGINE
    GTEST_SKIP() << "built without WebKitGTK";
#endif
    qzrSetBundleName("WKVN_iphone");
    webtest::useOnlyCachedWebFiles();
    server_ = qzrlocalHTTPServer::getShareInstance();
    ASSERT_TRUE(server_->isRunning());
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
    // Every login present, so the hub's gates let 财经中心 through.
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x1 | 0x4 | 0x8 | 0x10 | 0x10000 | 0x80000);
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    qzrlocalHTTPServer::freeShareInstance();
    server_.reset();
    qzrtest::settle();
    HubTest::TearDown();
  }

  // A page of the client's own, in the web-file cache the loopback server answers from.
  static void cachePage(const std::string& path, const std::string& html) {
    const std::string file = qzrHttpfilepath(path) + ".d";
    ASSERT_TRUE(sys::createDirectories(std::filesystem::path(file).parent_path()));
    ASSERT_TRUE(sys::writeFileAtomic(file, qzrPackWebFile(html, qzrhttpfileIsEnc(path), qzrWebDownloadKey())));
  }
  void layout() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
  }
  // 财经中心 showing the page at `path` of the loopback server, loaded.
  std::shared_ptr<Page> open(const std::string& path) {
    setConfig(sys::Value{{"MainTitle", "汇泽证券"}, {"qzrCJCenter", "http://127.0.0.1:" + std::to_string(server_->port()) + path}});
    QZRUIBaseVCMsg::OnMsg(3606, {}, {});
    layout();
    auto pages = shownPagesOf<Page>();
    if (pages.empty() || !pages.back()->pWebView() || !pages.back()->pWebView()->getCurWebView()) return nullptr;
    auto page = pages.back();
    const bool loaded = qzrtest::pumpUntil([&] {
      layout();
      auto web = page->pWebView()->getCurWebView();
      return web->hasCommittedPage() && !web->isLoading();
    });
    EXPECT_TRUE(loaded) << "waited for " << path << " to load";
    return page;
  }
  static ui::WebView& shown(Page& page) { return *page.pWebView()->getCurWebView(); }
  static bool spinning(Page& page) { return page.pWebView()->viewWithTag(kLoadIndicatorTag) != nullptr; }
  static bool statusBarSpinning() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }
  static std::string signsOf(Page& page) {
    return std::string("loading ") + (shown(page).isLoading() ? "yes" : "no") + ", spinner over the page " +
           (spinning(page) ? "yes" : "no") + ", status bar's " + (statusBarSpinning() ? "yes" : "no") + ", showing " +
           shown(page).committedRequest().url;
  }
  bool isOnTop(const Page& page) const { return current() && current()->topViewController() == &page; }
  // A tap on the page's back arrow.
  void tapBack(Page& page) {
    auto bar = page.qzrTitleView();
    ASSERT_TRUE(bar) << "the page has no title bar";
    ui::View* back = bar->viewWithTag(qzrTitleTag::kBack);
    ASSERT_TRUE(back) << "the page's title bar has no back arrow";
    EXPECT_TRUE(ui::EventInjector::tapView(*back));
    layout();
  }

  std::shared_ptr<qzrlocalHTTPServer> server_;
};

TEST_F(WebPageNavigationTest, WhatAPageDoesOnceDoneEndsItsLoadingSignsAndTheBackArrowGoesBackInOneTap) {
  // Another site (a name of this machine that is not the loopback server's), answering a page,
  // nothing (204), and never (an address it keeps waiting).
  qzrtest::LocalHttpServer other(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  qzrtest::LocalHttpServer holding(0, qzrtest::LocalHttpServer::Connections::Concurrent);
  ASSERT_TRUE(other.listening() && holding.listening());
  const std::string otherSite = "http://localhost:" + std::to_string(other.port());
  const std::string held = "http://localhost:" + std::to_string(holding.port()) + "/held";
  qzrtest::LocalHttpServer::Answer page;
  page.headers = {"Content-Type: text/html; charset=utf-8"};
  page.body = "<!doctype html><title>他站</title><p>other site</p>";
  other.answer("/b.htm", page);
  qzrtest::LocalHttpServer::Answer nothing;
  nothing.status = 204;
  other.answer("/nothing", nothing);
  qzrtest::LocalHttpServer::Answer never;
  never.silent = true;
  holding.answer("/held", never);

  const std::string link = "style='display:block;height:48px'";
  cachePage("nav/p.htm", "<!doctype html><html><head><meta charset=utf-8><title>首页</title></head><body style='margin:0'>"
                         "<a id=anchor href='#part' " + link + ">part</a>"
                         "<a id=nothing href='" + otherSite + "/nothing' " + link + ">nothing</a>"
                         "<a id=other href='" + otherSite + "/b.htm' " + link + ">other</a>"
                         "<a id=own href='/nav/b.htm?QZRREQUESTCRC=1' " + link + ">own</a>"
                         "<a id=stops href='/nav/stops.htm?QZRREQUESTCRC=1' " + link + ">stops</a>"
                         "<iframe name=sink style='height:40px'></iframe>"
                         "<form id=form method=POST target=sink action='/nav/sink.htm?QZRREQUESTCRC=1'>"
                         "<input name=q value=1></form><p id=part style='margin-top:1600px'>part</p></body></html>");
  cachePage("nav/b.htm", "<!doctype html><title>第二页</title><p>b</p>");
  cachePage("nav/sink.htm", "<!doctype html><title>sink</title><p>posted</p>");
  // A page that waits for a picture that never comes, until it stops its own load.
  cachePage("nav/stops.htm", "<!doctype html><title>停</title><img src='" + held + "'>");

  struct Case {
    const char* name;
    std::function<void(Page&)> act;
    const char* shows;  // what the page shows after it, in its address
    bool newPage;       // a page to go back from to the first
  };
  const Case cases[] = {
      {"an anchor of the page",
       [](Page& p) {
         EXPECT_TRUE(qzrtest::tapPageElement(shown(p), "anchor"));
         EXPECT_TRUE(qzrtest::pumpUntil([&] { return shown(p).stringByEvaluatingJavaScriptFromString("location.hash") == "#part"; }))
             << "the page did not go to its anchor";
       },
       "#part", false},
      {"a form posted into a frame after the page finished",
       [](Page& p) {
         shown(p).stringByEvaluatingJavaScriptFromString(
             "document.querySelector('iframe').onload=function(){window.posted='yes'};document.getElementById('form').submit()");
         EXPECT_TRUE(qzrtest::pumpUntil([&] { return shown(p).stringByEvaluatingJavaScriptFromString("String(window.posted)") == "yes"; }))
             << "the frame's page never came";
       },
       "/nav/p.htm", false},
      {"a link answered with nothing (204)",
       [&](Page& p) {
         EXPECT_TRUE(qzrtest::tapPageElement(shown(p), "nothing"));
         EXPECT_TRUE(qzrtest::pumpUntil([&] { return other.hits("/nothing") > 0; })) << "the link was not followed";
       },
       "/nav/p.htm", false},
      {"a navigation the page stops before it lands",
       [&](Page& p) {
         const int before = holding.hits("/held");
         shown(p).stringByEvaluatingJavaScriptFromString("location.href='" + held + "'");
         EXPECT_TRUE(qzrtest::pumpUntil([&] { return holding.hits("/held") > before; })) << "the navigation never began";
         shown(p).stringByEvaluatingJavaScriptFromString("window.stop()");
       },
       "/nav/p.htm", false},
      {"a page that stops its own load",
       [&](Page& p) {
         const int before = holding.hits("/held");
         EXPECT_TRUE(qzrtest::tapPageElement(shown(p), "stops"));
         EXPECT_TRUE(qzrtest::pumpUntil([&] { return holding.hits("/held") > before; })) << "the page's picture was never asked";
         shown(p).stringByEvaluatingJavaScriptFromString("window.stop()");
       },
       "/nav/stops.htm", true},
      {"a page of another site", [](Page& p) { EXPECT_TRUE(qzrtest::tapPageElement(shown(p), "other")); }, "/b.htm", true},
      {"a page the loopback server redirects (to its address with the secret)",
       [](Page& p) { EXPECT_TRUE(qzrtest::tapPageElement(shown(p), "own")); }, "/nav/b.htm", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = open("/nav/p.htm");
    ASSERT_TRUE(p);
    ASSERT_FALSE(shown(*p).canGoBack());
    c.act(*p);
    EXPECT_TRUE(qzrtest::pumpUntil([&] {
      layout();
      return shown(*p).committedRequest().url.find(c.shows) != std::string::npos && !shown(*p).isLoading() &&
             !spinning(*p) && !statusBarSpinning();
    })) << "waited for the page to be done: " << signsOf(*p);
    // Nothing still on its way turns them on again, nor holds the client busy.
    EXPECT_TRUE(sys::MainLoop::shared().pumpUntilQuiet(qzrtest::kPatience)) << "still in flight: " << sys::Activity::describe();
    layout();
    EXPECT_FALSE(shown(*p).isLoading() || spinning(*p) || statusBarSpinning()) << signsOf(*p);
    EXPECT_EQ(p->pWebView()->GetAyWebViews().size(), 1u);
    EXPECT_EQ(shown(*p).canGoBack(), c.newPage);

    // One tap on the back arrow: back to the first page, or out of the page.
    tapBack(*p);
    if (c.newPage) {
      EXPECT_TRUE(qzrtest::pumpUntil([&] {
        layout();
        return shown(*p).committedRequest().url.find("/nav/p.htm") != std::string::npos && !shown(*p).isLoading();
      })) << "waited to be back on the first page: " << signsOf(*p);
      EXPECT_TRUE(isOnTop(*p));
      EXPECT_FALSE(shown(*p).canGoBack());
      tapBack(*p);
    }
    EXPECT_TRUE(qzrtest::pumpUntil([&] {
      layout();
      return !isOnTop(*p);
    })) << "the back arrow did not leave the page: " << signsOf(*p);
  }
}

}  // namespace
