// The phone list page on the quote-link double: the node and entry it starts on and the sort
// it sends, the own and recent code lists, the tab strip and the sub-menu list, a chosen row
// (stock detail, or the members of a sector on a new page), the sector header, the own-stock
// notifications, the layout, the requests of the view life cycle, and the hub opening the
// real page for its menu messages.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/view.h"
#include "quotes/qzr_user_stock.h"
#include "report_list_support.h"
#include "report_page_support.h"
#include "support/comm/quote_link_double.h"

namespace {

using reportlisttest::ListAnswer;
using reportpagetest::menuLine;
using reportpagetest::menuNode;
using Page = qzrUIReportViewController_iphone;

// Keys are menu IDs. An entry's third column joins a request parameter and an action with '#':
// "4097#20192" is sent as action 20192 with StockCode 4097. The fourth column is the sort code. A
// last column of "F" hides the entry, and "S" makes it open the sub-menu stored under its own ID,
// as 126 does below.
std::map<std::string, sys::Value> testMenu() {
  std::map<std::string, sys::Value> m;
  m["1"] = menuNode({menuLine("1", "自选股", "3202#20193")}, menuLine("1", "自选股", "3202#20193"));
  m["2"] = menuNode({menuLine("21", "最近浏览", "3204#89", "18"), menuLine("22", "最近二", "3204#20193", "18")});
  m["12"] = menuNode({menuLine("121", "涨幅榜", "4097#20192", "0"), menuLine("122", "跌幅榜", "4097#20192", "18"),
                      menuLine("123", "振幅榜", "4097#20192", "7"), menuLine("124", "总额榜", "4097#20192", "8"),
                      menuLine("125", "隐藏榜", "4097#20192", "3", "", "F"), menuLine("126", "分市场", "4097#0", "", "S")},
                     menuLine("12", "综合排名", "3203#20198", "18"));
  m["126"] = menuNode({menuLine("1261", "上证A股", "4353#20192", "19"), menuLine("1262", "深证A股", "4609#20192", "19")});
  // F1 hides its first entry and F2 hides both, so the pair shows how a default entry is chosen
  // when the first one cannot be used.
  m["F1"] = menuNode({menuLine("f1", "隐一", "4097#20192", "1", "", "F"), menuLine("f2", "显二", "4609#20192", "1")});
  m["F2"] = menuNode({menuLine("f3", "隐三", "4097#20192", "1", "", "F"), menuLine("f4", "隐四", "4609#20192", "1", "", "F")});
  // A single entry, the case in which the page shows no tab strip.
  m["51"] = menuNode({menuLine("51", "行业板块", "1#20196", "18")});
  m["15"] = menuNode({menuLine("151", "行业", "0#20640", "1"), menuLine("153", "地区", "0#20642", "1")});
  m["31"] = menuNode({menuLine("31", "自选行情", "0#20610", "18"), menuLine("32", "自选二", "0#20611", "18")});
  // Two malformed entries: s1 stops after its third column, and s2 has "4097" with no '#' and so
  // no action.
  m["S1"] = menuNode({"s1|短项|3201"});
  m["S2"] = menuNode({menuLine("s2", "无井号", "4097", "0")});
  return m;
}

// Each stock gets the same type whatever its code, so the tests tell own stocks apart by code
// alone.
sys::Value ownStock(const std::string& code) { return {{"Code", code}, {"Name", "N" + code}, {"StockType", "4353"}}; }

// Pages run on the quotes tab of the hub fixture. What a page asks of the server is read from the
// link double, and what it sends to the hub is read from the recorder. The usual order in a test
// is to fill the stores, open a page, clear the link, act, settle, and then look at what was sent.
class ReportPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // After the base's reset, which empties the hub's slots.
    hub = std::make_unique<reportpagetest::HubRecorder>();
    // Fixed metrics go in before a page exists, so that text widths, and the layouts built on
    // them, do not depend on the fonts of the machine.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    reportpagetest::installMarketMenu(std::make_shared<std::map<std::string, sys::Value>>(testMenu()));
    // As in the application: the loaded configuration builds no bottom tool bar.
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
  }
  // The recorder and the link go first and the font metrics last, after the base has torn down
  // what it owns. The listener check has to stay at the end: made before the base's teardown, it
  // would run while pages could still be open on the tab.
  void TearDown() override {
    hub.reset();
    link.reset();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
    // The pages that went took their list and header off the quote link.
    EXPECT_EQ(QZRUIBaseViewController::takeListenersLeftByClosedPages(), std::vector<std::string>());
  }

  // The first layout pass settles pending geometry, the drain runs queued work such as the
  // delivery of an answer, and the second pass lays out what that work changed. Without the last
  // pass, frames read by a test could be those from before the answer.
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  // The page as the hub makes it, pushed on the quotes tab.
  std::shared_ptr<Page> open(const std::string& menuId, std::optional<std::string> showId = std::nullopt) {
    auto page = std::make_shared<Page>();
    page->setNMsgType(12002);
    // The show type below depends on the action, which the page takes from the chosen entry, so
    // the menu has to be requested first. With no show ID the page picks the entry itself.
    page->RequestDefaultMenuData(menuId, showId);
    // The hub's show type: "2" for a list of sectors of action 20196.
    setVcShowType(*page, page->nsReqAction() == "20196" ? "2" : "1");
    push(page);
    return page;
  }
  // The tab is selected before the push so that the page appears at once, and the push is not
  // animated so that the page is in place when this returns. Pages pile up on the tab unless a
  // test pops them.
  void push(const std::shared_ptr<ui::ViewController>& page) {
    root_->didSelectItemByPageType(kQzrTabQuotes, {});
    tab(kQzrTabQuotes)->pushViewController(page, false);
    settle();
  }
  // The argument runs from oldest to newest, while requests list the newest first: storing
  // {"600000", "000001"} makes a page ask for "000001,600000".
  static void storeOwn(const std::vector<std::string>& oldestFirst) {
    sys::Value list = sys::Value::array();
    for (const auto& code : oldestFirst) list.push_back(ownStock(code));
    qzrUserStock::SaveUserStockArray(list);
  }
  // Answers the page's newest list request.
  void answerList(const ListAnswer& answer) {
    auto sent = link->sent();
    // A fatal assertion leaves just this helper, not the calling test, but it keeps back() from
    // being called on an empty list.
    ASSERT_FALSE(sent.empty());
    link->answer(sent.back(), answer.fields());
    settle();
  }
  static ListAnswer sectorList() {
    ListAnswer a;
    a.titles = {"名称", "最新", "涨幅", "代码"};
    a.rows = {{"钢铁", "1200.00", "1.10%", "BK0403"}, {"银行", "900.00", "-0.50%", "BK0401"}};
    // One market type per row, in row order, joined by '|'. The second answer in the sector header
    // test uses different types to tell its rows apart.
    a.newMarketNo = "4864|4864";
    a.total = 2;
    return a;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  // While this object lives, hub messages are recorded instead of opening pages. The derived
  // fixture drops it to let them through.
  std::unique_ptr<reportpagetest::HubRecorder> hub;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(ReportPageTest, TheNodeGivesTheEntryTypeSortAndTitle) {
  // The own-stock case needs stored codes, because an empty own list sends no list request and the
  // request checks would then fail.
  storeOwn({"600000", "000001"});
  struct Case {
    const char* menu;
    std::optional<std::string> show;
    int32_t type;
    const char* entry;
    const char* title;
    const char* action;
    const char* accountIndex;
    const char* direction;
    int32_t titleType;
  };
  // Except for code 0, these sort codes halve to AccountIndex and leave Direction as the
  // remainder: 7 gives 3 and 1, 8 gives 4 and 0, 18 gives 9 and 0, and 1 gives 0 and 1. Code 0
  // gives field 0 with direction 1, not 0.
  const Case cases[] = {
      // The own stocks: no sort code in the entry gives "18", field 9 ascending.
      {"1", std::nullopt, 1, "1", "自选股", "60", "9", "0", 321},
      {"12", std::nullopt, 4, "121", "涨幅榜", "20192", "0", "1", 257},
      {"12", "12", 4, "121", "涨幅榜", "20192", "0", "1", 257},  // the menu ID itself: the default
      {"12", "123", 4, "123", "振幅榜", "20192", "3", "1", 257},
      {"12", "124", 4, "124", "总额榜", "20192", "4", "0", 257},
      {"12", "122", 4, "122", "跌幅榜", "20192", "9", "0", 257},
      {"F1", std::nullopt, 0, "f2", "显二", "20192", "0", "1", 257},  // the first entry is hidden
      {"F2", std::nullopt, 0, "f4", "隐四", "20192", "0", "1", 257},  // all hidden: the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.show.value_or("-"));
    // Clearing before the page opens makes the count below cover this page's requests and no
    // earlier ones.
    link->clear();
    auto page = open(c.menu, c.show);
    EXPECT_EQ(page->nReportType(), c.type);
    EXPECT_EQ(page->nsCurrentID(), c.entry);
    EXPECT_EQ(page->nsTitle(), c.title);
    EXPECT_EQ(page->qzrTitleView()->nType(), c.titleType);
    // Own and recent lists are asked for again at every appearance, the first one included.
    auto sent = link->sent();
    ASSERT_EQ(sent.size(), c.type == 1 ? 2u : 1u);
    EXPECT_EQ(sent.back().action, c.action);
    EXPECT_EQ(sent.back().field("AccountIndex"), c.accountIndex);
    EXPECT_EQ(sent.back().field("Direction"), c.direction);
    // Popping the page keeps it from staying on the stack, where it could still react while the
    // next case runs.
    tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ReportPageTest, EntriesThatNameNoListSendNothing) {
  struct Case {
    const char* menu;
    std::optional<std::string> show;
  };
  // The cases are a line without a third '|', a line without '#', a hidden entry asked for by ID,
  // an unknown entry ID and a menu ID with no node. Entry 125 shows that a hidden entry is refused
  // when named, although F2 above falls back to one when it has nothing else.
  const Case cases[] = {{"S1", std::nullopt}, {"S2", std::nullopt}, {"12", "125"}, {"12", "999"}, {"none", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    auto page = open(c.menu, c.show);
    EXPECT_TRUE(page->nsReqAction().empty());
    // The link is not cleared between cases, so this also covers the pages opened earlier in the
    // loop, which are still on the stack.
    EXPECT_TRUE(link->sent().empty());
    EXPECT_TRUE(page->pReportGrid()->ayStockData().empty());
  }
}

TEST_F(ReportPageTest, TheSearchlessOwnStockTitleBar) {
  // Set before the page opens, since the title bar is built with it. The expected type 65 is the
  // 321 of the ordinary own-stock page less 256.
  QZRCSystermConfig::getShareClass()->setBNSearchFunc(true);
  auto page = open("1");
  EXPECT_EQ(page->qzrTitleView()->nType(), 65);
  EXPECT_TRUE(page->responds(qzrOwnerOp::OnBtnEditUserStock));
  // Called directly with no sender. The result is message 3303, the same ID that the edit item of
  // the own-stock tool bar carries in the last test.
  page->OnBtnEditUserStock(nullptr);
  ASSERT_EQ(hub->messages.size(), 1u);
  EXPECT_EQ(hub->messages[0].id, 3303);
}

TEST_F(ReportPageTest, CodeListsComeFromTheOwnStockStore) {
  storeOwn({"600000", "000001"});
  {
    // The recent code differs from both own codes, so a page that read the wrong store would send
    // a visibly wrong list.
    auto stock = qzrStockInfo::create();
    stock->setStockCode(std::string("600036"));
    qzrUserStock::AddRecentStock(stock.get());
  }
  struct Case {
    const char* menu;
    std::optional<std::string> show;
    const char* action;
    const char* codesField;
    const char* codes;
    const char* stripKey;
  };
  // The strip key has three parts joined by '#': the codes for a recent list, or nothing for the
  // entries of node 31, then the action sent, then the entry ID. Both entries of node 2 are sent
  // as action 60, whatever action their menu lines name.
  const Case cases[] = {
      {"31", std::nullopt, "20610", "StockCode", "000001,600000", "#20610#31"},
      {"31", "32", "20611", "StockCode", "000001,600000", "#20611#32"},
      {"2", std::nullopt, "60", "Grid", "600036", "600036#60#21"},  // 89 on the recent page
      {"2", "22", "60", "Grid", "600036", "600036#60#22"},          // 20193 on the recent page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.show.value_or("-"));
    link->clear();
    auto page = open(c.menu, c.show);
    auto sent = link->sent();
    ASSERT_FALSE(sent.empty());
    // Checking the whole list of requests, not just the last, covers a page that asks once when
    // its menu loads and again when it appears.
    for (const auto& request : sent) {
      EXPECT_EQ(request.action, c.action);
      EXPECT_EQ(request.field(c.codesField), c.codes);
    }
    EXPECT_EQ(page->pMarketView()->nsCurSel(), c.stripKey);
    tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ReportPageTest, AnEmptyOwnListAsksTheServerAndItsNotificationFillsThePage) {
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value("13800138000")));
  qzrUserStock::SaveUserStockArray(sys::Value::array());
  auto page = open("1");
  // No list request for an empty code list, but the download of the server's list.
  EXPECT_TRUE(link->sentOf("60").empty());
  EXPECT_EQ(link->sentOf("56").size(), 1u);
  // The store is filled before the notification goes out, because the page reads the codes when it
  // is told of the change. In the other order it would find the list still empty and send no list
  // request.
  storeOwn({"600000"});
  qzrUserStock::postUserStockChange();
  settle();
  auto sent = link->sentOf("60");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("Grid"), "600000");
}

TEST_F(ReportPageTest, OwnStockNotificationsReachOnlyTheirKindOfPage) {
  storeOwn({"600000"});
  auto recentStock = qzrStockInfo::create();
  recentStock->setStockCode(std::string("600036"));
  qzrUserStock::AddRecentStock(recentStock.get());
  auto own = open("1");
  // The recent page now covers the own-stock page, but both stay alive on the stack. The own-stock
  // page must therefore react to its notification even while it is not on top.
  auto recent = open("2");
  link->clear();
  storeOwn({"600000", "000001"});
  qzrUserStock::postUserStockChange();
  settle();
  auto sent = link->sent();
  // Exactly one request proves the separation: if both pages listened to this notification there
  // would be two. The codes then show which page sent it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("Grid"), "000001,600000");
  link->clear();
  sys::NotificationCenter::shared().post(kQzrNotifiRectStock);
  settle();
  sent = link->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("Grid"), "600036");
}

TEST_F(ReportPageTest, TheStripShowsForTwoEntriesAtTheBottomOrUnderTheTitle) {
  auto single = open("51");
  const gfx::Rect base = single->qzrBaseView()->bounds();
  // With one entry there is nothing to switch between, so the strip is hidden and gives up its
  // space: the list runs from the title bar to the bottom edge.
  EXPECT_TRUE(single->pMarketView()->isHidden());
  EXPECT_EQ(single->pReportGrid()->frame().maxY(), base.maxY());
  EXPECT_EQ(single->pReportGrid()->frame().origin.y, single->titleBarBottom());

  auto ranking = open("12");
  EXPECT_FALSE(ranking->pMarketView()->isHidden());
  // The strip is 35 points high on the bottom edge and the list ends where it begins, so the two
  // neither overlap nor leave a gap.
  EXPECT_EQ(ranking->pMarketView()->frame(), gfx::Rect(0, base.maxY() - 35, base.size.width, 35));
  EXPECT_EQ(ranking->pReportGrid()->frame().maxY(), base.maxY() - 35);
  EXPECT_EQ(ranking->pMarketView()->ayBtn().size(), 5u);  // the hidden entry has no tab
  // The current entry's tab is the highlighted one.
  EXPECT_TRUE(ranking->pMarketView()->ayBtn()[0]->checked());

  // This page is built by hand because open() has no step for the strip's position, which is set
  // here before the menu is requested and the page is laid out.
  auto top = std::make_shared<Page>();
  top->setNMarketPosition(1);
  top->RequestDefaultMenuData(std::string("15"));
  push(top);
  EXPECT_EQ(top->pMarketView()->frame().origin.y, top->titleBarBottom());
  EXPECT_EQ(top->pReportGrid()->frame().origin.y, top->titleBarBottom() + 35);
  EXPECT_EQ(top->pReportGrid()->frame().maxY(), base.maxY());
}

TEST_F(ReportPageTest, ReturningToThePageAsksAgainOnce) {
  auto page = open("12");
  EXPECT_EQ(link->sent().size(), 1u);  // the first appearance adds none
  open("51");
  // Clearing after the second page has opened drops the requests of both openings, leaving what
  // the pop causes when the first page appears again.
  link->clear();
  tab(kQzrTabQuotes)->popViewControllerAnimated(false);
  settle();
  auto sent = link->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].action, "20192");
  EXPECT_EQ(sent[0].field("StockCode"), "4097");
}

TEST_F(ReportPageTest, ATappedRowGoesToTheDetailPageWithTheList) {
  auto page = open("12");
  answerList(reportlisttest::rankingAnswer(3));
  // Rows count from 0, so index 1 is the second row of the answer, code 600002. The row handler is
  // called directly in place of a touch.
  auto* list = page->pReportGrid();
  auto row = list->reportView()->ayData().at(1);
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 1, 1, row.get());
  ASSERT_EQ(hub->messages.size(), 1u);
  const auto& m = hub->messages[0];
  EXPECT_EQ(m.id, 3300);
  auto stock = std::dynamic_pointer_cast<qzrStockInfo>(m.wObject);
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), std::optional<std::string>("600002"));
  // The message carries the list view itself, compared by address, along with the chosen stock, so
  // its receiver has the rows around that stock too.
  EXPECT_EQ(m.lObject.get(), list);
}

TEST_F(ReportPageTest, ASectorOfAListOfSectorsOpensItsMembersOnANewPage) {
  // The show ID picks the second entry of node 15, whose action 20642 leads to members under
  // action 20652 with report type 6. The next test takes the other route, from 20196 to 20199 with
  // type 5.
  auto sectors = open("15", std::string("153"));
  EXPECT_EQ(link->sent().back().action, "20642");
  answerList(sectorList());
  auto* list = sectors->pReportGrid();
  auto row = list->reportView()->ayData().at(0);
  link->clear();
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 0, 1, row.get());
  settle();
  // The page pushes the member page onto the tab itself. An ordinary stock row, by contrast, goes
  // through the hub as message 3300.
  EXPECT_TRUE(hub->messages.empty());
  // The tab hands back the controller without ownership, so shared_from_this() supplies the shared
  // pointer that the cast to the page type needs.
  auto top = std::dynamic_pointer_cast<Page>(tab(kQzrTabQuotes)->topViewController()->shared_from_this());
  ASSERT_TRUE(top);
  ASSERT_NE(top, sectors);
  EXPECT_EQ(top->nReportType(), 6);
  EXPECT_EQ(top->nsReqAction(), "20652");
  EXPECT_EQ(top->nsReqParam(), std::optional<std::string>("BK0403"));
  EXPECT_EQ(top->nsTitle(), "钢铁");
  EXPECT_EQ(getVcShowType(*top), std::optional<std::string>("3"));
  auto sent = link->sent();
  // One request in total means that the new page asked for its members and the list of sectors
  // beneath it sent nothing on being covered.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].action, "20652");
  EXPECT_EQ(sent[0].field("StockCode"), "BK0403");
  // The member page has its header and the list under it.
  EXPECT_FALSE(top->pQuoteView()->isHidden());
  EXPECT_EQ(top->pQuoteView()->frame().size.height, 60);
  EXPECT_EQ(top->pReportGrid()->frame().origin.y, top->titleBarBottom() + 60);
  EXPECT_EQ(top->pReportGrid()->layer().shadowColor, gfx::Color::red());
  EXPECT_EQ(top->pReportGrid()->layer().shadowOffset, gfx::Size(0, -5));
  // The list of sectors is still there under it.
  EXPECT_EQ(tab(kQzrTabQuotes)->viewControllers().size(), 3u);
}

TEST_F(ReportPageTest, TheSectorHeaderFillsFromTheIndexRowAndOpensTheIndex) {
  auto sectors = open("51");
  EXPECT_EQ(link->sent().back().action, "20196");
  EXPECT_EQ(link->sent().back().field("StockCode"), "1");
  answerList(sectorList());
  sectors->pReportGrid()->qzrGridView_didSelectRowAtIndex(sectors->pReportGrid()->reportView(), 0, 1,
                                                          sectors->pReportGrid()->reportView()->ayData().at(0).get());
  settle();
  auto members = std::dynamic_pointer_cast<Page>(tab(kQzrTabQuotes)->topViewController()->shared_from_this());
  ASSERT_TRUE(members);
  EXPECT_EQ(members->nReportType(), 5);
  EXPECT_EQ(link->sent().back().action, "20199");
  // A page made for a sector has no menu entry, so no order code: field 0, descending.
  EXPECT_EQ(link->sent().back().field("AccountIndex"), "0");
  EXPECT_EQ(link->sent().back().field("Direction"), "1");
  ListAnswer a;
  a.titles = {"名称", "最新", "涨幅", "代码"};
  // The first row is the sector's own index and goes to the header, and the rest are members. Of
  // these two rows one is left in the list, which is why the total below is 1.
  a.rows = {{"钢铁", "1200.00", "1.10%", "BK0403"}, {"SH.宝钢", "6.10", "2.00%", "600019"}};
  a.newMarketNo = "4864|4353";
  a.total = 1;
  // In this answer these fields hold counts of stocks, whatever their names say: Price fills the
  // rising count with 12 and ContactID the unchanged count with 3.
  a.extra = {{"Price", "12"}, {"Volume", "8"}, {"ContactID", "3"}};
  answerList(a);
  auto* header = members->pQuoteView();
  EXPECT_EQ(header->qzrBlockType(), 5);
  EXPECT_EQ(header->nsStockName(), "钢铁");
  EXPECT_EQ(header->nsNewPrice(), "1200.00");
  EXPECT_EQ(header->nsStockCode(), "BK0403");
  EXPECT_EQ(header->nsUpStocks(), "12");
  EXPECT_EQ(header->nsDrawStocks(), "3");
  EXPECT_EQ(members->pReportGrid()->ayStockData().size(), 1u);
  // The touch sets are empty, so the header must open its index without looking at a touch's
  // position.
  header->touchesEnded({}, {});
  ASSERT_EQ(hub->messages.size(), 1u);
  const auto& m = hub->messages[0];
  EXPECT_EQ(m.id, 3300);
  const sys::Value* one = m.l.asValue();
  ASSERT_TRUE(one && one->is_array());
  ASSERT_EQ(one->size(), 1u);
  // The header passes a list of one stock, so the detail page gets an array here as well. The type
  // 4864 is the first part of "4864|4353", the one that belongs to the index row.
  EXPECT_EQ((*one)[0], (sys::Value{{"Code", "BK0403"}, {"Name", "钢铁"}, {"StockType", "4864"}}));
}

TEST_F(ReportPageTest, TheTabStripSwitchesEntriesAndOpensSubMenus) {
  auto page = open("12");
  auto* strip = page->pMarketView();
  link->clear();
  // Tab 1 is entry 122 with sort code 18, hence field 9 and direction 0. StartPos is back at 1
  // because a new entry starts from the top of its ranking.
  strip->ayBtn()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  settle();
  auto sent = link->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].action, "20192");
  EXPECT_EQ(sent[0].field("AccountIndex"), "9");
  EXPECT_EQ(sent[0].field("Direction"), "0");
  EXPECT_EQ(sent[0].field("StartPos"), "1");
  EXPECT_EQ(page->nsTitle(), "跌幅榜");
  EXPECT_EQ(page->nsCurrentID(), "122");
  EXPECT_TRUE(strip->ayBtn()[1]->checked());
  EXPECT_FALSE(strip->ayBtn()[0]->checked());
  EXPECT_TRUE(page->pMenuView()->isHidden());

  // The menu entry: its sub-menu over the list, and a choice there goes to the hub.
  link->clear();
  // Tab 4 is entry 126, the sixth line of the node: the hidden entry 125 has no tab, so the later
  // one moves up by one. Opening a sub-menu changes the highlighted tab but sends no request.
  strip->ayBtn()[4]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  settle();
  EXPECT_TRUE(link->sent().empty());
  EXPECT_FALSE(page->pMenuView()->isHidden());
  EXPECT_TRUE(strip->ayBtn()[4]->checked());
  ASSERT_EQ(page->pMenuView()->aylist().size(), 2u);
  const std::string chosen = menuLine("1262", "深证A股", "4609#20192", "19");
  // The hub receives the line's menu ID as the first parameter and the whole line, unchanged, as
  // the second, and it arrives as message 12002 although the list reports 3201.
  page->qzrUITableListView_withMsgType(*page->pMenuView(), 3201, chosen);
  ASSERT_EQ(hub->messages.size(), 1u);
  EXPECT_EQ(hub->messages[0].id, 12002);
  EXPECT_EQ(hub->messages[0].w.asText(), "1262");
  EXPECT_EQ(hub->messages[0].l.asText(), chosen);
  // A line with too few columns still produces a message, with "0" in place of the ID.
  page->qzrUITableListView_withMsgType(*page->pMenuView(), 3201, std::string("a|b"));
  EXPECT_EQ(hub->messages.back().w.asText(), "0");

  // Back to an ordinary entry hides the sub-menu again.
  strip->ayBtn()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(page->pMenuView()->isHidden());
}

TEST_F(ReportPageTest, AMoreCellSendsTheCurrentRowsStock) {
  auto page = open("12");
  answerList(reportlisttest::rankingAnswer(3));
  // The cell does not say which row it belongs to, so the page takes the stock from the list's
  // current index. Index 2 is the third row, 600003.
  page->pReportGrid()->setCurrentIndex(2);
  // The cell's number is passed on as the ID of the hub message, here 3701.
  page->qzrNineGridView_clickCellData(nullptr, 3701);
  ASSERT_EQ(hub->messages.size(), 1u);
  EXPECT_EQ(hub->messages[0].id, 3701);
  auto stock = std::dynamic_pointer_cast<qzrStockInfo>(hub->messages[0].wObject);
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), std::optional<std::string>("600003"));
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

TEST_F(ReportPageTest, TheMorePanelOfTheListsKind) {
  // The panel is the shell's class, made by name; a plain view stands in for it here.
  sys::ClassRegistry::shared().add("qzrToolbarMoreView", [] {
    return std::static_pointer_cast<sys::Object>(std::make_shared<ui::View>());
  });
  // Only the panel for market lists is configured, so the own-stock page below has no items of its
  // own and must not fall back to these.
  setConfig({{"QZRToolbarMoreHQ", sys::Value::array({"qzr_more_search|个股查询|3302"})}});
  storeOwn({"600000"});
  auto own = open("1");
  own->OnMore();  // no "QZRToolbarMoreUserStock": nothing
  EXPECT_EQ(own->view()->viewWithTag(kQzrTagMorePanel), nullptr);
  auto ranking = open("12");
  ranking->OnMore();
  ui::View* panel = ranking->view()->viewWithTag(kQzrTagMorePanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->frame(), ranking->qzrBaseView()->frame());
  // A second call closes the open panel, so the same button works as a toggle. The lookup by tag
  // then has to come back empty.
  ranking->OnMore();
  EXPECT_EQ(ranking->view()->viewWithTag(kQzrTagMorePanel), nullptr);
}

// ---- the hub opens the real page

class ReportPageHubTest : public ReportPageTest {
protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    // This follows the base's SetUp, which creates the recorder. The base's TearDown resets the
    // pointer again, which does nothing once it is empty.
    hub.reset();  // messages go to the real hub
  }
  // Returns null when the tab has no navigation, when its stack is empty or when the top
  // controller is of another class, so callers assert the result before they use it.
  std::shared_ptr<Page> topPage() {
    auto nav = tab(kQzrTabQuotes);
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<Page>(nav->viewControllers().back());
  }
};

TEST_F(ReportPageHubTest, MenuMessagesOpenTheRealPage) {
  // One own and one recent stock are needed because the pages for menus 1 and 2 send a list
  // request only when they have codes.
  storeOwn({"600000"});
  auto seen = qzrStockInfo::create();
  seen->setStockCode(std::string("600036"));
  qzrUserStock::AddRecentStock(seen.get());
  // Node 51 gets a line of its own, with action 20196, besides its entries. Here the hub chooses
  // the show type, which the open() helper sets by hand in the other tests, and it must come to
  // "2" for this menu.
  auto nodes = std::make_shared<std::map<std::string, sys::Value>>(testMenu());
  (*nodes)["51"]["MenuData"] = menuLine("51", "行业板块", "1#20196", "18");
  reportpagetest::installMarketMenu(nodes);
  struct Case {
    int64_t id;
    sys::Param w;
    const char* menu;
    const char* showType;
    const char* action;
  };
  // The menu ID may come as text or as a number: "12" and 12 open the same menu. Messages 3202 and
  // 3204 carry no parameter and stand for menus 1 and 2.
  const Case cases[] = {
      {12002, sys::Param("1"), "1", "1", "60"},     {12002, sys::Param("12"), "12", "1", "20192"},
      {12002, sys::Param("51"), "51", "2", "20196"}, {3201, sys::Param(12), "12", "1", "20192"},
      {3202, sys::Param(), "1", "1", "60"},           {3204, sys::Param(), "2", "1", "60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.menu);
    link->clear();
    QZRUIBaseVCMsg::OnMsg(c.id, c.w, sys::Param());
    settle();
    auto page = topPage();
    ASSERT_TRUE(page);
    // 3202 and 3204 reach the page as 12002, while 3201 keeps its own number.
    EXPECT_EQ(page->nMsgType(), c.id == 3202 || c.id == 3204 ? 12002 : c.id);
    EXPECT_EQ(page->nsMenuID(), c.menu);
    EXPECT_EQ(getVcShowType(*page), std::optional<std::string>(c.showType));
    EXPECT_EQ(qzrmsg::currentNav(), tab(kQzrTabQuotes));
    ASSERT_FALSE(link->sent().empty());
    EXPECT_EQ(link->sent().back().action, c.action);
  }
}

TEST_F(ReportPageHubTest, OnATabletThePageIsLaidOutOverItsWidth) {
  // The device is switched before the message goes out, so that the page is created and laid out
  // for the tablet from the start.
  useDevice(true);
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("12"), sys::Param());
  settle();
  auto page = topPage();
  ASSERT_TRUE(page);
  const gfx::Rect base = page->qzrBaseView()->bounds();
  EXPECT_EQ(page->pMarketView()->frame(), gfx::Rect(0, base.maxY() - 35, base.size.width, 35));
  EXPECT_EQ(page->pReportGrid()->frame().size.width, base.size.width);
  EXPECT_EQ(page->pReportGrid()->frame().maxY(), base.maxY() - 35);
  // Five tabs of 90 points do not fill the width: they share it.
  EXPECT_EQ(page->pMarketView()->nWidth(), static_cast<int64_t>(base.size.width / 5));
  EXPECT_EQ(link->sent().back().action, "20192");
}

TEST_F(ReportPageHubTest, TheOwnStockToolBarWhenTheConfigurationAsksForOne) {
  // Both tool bars are configured, so the titles checked below prove that the own-stock list is
  // preferred to the default one.
  setConfig({{"QZRToolUserStock", sys::Value::array({"编辑|3303", "同步|3304"})},
             {"QZRToolbarDefault", sys::Value::array({"首页|3200"})}});
  // This reverses the fixture's setting and has to come before the message, because the page gets
  // its tool bar while it is being opened.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("1"), sys::Param());
  settle();
  auto page = topPage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->toolBar());
  std::vector<std::string> titles;
  // The cast passes over bar items of other classes, so the comparison covers just the items that
  // carry a title.
  for (const auto& item : page->toolBar()->items())
    if (auto typed = std::dynamic_pointer_cast<qzrUIBarButtonItem>(item)) titles.push_back(typed->nsTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"编辑", "同步"}));
  // The content ends above the tool bar.
  EXPECT_LE(page->pReportGrid()->frame().maxY(), page->toolBar()->frame().origin.y);
}

}  // namespace
