// The web container and the application web view: the link decision (container actions,
// page messages to the hub, the final check with the new-local-page rule), the stack of
// platform web views, going back, closing, refreshing and scripts, and the hub's 3230
// reaching the real view. Pages come from a fake fetcher that answers every URL with a page
// whose title is the URL's path, synchronously.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_http_file_path.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/url.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_http_data.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"
#include "support/captured_output.h"

namespace {

using sys::Param;
using Nav = ui::WebViewNavigationType;

struct SentMsg {
  int64_t id;
  Param w;
  Param l;
  std::string stockCode;  // of a stock record in wParam, read while it lived
};

class RecordingOwner : public qzrHTTPWebViewDelegate {
public:
  std::optional<bool> isRoot;
  std::vector<std::string> titles;
  std::vector<bool> finished;  // the fail flag of each report
  int backStates = 0;
  std::vector<std::string> riskSigns;
  std::vector<std::string> linkHook;
  std::optional<bool> qzrWebViewIsRoot(qzrHTTPWebView&) override { return isRoot; }
  void qzrWebViewCanGoBack(qzrHTTPWebView&) override { ++backStates; }
  void qzrWebViewWithTitle(qzrHTTPWebView&, const std::string& t) override { titles.push_back(t); }
  void qzrWebViewDidFinishLoadFail(qzrHTTPWebView&, bool fail) override { finished.push_back(fail); }
  std::optional<int> qzrWebViewWithMsg(qzrHTTPWebView&, const std::string& url, const ui::URLRequest&,
                                       Nav) override {
    linkHook.push_back(url);
    return std::nullopt;
  }
  std::optional<bool> setRiskSign(const std::string& s) override {
    riskSigns.push_back(s);
    return true;
  }
};

// A page for every URL: its title is the URL's path; "fail" in the URL fails the load.
ui::HeadlessWebEngine::FetchResult webViewTestFetch(const ui::URLRequest& r) {
  ui::HeadlessWebEngine::FetchResult res;
  if (r.url.find("fail") != std::string::npos) {
    res.error = ui::WebError{-1004, "NSURLErrorDomain", "refused", r.url};
    return res;
  }
  std::string path = r.url;
  if (auto parts = sys::parseUrl(r.url)) path = parts->path;
  res.ok = true;
  res.status = 200;
  res.finalURL = r.url;
  res.body = "<html><head><title>" + path + "</title></head><body>";
  if (r.url.find("goback") != std::string::npos) res.body += "<input id=\"GoBackOnLoad\" value=\"Again();\">";
  res.body += "</body></html>";
  return res;
}

class HttpWebViewTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    qzrRegisterWebClasses();
    // The pages at kPortBase are this process's loopback server's.
    qzrmsg::setLocalServerPort(9000);
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>(webViewTestFetch);
      engine->setSynchronous(true);
      return engine;
    });
    qzrPageHub::setOnMsg([this](int64_t id, const Param& w, const Param& l) {
      if (id == 3100 && w.asText().rfind("10049", 0) == 0) indicator.push_back(w.asText());
      else {
        auto stock = w.asObject<qzrStockInfo>();
        sent.push_back({id, w, l, stock ? stock->stockCode().value_or("") : ""});
      }
      return true;
    });
    web = qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460));
    owner = std::make_shared<RecordingOwner>();
    web->setQzrDelegate(owner);
  }
  void TearDown() override {
    web.reset();
    qzrtest::settle();
    // The recorder writes into this fixture: it must not outlive it.
    qzrPageHub::setOnMsg(nullptr);
    ui::WebView::setDefaultEngineFactory(nullptr);
    window.reset();
    metrics_.reset();
    HomeTest::TearDown();
  }

  ui::HeadlessWebEngine& engineOf(const std::shared_ptr<ui::WebView>& v) {
    return *dynamic_cast<ui::HeadlessWebEngine*>(v->engine());
  }
  ui::HeadlessWebEngine& top() { return engineOf(web->getCurWebView()); }
  std::string topURL() { return web->getCurWebView()->request().url; }
  // Opens a page and lets it finish.
  void open(const std::string& url) {
    web->setWebURL(url);
    qzrtest::settle();
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrWebView> web;
  std::shared_ptr<RecordingOwner> owner;
  std::vector<SentMsg> sent;
  std::vector<std::string> indicator;
};

const std::string kPortBase = "http://127.0.0.1:9000/";
std::string secretTail() { return "&qzrsecret=" + qzrHTTPSecret(); }

TEST_F(HttpWebViewTest, LinkDecisionFromALocalPage) {
  struct Case {
    const char* link;
    bool loads;
    int64_t msg;          // 0: no hub message
    const char* w;        // text of wParam (stock code for 3300)
    int64_t lengthParam;  // lParam of 3217
    std::size_t views;    // stacked views afterwards
  };
  const Case cases[] = {
      {"http://action:3303/?a=1&&b=2", false, 3100, "3303/?a=1&&b=2", 0, 1},
      {"http://ACTION:3303", false, 3100, "3303", 0, 1},
      {"tel:95555", false, 3217, "95555", 5, 1},
      {"http://tel:021-1234", false, 3217, "021-1234", 8, 1},
      {"http://stock:600000", false, 3300, "600000", 0, 1},
      {"http://stock:", false, 0, "", 0, 1},
      {"http://action:", false, 0, "", 0, 1},
      {"http://action:?x", false, 3100, "?x", 0, 1},
      {"http://example.com/x", true, 0, "", 0, 1},
      {"http://127.0.0.1:9000/c.htm?QZRREQUESTCRC=ABC", true, 0, "", 0, 1},
      {"http://127.0.0.1:9000/c.htm?a=1&qzrrequestcrc=ABC", true, 0, "", 0, 1},
      {"http://127.0.0.1:9000/b.htm?x=1", false, 0, "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    web->closeAllHTTPWebView();
    sent.clear();
    open(kPortBase + "a.htm");
    ASSERT_EQ(web->GetAyWebViews().size(), 1u);
    auto first = web->getCurWebView();
    const std::size_t loadsBefore = engineOf(first).loadedURLs().size();
    EXPECT_EQ(engineOf(first).tapLink(c.link), c.loads);
    EXPECT_EQ(engineOf(first).loadedURLs().size(), loadsBefore + (c.loads ? 1 : 0));
    EXPECT_EQ(web->GetAyWebViews().size(), c.views);
    if (c.msg == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, c.msg);
    if (c.msg == 3300) {
      EXPECT_EQ(sent[0].stockCode, c.w);
    } else {
      EXPECT_EQ(sent[0].w.asText(), c.w);
    }
    if (c.msg == 3100) {
      EXPECT_EQ(sent[0].l.asObject().get(), web.get());
    }
    if (c.msg == 3217) {
      EXPECT_EQ(sent[0].l.asInt(), c.lengthParam);
    }
  }
}

TEST_F(HttpWebViewTest, NewLocalPageOpensInAStackedViewWithTheCheckParameter) {
  open(kPortBase + "a.htm");
  // The root itself was loaded with the check (MD5 of the URL, computed by Python's hashlib)
  // and the server's secret.
  EXPECT_EQ(topURL(), kPortBase + "a.htm?QZRREQUESTCRC=31DF4D50BF774B60FAEA4D404F22BA2B" + secretTail());
  EXPECT_FALSE(top().tapLink(kPortBase + "b.htm?x=1"));
  ASSERT_EQ(web->GetAyWebViews().size(), 2u);
  EXPECT_EQ(web->GetAyWebUrls(), (std::vector<std::string>{kPortBase + "a.htm", kPortBase + "b.htm"}));
  EXPECT_EQ(topURL(), kPortBase + "b.htm?x=1&QZRREQUESTCRC=0140A815BFA67B79AEC74DC23DD4280A" + secretTail());
  qzrtest::settle();
  EXPECT_EQ(owner->titles.back(), "/b.htm");
}

TEST_F(HttpWebViewTest, RiskSignGoesToTheOwner) {
  open(kPortBase + "a.htm");
  EXPECT_FALSE(top().tapLink("http://action:10021?level=3"));
  EXPECT_FALSE(top().tapLink("http://action:10021"));
  EXPECT_EQ(owner->riskSigns, (std::vector<std::string>{"level=3", ""}));
  EXPECT_TRUE(sent.empty());
}

TEST_F(HttpWebViewTest, BackForwardNavigationRunsTheBackScript) {
  open(kPortBase + "a.htm");
  EXPECT_TRUE(top().tapLink("http://example.com/p", Nav::BackForward));
  EXPECT_TRUE(web->bGoBack);
  qzrtest::settle();
  EXPECT_FALSE(web->bGoBack);
  EXPECT_EQ(top().scripts().back(), "GoBackOnLoad();");
}

TEST_F(HttpWebViewTest, IndicatorActionsReachTheHub) {
  open(kPortBase + "a.htm");
  // On when the load starts, off when the decision let it through and when it finished.
  EXPECT_EQ(indicator, (std::vector<std::string>{"10049?show=2", "10049?show=1", "10049?show=2"}));
}

TEST_F(HttpWebViewTest, StackKeysReuseAndStackingOff) {
  open(kPortBase + "a.htm?x=1");
  open(kPortBase + "b.htm");
  open(kPortBase + "c.htm");
  EXPECT_EQ(web->GetAyWebUrls(),
            (std::vector<std::string>{kPortBase + "a.htm", kPortBase + "b.htm", kPortBase + "c.htm"}));
  // The top's key loads again in the top view.
  auto topView = web->getCurWebView();
  open(kPortBase + "c.htm?y=2");
  EXPECT_EQ(web->getCurWebView(), topView);
  EXPECT_EQ(web->GetAyWebViews().size(), 3u);
  EXPECT_EQ(topURL().rfind(kPortBase + "c.htm?y=2&QZRREQUESTCRC=", 0), 0u);
  // A key below the top is replaced by a fresh view on top.
  auto second = web->GetAyWebViews()[1];
  open(kPortBase + "b.htm");
  EXPECT_EQ(web->GetAyWebUrls(),
            (std::vector<std::string>{kPortBase + "a.htm", kPortBase + "c.htm", kPortBase + "b.htm"}));
  EXPECT_NE(web->getCurWebView(), second);
  EXPECT_EQ(second->superview(), nullptr);
  // With bNotDelete the view below is raised, refreshed and its title reported.
  web->bNotDelete = true;
  auto root = web->GetAyWebViews()[0];
  owner->titles.clear();
  web->setWebURL(kPortBase + "a.htm?z=1");
  EXPECT_EQ(web->getCurWebView(), root);
  EXPECT_EQ(engineOf(root).scripts().back(), "OnRefreshWebView();");
  EXPECT_EQ(owner->titles, (std::vector<std::string>{"/a.htm"}));
  EXPECT_EQ(web->subviews().back(), root);
  // Stacking off: one view, keyed by the whole URL, loading everything.
  auto flat = qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460));
  flat->bnewviews = false;
  flat->setWebURL(kPortBase + "a.htm?x=1");
  flat->setWebURL(kPortBase + "b.htm");
  EXPECT_EQ(flat->GetAyWebUrls(), (std::vector<std::string>{kPortBase + "a.htm?x=1"}));
  EXPECT_EQ(engineOf(flat->getCurWebView()).loadedURLs().size(), 2u);
  qzrtest::settle();
}

TEST_F(HttpWebViewTest, GoingBack) {
  // Within the page's own history first.
  open(kPortBase + "a.htm");
  EXPECT_TRUE(top().tapLink("http://example.com/p"));
  qzrtest::settle();
  EXPECT_TRUE(web->canReturnBack());
  EXPECT_TRUE(web->OnReturnBack());
  qzrtest::settle();
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  // Closing the top view: the page's GoBackOnLoad value replaces the back script.
  open(kPortBase + "b.htm");
  ASSERT_EQ(web->GetAyWebViews().size(), 2u);
  auto root = web->GetAyWebViews()[0];
  owner->titles.clear();
  ASSERT_TRUE(web->canReturnBack());
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(engineOf(root).scripts().back(), "GoBackOnLoad();");
  EXPECT_EQ(owner->titles, (std::vector<std::string>{"/a.htm"}));
  // A one-view stack whose owner claims no root: NO, both stacks empty.
  EXPECT_TRUE(web->canReturnBack());
  EXPECT_FALSE(web->OnReturnBack());
  EXPECT_FALSE(web->IsHaveWebView());
  EXPECT_TRUE(web->GetAyWebUrls().empty());
  EXPECT_FALSE(web->canReturnBack());
  EXPECT_FALSE(web->OnReturnBack());
  // With a root claimed, the last view stays.
  owner->isRoot = true;
  open(kPortBase + "a.htm");
  EXPECT_FALSE(web->canReturnBack());
  EXPECT_FALSE(web->OnReturnBack());
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
}

TEST_F(HttpWebViewTest, BackScriptFromThePage) {
  open(kPortBase + "a.htm");
  open(kPortBase + "goback.htm");
  auto root = web->GetAyWebViews()[0];
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(web->strJsGoBack, "Again();");
  EXPECT_EQ(engineOf(root).scripts().back(), "Again();");
  // It stays for later returns.
  open(kPortBase + "b.htm");
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(engineOf(root).scripts().back(), "Again();");
}

TEST_F(HttpWebViewTest, ClosingAndReturningToTheRoot) {
  open(kPortBase + "a.htm");
  open(kPortBase + "b.htm");
  open(kPortBase + "c.htm");
  auto root = web->GetAyWebViews()[0];
  auto second = web->GetAyWebViews()[1];
  owner->titles.clear();
  web->closeCurHTTPWebView();
  EXPECT_EQ(web->GetAyWebViews().size(), 2u);
  EXPECT_EQ(owner->titles, (std::vector<std::string>{"/b.htm"}));
  EXPECT_EQ(engineOf(second).scripts().back(), "GoBackOnLoad();");
  open(kPortBase + "d.htm");
  web->returnRootWebViewEx(false);
  EXPECT_EQ(web->GetAyWebViews(), (std::vector<std::shared_ptr<ui::WebView>>{root}));
  EXPECT_TRUE(engineOf(root).scripts().empty());
  EXPECT_EQ(owner->titles.back(), "/a.htm");
  open(kPortBase + "e.htm");
  web->returnRootWebView();
  EXPECT_EQ(engineOf(root).scripts().back(), "GoBackOnLoad();");
  // Only the given view survives closeHttpWebViewWithOut.
  open(kPortBase + "f.htm");
  EXPECT_TRUE(web->closeHttpWebViewWithOut(root.get()));
  EXPECT_EQ(web->GetAyWebUrls(), (std::vector<std::string>{kPortBase + "a.htm"}));
  EXPECT_EQ(web->webViewWithURL("127.0.0.1:9000/a.htm"), root);
  EXPECT_EQ(web->getCurWebViewUrl(), kPortBase + "a.htm");
  web->closeAllHTTPWebView();
  EXPECT_FALSE(web->IsHaveWebView());
  EXPECT_EQ(web->getCurWebView(), nullptr);
  EXPECT_EQ(web->getCurWebViewUrl(), std::nullopt);
  EXPECT_EQ(web->getWebTitle(), "");
  EXPECT_TRUE(web->subviews().empty());
}

TEST_F(HttpWebViewTest, RefreshReloadsFromTheKeys) {
  open(kPortBase + "a.htm?q=1");
  open(kPortBase + "b.htm");
  auto root = web->GetAyWebViews()[0];
  auto second = web->GetAyWebViews()[1];
  const std::string rootReload = kPortBase + "a.htm?QZRREQUESTCRC=31DF4D50BF774B60FAEA4D404F22BA2B" + secretTail();
  web->RefreshWebView(7);  // beyond the stack: the root
  EXPECT_EQ(engineOf(root).loadedURLs().back(), rootReload);
  const std::size_t secondLoads = engineOf(second).loadedURLs().size();
  web->RefreshWebView(1);
  EXPECT_EQ(engineOf(second).loadedURLs().size(), secondLoads + 1);
  const std::size_t rootLoads = engineOf(root).loadedURLs().size();
  web->RefreshWebView(-1);
  EXPECT_EQ(engineOf(root).loadedURLs().size(), rootLoads + 1);
  EXPECT_EQ(engineOf(second).loadedURLs().size(), secondLoads + 2);
  qzrtest::settle();
}

// The scroll view's delegate stands for the web view being told.
class ScrolledToTop : public ui::ScrollViewDelegate {
public:
  int told = 0;
  void scrollViewDidScrollToTop(ui::ScrollView&) override { ++told; }
};

TEST_F(HttpWebViewTest, ScrollToTopAndBouncesByTheSystemVersion) {
  struct Case {
    const char* version;
    bool secondSubview;  // the web view has a second sub-view
    bool scrolls;
    bool bounceFollows;
  };
  const Case cases[] = {{"9.0", false, true, true},
                        {"5.0", false, true, true},
                        {"4.3", false, false, false},
                        {"4.3", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.secondSubview ? " two sub-views" : ""));
    ui::Device::current().setSystemVersion(c.version);
    web->closeAllHTTPWebView();
    const bool platformDefault = ui::ScrollView().bounces();
    web->bounces = !platformDefault;
    open(kPortBase + "a.htm");
    auto page = web->getCurWebView();
    auto* scroll = page->scrollView();
    EXPECT_EQ(scroll->bounces(), c.bounceFollows ? web->bounces : platformDefault);
    if (c.secondSubview) page->addSubview(std::make_shared<ui::View>(gfx::Rect(0, 0, 1, 1)));
    auto told = std::make_shared<ScrolledToTop>();
    scroll->setDelegate(told);
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 300}, false);
    web->scrollToTop();
    EXPECT_EQ(scroll->contentOffset().y, c.scrolls ? 0 : 300);
    EXPECT_EQ(told->told, c.scrolls ? 1 : 0);
  }
  web->bounces = false;
}

TEST_F(HttpWebViewTest, FailedLoadIsReportedAndTheStackStays) {
  open(kPortBase + "a.htm");
  owner->finished.clear();
  open(kPortBase + "fail.htm");
  EXPECT_EQ(owner->finished, (std::vector<bool>{true}));
  EXPECT_EQ(web->GetAyWebViews().size(), 2u);
  EXPECT_FALSE(web->bGoBack);
}

TEST_F(HttpWebViewTest, TabBarActionWritesTheStatusFileAndPassesTheUrlOn) {
  open(kPortBase + "a.htm");
  std::vector<std::string> posted;
  auto token = sys::NotificationCenter::shared().addObserver(
      "QZRNotifi_ChangeTabBarStatus", [&](const sys::Notification& n) { posted.push_back(n.object.asText()); });
  owner->linkHook.clear();
  EXPECT_FALSE(top().tapLink("http://action:1901/?show=1&&title=%E8%A1%8C%E6%83%85&&url=tel:95555"));
  auto dict = sys::readPlistDictionary(qzrHttpfilepath("qzrTabbarStatusFile"));
  ASSERT_TRUE(dict);
  EXPECT_EQ((*dict)["show"], "1");
  EXPECT_EQ((*dict)["title"], "行情");
  EXPECT_EQ(posted, (std::vector<std::string>{"show=1&&title=%E8%A1%8C%E6%83%85&&url=tel:95555"}));
  // The url went on through the owner's hook and the link hook (a telephone call).
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 3217);
  EXPECT_EQ(sent[0].w.asText(), "95555");
  EXPECT_EQ(owner->linkHook.back(), "tel:95555");
}

TEST_F(HttpWebViewTest, ConfirmActionAsksFirst) {
  open(kPortBase + "a.htm");
  // Without content the action is not decided here: it reaches the hub as any action.
  EXPECT_FALSE(top().tapLink("http://action:3413/?title=t"));
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].w.asText(), "3413/?title=t");
  sent.clear();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    EXPECT_FALSE(top().tapLink("http://action:3413/?title=%E6%8F%90%E7%A4%BA&&content=%E7%A1%AE%E5%AE%9A%3F"));
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
    auto box = QZRUIMessageBox::openBoxes().back();
    EXPECT_EQ(box->m_nsContent(), "确定?");
    EXPECT_EQ(box->m_nType(), 3);
    ui::EventInjector::tapView(ok ? *box->ButtonOK() : *box->ButtonCancel());
    qzrtest::settle();
    if (!ok) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 3100);
    EXPECT_EQ(sent[0].w.asText(), "3413/?");
  }
}

TEST_F(HttpWebViewTest, CloseActionClosesThePageAndTheLinkGoesOn) {
  open(kPortBase + "a.htm");
  open(kPortBase + "b.htm");
  auto closing = web->getCurWebView();
  EXPECT_FALSE(engineOf(closing).tapLink("http://action:1964/?x=1"));
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].w.asText(), "1964/?x=1");
}

TEST_F(HttpWebViewTest, ScriptsAreDecodedAndTheTextSizeIsRemembered) {
  EXPECT_EQ(web->qzrStringByEvaluatingJavaScriptFromString("show(1)"), "");  // empty stack: nothing
  open(kPortBase + "a.htm");
  web->qzrStringByEvaluatingJavaScriptFromString("show%28%27a%27%29");
  EXPECT_EQ(top().scripts().back(), "show('a')");
  web->qzrStringByEvaluatingJavaScriptFromString("document.body.style.webkitTextSizeAdjust%3D%27120%25%27");
  EXPECT_EQ(sys::readFile(qzrHttpfilepath("qzrFontSize")).value_or(""),
            "document.body.style.webkitTextSizeAdjust='120%'");
}

TEST_F(HttpWebViewTest, WebViewRemembersItsUrl) {
  web->setWebURL("127.0.0.1:9000/a.htm");
  EXPECT_EQ(web->webURL(), kPortBase + "a.htm");
  const std::size_t loads = top().loadedURLs().size();
  web->setWebURL(std::nullopt);
  web->setWebURL("");
  EXPECT_EQ(top().loadedURLs().size(), loads + 2);
  EXPECT_EQ(web->webURL(), kPortBase + "a.htm");
  qzrtest::settle();
}

TEST_F(HttpWebViewTest, HubScriptsAndPagesReachTheRealView) {
  qzrmsg::setLocalServerPort(9000);
  qzrPageHub::setOnMsg(nullptr);
  open(kPortBase + "a.htm");
  QZRUIBaseVCMsg::OnMsg(3230, Param("JsFuncName=show%28%27a%27%29"), Param(web));
  EXPECT_EQ(top().scripts().back(), "show('a')");
  QZRUIBaseVCMsg::OnMsg(3230, Param("x/b.htm"), Param(web));
  EXPECT_EQ(web->GetAyWebUrls().back(), kPortBase + "x/b.htm");
  EXPECT_EQ(web->webURL(), kPortBase + "x/b.htm");
  qzrtest::settle();
}

// ---- trusted pages

// Where the page shown comes from.
enum class PageOrigin { LoopbackPage, ResourceFile, HomeFile, HtmlText, OutsideSite, OtherPort, LocalhostName, FileElsewhere, OutsideAfterHtml };

TEST_F(HttpWebViewTest, OnlyTrustedPagesDriveTheHubAndTheLoopbackServer) {
  const std::string resourceFile = "file://" + (sys::Resources::root() / "qzr.bundle" / "web" / "a.htm").string();
  const std::string homeFile = "file://" + (sys::Home::root() / "Library" / "Documents" / "HttpServer" / "b.htm").string();
  struct Show {
    PageOrigin origin;
    const char* name;
    bool trusted;
  };
  const Show shows[] = {
      {PageOrigin::LoopbackPage, "loopback page", true},   {PageOrigin::ResourceFile, "resource file", true},
      {PageOrigin::HomeFile, "home file", true},           {PageOrigin::HtmlText, "HTML text", true},
      {PageOrigin::OutsideSite, "outside site", false},    {PageOrigin::OtherPort, "other loopback port", false},
      {PageOrigin::LocalhostName, "localhost", false},     {PageOrigin::FileElsewhere, "file out of the folders", false},
      {PageOrigin::OutsideAfterHtml, "outside after HTML", false},
  };
  struct Link {
    const char* url;
    int64_t msg;   // the hub message a trusted page's link sends (0: none)
    bool newView;  // a trusted page opens it in a new stacked view
  };
  const Link links[] = {
      {"http://action:3303/?a=1", 3100, false},
      {"tel:95555", 3217, false},
      {"http://tel:95555", 3217, false},
      {"http://stock:600000", 3300, false},
      {"http://action:1964/?x=1", 3100, false},
      {"http://127.0.0.1:9000/reqsofttodo?qzrdeljyaccount=1", 0, true},
      {"http://127.0.0.1:9000/b.htm?QZRREQUESTCRC=ABC", 0, false},
      {"http://example.com/?u=127.0.0.1:9000", 0, true},
      {"http://localhost:9000/b.htm", 0, false},
      {"http://2130706433:9000/b.htm", 0, false},
      {"http://0x7f.1:9000/b.htm", 0, false},
      {"http://[::1]:9000/b.htm", 0, false},
      {"HTTP://user@LOCALHOST.:9000/b.htm", 0, false},
  };
  auto showPage = [&](PageOrigin origin) {
    web->closeAllHTTPWebView();
    switch (origin) {
      case PageOrigin::LoopbackPage: open(kPortBase + "a.htm"); break;
      case PageOrigin::ResourceFile: web->setLocalWebURL(resourceFile); break;
      case PageOrigin::HomeFile: web->setLocalWebURL(homeFile); break;
      case PageOrigin::HtmlText: web->LoadHtmlData("<html><title>t</title><body>x</body></html>"); break;
      case PageOrigin::OutsideSite: open("http://example.com/a.htm"); break;
      case PageOrigin::OtherPort: open("http://127.0.0.1:9001/a.htm"); break;
      case PageOrigin::LocalhostName: open("http://localhost:9000/a.htm"); break;
      case PageOrigin::FileElsewhere: web->setLocalWebURL(resourceFile + "/../../../../x.htm"); break;
      case PageOrigin::OutsideAfterHtml:
        web->LoadHtmlData("<html><title>t</title></html>");
        qzrtest::settle();
        EXPECT_TRUE(top().tapLink("http://example.com/next.htm"));
        break;
    }
    qzrtest::settle();
  };
  for (const Show& show : shows) {
    for (const Link& link : links) {
      SCOPED_TRACE(std::string(show.name) + " -> " + link.url);
      showPage(show.origin);
      ASSERT_EQ(web->GetAyWebViews().size(), 1u);
      sent.clear();
      indicator.clear();
      owner->linkHook.clear();
      auto shown = web->getCurWebView();
      const std::size_t loads = engineOf(shown).loadedURLs().size();
      qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
      const bool loaded = engineOf(shown).tapLink(link.url);
      const std::string log = captured.take();
      if (show.trusted) {
        ASSERT_EQ(sent.size(), link.msg ? 1u : 0u);
        if (link.msg) EXPECT_EQ(sent[0].id, link.msg);
        if (std::string(link.url).find("1964") == std::string::npos)
          EXPECT_EQ(web->GetAyWebViews().size(), link.newView ? 2u : 1u);
        EXPECT_EQ(log.find("refused"), std::string::npos);
        continue;
      }
      // Refused: not loaded, no hub message, no hook asked, no new view, logged.
      EXPECT_FALSE(loaded);
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(indicator.empty());
      EXPECT_TRUE(owner->linkHook.empty());
      EXPECT_EQ(engineOf(shown).loadedURLs().size(), loads);
      EXPECT_EQ(web->GetAyWebViews().size(), 1u);
      EXPECT_NE(log.find("refused a link of an outside page"), std::string::npos);
    }
    // Every page may still follow an ordinary outside link.
    SCOPED_TRACE(show.name);
    showPage(show.origin);
    EXPECT_TRUE(top().tapLink("http://example.com/plain.htm"));
  }
}

TEST_F(HttpWebViewTest, AnOutsidePageReachesNoActionButTheContainersOwnLinksGoOn) {
  open("http://example.com/a.htm");
  // The tab-bar action would write a file and pass its url on.
  EXPECT_FALSE(top().tapLink("http://action:1901/?show=1&&url=tel:95555"));
  EXPECT_FALSE(std::filesystem::exists(qzrHttpfilepath("qzrTabbarStatusFile")));
  // The confirmation box is not shown.
  EXPECT_FALSE(top().tapLink("http://action:3413/?title=t&&content=c"));
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
  EXPECT_TRUE(sent.empty());
  // The indicator of the container's own loads still reaches the hub.
  indicator.clear();
  EXPECT_TRUE(top().tapLink("http://example.com/b.htm"));
  qzrtest::settle();
  EXPECT_EQ(indicator, (std::vector<std::string>{"10049?show=2", "10049?show=1", "10049?show=2"}));
  // Going back through the application's own back button is no page link.
  EXPECT_TRUE(web->OnReturnBack());
}

TEST_F(HttpWebViewTest, LoopbackPagesOfThisServerCarryItsSecret) {
  // A URL that has the secret already keeps just that one.
  const std::string withSecret = qzrHTTPAddSecret(kPortBase + "c.htm");
  open(withSecret);
  EXPECT_EQ(topURL(), qzrHTTPWebView::urlWithCheck(withSecret));
  // Another port or host never gets it.
  for (const std::string url : {"http://127.0.0.1:9001/d.htm", "http://example.com/e.htm", "http://localhost:9000/f.htm"}) {
    SCOPED_TRACE(url);
    open(url);
    EXPECT_EQ(topURL(), qzrHTTPWebView::urlWithCheck(url));
  }
  web->setLocalWebURL(kPortBase + "g.htm");
  EXPECT_EQ(topURL(), qzrHTTPWebView::urlWithCheck(kPortBase + "g.htm") + secretTail());
  // Without a running server nothing is added: none started, or the one at the port stopped.
  qzrmsg::setLocalServerStopped();
  open(kPortBase + "h.htm");
  EXPECT_EQ(topURL(), qzrHTTPWebView::urlWithCheck(kPortBase + "h.htm"));
  EXPECT_FALSE(qzrHTTPWebView::isTrustedPage(*web->getCurWebView()));
  qzrmsg::setLocalServerPort(0);
  open(kPortBase + "i.htm");
  EXPECT_EQ(topURL(), qzrHTTPWebView::urlWithCheck(kPortBase + "i.htm"));
  qzrtest::settle();
}

// The scripted engine, with the commit of a document reported when the test says, before its
// load finishes, as the real engine reports it.
class CommittingEngine : public ui::HeadlessWebEngine {
public:
  CommittingEngine() : HeadlessWebEngine(webViewTestFetch) { setSynchronous(true); }
  void commit(const std::string& url) { host_->engineDidCommit(url, true); }
};

TEST_F(HttpWebViewTest, TrustFollowsTheDocumentCommittedNotTheLastFinished) {
  ui::WebView::setDefaultEngineFactory([] { return std::make_unique<CommittingEngine>(); });
  auto engine = [&] { return dynamic_cast<CommittingEngine*>(web->getCurWebView()->engine()); };
  // An outside page reached from a trusted one: once it is committed its links are its own,
  // though the trusted page was the last to finish.
  open(kPortBase + "a.htm");
  ASSERT_TRUE(engine());
  EXPECT_TRUE(engine()->tapLink("http://example.com/next.htm"));
  engine()->commit("http://example.com/next.htm");
  {
    qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
    EXPECT_FALSE(engine()->tapLink("http://action:3303/?a=1"));
    EXPECT_NE(captured.take().find("refused a link of an outside page"), std::string::npos);
  }
  EXPECT_TRUE(sent.empty());
  qzrtest::settle();

  // A page of the server the view loads after an outside one drives the hub once it is
  // committed, before it finishes.
  web->closeAllHTTPWebView();
  web->bnewviews = false;
  open("http://example.com/a.htm");
  web->setWebURL(kPortBase + "b.htm");
  engine()->commit(topURL());
  sent.clear();
  EXPECT_FALSE(engine()->tapLink("http://action:3303/?a=1"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 3100);
  qzrtest::settle();
}

TEST_F(HttpWebViewTest, TheServersOriginIsReadAsUrlsAreRead) {
  for (const std::string url : {"HTTP://127.0.0.1:9000/k.htm", "http://127.0.0.1:9000/k.htm#top"}) {
    SCOPED_TRACE(url);
    web->closeAllHTTPWebView();
    open(url);
    EXPECT_NE(topURL().find("qzrsecret=" + qzrHTTPSecret()), std::string::npos);
    EXPECT_TRUE(qzrHTTPWebView::isTrustedPage(*web->getCurWebView()));
  }
  // User information makes it nobody's page: no secret, no trust.
  web->closeAllHTTPWebView();
  open("http://x@127.0.0.1:9000/k.htm");
  EXPECT_EQ(topURL().find("qzrsecret"), std::string::npos);
  EXPECT_FALSE(qzrHTTPWebView::isTrustedPage(*web->getCurWebView()));
  qzrtest::settle();
}

TEST_F(HttpWebViewTest, LoopbackHostsInEveryForm) {
  for (const char* url : {"http://127.0.0.1/", "http://127.1.2.3:80/x", "https://LocalHost/x", "http://a.localhost/",
                          "http://2130706433/", "http://0177.0.0.1/", "http://0x7f000001/", "http://[::1]/",
                          "http://[::ffff:127.0.0.1]/", "http://0.0.0.0:9000/", "http:\\\\127.0.0.1\\x",
                          "http:127.0.0.1/x", "http://%31%32%37.0.0.1/", "ws://localhost./"}) {
    EXPECT_TRUE(sys::urlTargetsLoopback(url)) << url;
  }
  for (const char* url : {"http://example.com/", "http://127.0.0.1.example.com/", "http://localhost.example.com/",
                          "http://user:127.0.0.1@example.com/", "file:///127.0.0.1/x", "tel:2130706433",
                          "http://[::2]/", "http://128.0.0.1/"}) {
    EXPECT_FALSE(sys::urlTargetsLoopback(url)) << url;
  }
}

// ---- the application web view

class WebViewOwner : public qzrWebViewDelegate {
public:
  bool takesScore = true;
  std::vector<int64_t> scores;
  int toolClicks = 0;
  std::size_t stackWhenScored = 0;
  std::shared_ptr<ui::NavigationController> nav;
  std::optional<bool> DealToolClick(qzrWebView&) override {
    ++toolClicks;
    return true;
  }
  bool answersDoSendFXCP() const override { return takesScore; }
  void DoSendFXCP(int64_t score) override {
    scores.push_back(score);
    stackWhenScored = nav ? nav->viewControllers().size() : 0;
  }
};

class WebViewPageTest : public HttpWebViewTest {
protected:
  void SetUp() override {
    HttpWebViewTest::SetUp();
    viewOwner = std::make_shared<WebViewOwner>();
    web->setQzrDelegate(viewOwner);
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    viewOwner->nav = nav;
    qzrSetCurrentNavigationController(nav);
  }
  void setPartner(const char* site, const char* names) {
    sys::Value config = sys::Value::object();
    config["qzrPartnerSite"] = site;
    config["qzrPartnerValueNames"] = names;
    QZRCSystermConfig::getShareClass()->setPDict(config);
  }
  std::shared_ptr<WebViewOwner> viewOwner;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(WebViewPageTest, PartnerLinksAreFilledOnlyForTheSiteItselfOverHttpsWithAllowedNames) {
  setPartner("https://Partner.example.com/", "account| custno |usertoken|checkkey|password|name");
  qzrHTTPData::getShareInstance()->setlocalValue("account", "10880001");
  qzrHTTPData::getShareInstance()->setlocalValue("custno", "C42");
  qzrHTTPData::getShareInstance()->setlocalValue("usertoken", "T0KEN");
  qzrHTTPData::getShareInstance()->setlocalValue("checkkey", "CK");
  qzrHTTPData::getShareInstance()->setlocalValue("self", "($self)x");
  qzrHTTPData::getShareInstance()->setlocalValue("name", "A&admin=1#x");
  struct Case {
    const char* link;
    const char* loaded;  // what the view loads in the end, less the check parameter
  };
  const Case cases[] = {
      // Filled, keys lower-cased in key order, the item with two "=" dropped.
      {"https://partner.example.com/p?B=($account)&a=1=2&m=($CustNo)",
       "https://partner.example.com/p?b=10880001&m=C42"},
      // The http form of the site is recognised but never filled.
      {"http://partner.example.com/p?b=($account)", "http://partner.example.com/p?b=($account)"},
      // Without placeholders: unchanged.
      {"https://partner.example.com/p?a=1=2&b=2", "https://partner.example.com/p?a=1=2&b=2"},
      // Names the partner may not receive stay in place, whatever the setting says.
      {"https://partner.example.com/p?t=($usertoken)&k=($checkkey)&w=($password)&u=($unlisted)&a=($account)",
       "https://partner.example.com/p?a=10880001&k=($checkkey)&t=($usertoken)&u=($unlisted)&w=($password)"},
      {"https://partner.example.com/p?t=($usertoken)", "https://partner.example.com/p?t=($usertoken)"},
      // A "($" without ")" leaves its item out.
      {"https://partner.example.com/p?a=($account)&x=($open", "https://partner.example.com/p?a=10880001"},
      // Another site is not the partner, nor is one that only looks like it.
      {"https://other.example.com/p?a=($account)", "https://other.example.com/p?a=($account)"},
      {"https://partner.example.com.evil.example/p?a=($account)",
       "https://partner.example.com.evil.example/p?a=($account)"},
      {"https://partner.example.comevil.example/p?a=($account)",
       "https://partner.example.comevil.example/p?a=($account)"},
      {"https://partner.example.com:8443/p?a=($account)", "https://partner.example.com:8443/p?a=($account)"},
      // User information is refused, before the site's name or with it.
      {"https://partner.example.com@evil.example/p?a=($account)",
       "https://partner.example.com@evil.example/p?a=($account)"},
      {"https://user@partner.example.com/p?a=($account)", "https://user@partner.example.com/p?a=($account)"},
      // The site's own port written out is the site (and is left out of the filled URL).
      {"https://partner.example.com:443/p?a=($account)", "https://partner.example.com/p?a=10880001"},
      // Scheme and host in any letter case: filled over https, the URL as the load reads it.
      {"HTTPS://partner.example.com/p?a=($account)", "https://partner.example.com/p?a=10880001"},
      {"Https://partner.example.com/p?a=($account)", "https://partner.example.com/p?a=10880001"},
      {"https://PARTNER.Example.COM/p?a=($account)", "https://partner.example.com/p?a=10880001"},
      {"HTTP://partner.example.com/p?a=($account)", "HTTP://partner.example.com/p?a=($account)"},
      // A key given twice keeps both of its values.
      {"https://partner.example.com/p?a=($account)&a=($custno)&b=1", "https://partner.example.com/p?a=10880001&a=C42&b=1"},
      // A filled value is one value: its "&", "=" and "#" add nothing to the query.
      {"https://partner.example.com/p?n=($name)&z=1", "https://partner.example.com/p?n=A%26admin%3D1%23x&z=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    web->closeAllHTTPWebView();
    open(kPortBase + "a.htm");
    top().tapLink(c.link);
    qzrtest::settle();
    const std::string loaded = sys::urlWithoutQueryParameter(top().loadedURLs().back(), "QZRREQUESTCRC");
    EXPECT_EQ(loaded, c.loaded);
  }
  // A partner on a port of its own gets its values there, and the default port is not it.
  setPartner("https://partner.example.com:8443", "account");
  const Case ported[] = {
      {"https://partner.example.com:8443/p?a=($account)", "https://partner.example.com:8443/p?a=10880001"},
      {"https://partner.example.com/p?a=($account)", "https://partner.example.com/p?a=($account)"},
  };
  for (const Case& c : ported) {
    SCOPED_TRACE(c.link);
    web->closeAllHTTPWebView();
    open(kPortBase + "a.htm");
    top().tapLink(c.link);
    qzrtest::settle();
    EXPECT_EQ(sys::urlWithoutQueryParameter(top().loadedURLs().back(), "QZRREQUESTCRC"), c.loaded);
  }
  // A value holding its own placeholder ends.
  setPartner("https://partner.example.com", "self");
  web->closeAllHTTPWebView();
  open(kPortBase + "a.htm");
  top().tapLink("https://partner.example.com/p?s=($self)");
  qzrtest::settle();
  EXPECT_EQ(top().loadedURLs().back().rfind("https://partner.example.com/p?s=", 0), 0u);
}

TEST_F(WebViewPageTest, QuestionnaireScoreGoesToTheOwner) {
  web->setTag(kQzrWebRiskQuestionnaireTag);
  open(kPortBase + "risk.htm");
  EXPECT_TRUE(top().tapLink("http://example.com/risk.htm?sum="));
  EXPECT_TRUE(viewOwner->scores.empty());
  EXPECT_FALSE(top().tapLink("http://example.com/risk.htm?sum=35"));
  EXPECT_EQ(viewOwner->scores, (std::vector<int64_t>{35}));
  // The top page was popped before the score went on.
  EXPECT_EQ(viewOwner->stackWhenScored, 1u);
  // An owner that takes no score gets nothing; the load is refused all the same.
  viewOwner->takesScore = false;
  EXPECT_FALSE(top().tapLink("http://example.com/risk.htm?sum=40"));
  EXPECT_EQ(viewOwner->scores.size(), 1u);
  web->setTag(0);
  EXPECT_TRUE(top().tapLink("http://example.com/risk.htm?sum=50"));
}

TEST_F(WebViewPageTest, ToolBarTags) {
  open(kPortBase + "a.htm");
  EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolSign));
  EXPECT_EQ(viewOwner->toolClicks, 1);
  web->nWebType = 3;
  EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolClear));
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
  EXPECT_FALSE(web->OnToolbarMenuClick(3200));
  EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolClose));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebViewPageTest, ClearingTheFavourites) {
  open(kPortBase + "collect.htm");
  web->nWebType = kQzrWebTypeCollect;
  const std::filesystem::path file = qzrHttpPrivateFilepath("InfoCenterMyNews");
  std::filesystem::create_directories(file.parent_path());
  sys::writeFileAtomic(file, "[1,2]");
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const std::size_t loads = top().loadedURLs().size();
    EXPECT_TRUE(web->OnToolbarMenuClick(kQzrWebToolClear));
    ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
    auto box = QZRUIMessageBox::openBoxes().back();
    EXPECT_EQ(box->m_nsContent(), "确定清空收藏夹记录？ ");
    EXPECT_EQ(box->m_nsTitle(), "清空收藏夹");
    EXPECT_EQ(box->tag(), kQzrWebClearCollectBox);
    ui::EventInjector::tapView(ok ? *box->ButtonOK() : *box->ButtonCancel());
    qzrtest::settle();
    EXPECT_EQ(sys::readFile(file).value_or("?"), ok ? "" : "[1,2]");
    EXPECT_EQ(top().loadedURLs().size(), loads + (ok ? 1 : 0));
  }
}

}  // namespace
