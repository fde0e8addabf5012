// The function pages against qzr-sim in-process on the real quote link: after the start-up
// request object stored the simulator's market menu, the market-menu page lists it and an
// entry with a sub-menu goes to the hub as 12002 with its ID and opens the sub-menu page;
// the home page's news box shows the simulator's news. With QZR_UI_SAMPLE_DIR set, the
// pages are written there as PNG files to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "shell/qzr_home_page_view_controller.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_nine_grid_view.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "web/qzr_info_table_view.h"

namespace {

using qzrtest::pumpUntil;

class FunctionPagesSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
    ASSERT_TRUE(startSimulator());
    notices_ = sys::NotificationCenter::shared().addObserver(
        kQzrOnInitFinish, [this](const sys::Notification& n) { notices.push_back(n.object.asText()); });
    ASSERT_TRUE(qzrtest::openSharedQuoteLink());
  }
  void TearDown() override {
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    QZRInitReportMarketMenu::freeShareInstance();
    stopSimulator();
    notices_.reset();
    HubTest::TearDown();
  }

  // The start-up request object asks for the market menu and stores the simulator's.
  void loadMarketMenu() {
    QZRInitReportMarketMenu::getShareInstance()->RequestReportMarketMenu();
    ASSERT_TRUE(pumpUntil([&] {
      return std::find(notices.begin(), notices.end(), "QZROnInitReportMarketInfo") != notices.end();
    }));
  }
  template <class T>
  std::shared_ptr<T> showAsRoot(std::shared_ptr<T> page, int32_t tabId) {
    qzrmsg::didSelectNavController(tabId);
    tab(tabId)->setViewControllers({page}, false);
    window_->layoutNow();
    return page;
  }
  template <class T>
  std::shared_ptr<T> topOf(int32_t tabId) const {
    auto* page = tab(tabId)->topViewController();
    return page ? std::dynamic_pointer_cast<T>(page->shared_from_this()) : nullptr;
  }
  void writePng(const std::string& name) {
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_TRUE(ctx);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / (name + ".png"));
  }

  std::vector<std::string> notices;
  sys::ObserverToken notices_;
};

TEST_F(FunctionPagesSimTest, MarketMenuPageListsTheSimulatorsMenuAndOpensSubMenus) {
  gfx::ScopedFontMetrics pango(nullptr);
  loadMarketMenu();
  auto page = std::make_shared<qzrMenuViewController_iphone>();
  page->setTitle("其他市场");
  page->setNsHiddenMenuID("1|12|5|10|13");
  showAsRoot(page, kQzrTabQuotes);
  auto whole = QZRInitReportMarketMenu::getShareInstance()->GetSubMenuById(std::nullopt, "");
  ASSERT_TRUE(whole);
  // Every shown top entry is a node of the stored menu, and no hidden ID is among them.
  std::vector<std::string> shownIds;
  for (auto& item : page->pMenuView()->aylist()) shownIds.push_back(item->cellImageName());
  ASSERT_FALSE(shownIds.empty());
  std::size_t visibleNodes = 0;
  for (auto& node : (*whole)["tradelist"]) {
    const std::string id = node.value("Image", "");
    const bool hidden = id == "1" || id == "12" || id == "5" || id == "10" || id == "13";
    const bool shown = std::find(shownIds.begin(), shownIds.end(), id) != shownIds.end();
    if (hidden) { EXPECT_FALSE(shown) << id; }
    visibleNodes += shown;
  }
  EXPECT_EQ(visibleNodes, shownIds.size());
  writePng("function_market_menu_phone");

  // The entry of a node with "|S|" in its line: 12002 with its ID opens the sub-menu page.
  std::shared_ptr<qzrUITableListInfo> entry;
  for (auto& item : page->pMenuView()->aylist())
    if (item->infoText("qzriconinit").find("|S|") != std::string::npos && !item->cellayChild().empty()) entry = item;
  ASSERT_TRUE(entry);
  const std::string id = entry->cellImageName();
  recordSentMessages();
  EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pMenuView(), 3201, entry->infoText("qzriconinit")),
            std::optional<bool>(true));
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_[0].id, 12002);
  EXPECT_EQ(sent_[0].w, "text:" + id);
  auto sub = topOf<qzrMenuViewController_iphone>(kQzrTabQuotes);
  ASSERT_TRUE(sub);
  ASSERT_NE(sub, page);
  EXPECT_EQ(sub->nsMenuID(), std::optional<std::string>(id));
  window_->layoutNow();
  ASSERT_TRUE(sub->pMenuView());
  EXPECT_EQ(sub->pMenuView()->aylist().size(), entry->cellayChild().size());
  EXPECT_EQ(sub->nsTitle(), entry->cellTitle());
  writePng("function_market_submenu_phone");
}

TEST_F(FunctionPagesSimTest, HomePageShowsTheSimulatorsNews) {
  gfx::ScopedFontMetrics pango(nullptr);
  auto page = showAsRoot(std::make_shared<qzrHomePageViewController_iphone>(), kQzrTabHome);
  auto list = page->pInfoTableView()->pTableInfoView();
  // The simulator's latest-news list (category "0") arrives.
  ASSERT_TRUE(pumpUntil([&] { return list->ayInfoData().size() == 5; }));
  EXPECT_EQ(list->ayInfoData()[0]->IndexID, "0000001");
  list->tableView()->reloadData();
  writePng("function_home_phone");
  // The grid's second page.
  auto grid = page->pNineGridView();
  ASSERT_TRUE(grid);
  grid->pScrollView()->setContentOffset({grid->frame().size.width, 0});
  grid->scrollViewDidEndDecelerating(*grid->pScrollView());
  writePng("function_home_grid_page2_phone");
  grid->pScrollView()->setContentOffset({0, 0});
  // The news box over the whole page.
  page->pInfoTableView()->OnBtnFullScreen();
  sys::Clock::advance(0.2);
  list->tableView()->reloadData();
  writePng("function_home_news_full_phone");
  page->pInfoTableView()->OnBtnFullScreen();
  sys::Clock::advance(0.2);
}

TEST_F(FunctionPagesSimTest, TradeGridAndItsChildGrid) {
  gfx::ScopedFontMetrics pango(nullptr);
  auto config = QZRCSystermConfig::getShareClass();
  auto cells = qzrUINineGridView::cellTexts(config->pDict().value("QZRTradeGrid", sys::Value::array()));
  ASSERT_FALSE(cells.empty());
  auto page = std::make_shared<qzrNineCellViewController>();
  page->setTitle("交易");
  page->setPAyNineCell(cells);
  showAsRoot(page, kQzrTabTrade);
  writePng("function_trade_grid_phone");
  // A cell that names a child array opens it (the trade grid's own, else the main grid's
  // cell that names the trade grid).
  std::shared_ptr<qzrNineCellData> opener;
  for (auto& data : page->pNineGridView()->aycelldata())
    if (!opener && qzrNineCellViewController::childPageFor(*data)) opener = data;
  if (!opener)
    for (auto& text : qzrUINineGridView::cellTexts(config->pDict().value("QZRMainGrid", sys::Value::array()))) {
      auto data = qzrNineCellData::initwithCellData(text);
      if (!opener && qzrNineCellViewController::childPageFor(*data)) opener = data;
    }
  ASSERT_TRUE(opener);
  page->qzrNineGridView_clickCellData(page->pNineGridView().get(), opener);
  auto child = topOf<qzrNineCellViewController>(kQzrTabTrade);
  ASSERT_TRUE(child);
  ASSERT_NE(child, page);
  EXPECT_EQ(child->nsTitle(), opener->text());
  writePng("function_trade_child_grid_phone");
}

}  // namespace
