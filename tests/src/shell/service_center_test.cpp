// The service centre: the phone page with its menu view (entries by type, the service line,
// the re-activation box, the title, the layout at each appearance, the service tab of the
// root tab bar) and the tablet page (the content table, the about and web pages, the branch
// map's web action, the system-login gate's two paths, re-activation), on the hub harness
// with a recording hub and a recording web engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_keychain.h"
#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/file.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/web_view.h"
#include "shell/qzr_chart_setting_form.h"
#include "shell/qzr_hq_set_view.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_ui_service_center_view_controller.h"
#include "shell/qzr_ui_service_center_view_controller_ipad.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "support/comm/sim_quote_link.h"
#include "trade/qzr_trade_search_view.h"
#include "web/qzr_http_web_view.h"

namespace {

using hubtest::RecordingPage;
using Pad = qzrUIServiceCenterViewController_iPad;

constexpr const char* kServiceNumber = "400-820-8888";
constexpr const char* kMobile = "13800138000";

// What the web views were asked to load: an address or HTML text.
struct EngineLoad {
  std::string url;
  std::string html;
  bool isHTML = false;
};
std::vector<EngineLoad>& engineLoads() {
  static std::vector<EngineLoad> loads;
  return loads;
}
class ServiceRecordingEngine : public ui::WebEngine {
public:
  void load(const ui::URLRequest& request) override { engineLoads().push_back({request.url, {}, false}); }
  void loadHTML(const std::string& html, const std::string&) override { engineLoads().push_back({{}, html, true}); }
  void stop() override {}
  std::string evaluateScript(const std::string&) override { return {}; }
};

// Addresses the open-URL service was asked to open.
class ServiceRecordingOpener : public ui::URLOpener {
public:
  bool canOpen(const std::string&) override { return true; }
  bool open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// The trade query list as the tablet page drives it: its requests are counted.
class ServiceQueryStandIn : public qzrTradeSearchView {
public:
  void OnRequestData() override { ++requests; }
  int requests = 0;
};

// A page of no framework class on top of a stack.
class ServicePlainPage : public ui::ViewController {
public:
  std::string className() const override { return "serviceTestPlainPage"; }
};

class ServiceCentreTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
    qzrUserData::getShareClass();
    qzrmsg::setLocalServerPort(17778);
    engineLoads().clear();
    ui::WebView::setDefaultEngineFactory([] { return std::make_unique<ServiceRecordingEngine>(); });
    opener_ = std::make_shared<ServiceRecordingOpener>();
    ui::Application::shared().setURLOpener(opener_);
  }
  void TearDown() override {
    while (!QZRUIMessageBox::openBoxes().empty()) answerMessage(1);
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    qzrUINavigationController::history().clear();
    sys::MainLoop::shared().drain();
    ui::Application::shared().setURLOpener(nullptr);
    ui::WebView::setDefaultEngineFactory(nullptr);
    metrics_.reset();
    HubTest::TearDown();
  }
  void drain() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
  }

  // ---- phone
  std::shared_ptr<qzrUIServiceCenterViewController> showPhonePage(int64_t msgType = 5801) {
    auto page = std::dynamic_pointer_cast<qzrUIServiceCenterViewController>(
        qzrmsg::createPage("qzrUIServiceCenterViewController"));
    if (!page) return nullptr;
    qzrmsg::set(*page, "setNsProfileName:", std::string("qzrTableSystemSetting"));
    page->setNMsgType(msgType);
    qzrmsg::didSelectNavController(kQzrTabService);
    tab(kQzrTabService)->setViewControllers({page}, false);
    drain();
    return page;
  }
  void choose(qzrUIServiceCenterViewController& page, int64_t type, std::optional<std::string> value) {
    auto view = page.pMenuView();
    ASSERT_TRUE(view && view->pMenuView());
    EXPECT_EQ(view->qzrUITableListView_withMsgType(*view->pMenuView(), type, value), std::optional<bool>(true));
    drain();
  }

  // ---- tablet
  std::shared_ptr<Pad> showPadPage() {
    useDevice(true);
    recordSentMessages();
    qzrmsg::setLocalServerPort(17778);
    auto page = std::dynamic_pointer_cast<Pad>(qzrmsg::createPage("qzrUIServiceCenterViewController_iPad"));
    if (!page) return nullptr;
    qzrmsg::didSelectNavController(kQzrTabService);
    tab(kQzrTabService)->setViewControllers({page}, false);
    drain();
    return page;
  }
  // The logins that let the gated types through.
  void loggedIn() {
    setLogin(kQzrLoginStock | kQzrLoginSystem);
    qzrUserData::getShareClass()->setNsMobileCode(kMobile);
    qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(kMobile));
  }
  void registerQueryStandIn() {
    sys::ClassRegistry::shared().add("qzrTradeSearchView", [] {
      return std::static_pointer_cast<sys::Object>(std::make_shared<ServiceQueryStandIn>());
    }, "qzrBaseTradeView");
  }
  std::string contentClass(const Pad& page) const {
    auto view = page.currentContent();
    return view ? view->className() : std::string("<none>");
  }
  std::shared_ptr<qzrUISysLoginViewController> loginPage() const {
    auto pages = shownPagesOf<qzrUISysLoginViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  bool sentMessage(int64_t id) const {
    for (auto& m : sent_)
      if (m.id == id) return true;
    return false;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<ServiceRecordingOpener> opener_;
};

// ---- phone -------------------------------------------------------------------------------

// The menu comes from the profile's "systemsetting" list, below the title bar.
TEST_F(ServiceCentreTest, PhoneMenuShowsTheProfileBelowTheTitle) {
  auto page = showPhonePage();
  ASSERT_TRUE(page);
  auto menu = page->pMenuView();
  ASSERT_TRUE(menu && menu->pMenuView());
  EXPECT_EQ(menu->nsProfileName(), "qzrTableSystemSetting");
  EXPECT_EQ(menu->pMenuView()->aylist().size(), 13u);
  EXPECT_EQ(menu->frame().origin.y, page->titleBarBottom());
  EXPECT_GT(menu->frame().size.height, 300);
  EXPECT_EQ(menu->pMenuView()->frame().size, menu->bounds().size);
}

// Each type of entry: a further function list (four fields; two or three open nothing;
// fewer than two take the default title), the hub with the value text for the rest.
TEST_F(ServiceCentreTest, PhoneEntriesByType) {
  struct Case {
    int64_t type;
    std::optional<std::string> value;
    bool pushesList;
    std::string title, profile;
    int64_t hubMessage;  // 0: none
    std::string hubWord;
  };
  const Case cases[] = {
      {1234, "QZRTrade_more.png|帮助中心|1234|qzrTableHelpSetting|", true, "帮助中心", "qzrTableHelpSetting", 0, ""},
      {1234, "icon|帮助中心", false, "", "", 0, ""},
      {1234, "icon|帮助中心|1234", false, "", "", 0, ""},
      {1234, "only", true, "汇泽坊", "", 0, ""},
      {1234, std::nullopt, true, "汇泽坊", "", 0, ""},
      {5802, "qzr_grid_hq.png|行情设置|5802||", false, "", "", 5802, "text:qzr_grid_hq.png|行情设置|5802||"},
      {5806, std::nullopt, false, "", "", 5806, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<none>"));
    auto page = showPhonePage();
    ASSERT_TRUE(page);
    recordSentMessages();
    choose(*page, c.type, c.value);
    auto* top = current()->topViewController();
    auto list = dynamic_cast<qzrUIFuctionListViewController*>(top);
    EXPECT_EQ(list != nullptr, c.pushesList);
    if (list) {
      EXPECT_EQ(list->nsTitle(), c.title);
      EXPECT_EQ(list->nsProfileName(), c.profile);
      EXPECT_EQ(current()->viewControllers().size(), 2u);
    }
    if (c.hubMessage) {
      ASSERT_FALSE(sent_.empty());
      EXPECT_EQ(sent_.front().id, c.hubMessage);
      EXPECT_EQ(sent_.front().w, c.hubWord);
      EXPECT_EQ(sent_.front().l, "-");
    } else {
      EXPECT_TRUE(sent_.empty());
    }
  }
}

// The service line: the top page's phone list when a framework page is on top, else the
// "tel:" address of the configured number through the open-URL service.
TEST_F(ServiceCentreTest, PhoneServiceLineOffersTheListOrDials) {
  auto page = showPhonePage();
  ASSERT_TRUE(page);
  choose(*page, 3217, "x|客服热线|3217||");
  auto sheet = ui::Alerts::topSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "拨打电话");
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), kServiceNumber);
  EXPECT_TRUE(opener_->opened.empty());
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  drain();

  current()->pushViewController(std::make_shared<ServicePlainPage>(), false);
  drain();
  choose(*page, 3217, std::nullopt);
  EXPECT_EQ(opener_->opened, std::vector<std::string>{"tel:400-820-8888"});
}

// Only digits, "+" and "-" of the configured number reach the "tel:" address.
TEST_F(ServiceCentreTest, TelephoneAddressKeepsOnlyDialCharacters) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"400-820-8888", "tel:400-820-8888"},
      {"+86 21 6888 8888", "tel:+862168888888"},
      {"95555;reboot&x=1", "tel:955551"},
      {"%0a95555", "tel:095555"},
      {"客服", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [number, address] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(qzrUICustomerServiceCenterView::telAddress(number), address);
  }
}

// 5811 and 10314 ask first; OK sends 5811 to the hub, the second button nothing.
TEST_F(ServiceCentreTest, PhoneReactivationAsksFirst) {
  for (int64_t type : {5811, 10314}) {
    for (long button : {1L, 0L}) {
      SCOPED_TRACE(std::to_string(type) + " button " + std::to_string(button));
      auto page = showPhonePage();
      ASSERT_TRUE(page);
      recordSentMessages();
      choose(*page, type, "x|重新激活|5811||");
      ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
      auto box = QZRUIMessageBox::openBoxes().back();
      EXPECT_EQ(box->tag(), 4369);
      EXPECT_EQ(shownMessage(), "您确定要重新激活吗?");
      EXPECT_EQ(shownMessageTitle(), "重新激活确认");
      EXPECT_TRUE(sent_.empty());
      answerMessage(button);
      drain();
      EXPECT_EQ(sentMessage(5811), button == 0);
      EXPECT_FALSE(sentMessage(10314));
      while (!QZRUIMessageBox::openBoxes().empty()) answerMessage(1);
    }
  }
}

// The title: the strings table's name of the page's type, else "系统设置"; a title set
// later holds until the next layout writes it again.
TEST_F(ServiceCentreTest, PhoneTitleFromTheStringsTable) {
  const std::pair<int64_t, std::string> cases[] = {{5805, "关于我们"}, {5801, "系统设置"}, {0, "系统设置"}, {987654, "系统设置"}};
  for (const auto& [type, title] : cases) {
    SCOPED_TRACE(type);
    auto page = showPhonePage(type);
    ASSERT_TRUE(page && page->qzrTitleView());
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), title);
  }
  auto page = showPhonePage(5805);
  page->setTitle("服务");
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "服务");
  page->LoadLayoutView();
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "关于我们");
}

// Every appearance lays the page out again; the menu view is made once.
TEST_F(ServiceCentreTest, PhoneLayoutAgainOnEveryAppearance) {
  auto page = showPhonePage();
  ASSERT_TRUE(page);
  auto menu = page->pMenuView();
  const gfx::Rect laidOut = menu->frame();
  menu->setFrame({0, 0, 10, 10});
  current()->pushViewController(std::make_shared<ServicePlainPage>(), false);
  drain();
  current()->popViewControllerAnimated(false);
  drain();
  EXPECT_EQ(page->pMenuView(), menu);
  EXPECT_EQ(menu->frame(), laidOut);
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
}

// On the phone's root tab bar, the hub's 5801 selects the service tab (profile page 0x10016)
// showing this page, and the drawn tab strip marks it.
TEST_F(ServiceCentreTest, PhoneRootServiceTabShowsThePage) {
  auto profile = QZRTabBarProfile::getShareInstance();
  profile->ayTabBarItem.clear();
  for (const char* text : {"10001|a|b|首页", "10002|a|b|行情", "10004|a|b|交易", "10003|a|b|资讯", "10016|a|b|服务"})
    profile->ayTabBarItem.push_back(QZRPageInfoItem::CreateByString(text));
  auto navs = qzrMainTabFactory::makeTabBarViewController();
  ASSERT_EQ(navs.size(), 5u);
  auto root = QZRUIBaseTabBarViewController::create();
  root->setViewControllers({navs.begin(), navs.end()});
  window_->setRootViewController(root);
  window_->layoutNow();
  qzrSetRootTabBarController(root);
  QZRUIBaseVCMsg::OnMsg(5801);
  drain();
  auto nav = qzrCurrentNavigationController();
  ASSERT_TRUE(nav);
  EXPECT_EQ(root->selectedIndex(), 4);
  ASSERT_TRUE(root->m_pToolBarView());
  EXPECT_EQ(root->m_pToolBarView()->nSelected(), 4);
  auto page = dynamic_cast<qzrUIServiceCenterViewController*>(nav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nMsgType(), 5801);
  ASSERT_TRUE(page->pMenuView());
  EXPECT_EQ(page->pMenuView()->nsProfileName(), "qzrTableSystemSetting");
  qzrSetRootTabBarController({});
  for (auto& n : navs) n->setViewControllers({}, false);
}

// ---- tablet ------------------------------------------------------------------------------

// The first appearance lays the page out: title type 4096 with a left part of 210, the menu
// at the left, the content beside it, the about entry chosen.
TEST_F(ServiceCentreTest, PadLayoutShowsAboutBesideTheMenu) {
  auto page = showPadPage();
  ASSERT_TRUE(page && page->pTableView() && page->pContentView());
  auto bar = page->qzrTitleView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->nType(), 4096);
  EXPECT_EQ(bar->nsTitle(), "服务中心");
  const double top = page->titleBarBottom();
  EXPECT_EQ(page->pTableView()->frame(), gfx::Rect(0, top, 210, page->qzrBounds().maxY() - top));
  EXPECT_EQ(page->pContentView()->frame().origin.x, 210);
  EXPECT_EQ(page->pContentView()->frame().size.width, page->qzrBounds().size.width - 210);
  EXPECT_EQ(page->m_nType(), 10315);
  EXPECT_EQ(contentClass(*page), "qzrBaseUIWebView");
  EXPECT_EQ(page->pTableView()->aylist().size(), 5u);
}

// Every row of the content table: the view made, whether a second choice keeps it, the
// type remembered and the menu ID kept.
TEST_F(ServiceCentreTest, PadContentTable) {
  struct Case {
    int64_t type;
    std::string viewClass;
    bool once;
    bool setsType;
  };
  const Case cases[] = {
      {5802, "qzrHQSetView", false, true},          {5803, "qzrKLineSetView", false, true},
      {10313, "qzrKLineSetView", false, true},      {5805, "qzrBaseUIWebView", true, true},
      {10315, "qzrBaseUIWebView", true, true},      {5806, "qzrBaseUIWebView", true, true},
      {10317, "qzrBaseUIWebView", true, true},      {5807, "qzrSendToFriendView", false, false},
      {5808, "qzrTradeSearchView", false, false},   {5810, "qzrServerSettingView", false, true},
      {10311, "qzrServerSettingView", false, true}, {5813, "qzrBaseUIWebView", true, true},
      {5815, "qzrCheckServerListView", true, true}, {10312, "qzrCheckServerListView", true, true},
      {52006, "qzrBaseUIWebView", true, true},      {52007, "qzrBaseUIWebView", true, true},
      {kQzrPushNewsSettingsMsg, "qzrRMQESettingView_iPad", true, true},
  };
  registerQueryStandIn();
  loggedIn();
  auto page = showPadPage();
  ASSERT_TRUE(page);
  setConfig({}, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    page->DealWithMenu(c.type == 5802 ? 5803 : 5802, "", std::nullopt);
    const int64_t before = page->m_nType();
    const std::vector<std::string> menuID = {"M" + std::to_string(c.type)};
    page->DealWithMenu(c.type, "", menuID);
    drain();
    auto first = page->currentContent();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->className(), c.viewClass);
    EXPECT_EQ(page->m_nType(), c.setsType ? c.type : before);
    EXPECT_EQ(page->nsMenuID(), menuID[0]);
    EXPECT_EQ(first->frame(), page->pContentView()->bounds());
    EXPECT_EQ(page->pContentView()->subviews().size(), 1u);
    page->DealWithMenu(c.type, "", std::nullopt);
    drain();
    EXPECT_EQ(page->currentContent() == first, c.once);
    if (auto query = std::dynamic_pointer_cast<ServiceQueryStandIn>(first)) {
      EXPECT_EQ(query->requests, 1);
      EXPECT_EQ(query->nMsgType(), 5808);
      EXPECT_EQ(query->pDelegate(), std::static_pointer_cast<sys::Object>(page));
    }
  }
  // Types outside the table and 1234 change nothing.
  auto shown = page->currentContent();
  page->DealWithMenu(3200, "", std::nullopt);
  EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pTableView(), 1234, std::string("x|y|1234|z|")),
            std::optional<bool>(true));
  EXPECT_EQ(page->currentContent(), shown);
}

// About: the configured address format with the loopback server's port, else the about
// text in the skin's template; web pages of the settings by address or path.
TEST_F(ServiceCentreTest, PadAboutByAddressOrTemplate) {
  const std::string copyright = QZRCSystermConfig::getShareClass()->strAboutCopyright();
  ASSERT_FALSE(copyright.empty());
  auto page = showPadPage();
  ASSERT_TRUE(page);
  ASSERT_FALSE(engineLoads().empty());
  EXPECT_EQ(engineLoads().back().url.rfind("http://127.0.0.1:17778/service/about.htm", 0), 0u) << engineLoads().back().url;

  setConfig({{"qzrAboutURL", ""}});
  page->DealWithMenu(5802, "", std::nullopt);
  page->DealWithMenu(10315, "", std::nullopt);
  ASSERT_TRUE(engineLoads().back().isHTML);
  const std::string html = engineLoads().back().html;
  EXPECT_NE(html.find("<title>服务中心</title>"), std::string::npos) << html;
  EXPECT_NE(html.find(copyright), std::string::npos);
  EXPECT_EQ(html.find("%@"), std::string::npos);

  page->DealWithMenu(10317, "", std::nullopt);
  ASSERT_TRUE(engineLoads().back().isHTML);
  EXPECT_NE(engineLoads().back().html.find(QZRCSystermConfig::getShareClass()->strMZTK()), std::string::npos);

  page->DealWithMenu(5813, "", std::nullopt);
  EXPECT_EQ(engineLoads().back().url.rfind("http://127.0.0.1:17778/service/help.htm", 0), 0u) << engineLoads().back().url;
  setConfig({{"qzrReservationURL", "https://example.com/reserve?a=1"}, {"qzrBranchListURL", ""}});
  page->DealWithMenu(52006, "", std::nullopt);
  EXPECT_EQ(engineLoads().back().url.rfind("https://example.com/reserve?a=1", 0), 0u) << engineLoads().back().url;
  page->DealWithMenu(52007, "", std::nullopt);
  ASSERT_TRUE(engineLoads().back().isHTML);
  EXPECT_NE(engineLoads().back().html.find("暂未开通"), std::string::npos);
}

TEST_F(ServiceCentreTest, AboutAndPageAddresses) {
  qzrmsg::setLocalServerPort(17778);
  const std::pair<std::string, std::optional<std::string>> about[] = {
      {"http://127.0.0.1:%d/service/about.htm", "http://127.0.0.1:17778/service/about.htm"},
      {"http://127.0.0.1:%@/a.htm?x=1", "http://127.0.0.1:17778/a.htm?x=1"},
      {"https://example.com/about", "https://example.com/about"},
      {"http://127.0.0.1:%d/%d.htm", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [format, address] : about) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Pad::aboutAddress(format), address);
  }
  const std::pair<std::string, std::optional<std::string>> pages[] = {
      {"service/help.htm", "http://127.0.0.1:17778/service/help.htm"},
      {"sjkh/branches.htm?city=sh", "http://127.0.0.1:17778/sjkh/branches.htm?city=sh"},
      {"http://example.com/x", "http://example.com/x"},
      {"../../etc/passwd", std::nullopt},
      {"tel:95555", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, address] : pages) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Pad::webSettingAddress(value), address);
  }
}

// The template of the skin, filled by its marks with the title and the text; the text alone
// without a template.
TEST_F(ServiceCentreTest, TemplateBySkinOrTextAlone) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    const std::string html = Pad::templateHtml("关于我们", "正文 100%");
    EXPECT_NE(html.find("<title>关于我们</title>"), std::string::npos);
    EXPECT_NE(html.find("正文 100%"), std::string::npos);
    EXPECT_NE(html.find(skin == 0 ? "#121418" : "#FFFFFF"), std::string::npos);
  }
  qzrSetSkinIndex(0);
  qzrSetBundleName("NoSuchBrand");
  EXPECT_EQ(Pad::templateHtml("关于我们", "正文"), "正文");
}

// 10353 sends the branch map's web action to the hub and keeps the content.
TEST_F(ServiceCentreTest, PadBranchMapSendsItsWebAction) {
  auto page = showPadPage();
  ASSERT_TRUE(page);
  auto shown = page->currentContent();
  sent_.clear();
  page->DealWithMenu(10353, "", std::nullopt);
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.front().id, 3100);
  EXPECT_EQ(sent_.front().w, "text:10062/?url=sjkh/branchmap.htm?gpsx=($qzrgpsx)&gpsy=($qzrgpsy)");
  EXPECT_EQ(page->currentContent(), shown);
  EXPECT_EQ(page->m_nType(), 10353);
}

// A gated type without the system login: the content stays until the login succeeds,
// whether the gate's own step showed the login page (the per-build hook let the message
// through) or the hook showed it; a cancelled login changes nothing.
TEST_F(ServiceCentreTest, PadGatedTypeChangesAfterTheLogin) {
  enum class Path { GateStep, Hook, Cancelled };
  for (Path path : {Path::GateStep, Path::Hook, Path::Cancelled}) {
    SCOPED_TRACE(static_cast<int>(path));
    auto page = showPadPage();
    ASSERT_TRUE(page);
    setConfig({}, true);
    if (path == Path::GateStep) {
      setLogin(kQzrLoginStock | kQzrLoginSystem);
      qzrUserData::getShareClass()->setNsMobileCode(kMobile);  // verified, but nothing in the keychain
    } else {
      setLogin(kQzrLoginStock);
    }
    sent_.clear();
    page->DealWithMenu(5807, "", std::nullopt);
    drain();
    auto login = loginPage();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->delegate(), std::static_pointer_cast<sys::Object>(page));
    EXPECT_EQ(contentClass(*page), "qzrBaseUIWebView");
    if (path == Path::Cancelled) {
      login->OnReturnBack();
      drain();
      EXPECT_EQ(contentClass(*page), "qzrBaseUIWebView");
      continue;
    }
    loggedIn();
    login->OnLoginSucc();
    drain();
    EXPECT_FALSE(loginPage());
    EXPECT_EQ(contentClass(*page), "qzrSendToFriendView");
    EXPECT_FALSE(sentMessage(5807)) << "the tablet's login page hands the message to its delegate, not to the hub";
  }
}

// Every appearance returns to the about content.
TEST_F(ServiceCentreTest, PadEveryAppearanceReturnsToAbout) {
  auto page = showPadPage();
  ASSERT_TRUE(page);
  page->DealWithMenu(5802, "", std::nullopt);
  EXPECT_EQ(contentClass(*page), "qzrHQSetView");
  page->viewDidAppear(false);
  EXPECT_EQ(contentClass(*page), "qzrBaseUIWebView");
  EXPECT_EQ(page->m_nType(), 10315);
}

// Re-activation: the box; OK resets the user data, writes the record and opens the
// mobile-number page (10301); the second button does nothing.
TEST_F(ServiceCentreTest, PadReactivation) {
  for (long button : {1L, 0L}) {
    SCOPED_TRACE(button);
    loggedIn();
    if (auto record = qzrDocumentPlistPath("qzrUserSysternInfo", false)) std::filesystem::remove(*record);
    auto page = showPadPage();
    ASSERT_TRUE(page);
    auto shown = page->currentContent();
    sent_.clear();
    page->DealWithMenu(10314, "", std::nullopt);
    EXPECT_EQ(shownMessage(), "您确定要重新激活吗?");
    EXPECT_EQ(page->currentContent(), shown);
    answerMessage(button);
    drain();
    EXPECT_EQ(sentMessage(10301), button == 0);
    EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode().empty(), button == 0);
    EXPECT_EQ(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem), button != 0);
    EXPECT_EQ(qzrDocumentPlistPath("qzrUserSysternInfo", false).has_value(), button == 0);
    EXPECT_EQ(loginPage() != nullptr, button == 0);
  }
}

// The trade query with registration required: the login form first, in the content area;
// the query after its success.
TEST_F(ServiceCentreTest, PadQueryBehindTheLoginWhenRegistrationIsRequired) {
  registerQueryStandIn();
  auto page = showPadPage();
  ASSERT_TRUE(page);
  loggedIn();
  setConfig({}, true);
  page->DealWithMenu(5808, "", std::nullopt);
  drain();
  auto form = std::dynamic_pointer_cast<qzrUISysLoginView>(page->currentContent());
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->bIsServiceVC());
  EXPECT_EQ(form->delegate(), std::static_pointer_cast<sys::Object>(page));
  form->OnLoginSucc();
  drain();
  auto query = std::dynamic_pointer_cast<ServiceQueryStandIn>(page->currentContent());
  ASSERT_TRUE(query);
  EXPECT_EQ(query->requests, 1);
  EXPECT_EQ(page->pContentView()->subviews().size(), 1u);
}

// Pictures of the phone service centre and of the tablet's about and server settings, the
// pages served from the shipped web content; written to QZR_UI_SAMPLE_DIR when it is set.
ui::HeadlessWebEngine::FetchResult serviceWebFile(const ui::URLRequest& request) {
  ui::HeadlessWebEngine::FetchResult r;
  std::string path = request.url;
  if (auto at = path.find("17778/"); at != std::string::npos) path = path.substr(at + 6);
  path = path.substr(0, path.find('?'));
  auto body = sys::readFile(std::filesystem::path(QZR_SOURCE_DIR) / "resources/web" / path);
  r.ok = body.has_value();
  r.status = body ? 200 : 404;
  r.body = body.value_or("");
  r.finalURL = request.url;
  return r;
}

class ServiceCentreRenderTest : public ServiceCentreTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ServiceCentreTest::SetUp();
    metrics_.reset();  // text measured by the real fonts
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>(&serviceWebFile);
      engine->setSynchronous(true);
      return engine;
    });
  }
  void render(const std::string& file) {
    drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    EXPECT_GT(ctx->pngBytes().value_or("").size(), 1000u) << file;
  }
};

TEST_P(ServiceCentreRenderTest, TheServiceCentre) {
  if (!GetParam()) {
    ASSERT_TRUE(showPhonePage());
    render("service_centre_phone.png");
    return;
  }
  auto page = showPadPage();
  ASSERT_TRUE(page);
  render("service_centre_tablet_about.png");
  page->DealWithMenu(10311, "", std::nullopt);
  render("service_centre_tablet_servers.png");
}

INSTANTIATE_TEST_SUITE_P(Devices, ServiceCentreRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

// End to end on the tablet against qzr-sim in-process, the quote link open: the quote
// settings chosen from the menu change the refresh interval (the chart settings file is
// written), the about entry loads the configured page of the loopback server, and a
// confirmed re-activation shows the mobile-number login page.
class ServiceCentreSimTest : public ServiceCentreTest, public qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    ServiceCentreTest::SetUp();
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    stopSimulator();
    ServiceCentreTest::TearDown();
  }
};

TEST_F(ServiceCentreSimTest, QuoteSettingsAboutAndReactivation) {
  auto page = showPadPage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(comm && comm->dataSocket());
  const auto settingsFile = [] { return qzrDocumentPlistPath("qzrCustomSetting", false); };
  ASSERT_FALSE(settingsFile());

  page->pTableView()->SetMsgType(5802);
  drain();
  auto view = std::dynamic_pointer_cast<qzrHQSetView>(page->currentContent());
  ASSERT_TRUE(view && view->qzrTableView());
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(view->qzrTableView()->getViewWithTag(kQzrSetIntervalTag));
  ASSERT_TRUE(list && list->ayValue);
  const auto items = *list->ayValue;
  const auto at = std::find(items.begin(), items.end(), "30");
  ASSERT_NE(at, items.end());
  const auto index = static_cast<int64_t>(at - items.begin());
  view->qzrTableView()->setComBoxData(items, items, index, kQzrSetIntervalTag);
  view->qzrDroplistView_didSelectIndex(*list, index);
  EXPECT_EQ(qzrTechSetting::getInstance().nRequestTimer(), 30);
  EXPECT_TRUE(settingsFile());

  engineLoads().clear();
  page->pTableView()->SetMsgType(10315);
  drain();
  ASSERT_FALSE(engineLoads().empty());
  EXPECT_EQ(engineLoads().back().url.rfind("http://127.0.0.1:17778/service/about.htm?", 0), 0u) << engineLoads().back().url;

  page->pTableView()->SetMsgType(10314);
  drain();
  EXPECT_EQ(shownMessage(), "您确定要重新激活吗?");
  answerMessage(0);
  drain();
  auto login = loginPage();
  ASSERT_TRUE(login);
  EXPECT_EQ(shownOf(*login), hubtest::Shown::Popover);
  EXPECT_TRUE(qzrUserData::getShareClass()->nsMobileCode().empty());
}

}  // namespace
