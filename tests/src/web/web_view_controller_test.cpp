// The web page (qzrWebViewController) on phone and tablet: layout by page type, tool-bar
// routing, the back rule, HTML in the skin's template, loading and a fresh web view, and the
// hub's rows opening it with the real classes; the test page QzrViewController. Web pages
// come from a fake fetcher whose page title is the URL's path. Pictures of the pages go to
// QZR_UI_SAMPLE_DIR.
#include "web/qzr_web_view_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_message_box.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "http_server_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "support/pump.h"
#include "web_page_fetch.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_utility.h"
#include "platform/ui/window.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/resources.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_field.h"
#include "web/qzr_web_registration.h"

namespace {

using Page = qzrWebViewController;

// Pages without a title keep the title the hub gave their page.
bool gUntitledPages = false;

// An owner of the page that answers the web view's owner operations.
class WebPageOwner : public sys::Object, public qzrWebViewDelegate {
public:
  std::string className() const override { return "WebPageOwner"; }
  int toolClicks = 0;
  std::vector<int64_t> scores;
  std::optional<bool> DealToolClick(qzrWebView&) override {
    ++toolClicks;
    return true;
  }
  bool answersDoSendFXCP() const override { return true; }
  void DoSendFXCP(int64_t score) override { scores.push_back(score); }
};

class WebPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrmsg::setLocalServerPort(9000);
    qzrtest::useSynchronousPages([](const ui::URLRequest& r) { return qzrtest::pageTitledByPath(r, !gUntitledPages); });
    setConfig(sys::Value{{"MainTitle", "汇泽证券"}});
  }
  void TearDown() override {
    gUntitledPages = false;
    ui::WebView::setDefaultEngineFactory(nullptr);
    HubTest::TearDown();
    metrics_.reset();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_->layoutNow();
      sys::MainLoop::shared().drain();
    }
  }
  // A page of the type pushed on the home tab.
  std::shared_ptr<Page> push(int32_t webType, int64_t msgType = 0, const std::string& url = "") {
    auto page = std::dynamic_pointer_cast<Page>(sys::ClassRegistry::shared().create(Page::kClassName));
    if (!page) return nullptr;
    page->setNWebType(webType);
    if (msgType) page->setNMsgType(msgType);
    page->setTitle("网页");
    if (!url.empty()) page->setWebURL(url);
    current()->pushViewController(page, false);
    settle();
    return page;
  }
  static ui::HeadlessWebEngine& engineOf(const std::shared_ptr<ui::WebView>& v) {
    return *dynamic_cast<ui::HeadlessWebEngine*>(v->engine());
  }
  // The page's tool-bar buttons as "title|tag": the tablet's tool bar, the phone's row.
  static std::vector<std::string> toolBarOf(Page& page) {
    std::vector<std::string> out;
    if (ui::Device::current().isPad()) {
      if (!page.toolBar()) return out;
      for (const auto& item : page.toolBar()->items())
        if (auto button = std::dynamic_pointer_cast<qzrUIBarButtonItem>(item))
          out.push_back(button->nsTitle() + "|" + std::to_string(button->nqzrTag()));
      return out;
    }
    if (auto* bars = page.GetAyToolBar())
      for (const auto& view : *bars)
        if (auto* button = dynamic_cast<ui::Button*>(view.get()))
          out.push_back(button->currentTitle() + "|" + std::to_string(button->tag()));
    return out;
  }
  static ui::Button* rowButton(Page& page, long tag) {
    if (auto* bars = page.GetAyToolBar())
      for (const auto& view : *bars)
        if (auto* button = dynamic_cast<ui::Button*>(view.get()); button && button->tag() == tag) return button;
    return nullptr;
  }
  void picture(const std::string& name) {
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      settle();
      ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) / name);
    }
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(WebPageTest, LayoutByPageType) {
  struct Case {
    int32_t webType;
    int64_t msgType;
    int32_t phoneTitle, padTitle;
    bool phoneClose;
    bool toolBar;
  };
  const Case cases[] = {
      // Type 1 on a tablet shows its title in the centre (4097), as every tablet page does.
      {1, 0, 1, 4097, true, true},      {3, 0, 257, 4097, false, true},  {4, 0, 257, 4097, false, true},
      {5, 0, 257, 4097, false, true},   {6, 0, 257, 4097, false, true},  {8, 0, 1, 4097, true, false},
      {9, 0, 1, 4097, false, true},     {10, 0, 257, 4097, false, true}, {7, 0, 257, 4097, false, true},
      {0, 13414, 1281, 1281, false, true},
  };
  for (bool pad : {false, true}) {
    useDevice(pad);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(pad ? "tablet" : "phone") + " type " + std::to_string(c.webType) + " msg " +
                   std::to_string(c.msgType));
      auto page = push(c.webType, c.msgType, "http://127.0.0.1:9000/a.htm");
      ASSERT_TRUE(page);
      auto bar = page->qzrTitleView();
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->nType(), pad ? c.padTitle : c.phoneTitle);
      EXPECT_EQ(bar->bHasCloseBtn(), pad || c.phoneClose);
      if (pad) EXPECT_FALSE(bar->bShowSearchBar());
      EXPECT_EQ(page->nHasToolbar(), c.toolBar ? 1 : 0);
      std::vector<std::string> want;
      if (c.toolBar) want = pad ? Page::toolBarTexts(c.webType, true)
                                : qzrUIBarButtonItem::GetValidButton(Page::toolBarTexts(c.webType, false));
      EXPECT_EQ(toolBarOf(*page), want);
      auto web = page->pWebView();
      ASSERT_TRUE(web);
      const gfx::Rect base = page->qzrBaseView()->bounds();
      const double top = bar->frame().size.height;
      EXPECT_EQ(web->frame(), gfx::Rect(0, top, base.size.width, base.size.height - top - (c.toolBar ? 44 : 0)));
      EXPECT_EQ(web->nWebType, c.webType);
      if (c.msgType == 13414 && !pad) {
        ASSERT_TRUE(bar->fourthBtn());
        EXPECT_EQ(bar->fourthBtn()->currentTitle(), "功能");
        recordSentMessages();
        ui::EventInjector::tapView(*bar->fourthBtn());
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0].id, 13401);
      }
      current()->popViewControllerAnimated(false);
      settle();
    }
  }
  // The tool-bar sets of the types on each device.
  EXPECT_EQ(Page::toolBarTexts(3, true), (std::vector<std::string>{"收件箱|3210", "收藏夹|3211"}));
  EXPECT_EQ(Page::toolBarTexts(5, false),
            (std::vector<std::string>{"首页|3200", "快递|3209", "清空|6803", "关闭|1234"}));
  EXPECT_EQ(Page::toolBarTexts(10, true), (std::vector<std::string>{"签署|6818", "取消|1234"}));

  // Before the page has a view with bounds, a layout does nothing.
  Page early;
  early.LoadLayoutView();
  EXPECT_FALSE(early.pWebView());
}

TEST_F(WebPageTest, ToolBarRouting) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  auto owner = std::make_shared<WebPageOwner>();
  auto page = push(5, 0, "http://127.0.0.1:9000/inbox.htm");
  page->setPStockInfo(stock);
  page->setQzrDelegate(owner);
  recordSentMessages();
  // 6803 on the inbox asks first; 6818 reaches the owner through the web view.
  ASSERT_TRUE(rowButton(*page, 6803));
  ui::EventInjector::tapView(*rowButton(*page, 6803));
  EXPECT_EQ(shownMessage(), "确定清空收件箱？ ");
  answerMessage(1);
  auto sign = std::make_shared<ui::View>();
  sign->setTag(6818);
  page->OnToolbarMenuClick(sign.get());
  EXPECT_EQ(owner->toolClicks, 1);
  // Other tags reach the hub with the page's stock.
  sent_.clear();
  for (long tag : {3200L, 3210L, 3314L}) {
    auto button = std::make_shared<ui::View>();
    button->setTag(tag);
    page->OnToolbarMenuClick(button.get());
  }
  // (What the hub then does, the pages it opens with their web views, follows them.)
  std::vector<int64_t> ids;
  for (const auto& m : sent_) {
    if (m.id == 3100 || m.id == 1004) continue;  // web views' busy indicator, as the hub turns it
    ids.push_back(m.id);
    EXPECT_EQ(m.w, "stock:600000");
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{3200, 3210, 3314}));
  // 1234 closes the page.
  ASSERT_TRUE(rowButton(*page, 1234));
  ui::EventInjector::tapView(*rowButton(*page, 1234));
  settle();
  EXPECT_NE(current()->topViewController(), page.get());
}

TEST_F(WebPageTest, GoingBack) {
  // The web view goes back: the page stays with the web page's title.
  auto page = push(7, 0, "http://127.0.0.1:9000/a.htm");
  EXPECT_EQ(page->nsTitle(), "/a.htm");
  engineOf(page->pWebView()->getCurWebView()).tapLink("http://127.0.0.1:9000/b.htm");
  settle();
  ASSERT_EQ(page->pWebView()->GetAyWebViews().size(), 2u);
  EXPECT_EQ(page->nsTitle(), "/b.htm");
  page->OnReturnBack();
  settle();
  EXPECT_EQ(current()->topViewController(), page.get());
  EXPECT_EQ(page->nsTitle(), "/a.htm");
  // Back again: one view and no root, so the page closes by the base rule.
  page->OnReturnBack();
  settle();
  EXPECT_NE(current()->topViewController(), page.get());

  // Message type 3221 closes even when the web view could go back.
  auto always = push(7, 3221, "http://127.0.0.1:9000/a.htm");
  engineOf(always->pWebView()->getCurWebView()).tapLink("http://127.0.0.1:9000/b.htm");
  settle();
  always->OnReturnBack();
  settle();
  EXPECT_NE(current()->topViewController(), always.get());

  // A tablet page with a parent closes through the parent and is gone from the screen.
  useDevice(true);
  auto parent = std::make_shared<QZRUIBaseViewController>();
  current()->pushViewController(parent, false);
  settle();
  auto child = std::dynamic_pointer_cast<Page>(sys::ClassRegistry::shared().create(Page::kClassName));
  child->setPParentVC(parent);
  child->setWebURL("http://127.0.0.1:9000/c.htm");
  QZRUIBaseVCMsg::IPadPushViewController(parent, child);
  settle();
  ASSERT_EQ(shownOf(*child), hubtest::Shown::Presented);
  child->OnReturnBack();
  settle();
  EXPECT_EQ(shownOf(*child), hubtest::Shown::None);
  EXPECT_EQ(current()->topViewController(), parent.get());
}

TEST_F(WebPageTest, HtmlInTheSkinsTemplate) {
  sys::Resources::setBrandBundleName("WKVN_iphone");
  const std::string body = "<p>上证指数 %d 点，涨幅 %@ 与 100%</p>";
  struct Case {
    int32_t skin;
    const char* templateColour;  // a mark of the template chosen
  };
  for (const Case& c : {Case{0, "#121418"}, Case{1, "#FFFFFF"}}) {
    SCOPED_TRACE(c.skin);
    qzrSetSkinIndex(c.skin);
    const std::string page = Page::htmlPage("版本信息", body);
    EXPECT_NE(page.find(c.templateColour), std::string::npos) << page;
    const auto title = page.find("<title>版本信息</title>");
    const auto text = page.find(body);
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(text, std::string::npos);
    EXPECT_LT(title, text);
    EXPECT_EQ(page.find("%@</"), std::string::npos);
  }
  qzrSetSkinIndex(0);

  // A brand whose template is missing, then one with a single mark: the bare text.
  const auto shippedRoot = sys::Resources::root();
  const auto bare = sys::Home::root(false) / "bare-resources";
  std::filesystem::create_directories(bare / "WKVN_iphone.bundle/plist");
  sys::Resources::setRoot(bare);
  EXPECT_EQ(Page::htmlPage("t", body), body);
  sys::writeFileAtomic(bare / "WKVN_iphone.bundle/plist/qzrhtmlblack.html",
                       "<html><title>%@</title><body>100% wide</body></html>");
  EXPECT_EQ(Page::htmlPage("t", body), body);
  sys::Resources::setRoot(shippedRoot);

  // The page shows the filled template through its web view.
  auto html = push(7);
  html->LoadHtmlData(body);
  settle();
  EXPECT_EQ(html->nWebType(), 4);
  auto shown = html->pWebView()->getCurWebView();
  ASSERT_TRUE(shown);
  EXPECT_NE(engineOf(shown).document().find(body), std::string::npos);
  EXPECT_EQ(html->pWebView()->GetAyWebUrls().back(), "http://loadhtmldata");
}

// A skin change reaches every page open: the loopback server's pages in front, under it in the
// container's stack and in a page under the one in front fetch their skin files again in the
// new skin, each once and none reloaded (so nothing the customer typed is lost); a page still
// loading does so once its load has ended; an outside page gets nothing; an HTML page is made
// again in the new skin's template; the web view's background follows. Both ways.
TEST_F(WebPageTest, ASkinChangeReachesEveryPageOfTheClientsOwn) {
  sys::Resources::setBrandBundleName("WKVN_iphone");
  auto own = push(7, 0, "127.0.0.1:9000/service/help.htm");
  own->pWebView()->setWebURL("http://127.0.0.1:9000/service/about.htm");
  auto outside = push(7, 0, "http://news.example.com/today.htm");
  auto html = push(7);
  html->LoadHtmlData("<p>免责条款</p>");
  auto loading = push(7, 0, "127.0.0.1:9000/sjkh/index.htm");
  settle();
  const auto views = [](const std::shared_ptr<Page>& page) { return page->pWebView()->GetAyWebViews(); };
  ASSERT_EQ(views(own).size(), 2u);
  // What each view was asked to run and to load, from the change on.
  struct Seen {
    std::shared_ptr<ui::WebView> view;
    std::size_t scripts = 0, loads = 0;
  };
  std::vector<Seen> seen;
  for (const auto& page : {own, outside, loading})
    for (const auto& view : views(page)) seen.push_back({view});
  auto mark = [&] {
    for (Seen& s : seen) {
      s.scripts = engineOf(s.view).scripts().size();
      s.loads = engineOf(s.view).loadedURLs().size();
    }
  };
  auto scriptsSince = [&](const Seen& s) {
    const auto& all = engineOf(s.view).scripts();
    return std::vector<std::string>(all.begin() + static_cast<long>(s.scripts), all.end());
  };
  for (const int skin : {1, 0}) {
    SCOPED_TRACE("to skin " + std::to_string(skin));
    mark();
    // The page in front is loading again when the skin changes.
    loading->setWebURL(std::nullopt);
    ASSERT_TRUE(views(loading).back()->isLoading());
    qzrSetSkinIndex(skin);
    sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
    settle();
    const std::vector<std::string> refetch{qzrHTTPWebView::skinFilesScript(skin)};
    for (const Seen& s : seen) {
      const bool own = s.view->request().url.rfind("http://127.0.0.1:9000/", 0) == 0;
      SCOPED_TRACE(s.view->request().url);
      EXPECT_EQ(scriptsSince(s), own ? refetch : std::vector<std::string>{});
      const bool reloadedOnPurpose = s.view == views(loading).back();
      EXPECT_EQ(engineOf(s.view).loadedURLs().size(), s.loads + (reloadedOnPurpose ? 1 : 0)) << "not reloaded";
    }
    const auto shown = views(html).back();
    EXPECT_NE(engineOf(shown).document().find(skin ? "#FFFFFF" : "#121418"), std::string::npos);
    EXPECT_NE(engineOf(shown).document().find("<p>免责条款</p>"), std::string::npos);
    EXPECT_EQ(html->pWebView()->backgroundColor(), qzrThemeColor::qzrThemeBackgroundColor());
  }
}

TEST_F(WebPageTest, LoadingAndAFreshWebView) {
  auto page = push(7, 0, "127.0.0.1:9000/a.htm");
  EXPECT_EQ(page->nsURL(), "http://127.0.0.1:9000/a.htm");
  auto web = page->pWebView();
  auto& engine = engineOf(web->getCurWebView());
  ASSERT_FALSE(engine.loadedURLs().empty());
  EXPECT_EQ(engine.loadedURLs().back().rfind("http://127.0.0.1:9000/a.htm?QZRREQUESTCRC=", 0), 0u);
  const std::size_t loads = engine.loadedURLs().size();
  page->setWebURL(std::nullopt);
  EXPECT_EQ(engine.loadedURLs().size(), loads + 1);
  EXPECT_EQ(engine.loadedURLs().back().rfind("http://127.0.0.1:9000/a.htm?QZRREQUESTCRC=", 0), 0u);

  page->setLocalWebURL("http://127.0.0.1:9000/EarlyWarning/index.htm?StockCode=600000");
  settle();
  EXPECT_EQ(web->GetAyWebUrls().back(), "http://127.0.0.1:9000/EarlyWarning/index.htm");
  EXPECT_EQ(page->nsTitle(), "/EarlyWarning/index.htm");

  auto owner = std::make_shared<WebPageOwner>();
  page->CleanWebURL();
  auto fresh = page->pWebView();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, web);
  EXPECT_EQ(fresh->frame(), web->frame());
  EXPECT_EQ(fresh->nWebType, 7);
  EXPECT_EQ(fresh->qzrDelegate().get(), static_cast<qzrHTTPWebViewDelegate*>(page.get()));
  EXPECT_FALSE(fresh->IsHaveWebView());
  EXPECT_FALSE(page->IsHaveWebView());
  EXPECT_EQ(web->superview(), nullptr);
  EXPECT_EQ(fresh->superview(), page->qzrBaseView().get());
}

TEST_F(WebPageTest, TheHubOpensTheRealPage) {
  gUntitledPages = true;
  const std::string port = "http://127.0.0.1:9000";
  struct Row {
    int64_t id;
    sys::Param w;
    const char* title;
    int32_t webType;
    int32_t toolBar;
    std::string key;   // the web view's top key ("http://loadhtmldata" for HTML)
    hubtest::Shown phone, pad;
  };
  using hubtest::Shown;
  const std::vector<Row> rows = {
      {3208, {}, "互动社区", 2, 0, port + "/hudong.htm", Shown::Pushed, Shown::Popover},
      {3210, {}, "收件箱", 5, 1, port + "/Investment_ajax/Inbox.htm", Shown::Pushed, Shown::Popover},
      {3307, {}, "在线客服", 1, 1, port + "/serviceajax/all.htm", Shown::Pushed, Shown::Popover},
      {3216, sys::Param("88|2"), "详细信息", 5, 1, port + "/push/detail.htm", Shown::Pushed, Shown::Popover},
      {3230, sys::Param("pub/a.htm"), "网页", 8, 0, port + "/pub/a.htm", Shown::Pushed, Shown::Pushed},
      {3606, {}, "财经中心", 0, 0, port + "/cj/index.htm", Shown::Pushed, Shown::Pushed},
      {3701, {}, "预警设置", 0, 0, port + "/EarlyWarning/index.htm", Shown::Pushed, Shown::Popover},
      {5805, {}, "版本信息", 0, 0, port + "/about.htm", Shown::Pushed, Shown::Pushed},
      {5806, {}, "免责条款", 4, 0, "http://loadhtmldata", Shown::Pushed, Shown::Pushed},
      {12396, {}, "网页", 0, 0, port + "/mlrptsgl/agreementList.htm", Shown::Pushed, Shown::Pushed},
      {10062, sys::Param("url=pub/near.htm?x=($qzrgpsx)"), "网页", 0, 0, port + "/pub/near.htm", Shown::Pushed,
       Shown::Pushed},
  };
  for (bool pad : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(pad ? "tablet " : "phone ") + std::to_string(row.id));
      // Fresh tab stacks, every login present, so the gates let the rows through.
      useDevice(pad);
      qzrmsg::setLocalServerPort(9000);
      setConfig(sys::Value{{"MainTitle", "网页"},
                           {"qzrHudong", port + "/hudong.htm"},
                           {"qzrOnline", "serviceajax/all.htm"},
                           {"qzrPushInfo", "http://127.0.0.1:%d/push/detail.htm?id=%@&kind=%@"},
                           {"qzrCJCenter", port + "/cj/index.htm"},
                           {"qzrAboutURL", "http://127.0.0.1:%d/about.htm"},
});
      QZRCSystermConfig::getShareClass()->setStrMZTK("<p>投资有风险，入市需谨慎。</p>");
      qzrUserData::getShareClass()->setNsMobileCode("13800000000");
      setLogin(0x1 | 0x4 | 0x8 | 0x10 | 0x10000 | 0x80000);
      QZRUIBaseVCMsg::OnMsg(row.id, row.w, {});
      settle();
      auto pages = shownPagesOf<Page>();
      ASSERT_FALSE(pages.empty());
      auto page = pages.back();
      EXPECT_EQ(shownOf(*page), pad ? row.pad : row.phone);
      EXPECT_EQ(page->nsTitle().empty() ? "网页" : page->nsTitle(), row.title);
      EXPECT_EQ(page->nWebType(), row.webType);
      EXPECT_EQ(page->nHasToolbar(), row.toolBar);
      auto web = page->pWebView();
      ASSERT_TRUE(web);
      ASSERT_FALSE(web->GetAyWebUrls().empty()) << page->nWebType() << " [" << page->nsURL() << "]";
      EXPECT_EQ(web->GetAyWebUrls().back(), row.key);
      if (row.id == 10062) EXPECT_EQ(page->nTitleType(), 1);
      if (row.id == 5806) {
        EXPECT_NE(engineOf(web->getCurWebView()).document().find("投资有风险"), std::string::npos);
      }
      if (row.id == 3230) {
        // Again: the same page, a fresh web view with the new page.
        QZRUIBaseVCMsg::OnMsg(3230, sys::Param("pub/b.htm"), {});
        settle();
        EXPECT_EQ(shownPagesOf<Page>().back(), page);
        ASSERT_TRUE(page->pWebView());
        EXPECT_NE(page->pWebView(), web);
        EXPECT_EQ(page->pWebView()->GetAyWebUrls(), (std::vector<std::string>{port + "/pub/b.htm"}));
      }
      settle();
    }
  }
}

TEST_F(WebPageTest, WebActionBackAndTheTestPageThroughTheHub) {
  auto page = push(7, 0, "http://127.0.0.1:9000/a.htm");
  engineOf(page->pWebView()->getCurWebView()).tapLink("http://127.0.0.1:9000/b.htm");
  settle();
  ASSERT_EQ(page->pWebView()->GetAyWebViews().size(), 2u);
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param("10002/?from=b"), sys::Param(std::static_pointer_cast<sys::Object>(page->pWebView())));
  settle();
  EXPECT_EQ(page->pWebView()->GetAyWebViews().size(), 1u);
  EXPECT_EQ(current()->topViewController(), page.get());
  EXPECT_EQ(sys::dictText(page->dictWebParams(), "from"), "b");

  QZRUIBaseVCMsg::OnMsg(3101, {}, {});
  settle();
  auto test = dynamic_cast<QzrViewController*>(current()->topViewController());
  ASSERT_TRUE(test);
  EXPECT_EQ(test->addressLabel()->text(), "127.0.0.1:9000");
  EXPECT_EQ(test->addressField()->text(), QzrViewController::kDefaultPage);
  EXPECT_TRUE(test->webView()->isHidden());
}

TEST_F(WebPageTest, Pictures) {
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  if (!dir) GTEST_SKIP() << "QZR_UI_SAMPLE_DIR is not set";
  for (bool pad : {false, true}) {
    useDevice(pad);
    for (int32_t type : {1, 3, 8, 10}) {
      auto page = push(type, 0, "http://127.0.0.1:9000/page" + std::to_string(type) + ".htm");
      page->setTitle(type == 1 ? "在线客服" : type == 3 ? "汇泽速递" : type == 8 ? "网页" : "风险揭示书签署");
      if (std::getenv("QZR_DEBUG_FRAMES")) {
        auto f = [](gfx::Rect r) { return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " + std::to_string(r.size.width) + "x" + std::to_string(r.size.height); };
        std::printf("type %d view %s base %s web %s bar %s tool %s\n", type, f(page->view()->frame()).c_str(), f(page->qzrBaseView()->frame()).c_str(), f(page->pWebView()->frame()).c_str(), f(page->qzrTitleView()->frame()).c_str(), page->toolBar() ? f(page->toolBar()->frame()).c_str() : "-");
      }
      picture(std::string("web_page_type") + std::to_string(type) + (pad ? "_tablet" : "_phone") + ".png");
      current()->popViewControllerAnimated(false);
      settle();
    }
  }
}

// The test page in a fresh process: the shipped stub page from the cache through the
// loopback server (the hand-made loopback URL gets the server's secret from the container).
using TestPageTest = webtest::HttpServerTest;

TEST_F(TestPageTest, LoadsLocalPagesAndGoesBack) {
  gfx::ScopedFontMetrics fixed(std::make_shared<gfx::FixedMetrics>());
  qzrSetBundleName("WKVN_iphone");
  qzrRegisterWebClasses();
  ASSERT_TRUE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "kmlcajax"));
  std::vector<int64_t> sent;
  qzrPageHub::setOnMsg([&sent](int64_t id, const sys::Param&, const sys::Param&) {
    if (id != 3100) sent.push_back(id);
    return true;
  });
  auto page = std::dynamic_pointer_cast<QzrViewController>(sys::ClassRegistry::shared().create("QzrViewController"));
  ASSERT_TRUE(page);
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  window->layoutNow();
  auto web = page->webView();
  EXPECT_EQ(page->addressLabel()->text(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(page->titleView()->nsTitle(), "设置地址");
  EXPECT_TRUE(web->isHidden());

  auto shownTitle = [&] { return page->titleView()->nsTitle(); };
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
    ui::Renderer::writeWindowPng(*window, std::filesystem::path(dir) / "web_test_page_address_phone.png");
  page->OnLoad();
  EXPECT_FALSE(web->isHidden());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return shownTitle() == "开户温馨提示"; })) << shownTitle();
  auto* engine = dynamic_cast<ui::HeadlessWebEngine*>(web->getCurWebView()->engine());
  EXPECT_EQ(engine->documentURL().rfind("http://127.0.0.1:" + std::to_string(port) + "/kmlcajax/kh/kh_warmtip.htm?", 0), 0u);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    window->layoutNow();
    ui::Renderer::writeWindowPng(*window, std::filesystem::path(dir) / "web_test_page_phone.png");
  }

  // A field beginning with "http://" is loaded as it stands (here the same page by another key).
  const std::string own = "http://127.0.0.1:" + std::to_string(port) + "/kmlcajax/kh/../kh/kh_warmtip.htm";
  page->addressField()->setText(own);
  page->OnLoad();
  ASSERT_EQ(web->GetAyWebUrls().size(), 2u);
  EXPECT_EQ(web->GetAyWebUrls().back(), own);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !web->getCurWebView()->isLoading(); }));

  // 返回: back in the web view, then the web view hidden, then the page closed.
  page->OnBack();
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_EQ(shownTitle(), "开户温馨提示");
  page->OnBack();
  EXPECT_TRUE(web->isHidden());
  EXPECT_EQ(shownTitle(), "设置地址");
  EXPECT_TRUE(sent.empty());
  page->OnBack();
  EXPECT_EQ(sent, (std::vector<int64_t>{3599}));
  qzrPageHub::setOnMsg(nullptr);
  window->setHidden(true);
  qzrtest::settle();
}

}  // namespace
