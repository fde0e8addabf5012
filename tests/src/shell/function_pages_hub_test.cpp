// The function pages as the hub opens them, with the real classes registered, on the hub
// harness's tab stacks: the menu page for 3212 and for 12002 of a "|S|" menu, the phone
// information centre for 3602 of a column item, and the tab pages 3200, 3601 and 12250 bring
// forward.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/qzr_ui_base_vc_msg.h"
#include "function_pages_fixture.h"
#include "shell/qzr_home_page_view_controller.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_zx_center_view_controller_iphone.h"
#include "web/qzr_info_table_view.h"

namespace {

// Sends message numbers through QZRUIBaseVCMsg::OnMsg and checks which page comes up, on which tab
// stack, and with which values. Data goes in as the two message parameters and is read back from
// the page's own getters. shownPagesOf gathers the pages of one class and top looks at the top of
// one stack; both yield shared pointers, so comparing them tests identity and shows whether a page
// was reused or made anew. The market menu is a shared object outside the harness, so it is freed
// after each test.
class FunctionPagesHubTest : public shelltest::FunctionPagesTest {
protected:
  void TearDown() override {
    QZRInitReportMarketMenu::freeShareInstance();
    FunctionPagesTest::TearDown();
  }
  template <class T>
  std::shared_ptr<T> top(int32_t tabId) const {
    // A missing stack, an empty stack and a top page of another class all give null, so a wrong
    // page fails the comparison instead of crashing the test.
    auto nav = tab(tabId);
    auto* page = nav ? nav->topViewController() : nullptr;
    return page ? std::dynamic_pointer_cast<T>(page->shared_from_this()) : nullptr;
  }
};

TEST_F(FunctionPagesHubTest, RankingsOpenTheMenuPageWithItsTitle) {
  QZRUIBaseVCMsg::OnMsg(3212, sys::Param(), sys::Param());
  auto pages = shownPagesOf<qzrMenuViewController_iphone>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nsTitle(), "综合排名");
  EXPECT_EQ(pages[0]->nMsgType(), 3212);
  EXPECT_EQ(current(), tab(kQzrTabQuotes));
  EXPECT_EQ(top<qzrMenuViewController_iphone>(kQzrTabQuotes), pages[0]);
  // Kept: 12050 finds the same page.
  QZRUIBaseVCMsg::OnMsg(12050, sys::Param(), sys::Param());
  // The vectors hold pointers: a second page, or a new one in place of the first, would make them
  // differ.
  EXPECT_EQ(shownPagesOf<qzrMenuViewController_iphone>(), pages);
}

TEST_F(FunctionPagesHubTest, SubMenusOpenOneMenuPagePerID) {
  // The "|S|" at the end marks a line that opens a sub-menu; the line for "61" further down has
  // four fields and no such mark.
  const std::string line = "3|沪深市场|3201|3#1|||||||26,26,26||S|";
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("3"), sys::Param(line));
  auto pages = shownPagesOf<qzrMenuViewController_iphone>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nsMenuID(), std::optional<std::string>("3"));
  EXPECT_EQ(pages[0]->nMsgType(), 12002);
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("3"), sys::Param(line));
  EXPECT_EQ(shownPagesOf<qzrMenuViewController_iphone>().size(), 1u);
  // A market list, not a menu, opens no menu page.
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("61"), sys::Param("61|上证A股|3201|61#1"));
  EXPECT_EQ(shownPagesOf<qzrMenuViewController_iphone>().size(), 1u);
}

TEST_F(FunctionPagesHubTest, AColumnItemPushesTheInformationCentre) {
  auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 400});
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string("600000"));
  // The test gives the stock to the list alone, so the page's pStockInfo below must have come from
  // the second message parameter.
  list->setStockInfo_HsString(stock, std::string("S600000N"));
  auto item = std::make_shared<qzrInfoItem>();
  item->IndexID = "1101";
  item->InfoContent = "财经要闻";
  item->nIsIndex = 1;
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(item), sys::Param(list));
  auto pages = shownPagesOf<qzrZXCenterViewController_iphone>();
  ASSERT_EQ(pages.size(), 1u);
  auto page = pages[0];
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_EQ(page->pInfoItem(), item);
  EXPECT_EQ(page->nsTitle(), "财经要闻");
  EXPECT_EQ(page->pStockInfo(), stock);
  EXPECT_EQ(page->nMsgType(), 3602);
  window_->layoutNow();
  ASSERT_TRUE(page->qzrInfoView());
  // The new list asks for the item's IndexID, not for the "S600000N" of the list the message came
  // from.
  EXPECT_EQ(page->qzrInfoView()->hsString(), "1101");
  list->removeFromSuperview();
}

TEST_F(FunctionPagesHubTest, TabPagesComeForward) {
  auto home = std::make_shared<qzrHomePageViewController_iphone>();
  auto trade = std::make_shared<qzrNineCellViewController>();
  trade->setPAyNineCell({"a.png|买入|3001"});
  showAsRoot(home, kQzrTabHome);
  showAsRoot(trade, kQzrTabTrade);
  // A page above the nine-cell page goes when 12250 shows the trade tab.
  showPushed(std::make_shared<qzrNineCellViewController>());
  // Another tab is brought forward first, so that 12250 has to switch tabs as well as uncover the
  // page.
  qzrmsg::didSelectNavController(kQzrTabQuotes);
  QZRUIBaseVCMsg::OnMsg(12250, sys::Param(), sys::Param());
  EXPECT_EQ(current(), tab(kQzrTabTrade));
  // Both pages on this stack are of the same class, so only the pointer tells that the pushed one
  // is gone.
  EXPECT_EQ(top<qzrNineCellViewController>(kQzrTabTrade), trade);
  QZRUIBaseVCMsg::OnMsg(3200, sys::Param(), sys::Param());
  EXPECT_EQ(current(), tab(kQzrTabHome));
  EXPECT_EQ(top<qzrHomePageViewController_iphone>(kQzrTabHome), home);
  QZRUIBaseVCMsg::OnMsg(3601, sys::Param(), sys::Param());
  EXPECT_EQ(current(), tab(kQzrTabInfo));
}

}  // namespace
