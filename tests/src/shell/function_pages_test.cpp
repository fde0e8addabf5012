// The menu page (entries to 12002 with their menu IDs, the node's title, hidden IDs, the
// tool bar by the configuration flag, the contact button), the phone information centre
// (its list, tool bar and chosen rows) and the nine-cell page (default size, child grid
// pages from configuration keys and their fallbacks, colours without the dark title).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qzr_skin.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "function_pages_fixture.h"
#include "platform/gfx/color.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/label.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_menu_view_controller.h"
#include "shell/qzr_nine_cell_view_controller.h"
#include "shell/qzr_nine_grid_view.h"
#include "shell/qzr_zx_center_view_controller_iphone.h"
#include "web/qzr_info_table_view.h"

namespace {

using shelltest::FunctionPagesTest;

// A menu line as the start-up object writes it: ID, title, 3201, parameter, and the rest.
std::string menuLine(const std::string& id, const std::string& title, const std::string& tail = "") {
  // The text before the tail ends in "||", so the tail "S|" completes the "|S|" mark: ID "3" gives
  // "3|沪深市场|3201|3#1|||||||26,26,26||S|". Without a tail the line has no mark.
  return id + "|" + title + "|3201|" + id + "#1|||||||26,26,26||" + tail;
}

sys::Value menuNode(const std::string& id, const std::string& data, sys::Value children = sys::Value()) {
  sys::Value node = {{"Image", id}, {"Show", "1"}, {"Expanded", "0"}, {"MenuData", data}};
  // A leaf gets no "children" key at all, rather than a null one.
  if (!children.is_null()) node["children"] = std::move(children);
  return node;
}

// A market menu with four top entries; "3" has two children and "|S|" in its line, "7" a
// line of two fields.
sys::Value testMarketMenu() {
  sys::Value sub = sys::Value::array({menuNode("31", menuLine("31", "上证A股")), menuNode("32", menuLine("32", "深证A股"))});
  sys::Value top = sys::Value::array({
      menuNode("1", menuLine("1", "自选股")),
      menuNode("3", menuLine("3", "沪深市场", "S|"), sub),
      menuNode("7", "7|期货", sys::Value::array({menuNode("71", menuLine("71", "商品期货"))})),
      menuNode("12", menuLine("12", "板块")),
  });
  // "system" is a flat list of lines beside the tree, here with the ID doubling as title. "7" and
  // "71" are left out of it.
  sys::Value lines = sys::Value::array();
  for (const char* id : {"1", "3", "31", "32", "12"}) lines.push_back(menuLine(id, id));
  return {{"tradelist", top}, {"system", lines}};
}

// Records the left panel's opening.
class LeftPanelTabBar : public hubtest::TestRootTabBar {
public:
  void ShowLeftVC() override { ++leftShown; }
  int leftShown = 0;
};

class MenuPageTest : public FunctionPagesTest {
protected:
  // The menu is stored after the base set-up and before any page opens, because a page takes its
  // node from the shared object when it is shown.
  void SetUp() override {
    FunctionPagesTest::SetUp();
    QZRInitReportMarketMenu::getShareInstance()->setPReportMenu(testMarketMenu());
  }
  // The shared object outlives a test; freeing it keeps this menu from reaching the next one.
  void TearDown() override {
    QZRInitReportMarketMenu::freeShareInstance();
    FunctionPagesTest::TearDown();
  }
  // ID, hidden IDs and title are all set before the page is shown, since showing it lays it out
  // and builds the list from them. No ID means the whole menu.
  std::shared_ptr<qzrMenuViewController_iphone> openMenuPage(std::optional<std::string> menuId,
                                                             const std::string& title = "其他市场",
                                                             const std::string& hidden = "") {
    auto page = std::make_shared<qzrMenuViewController_iphone>();
    page->setNsMenuID(std::move(menuId));
    page->setNsHiddenMenuID(hidden);
    page->setTitle(title);
    return showAsRoot(page, kQzrTabQuotes);
  }
  static std::vector<std::string> titles(const qzrMenuViewController_iphone& page) {
    std::vector<std::string> out;
    for (auto& item : page.pMenuView()->aylist()) out.push_back(item->cellTitle());
    return out;
  }
};

TEST_F(MenuPageTest, EntryValuesSend12002WithTheirMenuID) {
  auto page = openMenuPage(std::nullopt);
  recordSentMessages();
  struct Case {
    std::string value;
    std::string menuId;
  };
  // The menu ID is taken only from a line with at least four fields: "9|外汇|3201|9#1" gives "9",
  // while the same line cut to three fields gives "0", as does an empty one.
  const Case cases[] = {
      {menuLine("3", "沪深市场", "S|"), "3"},
      {"9|外汇|3201|9#1", "9"},
      {"9|外汇|3201", "0"},
      {"", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Records pile up across the cases, so without clearing, sent_[0] would still be the first
    // case's message.
    sent_.clear();
    EXPECT_EQ(page->qzrUITableListView_withMsgType(*page->pMenuView(), 3201, c.value), std::optional<bool>(true));
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(sent_[0].id, 12002);
    EXPECT_EQ(sent_[0].w, "text:" + c.menuId);
    // The second parameter carries the entry's whole text unchanged, even where no ID could be
    // read from it.
    EXPECT_EQ(sent_[0].l, "text:" + c.value);
  }
}

TEST_F(MenuPageTest, TitleComesFromTheNodesMenuData) {
  struct Case {
    std::optional<std::string> menuId;
    const char* title;
  };
  // "3" has a full line; "7" a line of two fields; no ID shows the whole menu.
  for (const Case& c : {Case{"3", "沪深市场"}, Case{"7", "给定"}, Case{std::nullopt, "给定"}}) {
    SCOPED_TRACE(c.menuId.value_or("none"));
    useDevice(false);
    auto page = openMenuPage(c.menuId, "给定");
    // For "3" the node's second field replaces the given title. For "7" the given title stays
    // although its line names 期货, because two fields are too few.
    EXPECT_EQ(page->nsTitle(), c.title);
    ASSERT_TRUE(page->qzrTitleView());
    EXPECT_EQ(page->qzrTitleView()->nType(), 257);
  }
}

TEST_F(MenuPageTest, ListsTheNodeWithoutHiddenIDs) {
  // The hidden IDs are one text separated by "|". Of the top entries 1, 3, 7 and 12 it removes 1
  // and 12; the IDs 5, 10 and 13 match no node and change nothing.
  auto whole = openMenuPage(std::nullopt, "其他市场", "1|12|5|10|13");
  EXPECT_EQ(titles(*whole), (std::vector<std::string>{"沪深市场", "期货"}));
  useDevice(false);
  auto sub = openMenuPage(std::string("3"));
  EXPECT_EQ(titles(*sub), (std::vector<std::string>{"上证A股", "深证A股"}));
  // The node is taken once: a later change of the menu is not seen, the layout is redone.
  QZRInitReportMarketMenu::getShareInstance()->setPReportMenu(sys::Value::object());
  // Runs the layout again with the stored menu now empty. A page that read the menu afresh would
  // lose its two rows.
  sub->viewDidAppear(false);
  EXPECT_EQ(titles(*sub).size(), 2u);
  const double T = sub->qzrTitleView()->frame().maxY();
  // The list fills the page from the bottom edge of the title bar down to the page's end.
  EXPECT_EQ(sub->pMenuView()->frame(),
            gfx::Rect(0, T, sub->qzrBounds().size.width, sub->qzrBounds().size.height - T));
  // A tap on an entry goes to the hub as 12002 with the entry's menu ID.
  recordSentMessages();
  // The section view is made just for this call and is not part of the list. Section 0 stands for
  // the first child of "3", hence "31" below.
  sub->pMenuView()->sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect(), 0), 0);
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_[0].id, 12002);
  EXPECT_EQ(sent_[0].w, "text:31");
}

TEST_F(MenuPageTest, ToolBarOnlyWithTheBottomToolFlag) {
  // Each entry is a caption and a message number, and the three entries are the three items
  // counted below.
  config({{"QZRToolbarDefault", sys::Value::array({"首页|3200", "自选|3202", "交易|3818"})}});
  auto configObj = QZRCSystermConfig::getShareClass();
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    useDevice(false);
    // The flag sits on the shared configuration object, so it is set explicitly for both cases and
    // before the page opens.
    configObj->setBShowbottomTool(on);
    auto page = openMenuPage(std::nullopt);
    page->CreateToolBar();
    if (!on) {
      EXPECT_FALSE(page->toolBar());
      continue;
    }
    ASSERT_TRUE(page->toolBar());
    EXPECT_EQ(page->toolBar()->items().size(), 3u);
  }
}

TEST_F(MenuPageTest, ContactButtonOpensTheLeftPanel) {
  auto page = openMenuPage(std::nullopt);
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnContactUS));
  page->OnContactUS(nullptr);  // the harness's tab bar has no panels: nothing happens
  auto bar = std::make_shared<LeftPanelTabBar>();
  // The substitute bar takes over the harness's tab stacks, so the open page stays on a stack of
  // the current root bar.
  bar->navs = root_->navs;
  qzrSetRootTabBarController(bar);
  page->OnContactUS(nullptr);
  EXPECT_EQ(bar->leftShown, 1);
  qzrSetRootTabBarController(root_);
  // With no root bar at all the call must simply return; the count staying at 1 shows that the
  // earlier bar was not reached either.
  qzrSetRootTabBarController({});
  page->OnContactUS(nullptr);  // no root tab bar
  EXPECT_EQ(bar->leftShown, 1);
  // The harness's own bar is put back so that its teardown finds the root it set up.
  qzrSetRootTabBarController(root_);
}

// ---- information centre

class InfoCentrePageTest : public FunctionPagesTest {};

TEST_F(InfoCentrePageTest, ListUnderTheTitleAskingForTheItemsColumns) {
  auto item = std::make_shared<qzrInfoItem>();
  item->IndexID = "1101";
  item->InfoContent = "财经要闻";
  auto page = std::make_shared<qzrZXCenterViewController_iphone>();
  // The item has to be there before the page is shown: its IndexID is what the list asks for once
  // it is laid out.
  page->setPInfoItem(item);
  showPushed(page);
  auto list = page->qzrInfoView();
  ASSERT_TRUE(list);
  // The page does not take a title from the item by itself. Opened through message 3602 it is
  // titled with the item's InfoContent, but here nobody sets one.
  EXPECT_EQ(page->nsTitle(), "");
  EXPECT_EQ(list->hsString(), "1101");
  EXPECT_EQ(list->nsBackImage(), "QZRReportContentBG.png");
  EXPECT_FALSE(link_->sent().empty());
  const double T = page->qzrTitleView()->frame().maxY();
  EXPECT_EQ(list->frame(), gfx::Rect(0, T, page->qzrBounds().size.width, page->qzrBounds().size.height - T));
  // A relayout keeps the list and asks nothing more.
  link_->clear();
  page->LoadLayoutView();
  EXPECT_EQ(page->qzrInfoView(), list);
  EXPECT_TRUE(link_->sent().empty());
  // A chosen row of its own list goes to the hub; one of another view does not.
  recordSentMessages();
  auto row = std::make_shared<qzrInfoItem>();
  page->SetInfoItem(*list, row);
  page->SetInfoItem(*page->view(), row);
  // A null row from the right list is dropped too, so the three calls leave exactly one message.
  page->SetInfoItem(*list, nullptr);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3602);
  // The message carries the list itself as second parameter, which is where the hub finds the
  // stock for the page it opens.
  EXPECT_EQ(sent_[0].l, "object:qzrInfoTableView");
}

TEST_F(InfoCentrePageTest, FiveToolBarItemsWithTheBottomToolFlag) {
  auto configObj = QZRCSystermConfig::getShareClass();
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    useDevice(false);
    // Set before the page is shown, as the tool bar depends on it; with the flag off, even a
    // direct CreateToolBar makes none.
    configObj->setBShowbottomTool(on);
    auto page = showPushed(std::make_shared<qzrZXCenterViewController_iphone>());
    page->CreateToolBar();
    if (!on) {
      EXPECT_FALSE(page->toolBar());
      continue;
    }
    ASSERT_TRUE(page->toolBar());
    std::vector<std::string> titles;
    std::vector<long> tags;
    for (auto& item : page->toolBar()->items()) {
      // The items are checked through the buttons they wrap. An item without a button as its
      // custom view ends the test here instead of being dereferenced.
      auto* button = dynamic_cast<ui::Button*>(item->customView().get());
      ASSERT_TRUE(button);
      titles.push_back(button->currentTitle());
      tags.push_back(button->tag());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"首页", "自选", "排名", "交易", "设置"}));
    // A button's tag is its message number, in the same order as the captions: 排名, the third,
    // stands for 12004.
    EXPECT_EQ(tags, (std::vector<long>{3200, 3202, 12004, 3818, 5801}));
  }
}

// ---- nine-cell page

class NineCellPageTest : public FunctionPagesTest {
protected:
  // Size, title and cells are set before the page is shown, because the grid is built from them at
  // layout. Rows and columns left at 0 ask for the page's default size.
  std::shared_ptr<qzrNineCellViewController> openNineCell(std::vector<std::string> cells, int64_t rows = 0,
                                                          int64_t cols = 0) {
    auto page = std::make_shared<qzrNineCellViewController>();
    page->setNRow(rows);
    page->setNCol(cols);
    page->setTitle("交易");
    page->setPAyNineCell(std::move(cells));
    return showAsRoot(page, kQzrTabTrade);
  }
  // Makes a loose cell that belongs to no grid, to be handed straight to the click handler.
  static std::shared_ptr<qzrNineCellData> cell(const std::string& text) {
    auto data = std::make_shared<qzrNineCellData>();
    data->setCellData(text);
    return data;
  }
};

TEST_F(NineCellPageTest, ZeroRowsAndColumnsGiveFourByFour) {
  auto page = openNineCell({"a.png|买入|3001", "b.png|卖出|3002"});
  auto grid = page->pNineGridView();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(grid->colCount(), 4);
  EXPECT_EQ(grid->nFixCol(), 4);
  // The size does not depend on the number of cells: sixteen places, two of them filled.
  EXPECT_EQ(grid->aycelldata().size(), 2u);
  const double T = page->qzrTitleView()->frame().maxY();
  EXPECT_EQ(grid->frame(), gfx::Rect(0, T, page->qzrBounds().size.width, page->qzrBounds().size.height - T));
  EXPECT_FALSE(page->toolBar());
}

TEST_F(NineCellPageTest, ChildPagesFromConfigurationKeys) {
  std::vector<std::string> child;
  // Ten cells, from 子0 with message 3100 to 子9 with 3109.
  for (int i = 0; i < 10; ++i) child.push_back("c.png|子" + std::to_string(i) + "|" + std::to_string(3100 + i));
  struct Case {
    sys::Value rowSetting;
    int64_t rows;
  };
  // The row setting may be a number or a text. 0 and 2 both end as four rows, while the text "6"
  // is read as six.
  for (const Case& c : {Case{0, 4}, Case{2, 4}, Case{"6", 6}}) {
    SCOPED_TRACE(c.rowSetting.dump());
    useDevice(false);
    config({{"QZRChildGrid", child}, {"qzrNineCol", 3}, {"qzrNineRow", c.rowSetting}});
    // The fourth field names the configuration key that holds the child cells; the second becomes
    // the child page's title.
    auto page = openNineCell({"a.png|更多交易|3818|QZRChildGrid"});
    page->qzrNineGridView_clickCellData(page->pNineGridView().get(), page->pNineGridView()->aycelldata().at(0));
    auto top = std::dynamic_pointer_cast<qzrNineCellViewController>(
        current()->topViewController() ? current()->topViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(top);
    // The child page is a new one above the opener, not the opener refilled.
    ASSERT_NE(top, page);
    EXPECT_EQ(top->nCol(), 3);
    EXPECT_EQ(top->nRow(), c.rows);
    EXPECT_EQ(top->nsTitle(), "更多交易");
    EXPECT_EQ(top->pAyNineCell(), child);
    window_->layoutNow();
    ASSERT_TRUE(top->pNineGridView());
    EXPECT_EQ(top->pNineGridView()->colCount(), 3);
    EXPECT_EQ(top->pNineGridView()->rowCount(), c.rows);
  }
}

TEST_F(NineCellPageTest, CellsWithoutAChildSendTheirMessage) {
  // The column setting is present, so only the missing or empty child array can keep a child page
  // from opening.
  config({{"QZREmpty", sys::Value::array()}, {"qzrNineCol", 3}});
  auto page = openNineCell({});
  recordSentMessages();
  struct Case {
    std::string text;
    int64_t sent;  // -1: nothing
  };
  // In the first three cases a fourth field that leads to no cells falls back to the cell's own
  // message. Texts too short to be read leave the message number at its default, and 0 is still
  // sent.
  const Case cases[] = {
      {"a.png|查询|3005|QZRMissing", 3005},  // no such key
      {"a.png|查询|3006|QZREmpty", 3006},    // an empty array
      {"a.png|查询|3007|", 3007},            // an empty fourth field
      {"a.png|查询|3008", 3008},
      {"abc", 0},                            // fewer than three fields: the defaults
      {"a|b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sent_.clear();
    // The grid argument is null on purpose: the handler has to work from the cell data alone.
    page->qzrNineGridView_clickCellData(nullptr, cell(c.text));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.sent);
    EXPECT_EQ(sent_[0].w, "-");
    // The page is still on top, so the click sent a message without also pushing an empty child
    // grid.
    EXPECT_EQ(current()->topViewController(), page.get());
  }
  // A cell whose whole text has fewer than three fields sends nothing.
  sent_.clear();
  auto odd = std::make_shared<qzrNineCellData>();
  // Setting the fields directly bypasses setCellData and gives a cell with message 9 but a text of
  // two fields. The number alone is not enough to have it sent.
  odd->setCmdparam("x|y");
  odd->setCmdid(9);
  page->qzrNineGridView_clickCellData(nullptr, odd);
  page->qzrNineGridView_clickCellData(nullptr, nullptr);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(NineCellPageTest, WithoutTheDarkTitleCaptionsAreBlackOnWhite) {
  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark);
    useDevice(false);
    // The title setting is global and is read while the page and its grid are built, so it comes
    // before opening the page.
    qzrSetBlackTitle(dark);
    auto page = openNineCell({"a.png|买入|3001"});
    auto grid = page->pNineGridView();
    grid->layoutSubviews();  // the grid's own background rule runs again
    auto* view = grid->cellViewAt(0);
    ASSERT_TRUE(view);
    if (dark) {
      // With the dark title the caption colour may be unset or any colour but black.
      EXPECT_FALSE(view->clText() && *view->clText() == gfx::Color::black());
    } else {
      EXPECT_EQ(grid->backgroundColor(), gfx::Color::white());
      ASSERT_TRUE(view->clText());
      EXPECT_EQ(*view->clText(), gfx::Color::black());
    }
  }
  // Puts the dark title back, as the setting would otherwise carry over into later tests.
  qzrSetBlackTitle(true);
}

}  // namespace
