// What the rows set on their pages: stock codes under the stock-type rules, buy and sell
// flags, fund parameters, reuse of found pages, and the hub's own actions (web addresses,
// quote lists, grid detail, two-part web pages, tab switches, the tab-bar state file).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/qzr_http_file_path.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/sys/hooks.h"
#include "platform/sys/location_manager.h"
#include "platform/sys/plist.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

using namespace hubtest;
using sys::Param;

namespace {

// Names passed to registerPages, after which a test finds the opened pages by the same strings
// through pageOf and pagesOf. qzrUIFuctionListViewController is not in the list, so the fund menu
// test reaches that page through a cast to QZRUIBaseViewController instead of reading recorded
// calls.
const std::vector<std::string> kClasses = {
    "qzrUIStockBuySellViewController", "qzrUIRZRQBuySellViewController", "qzrUISBTradeBuySellViewController",
    "qzrUIFoundHKVC", "qzrUIFoundSGOrRG", "qzrUIFundCNTradeVC", "QZRUIFundZHSGViewController",
    "qzrUIFundFHVC", "qzrWebViewController", "qzrUIListDetailViewController", "qzrWebInfoContentViewController",
    "qzrMenuViewController_iphone", "qzrUIReportViewController_iphone", "qzrUIFenShiViewController_iphone",
    "qzrUIHQHoriViewController_iphone", "qzrUISBTradeHQSelectViewController", "qzrUIBankDealerViewController",
    "qzrUITradeLogindViewController", "qzrUISysLoginViewController", "qzrUIHisTrendViewController"};

// Fixture that starts each test with the pages registered and every login bit the tests use set.
// Tests that loop over cases repeat this by hand inside the loop: useDevice first, then
// registerPages, then loginAll where the message needs a login. A page left from one case would
// otherwise be found and reused by the next, and the test would measure reuse instead of opening.
class HubParamsTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    registerPages(kClasses);
    loginAll();
  }
  // Sets the mobile code together with three login bits. Tests that need the trading login to be
  // missing call setLogin(0x10000) afterwards, which leaves just the last of the three.
  void loginAll() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x1 | 0x8 | 0x10000);
  }
  // Type 0 is a safe default for tests that are not about types: both the order rule and the
  // information rule below accept it.
  static std::shared_ptr<qzrStockInfo> stock(const char* code, int32_t type = 0) {
    auto s = qzrStockInfo::create();
    s->setStockCode(code);
    s->setStockType(type);
    return s;
  }
};

// A refused type does not stop the page. It still opens with the buy side set, and just the stock
// code is withheld, so textOf gives an empty text. The table mixes decimal and hex: 69 and 70 are
// 0x45 and 0x46, the last accepted and first refused value at that edge. 0x1000 is refused here
// although the information rows accept it, so the two rules must not be merged.
TEST_F(HubParamsTest, OrderPageGetsTheCodeOnlyForTradableTypes) {
  struct Case {
    int32_t type;
    bool passed;
  } cases[] = {{0, true}, {17, true}, {1, true}, {16, false}, {32, false}, {51, false}, {52, false},
               {0x30, false}, {14, false}, {69, true}, {70, false}, {210, true}, {211, true}, {212, false},
               {0x1001, true}, {0x1000, false}, {0x101E, false}, {0x2001, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    useDevice(false);
    registerPages(kClasses);
    loginAll();
    auto s = stock("600000", c.type);
    QZRUIBaseVCMsg::OnMsg(3803, Param(s));
    auto page = pageOf("qzrUIStockBuySellViewController");
    // ASSERT_TRUE returns from the whole test body, so a missing page ends the loop instead of
    // letting the next lines dereference null. The later cases are then not run.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->textOf("setCurStockCode:"), c.passed ? "600000" : "");
    EXPECT_EQ(page->intOf("setBBuyFlag:"), 1);
  }
}

// Every order ID opens its form on its own side: the buy IDs of each series and the sell IDs
// beside them, for stocks, margin and the third board.
TEST_F(HubParamsTest, EachOrderIdOpensItsFormOnItsOwnSide) {
  // The side cannot be worked out from the parity of an ID, which is why each one is spelled out.
  // 3803 buys and 3804 sells, but 12310 buys and 12311 sells; 3922 buys while 3901 buys as well.
  // 12319 is a further sell ID with no buy ID beside it.
  struct Case {
    int32_t msgId;
    const char* page;
    int buy;
  } cases[] = {
      {3803, "qzrUIStockBuySellViewController", 1},   {12310, "qzrUIStockBuySellViewController", 1},
      {3804, "qzrUIStockBuySellViewController", 0},   {12311, "qzrUIStockBuySellViewController", 0},
      {12319, "qzrUIStockBuySellViewController", 0},  {3922, "qzrUIRZRQBuySellViewController", 1},
      {3923, "qzrUIRZRQBuySellViewController", 0},    {3924, "qzrUIRZRQBuySellViewController", 1},
      {3925, "qzrUIRZRQBuySellViewController", 0},    {3926, "qzrUIRZRQBuySellViewController", 1},
      {3927, "qzrUIRZRQBuySellViewController", 0},    {15010, "qzrUIRZRQBuySellViewController", 1},
      {15011, "qzrUIRZRQBuySellViewController", 0},   {15012, "qzrUIRZRQBuySellViewController", 1},
      {15013, "qzrUIRZRQBuySellViewController", 0},   {15014, "qzrUIRZRQBuySellViewController", 1},
      {15015, "qzrUIRZRQBuySellViewController", 0},   {3901, "qzrUISBTradeBuySellViewController", 1},
      {3902, "qzrUISBTradeBuySellViewController", 0}, {3903, "qzrUISBTradeBuySellViewController", 1},
      {3904, "qzrUISBTradeBuySellViewController", 0}, {3905, "qzrUISBTradeBuySellViewController", 1},
      {3906, "qzrUISBTradeBuySellViewController", 0}, {13010, "qzrUISBTradeBuySellViewController", 1},
      {13011, "qzrUISBTradeBuySellViewController", 0}, {13012, "qzrUISBTradeBuySellViewController", 1},
      {13013, "qzrUISBTradeBuySellViewController", 0}, {13014, "qzrUISBTradeBuySellViewController", 1},
      {13015, "qzrUISBTradeBuySellViewController", 0}, {13016, "qzrUISBTradeBuySellViewController", 1},
      {13017, "qzrUISBTradeBuySellViewController", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.msgId);
    useDevice(false);  // a fresh window each time: no page found from the case before
    registerPages(kClasses);
    loginAll();
    auto s = stock("600000");
    QZRUIBaseVCMsg::OnMsg(c.msgId, Param(s));
    auto page = pageOf(c.page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->intOf("setBBuyFlag:"), c.buy);
  }
}

// The first message opens the page and the second finds it, so both act on one object. The second
// must change the side on the page that is already there.
TEST_F(HubParamsTest, FoundOrderPageSwitchesSidesAndRefreshesOnPhone) {
  auto s = stock("600000");
  QZRUIBaseVCMsg::OnMsg(3803, Param(s));
  QZRUIBaseVCMsg::OnMsg(3804, Param(s));
  auto pages = pagesOf("qzrUIStockBuySellViewController");
  ASSERT_EQ(pages.size(), 1u);
  // intOf gives the argument of the latest recorded call. The page received 1 from 3803 and then 0
  // from 3804, so 0 shows that the setter ran again on reuse.
  EXPECT_EQ(pages[0]->intOf("setBBuyFlag:"), 0);
  // One call over two messages: a count of 2 would mean that the first opening refreshed the page
  // too, and 0 that the reuse left the old side's layout and data in place.
  EXPECT_EQ(pages[0]->count("LoadLayoutView"), 1);
  EXPECT_EQ(pages[0]->count("OnRequestData"), 1);
  // The tab's root and the one order page. A third entry would mean that the page was pushed
  // twice.
  EXPECT_EQ(tab(kQzrTabTrade)->viewControllers().size(), 2u);
}

// The margin form follows another rule than the stock form above: the second message drops the
// page it finds and builds a new one, so the side is set on a fresh object.
TEST_F(HubParamsTest, KeepNoReplacesTheFoundPage) {
  QZRUIBaseVCMsg::OnMsg(3922, Param(stock("600000")));
  // Holding the old page here keeps it alive after the hub lets go of it, so the comparison below
  // is between two live objects and cannot be fooled by a reused address.
  auto first = pageOf("qzrUIRZRQBuySellViewController");
  QZRUIBaseVCMsg::OnMsg(3923, Param(stock("600000")));
  auto pages = pagesOf("qzrUIRZRQBuySellViewController");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0], first);
  EXPECT_EQ(pages[0]->intOf("setBBuyFlag:"), 0);
  auto history = qzrUINavigationController::history();
  // The history is a list of its own beside the tab's stack. Replacing the page in the stack is
  // not enough; the old one must leave the history as well.
  EXPECT_EQ(std::count(history.begin(), history.end(), first), 0);
}

// 3909 puts the selection page above the order page, so 3902 finds its form below the top. The
// form must come up as the same single page with the new code and side, but without a new layout,
// unlike the stock form.
TEST_F(HubParamsTest, ThirdBoardOrderIsOnlyBroughtToTheTop) {
  QZRUIBaseVCMsg::OnMsg(3901, Param(stock("430001")));
  QZRUIBaseVCMsg::OnMsg(3909);
  QZRUIBaseVCMsg::OnMsg(3902, Param(stock("430002")));
  auto pages = pagesOf("qzrUISBTradeBuySellViewController");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(tab(kQzrTabTrade)->topViewController(), pages[0].get());
  EXPECT_EQ(pages[0]->textOf("setCurStockCode:"), "430002");
  EXPECT_EQ(pages[0]->intOf("setBBuyFlag:"), 0);
  EXPECT_EQ(pages[0]->count("LoadLayoutView"), 0);
  // The selection page follows the other rule: it was opened by the first 3909, and the second one
  // lays it out again.
  QZRUIBaseVCMsg::OnMsg(3909);
  EXPECT_EQ(pageOf("qzrUISBTradeHQSelectViewController")->count("LoadLayoutView"), 1);
}

// The text is cut at each bar and must give exactly three parts. "A01|华夏基金|" still has three, the
// last one empty, so code and name are set and setNReturn: is left out. "A01|华夏" has two parts and
// "A|B|C|D" four, and then the code is not set. The page opens in all four cases, so a bad
// parameter costs the values and not the page.
TEST_F(HubParamsTest, FundParametersAreReadSetterBySetter) {
  struct Case {
    Param w;
    std::vector<std::pair<std::string, std::string>> want;  // setter, first argument ("<none>" = not called)
  } cases[] = {
      {Param("A01|华夏基金|1"), {{"setNsJJGSDM:", "A01"}, {"setNsJJGSMC:", "华夏基金"}, {"setNReturn:", "1"}}},
      {Param("A01|华夏基金|"), {{"setNsJJGSDM:", "A01"}, {"setNsJJGSMC:", "华夏基金"}, {"setNReturn:", "<none>"}}},
      {Param("A01|华夏"), {{"setNsJJGSDM:", "<none>"}}},
      {Param("A|B|C|D"), {{"setNsJJGSDM:", "<none>"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.w.asText());
    useDevice(false);
    registerPages(kClasses);
    loginAll();
    QZRUIBaseVCMsg::OnMsg(4014, c.w);
    auto page = pageOf("qzrUIFoundHKVC");
    ASSERT_TRUE(page);
    for (auto& [setter, value] : c.want) {
      auto* args = page->last(setter);
      // The null test has to come first, since the other branches read through args. Integers are
      // turned into decimal text so that one string column can hold the expected value of every
      // setter: setNReturn: receives the integer 1 and is compared as "1".
      std::string got = !args ? "<none>" : (*args)[0].isInt() ? std::to_string((*args)[0].asInt()) : (*args)[0].asText();
      EXPECT_EQ(got, value) << setter;
    }
  }
}

TEST_F(HubParamsTest, FundOrderWithoutTradeLoginShowsTheLoginButTheFundMenuOpens) {
  // Replaces the full login from SetUp, so the trading login is missing while the 0x10000 bit
  // stays.
  setLogin(0x10000);
  QZRUIBaseVCMsg::OnMsg(4001, Param(stock("110011")));
  EXPECT_FALSE(pageOf("qzrUIFoundSGOrRG"));
  EXPECT_TRUE(pageOf("qzrUITradeLogindViewController"));
  // The fund branch itself lets the fund menu through without a trading login.
  useDevice(false);
  registerPages(kClasses);
  // loginAll is left out on purpose here: with a trading login the menu would open anyway and the
  // test would prove nothing.
  setLogin(0x10000);
  // Called directly and not through OnMsg, so whatever OnMsg does ahead of its branches has no
  // part in the result.
  EXPECT_TRUE(QZRUIBaseVCMsg::OnTradeFundMsg(4000, {}, {}));
  EXPECT_FALSE(pageOf("qzrUITradeLogindViewController"));
  // The class name is checked before the cast so that a wrong page is reported by name and not
  // just as a failed cast.
  ASSERT_EQ(tab(kQzrTabTrade)->topViewController()->className(), "qzrUIFuctionListViewController");
  auto* fund = dynamic_cast<QZRUIBaseViewController*>(tab(kQzrTabTrade)->topViewController());
  ASSERT_TRUE(fund);
  EXPECT_EQ(fund->nsTitle(), "基金交易");
}

// The second part of the menu data picks the page. "S" opens the menu page, whose show type equals
// the menu ID, here "6". "#20196" opens the quote list with show type "2", and any plain text such
// as "b" in the third row opens the same list with type "1".
TEST_F(HubParamsTest, QuoteListOrMenuByMenuData) {
  struct Case {
    const char* menuId;
    const char* data;
    const char* cls;
    const char* type;
  } cases[] = {
      {"6", "x|S|沪深|1", "qzrMenuViewController_iphone", "6"},
      {"7", "a|#20196|b", "qzrUIReportViewController_iphone", "2"},
      {"8", "a|b", "qzrUIReportViewController_iphone", "1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.menuId);
    useDevice(false);
    registerPages(kClasses);
    QZRUIBaseVCMsg::OnMsg(12002, Param(c.menuId), Param(c.data));
    QZRUIBaseVCMsg::OnMsg(12002, Param(c.menuId), Param(c.data));
    auto pages = pagesOf(c.cls);
    ASSERT_EQ(pages.size(), 1u);  // opened twice, the old page replaced
    EXPECT_EQ(getVcShowType(*pages[0]), c.type);
    EXPECT_EQ(getVcShowKind(*pages[0]), kQzrTabQuotes);
  }
  // No menu data anywhere: nothing shown. No wParam: the quotes tab goes to its root.
  useDevice(false);
  registerPages(kClasses);
  QZRUIBaseVCMsg::OnMsg(12002, Param("9"));
  EXPECT_EQ(tab(kQzrTabQuotes)->viewControllers().size(), 1u);
  // Puts a page on the quotes stack first, so that the return to the root further down has
  // something to remove.
  QZRUIBaseVCMsg::OnMsg(12002, Param("6"), Param("x|S|y"));
  // Leaves the quotes tab, so that the check of current() below shows a real switch and not the
  // tab that was selected already.
  qzrmsg::didSelectNavController(kQzrTabHome);
  QZRUIBaseVCMsg::OnMsg(12002);
  EXPECT_EQ(current(), tab(kQzrTabQuotes));
  EXPECT_EQ(tab(kQzrTabQuotes)->viewControllers().size(), 1u);
  EXPECT_EQ(qzrUINavigationController::history().back().get(), tab(kQzrTabQuotes)->topViewController());
}

// The first message is sent before the menu hook exists, which covers the case of a forwarded ID
// whose menu has no data. The hook is added after that and serves the whole table.
TEST_F(HubParamsTest, ForwardingIdsOpenTheirQuoteList) {
  QZRUIBaseVCMsg::OnMsg(3204, {}, {});
  // Without a market menu the list has no data: nothing is shown, the hub stops.
  EXPECT_EQ(tab(kQzrTabQuotes)->viewControllers().size(), 1u);
  std::vector<std::string> asked;
  // Stands in for the market menu: it notes which menu ID was asked for and gives the same data
  // for each. The second part of that data is neither "S" nor a "#" value, so each ID ends in the
  // quote list. The hook stays in force across the useDevice calls in the loop, while asked is
  // cleared per ID.
  sys::Hooks::add("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:",
                  [&asked](sys::Object&, const Param&, const Param& id) {
                    asked.push_back(id.asText());
                    return Param::dictionary(sys::Value{{"MenuData", "r|最近浏览|x"}});
                  });
  // The whole forwarding table: each ID re-enters the hub with 12002 and its menu ID.
  const std::pair<std::vector<int64_t>, const char*> table[] = {
      {{3202, 12100}, "1"}, {{3203, 12001}, "12"}, {{3204, 12003}, "2"}, {{3220, 12004}, "3"},
      {{3213, 12005}, "6"}, {{3214, 12006}, "7"},  {{12007}, "11"},      {{12008}, "8"},
      {{3205, 12009}, "9"}, {{12011}, "14"},       {{3206, 12013}, "4"}, {{12014}, "13"},
      {{3250, 12015}, "10"},
  };
  for (const auto& [ids, menu] : table) {
    for (int64_t id : ids) {
      SCOPED_TRACE(id);
      useDevice(false);
      registerPages(kClasses);
      recordSentMessages();
      asked.clear();
      QZRUIBaseVCMsg::OnMsg(id);
      // Comparing the whole vector also proves that the menu was looked up once, not just that the
      // right ID was among several.
      EXPECT_EQ(asked, std::vector<std::string>{menu});
      // Entry 0 is the message the test sent and entry 1 the 12002 that the hub sent on. The size
      // must be asserted before sent_[1] is read.
      ASSERT_GE(sent_.size(), 2u);
      EXPECT_EQ(sent_[1].id, 12002);
      // Recorded parameters are written as kind and value, so "text:2" is the text "2" and not the
      // number; "-" stands for an absent parameter.
      EXPECT_EQ(sent_[1].w, std::string("text:") + menu);
      EXPECT_EQ(sent_[1].l, "-");
      auto list = pageOf("qzrUIReportViewController_iphone");
      ASSERT_TRUE(list);
      EXPECT_EQ(list->textOf("RequestDefaultMenuData:"), menu);
      EXPECT_EQ(list->intOf("setNMsgType:"), 12002);
    }
  }
}

// 3300 and 12051 lead to the same detail page, so the second message must reuse the first one's
// page and hand it the new stock. The count of 2 for setStockInfo:nRequest_: shows that it is
// called on opening and on reuse alike.
TEST_F(HubParamsTest, DetailPageIsReusedAndGetsTheNewStock) {
  QZRUIBaseVCMsg::OnMsg(3300, Param(stock("600000")));
  // The two keys differ in their first letter's case, "CodeIndex" and "nameIndex", and must be
  // spelled so. Their values are texts, which the page receives as the integers 2 and 3.
  QZRUIBaseVCMsg::OnMsg(12051, Param(stock("000001")), Param::dictionary({{"CodeIndex", "2"}, {"nameIndex", "3"}}));
  auto pages = pagesOf("qzrUIFenShiViewController_iphone");
  ASSERT_EQ(pages.size(), 1u);
  // The stock was a temporary that lived to the end of the OnMsg statement. The recorded parameter
  // does not own it and reads as null from then on, so a test that wants to look at the stock
  // afterwards must keep its own pointer, as the order tests do with s.
  EXPECT_EQ(pages[0]->last("setPStockInfo:")->at(0).asObject<qzrStockInfo>(), nullptr);  // released after the call
  EXPECT_EQ(pages[0]->intOf("setNStockCodeIndex:"), 2);
  EXPECT_EQ(pages[0]->intOf("setNStockNameIndex:"), 3);
  EXPECT_EQ(pages[0]->count("setStockInfo:nRequest_:"), 2);
}

// A plain text as parameter opens nothing. With a dictionary the date reaches the page twice, once
// through its own setter and once as the first argument of the data request, and both must agree.
TEST_F(HubParamsTest, HistoryDayPageNeedsADictionary) {
  QZRUIBaseVCMsg::OnMsg(3400, Param("not a dictionary"));
  EXPECT_FALSE(pageOf("qzrUIHisTrendViewController"));
  QZRUIBaseVCMsg::OnMsg(3400, Param::dictionary({{"qzrHisDate", "20261211"}, {"qzrStock", {{"Code", "600000"}}}}));
  auto page = pageOf("qzrUIHisTrendViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->textOf("setNsHisDate:"), "20261211");
  EXPECT_EQ((*page->last("setRequestDate:pStock_:"))[0].asText(), "20261211");
}

TEST_F(HubParamsTest, WebAddressIsReusedPushedOrRunAsScript) {
  qzrmsg::setLocalServerPort(9000);
  QZRUIBaseVCMsg::OnMsg(3230, Param("a/one.htm"));
  auto first = pageOf("qzrWebViewController");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->textOf("setWebURL:"), "http://127.0.0.1:9000/a/one.htm");
  // A local page reuses the web page on top.
  QZRUIBaseVCMsg::OnMsg(3230, Param("a/two.htm"));
  // Reuse is visible in two ways: the page count stays at 1, and first, taken before the second
  // message, carries the new address.
  EXPECT_EQ(pagesOf("qzrWebViewController").size(), 1u);
  EXPECT_EQ(first->textOf("setWebURL:"), "http://127.0.0.1:9000/a/two.htm");
  EXPECT_EQ(first->intOf("setNWebType:"), 8);
  EXPECT_TRUE(first->called("CleanWebURL"));
  // An outside http address always gets a new page.
  QZRUIBaseVCMsg::OnMsg(3230, Param("http://example.com/x"));
  auto pages = pagesOf("qzrWebViewController");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.back()->textOf("setWebURL:"), "http://example.com/x");
  // An action address goes back to the hub.
  QZRUIBaseVCMsg::OnMsg(3230, Param("http://action:3303"));
  // A script for the web view that sent it.
  registerPages({"qzrBaseUIWebView"});
  auto webView = std::make_shared<RecordingPage>("qzrBaseUIWebView");
  // The recording page has no script method of its own, so the hook supplies one and files the
  // script under "js", where last and textOf can read it.
  sys::Hooks::add<RecordingPage>("qzrBaseUIWebView", "qzrStringByEvaluatingJavaScriptFromString:",
                                 [](RecordingPage& p, const Param& s) { p.calls.push_back({"js", {s}}); });
  // The sender travels as the second parameter, and the script runs in that view. The
  // "JsFuncName=" prefix is cut off and the rest decoded: "show%28%27a%27%29" becomes "show('a')".
  QZRUIBaseVCMsg::OnMsg(3230, Param("JsFuncName=show%28%27a%27%29"), Param(webView));
  ASSERT_TRUE(webView->last("js"));
  EXPECT_EQ(webView->textOf("js"), "show('a')");
  // Still the two pages from before: neither the action address nor the script pushed a web page.
  EXPECT_EQ(pagesOf("qzrWebViewController").size(), 2u);
}

TEST_F(HubParamsTest, TwoPartWebPage) {
  qzrmsg::setLocalServerPort(9000);
  // Fields are separated by "&&" and read by key, so their order does not matter; url stands first
  // here although it is checked last. It is decoded, "info%2Fa.htm" giving "info/a.htm", while
  // secondurl reaches its setter still in encoded form as "s%20b.htm".
  QZRUIBaseVCMsg::OnMsg(10061, Param("url=info%2Fa.htm&&secondtype=2&&firsttype=1&&fullscreen=1&&firstsysfunction=back&&"
                                     "secondurl=s%20b.htm"));
  auto page = pageOf("qzrWebInfoContentViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->intOf("setNSecondType:"), 2);
  EXPECT_EQ(page->intOf("setNFirstType:"), 1);
  EXPECT_EQ(page->textOf("setNsFirstURL:"), "back");
  EXPECT_EQ(page->textOf("setNsSecondURL:"), "s%20b.htm");
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/info/a.htm");
  // Comes from fullscreen=1 in the text.
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  // An action address is not shown; the hub takes the action.
  useDevice(false);
  registerPages(kClasses);
  QZRUIBaseVCMsg::OnMsg(10061, Param("url=http%3A%2F%2Faction%3A3303&&type=1"));
  EXPECT_FALSE(pageOf("qzrWebInfoContentViewController"));
}

// A web address behind a login (10090): the address is all of the text after its first
// "url=", decoded, else a script call from "JsFuncName". Login type 1 (the default) opens it
// as 3230 when the trading login is there and else puts 10090 itself through the gates; any
// other type puts 3230 with the address through the gates. (This build's system gate asks
// for the trading login first, so a missing one shows the trade-login page either way.)
TEST_F(HubParamsTest, AddressBehindALogin) {
  struct Case {
    const char* w;
    uint64_t login;
    const char* opened;  // wParam of the 3230 sent on (nullptr: none is sent)
    int64_t keptId;      // the message the trade-login page keeps (0: no page)
    const char* keptW;
  };
  const uint64_t all = 0x1 | 0x8 | 0x10000;
  // In the second row everything after "url=" belongs to the address, so "&&b=2" stays part of it
  // and is not read as a field. The fourth row has an empty login type, which counts as type 1:
  // the login page keeps 10090 with its full, undecoded text. The fifth row has type 2, and the
  // page keeps 3230 with the bare address.
  const Case cases[] = {
      {"url=a%2Eb.htm", all, "text:a.b.htm", 0, nullptr},
      {"logintype=1&&url=http%3A%2F%2Fh%2Fp%3Fa%3D1&&b=2", all, "text:http://h/p?a=1&&b=2", 0, nullptr},
      {"logintype=2&&JsFuncName=go(1)", all, "text:JsFuncName=go(1)", 0, nullptr},
      {"logintype=&&url=a.htm", 0x10000, nullptr, 10090, "logintype=&&url=a.htm"},
      {"logintype=2&&url=a.htm", 0x10000, nullptr, 3230, "a.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    useDevice(false);
    registerPages(kClasses);
    loginAll();
    // Must follow loginAll, which would otherwise put all the login bits back.
    setLogin(c.login);
    recordSentMessages();
    QZRUIBaseVCMsg::OnMsg(10090, Param(c.w), Param(77));
    if (c.opened) {
      // The 10090 from the test and the 3230 the hub sends on. The lParam 77 must arrive there
      // unchanged.
      ASSERT_EQ(sent_.size(), 2u);
      EXPECT_EQ(sent_[1].id, 3230);
      EXPECT_EQ(sent_[1].w, c.opened);
      EXPECT_EQ(sent_[1].l, "int:77");
    } else {
      EXPECT_EQ(sent_.size(), 1u);
    }
    auto login = pageOf("qzrUITradeLogindViewController");
    // Compares presence in both directions, so a login page that shows up in a row with keptId 0
    // fails as well.
    ASSERT_EQ(login != nullptr, c.keptId != 0);
    if (login) {
      const auto* kept = login->last("setMsgID:MsgInfo:LPARAM:");
      ASSERT_TRUE(kept);
      EXPECT_EQ((*kept)[0].asInt(), c.keptId);
      EXPECT_EQ((*kept)[1].asText(), c.keptW);
    }
  }
}

// The page at the device location (10062): the address gets the longitude and latitude in
// place of "($qzrgpsx)" and "($qzrgpsy)"; a web page on top loads it, else a new one is pushed.
TEST_F(HubParamsTest, PageAtTheDeviceLocation) {
  // The latitude comes first in Location, but x in the address is the longitude. So the second
  // value, 120.5, replaces ($qzrgpsx) and 31.25 replaces ($qzrgpsy).
  sys::LocationManager::setDevicePosition(sys::Location{31.25, 120.5});
  qzrmsg::setLocalServerPort(9000);
  QZRUIBaseVCMsg::OnMsg(10062, Param("url=map.htm?x=($qzrgpsx)&y=($qzrgpsy)&&t=1"));
  auto page = pageOf("qzrWebViewController");
  ASSERT_TRUE(page);
  // Both numbers are written with ten decimals. A single "&" stays inside the address, while "&&"
  // ends it: "&&t=1" is cut off and arrives as title type 1.
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/map.htm?x=120.5000000000&y=31.2500000000");
  EXPECT_EQ(page->intOf("setNTitleType:"), 1);
  EXPECT_EQ(current()->topViewController(), page.get());
  QZRUIBaseVCMsg::OnMsg(10062, Param("url=b.htm?y=($qzrgpsy)"));
  EXPECT_EQ(pagesOf("qzrWebViewController").size(), 1u);
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/b.htm?y=31.2500000000");
  QZRUIBaseVCMsg::OnMsg(10062, Param("t=1"));  // no address: nothing
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/b.htm?y=31.2500000000");
}

// The own-stock rows, old and new IDs: upload (with 1), download and merge.
TEST_F(HubParamsTest, OwnStockRowsRunTheirOperation) {
  // The hooks write into one list, so the comparison in the loop catches a wrong operation as well
  // as a second one run beside the right one.
  std::vector<std::string> ran;
  sys::Hooks::add("qzrUserStock", "UploadUserStock:",
                  [&ran](sys::Object&, const Param& p) { ran.push_back("upload " + std::to_string(p.asInt())); });
  sys::Hooks::add("qzrUserStock", "DownloadUserStock", [&ran](sys::Object&) { ran.push_back("download"); });
  sys::Hooks::add("qzrUserStock", "MergerUserStock", [&ran](sys::Object&) { ran.push_back("merge"); });
  const std::pair<int64_t, const char*> table[] = {{3304, "upload 1"}, {10103, "upload 1"}, {3305, "download"},
                                                   {10104, "download"}, {3306, "merge"},     {10105, "merge"}};
  for (auto [id, op] : table) {
    ran.clear();
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_EQ(ran, std::vector<std::string>{op}) << id;
  }
  // Checked once after the loop, so it covers all six IDs.
  EXPECT_TRUE(qzrmsg::undeclaredCalls().empty());
}

TEST_F(HubParamsTest, GridDetailPageIsLaidOutAgainWhenFound) {
  // Index and message type are given as texts and reach the page as integers. The page takes its
  // type and its show type from qzrMsgType, 12362, and not from the 6808 that opened it.
  Param grid = Param::dictionary({{"GridDATA", {{"a", "b"}}}, {"CurIndex", "2"}, {"qzrMsgType", "12362"}});
  QZRUIBaseVCMsg::OnMsg(6808, grid);
  QZRUIBaseVCMsg::OnMsg(6808, grid);
  auto pages = pagesOf("qzrUIListDetailViewController");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->intOf("setNMsgType:"), 12362);
  EXPECT_EQ(pages[0]->intOf("setNCurIndex:"), 2);
  EXPECT_EQ(pages[0]->count("LoadLayoutView"), 1);
  EXPECT_EQ(getVcShowType(*pages[0]), "12362");
  QZRUIBaseVCMsg::OnMsg(6808);  // nothing without a dictionary
  EXPECT_EQ(pagesOf("qzrUIListDetailViewController").size(), 1u);
}

TEST_F(HubParamsTest, TabSwitchesAndTabBarState) {
  QZRUIBaseVCMsg::OnMsg(3230, Param("a.htm"));
  QZRUIBaseVCMsg::OnMsg(5801);
  EXPECT_EQ(current(), tab(kQzrTabService));
  QZRUIBaseVCMsg::OnMsg(10318);
  EXPECT_EQ(current(), tab(kQzrTabInfo));
  EXPECT_EQ(qzrUINavigationController::history().back().get(), tab(kQzrTabInfo)->topViewController());

  // A marker value, so that a reloader that did not run cannot be mistaken for one that ran with
  // an empty parameter.
  sys::Param reloaded = Param("<not reloaded>");
  qzrmsg::setToolBarReloader([&](const sys::Param& p) { reloaded = p; });
  QZRUIBaseVCMsg::OnMsg(1901, Param("1=0&&2=1"));
  auto saved = sys::readPlist(qzrHttpfilepath(kQzrTabbarStatusFile));
  ASSERT_TRUE(saved);
  // The fields are stored as texts under text keys, so "1=0" is saved as "0" and not as a number
  // or a flag.
  EXPECT_EQ(*saved, (sys::Value{{"1", "0"}, {"2", "1"}}));
  EXPECT_EQ(reloaded.asText(), "1=0&&2=1");
  QZRUIBaseVCMsg::OnMsg(1901);
  // Without a parameter the file is not removed but written with an empty dictionary, and the
  // reloader runs again with no parameter.
  EXPECT_EQ(*sys::readPlist(qzrHttpfilepath(kQzrTabbarStatusFile)), sys::Value::object());
  EXPECT_TRUE(reloaded.isNone());
}

TEST_F(HubParamsTest, HomeAndBackMessages) {
  // Each home ID selects the home tab from the trading tab and rebuilds the history from
  // the home stack, in order.
  for (int64_t id : {3200, 3215, 10001}) {
    SCOPED_TRACE(id);
    useDevice(false);
    registerPages(kClasses);
    QZRUIBaseVCMsg::OnMsg(3230, Param("a.htm"));
    // Leaves the home tab with the web page still on its stack. The home IDs keep that page,
    // unlike the tab-switch IDs tested further down, so the history holds the root and then the
    // web page.
    qzrmsg::didSelectNavController(kQzrTabTrade);
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_EQ(current(), tab(kQzrTabHome));
    auto history = qzrUINavigationController::history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].get(), tab(kQzrTabHome)->viewControllers()[0].get());
    EXPECT_EQ(history[1].get(), tab(kQzrTabHome)->topViewController());
  }
  // Each back ID pops the current stack; with nothing left to pop nothing happens.
  for (int64_t id : {3599, 10002}) {
    SCOPED_TRACE(id);
    useDevice(false);
    registerPages(kClasses);
    QZRUIBaseVCMsg::OnMsg(3230, Param("a.htm"));
    // The first back removes the web page; the second finds just the root, which must stay.
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_EQ(tab(kQzrTabHome)->viewControllers().size(), 1u);
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_EQ(tab(kQzrTabHome)->viewControllers().size(), 1u);
  }
}

// Back first closes the pop-over that the top page shows, then pops.
TEST_F(HubParamsTest, BackClosesThePopoverOfTheTopPage) {
  for (int64_t id : {3599, 10002}) {
    SCOPED_TRACE(id);
    // The other loops pass false; with true, 3208 shows its web page as a pop-over, which this
    // test depends on.
    useDevice(true);
    registerPages(kClasses);
    QZRUIBaseVCMsg::OnMsg(3208);  // a web page in a pop-over from the home tab's top page
    auto page = pageOf("qzrWebViewController");
    ASSERT_TRUE(page);
    // Without this check the test would also pass if the page had been pushed and then popped in
    // the ordinary way.
    ASSERT_EQ(shownOf(*page), Shown::Popover);
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_FALSE(pageOf("qzrWebViewController"));
  }
}

TEST_F(HubParamsTest, OnlineServiceLoadsInTheWebPageOnTopOrOpensOne) {
  setConfig({{"qzrOnlineCJWT", ""}});
  qzrmsg::setLocalServerPort(9000);
  QZRUIBaseVCMsg::OnMsg(10320);
  auto page = pageOf("qzrWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/serviceajax/index.htm");
  EXPECT_EQ(page->textOf("setTitle:"), "在线客服");
  // 3307 reads another key than 10320, yet its address goes into the page that is already on top.
  setConfig({{"qzrOnline", "svc/chat.htm"}});
  QZRUIBaseVCMsg::OnMsg(3307);
  EXPECT_EQ(pagesOf("qzrWebViewController").size(), 1u);
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/svc/chat.htm");
}

// Every row of the two online-service tables (the quote branch's and the system messages'):
// the page loads the address configured under the row's key, from the local server.
TEST_F(HubParamsTest, EachOnlineServiceIdLoadsTheAddressOfItsKey) {
  const std::pair<int64_t, const char*> table[] = {
      {3207, "qzrOnlineCJWT"},  {3307, "qzrOnline"},     {3308, "qzrOnlineMy"},  {3309, "qzrOnlineHot"},
      {3314, "qzrOnlineCJWT"},  {10316, "qzrOnlineHot"}, {10320, "qzrOnlineCJWT"}, {10321, "qzrOnline"},
      {10327, "qzrOnlineCJWT"}, {10420, "qzrOnlineMy"},
  };
  // Each key has an address of its own, so a row that read the wrong key would load a visibly
  // different page.
  setConfig({{"qzrOnline", "online.htm"}, {"qzrOnlineMy", "my.htm"}, {"qzrOnlineHot", "hot.htm"},
             {"qzrOnlineCJWT", "cjwt.htm"}});
  // Repeats the configuration above for the expected side; a change to one has to be made in the
  // other. at throws for an unknown key, so a misspelt one in the table cannot pass as an empty
  // address.
  const std::map<std::string, std::string> file = {
      {"qzrOnline", "online.htm"}, {"qzrOnlineMy", "my.htm"}, {"qzrOnlineHot", "hot.htm"}, {"qzrOnlineCJWT", "cjwt.htm"}};
  for (auto [id, key] : table) {
    SCOPED_TRACE(id);
    useDevice(false);
    registerPages(kClasses);
    qzrmsg::setLocalServerPort(9000);
    QZRUIBaseVCMsg::OnMsg(id);
    auto page = pageOf("qzrWebViewController");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/" + file.at(key));
    EXPECT_EQ(page->textOf("setTitle:"), "在线客服");
  }
}

// Each tab-switch ID takes its tab's stack back to the root, selects the tab and puts the
// root last in the history; the pages popped leave the history.
TEST_F(HubParamsTest, TabSwitchTakesTheTabBackToItsRoot) {
  const std::pair<int64_t, int32_t> table[] = {
      {3601, kQzrTabInfo}, {10318, kQzrTabInfo}, {5801, kQzrTabService}, {10310, kQzrTabService}};
  for (auto [id, pageId] : table) {
    SCOPED_TRACE(id);
    useDevice(false);
    registerPages(kClasses);
    // Built and pushed by the test itself, so each tab has something to lose whichever messages
    // could open a page there.
    auto deep = std::make_shared<RecordingPage>("qzrWebViewController");
    qzrmsg::pushPage(tab(pageId), deep, false);
    // Moves to a third tab, so that the selection checked below must come from the message.
    qzrmsg::didSelectNavController(kQzrTabTrade);
    QZRUIBaseVCMsg::OnMsg(id);
    EXPECT_EQ(current(), tab(pageId));
    EXPECT_EQ(tab(pageId)->viewControllers().size(), 1u);
    const auto& history = qzrUINavigationController::history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().get(), tab(pageId)->topViewController());
    EXPECT_EQ(std::count(history.begin(), history.end(), deep), 0);
  }
}

TEST_F(HubParamsTest, ChartF10ForAnUnsuitableStockShowsABox) {
  // The type 0x20 is one that the information rows refuse.
  QZRUIBaseVCMsg::OnMsg(3605, Param(stock("600000", 0x20)));
  EXPECT_FALSE(pageOf("qzrWebViewController"));
  EXPECT_EQ(shownMessage(), "暂无资讯内容");
  EXPECT_EQ(shownMessageTitle(), "提示信息");
  // 3607 shows nothing for it.
  answerMessage(0);
  QZRUIBaseVCMsg::OnMsg(3607, Param(stock("600000", 0x20)));
  EXPECT_FALSE(pageOf("qzrWebViewController"));
}

// The information rows' stock-type test at its boundaries: 3605 opens the chart F10 page for
// a qualifying stock and shows the box for any other.
TEST_F(HubParamsTest, InformationRowsTestTheStockType) {
  // The edges are uneven: 0x45 passes and 0x46 does not; 0xD2 and 0xD3 pass and 0xD4 does not.
  // 0x1000 and 0x100E both pass, whereas 0x1101 passes between the refused 0x1100 and 0x110E.
  const std::pair<int32_t, bool> table[] = {
      {0, true},       {0x01, true},    {0x10, false},   {0x20, false},   {0x45, true},    {0x46, false},
      {0x5A, false},   {0xD2, true},    {0xD3, true},    {0xD4, false},   {0x1000, true},  {0x100E, true},
      {0x1101, true},  {0x1100, false}, {0x110E, false}, {0x2001, false},
  };
  for (auto [type, passes] : table) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << type);
    useDevice(false);
    registerPages(kClasses);
    QZRUIBaseVCMsg::OnMsg(3605, Param(stock("600000", type)));
    EXPECT_EQ(pageOf("qzrWebViewController") != nullptr, passes);
    EXPECT_EQ(shownMessage(), passes ? "" : "暂无资讯内容");
    // The box is answered at once, so that the next case starts without it and its check for an
    // empty message means something.
    if (!passes) answerMessage(0);
  }
}

TEST_F(HubParamsTest, ConfiguredAddressesGetTheStockCodeWithoutBeingFormats) {
  // The first address has two places for one code. Used as a format it would make %d read an
  // argument that was not given, so it must go through untouched. The second has a single %@ and
  // gets the code.
  setConfig({{"qzrWebF10", "http://f10/%@/%d"}, {"qzrCJCenter", "http://cj/%@.htm"}});
  QZRUIBaseVCMsg::OnMsg(3605, Param(stock("600000", 1)));
  auto page = pageOf("qzrWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->textOf("setWebURL:"), "http://f10/%@/%d");  // two places, one code: unchanged
  useDevice(false);
  registerPages(kClasses);
  QZRUIBaseVCMsg::OnMsg(3606, Param(stock("600000", 1)));
  EXPECT_EQ(pageOf("qzrWebViewController")->textOf("setWebURL:"), "http://cj/600000.htm");
}

TEST_F(HubParamsTest, ServicePhoneOpensATelephoneAddress) {
  // Takes the place of the real opener, so the address is recorded and nothing is dialled. The
  // space in "95 555" must arrive as %20, behind the "tel:" prefix.
  auto opener = std::make_shared<ui::RecordingURLOpener>();
  ui::Application::shared().setURLOpener(opener);
  QZRUIBaseVCMsg::OnMsg(3217, Param("95 555"));
  EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:95%20555"});
}

TEST_F(HubParamsTest, PushDetailNeedsTwoPartsAndAFormat) {
  // One part without a bar is not enough to name a page, so nothing opens.
  QZRUIBaseVCMsg::OnMsg(3216, Param("only"));
  EXPECT_FALSE(pageOf("qzrWebViewController"));
  // Unlike the addresses in the F10 test, this one is filled in as a format, and the order of its
  // places matters: the port for %d, then the two parts of the text, so "news|42" ends as
  // /push/news/42.htm.
  setConfig({{"qzrPushInfo", "http://127.0.0.1:%d/push/%@/%@.htm"}});
  qzrmsg::setLocalServerPort(9000);
  QZRUIBaseVCMsg::OnMsg(3216, Param("news|42"));
  auto page = pageOf("qzrWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->textOf("setWebURL:"), "http://127.0.0.1:9000/push/news/42.htm");
  EXPECT_EQ(page->intOf("setNWebType:"), 5);
}

}  // namespace
