// The tablet quote page with its market menu, quote list and stock detail panel, on the
// tablet profile with fixed font metrics and the quote link's test double: the panel's
// buttons by market type and their messages, what a new stock asks for, the page's menu
// choice, code lists and sort rule, the slide between list and detail state on the virtual
// clock, and hub 3300 with the real class. Pictures go to QZR_UI_SAMPLE_DIR when it is set.
#include "quotes/qzr_ui_report_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/plist.h"
#include "platform/sys/value.h"
#include "platform/sys/value_text.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/segmented_control.h"
#include "quotes/qzr_info_panels.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"

namespace {

using TabletPage = QZRUIReportViewController;

// The news list as the pane sees it, recording what it is asked.
class TabletNewsListStandIn : public qzrHqBaseView, public qzrInfoListPanel {
public:
  std::string className() const override { return kQzrInfoListClass; }
  void setHsString(std::string id) override { hsString_ = std::move(id); }
  const std::string& hsString() const override { return hsString_; }
  void setNCellRow(int64_t) override {}
  void setNsBackImage(std::string) override {}
  void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) override {
    setPStockInfo(stock);
    if (request) requests.push_back(hsString_ + "|" + (stock ? stock->stockCode().value_or("") : ""));
  }
  void setInfoListOwner(std::weak_ptr<qzrInfoListOwner> o) override { owner = std::move(o); }
  void scrollToFirstRow() override {}

  std::string hsString_;
  std::vector<std::string> requests;  // "listId|code"
  std::weak_ptr<qzrInfoListOwner> owner;
};

std::shared_ptr<qzrStockInfo> tabletStock(const std::string& code, int32_t type, const std::string& name = "") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

// A small market menu: own stocks, recent stocks, a ranking node with two entries and an
// entry without a sort code.
sys::Value tabletMenu() {
  auto node = [](const std::string& line, sys::Value children = sys::Value()) {
    sys::Value n{{"Image", line.substr(0, line.find('|'))}, {"Show", "1"}, {"Expanded", "0"}, {"MenuData", line}};
    if (!children.is_null()) n["children"] = std::move(children);
    return n;
  };
  const std::vector<std::string> lines = {
      "1|自选股|3201|3202#20193|18", "2|最近浏览|3201|3204#60|18", "12|综合排名|3201|3203#20198|18",
      "121|涨幅榜|3201|4097#20192|19", "122|跌幅榜|3201|4097#20192|18", "4|港股|3201|8193#20192",
      "7|自选分组|3201|3202#20611|18",
  };
  sys::Value system = sys::Value::array();
  for (const auto& line : lines) system.push_back(line);
  sys::Value tradelist = sys::Value::array(
      {node(lines[0]), node(lines[1]), node(lines[2], sys::Value::array({node(lines[3]), node(lines[4])})),
       node(lines[5]), node(lines[6])});
  return sys::Value{{"tradelist", tradelist}, {"system", system}};
}

class TabletQuotePageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    useDevice(true);
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    sys::ClassRegistry::shared().add(
        kQzrInfoListClass, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<TabletNewsListStandIn>()); },
        "qzrHqBaseView");
    auto path = qzrDocumentPlistPath("qzrMarketMenu", true);
    ASSERT_TRUE(path && sys::writePlist(*path, tabletMenu()));
    setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value::array({sys::Value{{"Code", "600000"}, {"Name", "浦发银行"},
                                                                                 {"StockType", "4353"}},
                                                                     sys::Value{{"Code", "000001"}, {"Name", "平安银行"},
                                                                                 {"StockType", "4609"}}})}});
    QZRCSystermConfig::getShareClass()->setStrMainTitle("行情");
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      sentIds.push_back(id);
      sentWords.push_back(hubtest::describeParam(w));
      lastObjectLParam = l.asObject<sys::Object>();
      lastWord = w;
      return true;
    });
  }
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    if (auto nav = tab(kQzrTabQuotes)) nav->popToRootViewControllerAnimated(false);
    page.reset();
    link.reset();
    sys::ClassRegistry::shared().remove(kQzrInfoListClass);
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
  }

  // The page in the quotes tab, shown, with the settings the tab bar gives it.
  std::shared_ptr<TabletPage> openPage(int32_t pageType, int32_t transType = 0, const std::string& pendingMenu = "") {
    page = std::make_shared<TabletPage>();
    page->setNPageType(pageType);
    page->setNTransType(transType);
    page->setPStrMenID(pendingMenu);
    root_->bar->setSelectedIndex(1);
    qzrmsg::didSelectNavController(kQzrTabQuotes);
    tab(kQzrTabQuotes)->pushViewController(page, false);
    settle();
    return page;
  }
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  // The page disappears and appears again (another page pushed over it and popped).
  void reappear() {
    auto nav = tab(kQzrTabQuotes);
    nav->pushViewController(std::make_shared<hubtest::RecordingPage>("hubtestTabRoot"), false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
  }

  QZRUIStockDetailView& panel() { return *page->pStockDetailView(); }
  TabletNewsListStandIn* news() { return dynamic_cast<TabletNewsListStandIn*>(panel().m_pBottomView()->pInfoView()); }

  // Titles of the visible action buttons, from the right.
  std::vector<std::string> buttonsFromTheRight() {
    std::vector<ui::Button*> shown;
    for (const auto& b : panel().ayBtn())
      if (!b->isHidden()) shown.push_back(b.get());
    std::sort(shown.begin(), shown.end(), [](ui::Button* a, ui::Button* b) { return a->frame().x() > b->frame().x(); });
    std::vector<std::string> titles;
    for (auto* b : shown) titles.push_back(b->currentTitle());
    return titles;
  }
  std::vector<std::string> paneButtons() {
    std::vector<std::string> titles;
    for (const auto& b : panel().m_pBottomView()->buttons()) titles.push_back(b->currentTitle());
    return titles;
  }
  // The codes each action was asked for since the last clear.
  std::vector<std::string> codesOf(const char* action) const {
    std::vector<std::string> codes;
    for (const auto& r : link->sentOf(action)) codes.push_back(r.field("StockCode"));
    return codes;
  }
  int32_t titleType() { return page->qzrTitleView() ? page->qzrTitleView()->nType() : -1; }
  void render(const std::string& file) {
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<TabletPage> page;
  std::vector<int64_t> sentIds;
  std::vector<std::string> sentWords;
  std::shared_ptr<sys::Object> lastObjectLParam;
  sys::Param lastWord;
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// ---- the detail panel -----------------------------------------------------------------------

TEST_F(TabletQuotePageTest, ActionButtonsFollowTheMarketType) {
  struct Case {
    int32_t type;
    std::vector<std::string> fromTheRight;
    std::vector<std::string> pane;
  };
  const std::vector<std::string> all = {"K线", "卖出", "买入", "F10", "F9", "预警"};
  const std::vector<std::string> fund = {"K线", "卖出", "买入", "F9", "预警"};
  const std::vector<std::string> other = {"K线", "卖出", "买入"};
  const std::vector<Case> cases = {
      {1, all, {"最新要闻", "大单监控", "资金流向"}},
      {111, fund, {"最新要闻"}},
      {0x2001, fund, {"最新要闻"}},
      {16, other, {"最新要闻"}},
      {0x1100, other, {"最新要闻", "大单监控", "资金流向"}},
      {0x1101, all, {"最新要闻", "大单监控", "资金流向"}},
      {75, other, {"最新要闻"}},
  };
  openPage(4);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    panel().SetStockCode(tabletStock("60000" + std::to_string(n++), c.type, "X"));
    EXPECT_EQ(buttonsFromTheRight(), c.fromTheRight);
    EXPECT_EQ(paneButtons(), c.pane);
    // Buttons 55 wide, 2 apart, the rightmost against the row's right edge.
    const double right = panel().m_pTitleView()->bounds().size.width;
    EXPECT_EQ(panel().pBtnKLine()->frame(), gfx::Rect(right - 57, 4, 55, 32));
  }
}

TEST_F(TabletQuotePageTest, IndexCodesOfferTheirBBDAndRebuildTheRowWhenLeft) {
  openPage(4);
  panel().SetStockCode(tabletStock("1A0001", 0x1001, "上证指数"));
  EXPECT_EQ(paneButtons(), (std::vector<std::string>{"最新要闻", "上证BBD"}));
  EXPECT_EQ(panel().m_pBottomView()->buttons()[1]->tag(), 201);
  panel().SetStockCode(tabletStock("600000", 0x1001, "浦发银行"));
  EXPECT_EQ(paneButtons(), (std::vector<std::string>{"最新要闻", "大单监控", "资金流向"}));
  EXPECT_EQ(panel().m_pBottomView()->buttons()[2]->tag(), 203);
  panel().SetStockCode(tabletStock("2A01", 0x1001, "深证成指"));
  EXPECT_EQ(paneButtons(), (std::vector<std::string>{"最新要闻", "深证BBD"}));
  // Two ordinary stocks of one type keep the row (and its highlight).
  panel().SetStockCode(tabletStock("600004", 0x1001));
  auto* first = panel().m_pBottomView()->buttons()[1].get();
  panel().SetStockCode(tabletStock("600005", 0x1001));
  EXPECT_EQ(panel().m_pBottomView()->buttons()[1].get(), first);
}

TEST_F(TabletQuotePageTest, NameAndOwnStockButton) {
  openPage(4);
  panel().SetStockCode(tabletStock("600000", 1, "SH.浦发银行"));
  auto* label = panel().m_pTitleView()->viewWithTagAs<ui::Label>(QZRUIStockDetailView::kTagName);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), " 浦发银行 600000");
  EXPECT_EQ(panel().m_nsStockName(), "浦发银行");
  // Shown stocks are recent stocks; the own-stock button adds and removes.
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600000");
  auto* own = panel().m_pTitleView()->viewWithTagAs<ui::Button>(QZRUIStockDetailView::kTagOwnStock);
  ASSERT_TRUE(own);
  auto stock = tabletStock("600000", 1);
  const int before = qzrUserStock::IndexUserStock(stock.get());
  own->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_NE(qzrUserStock::IndexUserStock(stock.get()) >= 0, before >= 0);
  own->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(qzrUserStock::IndexUserStock(stock.get()) >= 0, before >= 0);
  // A stock without a code changes nothing.
  panel().SetStockCode(tabletStock("", 1, "空"));
  EXPECT_EQ(label->text(), " 浦发银行 600000");
}

TEST_F(TabletQuotePageTest, ActionButtonsSendTheirMessagesWithTheCodeOnly) {
  openPage(4);
  panel().SetStockCode(tabletStock("600000", 1, "浦发银行"));
  sentIds.clear();
  sentWords.clear();
  for (auto* b : {panel().pBtnYuJing(), panel().pBtnF9(), panel().pBtnF10(), panel().pBtnBuy(), panel().pBtnSell()})
    b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(sentIds, (std::vector<int64_t>{3701, 3608, 3607, 12310, 12311}));
  for (const auto& w : sentWords) EXPECT_EQ(w, "stock:600000");
  auto* stock = dynamic_cast<qzrStockInfo*>(lastWord.asObject<sys::Object>().get());
  EXPECT_FALSE(stock) << "the word holds the record weakly; it lived through the call only";
}

// ---- what a new stock asks for --------------------------------------------------------------

TEST_F(TabletQuotePageTest, ANewStockAsksOnlyForTheViewsOnShow) {
  openPage(4);
  link->clear();
  panel().SetStockCode(tabletStock("600000", 4353, "浦发银行"));
  EXPECT_EQ(codesOf("20109"), (std::vector<std::string>{"600000"}));
  for (const char* action : {"64", "44", "37", "43", "20118", "20119"}) EXPECT_TRUE(codesOf(action).empty()) << action;
  ASSERT_TRUE(news());
  EXPECT_EQ(news()->requests, (std::vector<std::string>{"000|600000"}));

  // The price panel is fed from the trend chart's quote record.
  TNewPriceData quote{};
  quote.nPreClosePrice = 10230;
  link->answerNow(*link->last("20109"), {{"ErrorNo", "0"},
                                         {"BinData", qzrFormatTrendHead("浦发银行", TNewTrendHead{})},
                                         {"WTAccount", qzrFormatPriceData(quote)}});
  EXPECT_EQ(panel().m_pRightView()->priceData().nPreClosePrice, 10230);
  EXPECT_EQ(panel().m_pRightView()->pStockInfo()->stockCode(), "600000");

  // "明细", then another stock: the tick list is asked, the finance panel is not.
  panel().segmentControl()->setSelectedSegmentIndex(1);
  panel().segmentControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_FALSE(panel().m_pDetailView()->isHidden());
  EXPECT_TRUE(panel().m_pRightView()->isHidden());
  link->clear();
  panel().SetStockCode(tabletStock("600004", 4353));
  EXPECT_EQ(codesOf("44"), (std::vector<std::string>{"600004"}));
  EXPECT_TRUE(codesOf("37").empty());
  EXPECT_EQ(codesOf("20109"), (std::vector<std::string>{"600004"}));
  // "财务" asks the finance panel for the stock shown.
  panel().segmentControl()->setSelectedSegmentIndex(2);
  panel().segmentControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_EQ(codesOf("37"), (std::vector<std::string>{"600004"}));
  EXPECT_TRUE(panel().m_pDetailView()->isHidden());

  // The K-line switch: the chart is asked, the button retitled; back again.
  link->clear();
  panel().pBtnKLine()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(codesOf("64"), (std::vector<std::string>{"600004"}));
  EXPECT_EQ(panel().pBtnKLine()->currentTitle(), "分时");
  EXPECT_TRUE(panel().m_pTrendView()->isHidden());
  panel().ChangeHQView(nullptr);
  EXPECT_EQ(panel().pBtnKLine()->currentTitle(), "分时") << "ChangeHQView leaves the title";
  EXPECT_FALSE(panel().m_pTrendView()->isHidden());
  EXPECT_EQ(codesOf("20109"), (std::vector<std::string>{"600004"}));
}

TEST_F(TabletQuotePageTest, NewsIsAskedAgainForAStockShownBefore) {
  openPage(4);
  for (const char* code : {"600000", "600004", "600000"}) panel().SetStockCode(tabletStock(code, 4353));
  panel().SetStockCode(tabletStock("600000", 4353));  // the same code again: nothing
  ASSERT_TRUE(news());
  EXPECT_EQ(news()->requests, (std::vector<std::string>{"000|600000", "000|600004", "000|600000"}));
}

TEST_F(TabletQuotePageTest, FundFlowChartLinesUpWithTheTrendChartAndSharesItsCursor) {
  openPage(4);
  panel().SetStockCode(tabletStock("600000", 4353));
  panel().qzrhqView_MaxCount(*panel().m_pTrendView(), 241, 47);
  link->clear();
  QZRUIBottomSetView& pane = *panel().m_pBottomView();
  pane.buttons()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // 资金流向
  QZRUIFundFlowsView* flows = pane.pFundFlowsView();
  ASSERT_TRUE(flows);
  EXPECT_EQ(flows->nMaxCount(), 241);
  EXPECT_EQ(flows->fLeftWidth(), 47.0f);
  EXPECT_EQ(codesOf("20118"), (std::vector<std::string>{"600000"})) << "one request for the chart shown";
  EXPECT_TRUE(news()->isHidden());
  EXPECT_EQ(flows->frame(), gfx::Rect(0, 36, pane.bounds().size.width, 210 - 36));
  // A later answer of the trend chart reaches the chart already made.
  panel().qzrhqView_MaxCount(*panel().m_pTrendView(), 331, 52);
  EXPECT_EQ(flows->nMaxCount(), 331);
  EXPECT_EQ(flows->fLeftWidth(), 52.0f);

  // The trend chart's cursor moves the fund-flow chart's, and the other way round.
  flows->setPCurPoint(gfx::Point(0, 30));
  panel().ShowZJLXCurLine(true, gfx::Point(120, 80));
  EXPECT_TRUE(flows->bCursorLine());
  EXPECT_EQ(flows->pCurPoint(), gfx::Point(120, 30));
  pane.MoveFenshiCurLine(gfx::Point(64, 12));
  EXPECT_EQ(panel().m_pTrendView()->TrendCursor().x, 64);

  // The large-order monitor, then the news again; the other stock asks only the view shown.
  pane.buttons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // 大单监控
  ASSERT_TRUE(pane.pLargeView());
  EXPECT_EQ(codesOf("20119"), (std::vector<std::string>{"600000"}));
  EXPECT_TRUE(flows->isHidden());
  link->clear();
  panel().SetStockCode(tabletStock("600004", 4353));
  EXPECT_EQ(codesOf("20119"), (std::vector<std::string>{"600004"}));
  EXPECT_TRUE(codesOf("20118").empty());
  pane.buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(news()->isHidden());
  EXPECT_TRUE(pane.pLargeView()->isHidden());
}

TEST_F(TabletQuotePageTest, ChosenNewsOpensTheArticle) {
  openPage(4);
  panel().SetStockCode(tabletStock("600000", 4353));
  auto item = std::make_shared<sys::Object>();
  sentIds.clear();
  auto owner = news()->owner.lock();
  ASSERT_TRUE(owner);
  owner->SetInfoItem(*news(), item);
  ASSERT_EQ(sentIds, (std::vector<int64_t>{3602}));
  EXPECT_EQ(lastObjectLParam.get(), static_cast<sys::Object*>(news()));
  owner->SetInfoItem(*news(), nullptr);
  EXPECT_EQ(sentIds.size(), 1u);
}

// ---- the page's menu and list ---------------------------------------------------------------

TEST_F(TabletQuotePageTest, FirstMenuByPageType) {
  // Page type 1: the own stocks at every appearance; the pending menu stays.
  openPage(1, 1, "4");
  EXPECT_EQ(page->pMenuView()->GetCurrentMenuTitle(), "自选股");
  EXPECT_EQ(page->pReportGrid()->reqAction(), "60");
  EXPECT_EQ(link->last("60")->field("Grid"), "000001,600000") << "the configured defaults, newest first";
  EXPECT_EQ(page->pStrMenID(), "4");
  link->clear();
  reappear();
  EXPECT_EQ(link->count("60"), 1u);
  EXPECT_EQ(link->last("60")->field("Grid"), "000001,600000") << "the same order at every appearance";
  EXPECT_EQ(page->pStrMenID(), "4");
  tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);

  // Page type 4: the pending menu once, then "302". This menu has no 302: the first entry
  // that lists a market (涨幅榜, past the own and recent lists and the 综合排名 folder) is
  // chosen instead, so the page still opens on a list.
  openPage(4, 0, "4");
  EXPECT_EQ(page->pMenuView()->GetCurrentMenuTitle(), "港股");
  ASSERT_TRUE(link->last("20192"));
  EXPECT_EQ(link->last("20192")->field("StockCode"), "8193");
  EXPECT_EQ(page->pStrMenID(), "");
  link->clear();
  reappear();
  ASSERT_EQ(link->count("20192"), 1u);
  EXPECT_EQ(link->last("20192")->field("StockCode"), "4097");
  EXPECT_EQ(link->last("20192")->field("AccountIndex"), "9");
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "涨幅榜");
  tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);

  // A pending menu the menu lacks falls back the same way.
  openPage(4, 0, "99");
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "涨幅榜");
  EXPECT_EQ(link->last("20192")->field("StockCode"), "4097");
}

TEST_F(TabletQuotePageTest, AMenuOfCodeListsOnlyFallsBackToItsFirstList) {
  auto path = qzrDocumentPlistPath("qzrMarketMenu", true);
  const sys::Value lines{"1|自选股|3201|3202#20193|18", "2|最近浏览|3201|3204#60|18"};
  sys::Value tradelist = sys::Value::array();
  for (const auto& line : lines) {
    const std::string text = line.get<std::string>();
    tradelist.push_back(sys::Value{{"Image", text.substr(0, 1)}, {"Show", "1"}, {"Expanded", "0"}, {"MenuData", text}});
  }
  ASSERT_TRUE(path && sys::writePlist(*path, sys::Value{{"tradelist", tradelist}, {"system", lines}}));
  openPage(4);
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "自选股");
  ASSERT_TRUE(link->last("60"));
  EXPECT_EQ(link->last("60")->field("Grid"), "000001,600000");
}

TEST_F(TabletQuotePageTest, SortCodesOfThisPage) {
  openPage(4);
  struct Case {
    const char* code;
    const char* accountIndex;
    const char* direction;
  };
  for (const Case& c : {Case{"18", "9", "1"}, Case{"0", "0", "1"}, Case{"20", "10", "0"}, Case{"7", "3", "1"},
                        Case{"13", "6", "1"}}) {
    SCOPED_TRACE(c.code);
    link->clear();
    page->RequestData("4353#20192", c.code);
    auto request = link->last("20192");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("AccountIndex"), c.accountIndex);
    EXPECT_EQ(request->field("Direction"), c.direction);
    EXPECT_EQ(request->field("StockCode"), "4353");
  }
  // A parameter without "#" sends nothing.
  link->clear();
  page->RequestData("4353", "18");
  EXPECT_TRUE(link->sent().empty());
}

TEST_F(TabletQuotePageTest, CodeListEntriesAndDefaultSort) {
  openPage(32768);
  const std::vector<std::string> noSort = {"4", "港股", "3201", "8193#20192"};
  // Without field 4: "18" on page type 32768, "0" on page type 4.
  link->clear();
  page->DealWithMenu(3201, "8193#20192", noSort);
  EXPECT_EQ(link->last("20192")->field("AccountIndex"), "9");
  page->setNPageType(4);
  page->DealWithMenu(3201, "8193#20192", noSort);
  EXPECT_EQ(link->last("20192")->field("AccountIndex"), "0");
  EXPECT_EQ(link->last("20192")->field("Direction"), "1");
  page->DealWithMenu(3201, "8193#20192", std::vector<std::string>{"4", "港股", "3201", "8193#20192", ""});
  EXPECT_EQ(link->last("20192")->field("AccountIndex"), "0");

  // Own stocks: 20193 goes out as 60, 20611 keeps its number; an empty list takes the
  // configured defaults first and keeps them.
  EXPECT_FALSE(qzrUserStock::GetUserStockArray().has_value() && !qzrUserStock::GetUserStockArray()->empty());
  link->clear();
  page->DealWithMenu(3201, "3202#20193", std::nullopt);
  ASSERT_TRUE(link->last("60"));
  EXPECT_EQ(link->last("60")->field("Grid"), "000001,600000");
  ASSERT_TRUE(qzrUserStock::GetUserStockArray());
  EXPECT_EQ(qzrUserStock::GetUserStockArray()->size(), 2u);
  page->DealWithMenu(3201, "3202#20611", std::nullopt);
  ASSERT_TRUE(link->last("20611"));
  EXPECT_EQ(link->last("20611")->field("StockCode"), "000001,600000") << "the stored list, newest first";

  // Recent stocks: an empty list shows the box and sends nothing; else the codes as 60.
  link->clear();
  page->DealWithMenu(3201, "3204#60", std::nullopt);
  EXPECT_EQ(shownMessage(), "最近浏览列表为空!");
  EXPECT_TRUE(link->sent().empty());
  answerMessage(0);
  auto recent = tabletStock("600036", 4353);
  qzrUserStock::AddRecentStock(recent.get());
  page->DealWithMenu(3201, "3204#60", std::nullopt);
  ASSERT_TRUE(link->last("60"));
  EXPECT_EQ(link->last("60")->field("Grid"), "600036");
}

TEST_F(TabletQuotePageTest, StockListNotificationsByPageType) {
  openPage(1);
  link->clear();
  // The recent list on an own-stock page changes nothing.
  sys::NotificationCenter::shared().post(kQzrNotifiRectStock);
  EXPECT_TRUE(link->sent().empty());
  auto stock = tabletStock("600036", 4353, "招商银行");
  qzrUserStock::AddUserStock(stock.get());
  ASSERT_TRUE(link->last("60"));
  EXPECT_EQ(link->last("60")->field("Grid").substr(0, 6), "600036");
}

// ---- the two states -------------------------------------------------------------------------

TEST_F(TabletQuotePageTest, ChoosingAStockSlidesToTheDetailStateAndBack) {
  for (int32_t pageType : {4, 1}) {
    SCOPED_TRACE(pageType);
    openPage(pageType);
    const gfx::Rect B = page->qzrBounds();
    const double T = page->titleBarBottom() - B.origin.y;
    const double W = page->qzrBaseView()->bounds().size.width;
    const double H = B.size.height - T;
    const gfx::Rect menu0(B.origin.x, B.origin.y + T, 210, H), list0(B.origin.x + 210, B.origin.y + T, W - 210, H);
    EXPECT_EQ(page->pMenuView()->frame(), menu0);
    EXPECT_EQ(page->pReportGrid()->frame(), list0);
    EXPECT_TRUE(page->pStockDetailView()->isHidden());
    EXPECT_TRUE(page->pBtHidden()->isHidden());
    EXPECT_EQ(titleType(), 4352);

    page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600000", 4353, "浦发银行"));
    EXPECT_EQ(page->nCurTranseType(), 1);
    EXPECT_FALSE(page->pStockDetailView()->layer().animationKeys().empty()) << "the panel slides in";
    ui::EventInjector::settle(1.0);
    EXPECT_EQ(page->pMenuView()->frame(), gfx::Rect(B.origin.x - 210, B.origin.y + T, 210, H));
    // The list starts right of the menu handle at the left edge.
    EXPECT_EQ(page->pReportGrid()->frame(), gfx::Rect(29, B.origin.y + T, 210 - 29, H));
    EXPECT_EQ(page->pStockDetailView()->frame(), gfx::Rect(210, B.origin.y + T, W - 210, H));
    EXPECT_FALSE(page->pStockDetailView()->isHidden());
    EXPECT_FALSE(page->pBtHidden()->isHidden());
    EXPECT_EQ(page->pBtHidden()->frame().size, gfx::Size(29, 70));
    EXPECT_EQ(page->pBtHidden()->frame().x(), 0);
    EXPECT_EQ(titleType(), pageType == 1 ? 74004 : 74000);
    EXPECT_EQ(page->qzrTitleView()->nsStockName(), "浦发银行");
    EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600000");

    // Another stock in the detail state: no slide, new content and title.
    page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600004", 4353, "白云机场"));
    EXPECT_TRUE(page->pStockDetailView()->layer().animationKeys().empty());
    EXPECT_TRUE(page->pMenuView()->layer().animationKeys().empty());
    EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600004");
    EXPECT_EQ(page->qzrTitleView()->nsStockName(), "白云机场");

    // The hide button twice gives the frames back.
    const gfx::Rect list1 = page->pReportGrid()->frame(), panel1 = page->pStockDetailView()->frame();
    page->pBtHidden()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(page->pReportGrid()->frame().x(), -(210 - 29));
    EXPECT_EQ(page->pStockDetailView()->frame(), gfx::Rect(29, panel1.y(), W - 29, H));
    page->pBtHidden()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(page->pReportGrid()->frame(), list1);
    EXPECT_EQ(page->pStockDetailView()->frame(), panel1);

    // Back to the list.
    page->OnBtnFullScreen(nullptr);
    ui::EventInjector::settle(1.0);
    EXPECT_EQ(page->nCurTranseType(), 0);
    EXPECT_EQ(page->pMenuView()->frame(), menu0);
    EXPECT_EQ(page->pReportGrid()->frame(), list0);
    EXPECT_TRUE(page->pStockDetailView()->isHidden());
    EXPECT_TRUE(page->pBtHidden()->isHidden());
    EXPECT_EQ(titleType(), 4352);
    page->OnBtnFullScreen(nullptr);  // in the list state: nothing
    EXPECT_EQ(page->nCurTranseType(), 0);
    tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
  }
}

// The list column put away by the handle stays away through a turn to either side (the
// layout of the turned page keeps it, as the handle's ">" says) and comes back by the handle
// after one; back in the list state it shows again.
TEST_F(TabletQuotePageTest, AListPutAwayByTheHandleStaysAwayThroughATurn) {
  openPage(4);
  page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600000", 4353, "浦发银行"));
  ui::EventInjector::settle(1.0);
  ASSERT_EQ(page->nCurTranseType(), 1);
  auto putAway = [&] { return page->pReportGrid()->frame().maxX() <= 0; };
  auto handleShows = [&](const char* picture) {
    return page->pBtHidden()->backgroundImageForState(ui::ControlStateNormal) == imageQzrNamed(picture);
  };
  auto panelFromTheHandle = [&] {
    const gfx::Rect panel = page->pStockDetailView()->frame();
    return panel.x() == 29 && panel.maxX() == page->qzrBaseView()->bounds().size.width;
  };
  ASSERT_TRUE(handleShows(QZRUIReportViewController::kHiddenMenuImage));
  // The device turned (the harness's root leaves turning to its pages, which keep still).
  auto turnTo = [&](ui::InterfaceOrientation o) {
    ui::Application::shared().setStatusBarOrientation(o, 0.3);
    ui::EventInjector::settle(1.0);
    settle();
  };

  ASSERT_TRUE(ui::EventInjector::tapView(*page->pBtHidden()));
  ASSERT_TRUE(putAway());
  ASSERT_TRUE(handleShows(QZRUIReportViewController::kOpenMenuImage));
  for (auto turn : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
    SCOPED_TRACE(static_cast<int>(turn));
    turnTo(turn);
    EXPECT_TRUE(putAway());
    EXPECT_TRUE(panelFromTheHandle());
    EXPECT_TRUE(handleShows(QZRUIReportViewController::kOpenMenuImage));
  }
  turnTo(ui::InterfaceOrientation::LandscapeLeft);
  ASSERT_TRUE(ui::EventInjector::tapView(*page->pBtHidden()));
  const double W = page->qzrBaseView()->bounds().size.width;
  EXPECT_EQ(page->pReportGrid()->frame().x(), 29);
  EXPECT_EQ(page->pStockDetailView()->frame().x(), 210);
  EXPECT_EQ(page->pStockDetailView()->frame().maxX(), W);
  EXPECT_TRUE(handleShows(QZRUIReportViewController::kHiddenMenuImage));
  turnTo(ui::InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(page->pReportGrid()->frame().x(), 29) << "shown stays shown";

  // Put away, then back to the list: the next stock's panel comes with the list beside it.
  ASSERT_TRUE(ui::EventInjector::tapView(*page->pBtHidden()));
  page->OnBtnFullScreen(nullptr);
  ui::EventInjector::settle(1.0);
  page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600004", 4353, "白云机场"));
  ui::EventInjector::settle(1.0);
  EXPECT_EQ(page->pReportGrid()->frame().x(), 29);
  EXPECT_TRUE(handleShows(QZRUIReportViewController::kHiddenMenuImage));
}

TEST_F(TabletQuotePageTest, PageOpenedInTheDetailStateAndTheHistoryDay) {
  openPage(1, 1);
  EXPECT_EQ(page->nCurTranseType(), 1);
  EXPECT_EQ(titleType(), 74004);
  EXPECT_FALSE(page->pStockDetailView()->isHidden());
  // A K-line bar's history day goes to the hub with the stock and the chart.
  sentIds.clear();
  auto stock = tabletStock("600000", 4353, "浦发银行");
  page->pStockDetailView()->qzrhqView_RequestHisTrend(*page->pStockDetailView()->m_pTechView(), stock, "20261211");
  ASSERT_EQ(sentIds, (std::vector<int64_t>{3400}));
  EXPECT_EQ(sys::dictText(*lastWord.asValue(), "qzrHisDate"), "20261211");
  EXPECT_EQ(sys::dictText((*lastWord.asValue())["qzrStock"], "Code"), "600000");
  EXPECT_EQ(lastObjectLParam.get(), static_cast<sys::Object*>(page->pStockDetailView()->m_pTechView()));
}

TEST_F(TabletQuotePageTest, TheTabBarsSearchStockGoesToThePanelAndTheTitle) {
  openPage(4);
  page->setPStockInfo(tabletStock("600036", 4353, "招商银行"));
  EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600036");
  EXPECT_EQ(page->qzrTitleView()->nsStockCode(), "600036");
  EXPECT_EQ(page->qzrTitleView()->nsStockName(), "招商银行");
  EXPECT_FALSE(page->pReportGrid()->bFlag());
  // The page's own bFlag off: the next row chosen shows the searched stock instead, once.
  page->setBFlag(false);
  page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600000", 4353));
  EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600036");
  EXPECT_TRUE(page->bFlag());
  page->qzrhqView_setStockCode(*page->pReportGrid(), tabletStock("600000", 4353));
  EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600000");
}

// ---- the hub --------------------------------------------------------------------------------

TEST_F(TabletQuotePageTest, HubShowsAStockOnlyWhenThePageIsOnTop) {
  qzrPageHub::setOnMsg({});
  openPage(4);
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(std::static_pointer_cast<sys::Object>(tabletStock("600000", 4353, "浦发银行"))),
                        sys::Param());
  settle();
  EXPECT_EQ(page->nCurTranseType(), 1);
  EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600000");

  page->OnBtnFullScreen(nullptr);
  auto other = std::make_shared<hubtest::RecordingPage>("hubtestTabRoot");
  tab(kQzrTabQuotes)->pushViewController(other, false);
  settle();
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(std::static_pointer_cast<sys::Object>(tabletStock("600004", 4353))), sys::Param());
  settle();
  EXPECT_EQ(page->nCurTranseType(), 0);
  EXPECT_EQ(page->pStockDetailView()->nsStockCode(), "600000");
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(TabletQuotePageTest, Pictures) {
  // Laid out and drawn with the real font metrics, as the application shows it.
  metrics_.reset();
  openPage(4, 0, "4");
  render("tablet_quote_list.png");
  page->OnSelectHQData(tabletStock("600000", 4353, "浦发银行"));
  ui::EventInjector::settle(1.0);
  render("tablet_quote_detail.png");
}

}  // namespace
