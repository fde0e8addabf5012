// The start-up request object against qzr-sim in-process: the market menu it stores is the
// simulator's and agrees with the brand bundle's copy, the home-page pictures come from the
// simulator's web role, the information page, the common-login check and the own stocks'
// quotes are answered; and the hub's 12002 opens the pages the simulator's menu names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/sys/file.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "platform/ui/device.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_menu_view_controller.h"
#include "sim/engine/sim_accounts.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_startup.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using sim::Role;

// The simulator on every role, the server list pointed at it, the quote link open, and the
// start-up notices of the test kept. Built on the hub harness so the hub can be driven too.
class InitReportSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // The client's own brand bundle, as at start-up: its menu copy and sample configuration.
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
    ASSERT_TRUE(startSimulator());
    notices_ = sys::NotificationCenter::shared().addObserver(
        kQzrOnInitFinish, [this](const sys::Notification& n) { notices.push_back(n.object.asText()); });
  }
  void TearDown() override {
    QZRInitReportMarketMenu::freeShareInstance();
    stopSimulator();
    notices_.reset();
    HubTest::TearDown();
  }

  // The shared object, on an open quote link.
  std::shared_ptr<QZRInitReportMarketMenu> openMenu() {
    auto menu = QZRInitReportMarketMenu::getShareInstance();
    EXPECT_TRUE(qzrtest::openSharedQuoteLink());
    return menu;
  }
  bool waitForNotice(const std::string& object, std::size_t count = 1) {
    return pumpUntil([&] { return std::count(notices.begin(), notices.end(), object) >= static_cast<long>(count); });
  }
  int requestsOf(int action) const {
    int n = 0;
    for (const auto& record : simulator.requests()) n += record.request.action == action;
    return n;
  }

  std::vector<std::string> notices;
  sys::ObserverToken notices_;
};

TEST_F(InitReportSimTest, TheSimulatorsMenuIsStoredAndAgreesWithTheBundleCopy) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    sys::removePath(documents() / "qzrMarketMenu.plist");
    QZRInitReportMarketMenu::freeShareInstance();
    notices.clear();
    // Before any answer the menu is the bundle's, without a version: the whole menu is asked.
    auto bundleMenu = qzrLoadDictionaryPlist("qzrMarketMenu");
    ASSERT_TRUE(bundleMenu);
    auto menu = openMenu();
    EXPECT_EQ(menu->strVolume(), "");
    menu->RequestReportMarketMenu();
    ASSERT_TRUE(waitForNotice("QZROnInitReportMarketInfo"));
    auto stored = sys::readPlistDictionary(documents() / "qzrMarketMenu.plist");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["Volume"], sim::simMarketMenu()->volume);
    EXPECT_EQ((*stored)["tradelist"], (*bundleMenu)["tradelist"]);
    EXPECT_EQ((*stored)["system"], (*bundleMenu)["system"]);
    EXPECT_EQ(menu->strVolume(), sim::simMarketMenu()->volume);
    // Asked again with that version: no rows, the file stays.
    const auto writtenAt = sys::modificationTime(documents() / "qzrMarketMenu.plist");
    menu->RequestReportMarketMenu();
    ASSERT_TRUE(waitForNotice("QZROnInitReportMarketInfo", 2));
    EXPECT_FALSE(menu->IsNewMenu());
    EXPECT_EQ(sys::readPlistDictionary(documents() / "qzrMarketMenu.plist"), stored);
    EXPECT_EQ(sys::modificationTime(documents() / "qzrMarketMenu.plist"), writtenAt);
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
  }
}

TEST_F(InitReportSimTest, HomePagePicturesComeFromTheWebRole) {
  auto menu = openMenu();
  menu->RequestHomePageData();
  ASSERT_TRUE(waitForNotice("QZROnInitDownloadHomePage"));
  auto list = sys::readPlistDictionary(documents() / "qzrHomePage" / "qzrHomePagePlist.plist");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["crc"], sim::simHomePageCrc());
  EXPECT_EQ((*list)["Grid"].size(), 3u);
  for (auto name : sim::kSimHomePagePictures) {
    const auto file = documents() / "qzrHomePage" / (std::string(name) + ".png");
    // The picture lands in the file once it has been fetched (the version query, then the picture).
    EXPECT_TRUE(pumpUntil([&] { return sys::readFile(file).value_or("").starts_with("\x89PNG"); })) << file;
  }
  // The version goes back with the next request, and nothing new comes.
  menu->RequestHomePageData();
  ASSERT_TRUE(waitForNotice("QZROnInitDownloadHomePage", 2));
  EXPECT_EQ(simulator.requests().back().request.field("Crc"), sim::simHomePageCrc());
  EXPECT_TRUE(std::filesystem::exists(documents() / "qzrHomePage" / "home1.png"));
}

TEST_F(InitReportSimTest, InformationPageAddress) {
  openMenu()->RequestInfoUrl();
  ASSERT_TRUE(waitForNotice("QZROnInitRequestUrl"));
  auto list = qzrLoadDictionaryPlist("qzrInfoTest");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["qzrUrl"], "http://127.0.0.1:" + std::to_string(simulator.port(Role::WebDownload)) + "/news/index.htm");
  EXPECT_EQ((*list)["crc"], "1");
}

TEST_F(InitReportSimTest, CommonLoginCheck) {
  const sim::SimAccount& account = sim::simAccounts().front();
  struct Case {
    std::string account;
    int64_t key;
    int64_t keyAfter;
    bool message;
  };
  const Case cases[] = {
      {account.account, account.logVolume, account.logVolume, false},
      {account.account, account.logVolume + 1, 0, false},
      {"unknown", 5, 0, true},
  };
  auto menu = openMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account + " " + std::to_string(c.key));
    ASSERT_TRUE(sys::writeFileAtomic(documents() / "qzrLoginFlag.plist", "1"));
    qzrZJAccountInfo record;
    record.setNsAccount(c.account);
    record.setNLogVolume(c.key);
    record.SaveCurrentData(kQzrCommLoginType, kQzrCustomerFile);
    notices.clear();
    ASSERT_TRUE(menu->RequestLogVolumeValid());
    ASSERT_TRUE(waitForNotice("QZRNotifi_RequestLogVolume"));
    EXPECT_EQ(qzrGetSavedCommLoginAccount()->nLogVolume(), c.keyAfter);
    EXPECT_EQ(!shownMessage().empty(), c.message) << shownMessage();
    if (c.message) answerMessage(0);
  }
}

class QuotesHost : public sys::Object, public qzrHostCallback {
public:
  std::string className() const override { return "QuotesHost"; }
  void callback(std::string_view, const sys::Value& params) override { calls.push_back(params); }
  std::vector<sys::Value> calls;
};

TEST_F(InitReportSimTest, OwnStockQuotesReachTheHost) {
  auto host = std::make_shared<QuotesHost>();
  QZRAppObj::setHostDelegate(host);
  // The sample configuration's default own stocks.
  ASSERT_GE(QZRCSystermConfig::getShareClass()->ayDefaultUserStock().size(), 3u);
  openMenu()->RequestUserBlockStock(2);
  ASSERT_TRUE(pumpUntil([&] { return !host->calls.empty(); }));
  const sys::Value& entries = host->calls[0]["USERSTOCK"];
  ASSERT_EQ(entries.size(), 2u);
  // The newest two, as the own-stock lists show the defaults: the last configured first.
  const auto defaults = QZRCSystermConfig::getShareClass()->ayDefaultUserStock();
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string code = defaults[defaults.size() - 1 - i]["Code"];
    const sim::SimStock* stock = sim::findSimStock(code);
    ASSERT_TRUE(stock) << code;
    EXPECT_EQ(entries[i][0], std::to_string(stock->marketType));
    EXPECT_EQ(entries[i][1], code);
    EXPECT_EQ(entries[i][2], stock->name);
    // The latest price and change of the simulator's code list at its market clock.
    const auto row = sim::simStockListRow(code, simulator.market().now());
    ASSERT_TRUE(row) << code;
    EXPECT_EQ(entries[i][3], sim::simListCells(*row)[1]);
    EXPECT_EQ(entries[i][4], sim::simListCells(*row)[2]);
  }
  QZRAppObj::setHostDelegate({});
}

TEST_F(InitReportSimTest, HubMessage12002OpensThePagesTheSimulatorsMenuNames) {
  // The menu page is the shell's own; the market list is recorded.
  hubtest::registerPages({"qzrUIReportViewController_iphone"});
  auto menu = openMenu();
  menu->RequestReportMarketMenu();
  ASSERT_TRUE(waitForNotice("QZROnInitReportMarketInfo"));
  struct Case {
    const char* id;
    const char* pageClass;
    const char* call;
  };
  // "3" and "5" open sub-menus ("|S|" in their line); "61" is a market list, "51" a list of sectors.
  const Case cases[] = {
      {"3", "qzrMenuViewController_iphone", "setNsMenuID:"},
      {"5", "qzrMenuViewController_iphone", "setNsMenuID:"},
      {"61", "qzrUIReportViewController_iphone", "RequestDefaultMenuData:"},
      {"51", "qzrUIReportViewController_iphone", "RequestDefaultMenuData:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    QZRUIBaseVCMsg::OnMsg(12002, sys::Param(c.id), sys::Param());
    if (std::string(c.pageClass) == "qzrMenuViewController_iphone") {
      auto menus = shownPagesOf<qzrMenuViewController_iphone>();
      ASSERT_FALSE(menus.empty());
      EXPECT_EQ(menus.back()->nsMenuID(), std::optional<std::string>(c.id));
      continue;
    }
    auto page = pageOf(c.pageClass);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->textOf(c.call), c.id);
  }
  // A list of sectors gets its own show type.
  EXPECT_EQ(getVcShowType(*pageOf("qzrUIReportViewController_iphone")), std::optional<std::string>("2"));
}

// The stored menu as the market menu list shows it, with the market group open; written as
// PNG files to QZR_UI_SAMPLE_DIR when it is set, to look at.
TEST_F(InitReportSimTest, TheStoredMenuInTheMarketMenuListOnBothDevices) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto [pad, suffix] : {std::pair{false, "phone"}, std::pair{true, "tablet"}}) {
    SCOPED_TRACE(suffix);
    useDevice(pad);
    sys::removePath(documents() / "qzrMarketMenu.plist");
    QZRInitReportMarketMenu::freeShareInstance();
    notices.clear();
    openMenu()->RequestReportMarketMenu();
    ASSERT_TRUE(waitForNotice("QZROnInitReportMarketInfo"));
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    auto page = std::make_shared<ui::ViewController>();
    window->setRootViewController(page);
    page->view()->setBackgroundColor(qzrMenuListColors::background());
    auto list = qzrUITableListView::create(page->view()->bounds());
    list->setIsMarketMenu(true);
    list->setMarketMenu("qzrMarketMenu");
    ASSERT_GE(list->aylist().size(), 8u);
    EXPECT_EQ(list->aylist()[0]->cellTitle(), "自选股");
    for (auto& item : list->aylist())
      if (item->cellTitle() == "沪深市场") item->setCellExpand(true);
    page->view()->addSubview(list);
    list->reloadData();
    window->makeKeyAndVisible();
    window->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_TRUE(ctx);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (std::string("market_menu_") + suffix + ".png"));
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
  }
}

}  // namespace
