// The phone detail pager and its K-line page: which pages a stock gets and when they are
// rebuilt, the page index kept across a rebuild, which views follow the quote link while a
// page is in view, the one-time K-line help, the K-line header fed from the chart's answer,
// the own-stock button, and the cycle-button strip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_check_button.h"
#include "core/qzr_helper_image_view.h"
#include "framework/qzr_paging_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "quotes/qzr_finance_view.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_scroll_index_view.h"
#include "quotes/qzr_ui_stock_info_view.h"
#include "quotes/qzr_ui_stock_view.h"
#include "quotes/qzr_ui_tech_view_iphone.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_view_fixture.h"

namespace {

// A fixture holds the pager over a quote link double, and the tests act as its surroundings: they
// set stocks, announce which page has appeared or gone, and answer chart requests by hand. What
// they observe is the page list and its mark pattern, the listeners registered with the shared
// quote connection, and the requests counted by action and code. A stock set on the pager reaches
// its pages, but the page in view is the one that asks for data. The help overlay and the own
// stocks live outside the pager, so tests must allow for state held there.
constexpr int32_t kPagerStockType = 4353;  // a Shanghai A share
constexpr int32_t kPagerFundType = 113;    // an off-exchange fund

std::shared_ptr<qzrStockInfo> pagerStock(const std::string& code, int32_t type, const std::string& name = "ABC") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(type);
  return stock;
}

// Listeners are kept as qzrSocketDataDelegate pointers. The cast matters because a base subobject
// may lie at another address than the view itself, and the lookup needs the registered one. A null
// view counts as not listening.
bool pagerListening(const qzrHqBaseView* view) {
  return view &&
         qzrMoblieStockComm::getSharehqInstance()->hasListener(static_cast<const qzrSocketDataDelegate*>(view));
}

class StockPagerTest : public qzrtest::QuoteViewTest<qzrUIStockView> {
protected:
  void SetUp() override {
    QuoteViewTest::SetUp();
    show([] { return qzrUIStockView::create(gfx::Rect(0, 64, 320, 435)); });
  }
  void TearDown() override {
    // The overlay lets go of its window when its fade-out ends.
    qzrUIHelperImageView::qzrHelperViewDismiss();
    // Runs the fade-out to its end while the window still exists; the base TearDown has to come
    // after it.
    ui::EventInjector::settle(1);
    QuoteViewTest::TearDown();
  }
  // Follows the pager's current K-line page at each call and needs that page and its chart to
  // exist.
  qzrTechView& chart() { return *list->pTechView()->pTechView(); }
  std::string pattern() { return list->pMutilViews()->pageControl()->pattern(); }
  // The K-line requests sent for a code.
  std::size_t klineRequestsFor(const std::string& code) {
    // Counts all requests since the fixture was set up, so a test compares totals and not just the
    // latest request.
    std::size_t n = 0;
    for (const auto& r : link->sentOf("64"))
      if (r.field("StockCode") == code) ++n;
    return n;
  }
  // The overlay is a shared instance that can be asked for even when nothing is on show. It counts
  // as shown when it has a superview and a window, and that window is not hidden.
  bool helpShown() {
    auto overlay = qzrUIHelperImageView::getShareInstance();
    return overlay->superview() && overlay->window() && !overlay->window()->isHidden();
  }
};

// Setting a stock rebuilds the pages when none were built yet or when the kind changes between
// fund and stock. Within one kind the pages stay: the two funds have different types, 113 and
// 0x4601, and still share one set.
TEST_F(StockPagerTest, PagesAreRebuiltOnTheFirstStockAndBetweenFundAndStock) {
  struct Step {
    int32_t type;
    const char* pattern;  // after the stock
    // Tells whether this step has to replace the pages. If not, the hand-made mark "x" is expected
    // in place of the pattern.
    bool rebuilt;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"first stock", {{kPagerStockType, "FKI", true}}},
      {"first fund", {{kPagerFundType, "K", true}}},
      {"stock after fund", {{kPagerFundType, "K", true}, {kPagerStockType, "FKI", true}}},
      {"fund after stock", {{kPagerStockType, "FKI", true}, {kPagerFundType, "K", true}}},
      {"two stocks", {{kPagerStockType, "FKI", true}, {kPagerStockType, "FKI", false}}},
      {"two funds", {{kPagerFundType, "K", true}, {0x4601, "K", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a pager that has not had a stock yet. The explicit pair stays balanced: the
    // framework's SetUp precedes the first TearDown here, and its TearDown follows the last SetUp.
    TearDown();
    SetUp();
    int n = 0;
    for (const auto& step : c.steps) {
      // A mark left by hand survives only when the pages are not rebuilt.
      list->pMutilViews()->pageControl()->setPattern("x");
      // The code changes with each step (600000, then 600001), so a second step is really a new
      // stock and not the same one set again.
      list->setStockInfo(pagerStock("60000" + std::to_string(n++), step.type), 0);
      EXPECT_EQ(pattern(), step.rebuilt ? step.pattern : "x");
      // One letter of the pattern stands for one page, so "FKI" means three pages and "K" means
      // one.
      EXPECT_EQ(list->pAyViews().size(), std::string(step.pattern).size());
      EXPECT_EQ(list->pMutilViews()->pageViews().size(), list->pAyViews().size());
    }
  }
  // The pages in order, and the page marks with their images.
  list->setStockInfo(pagerStock("600001", kPagerStockType), 0);
  // The last case left a fund behind, so this stock rebuilds the single page into three before
  // their order is checked.
  ASSERT_EQ(list->pAyViews().size(), 3u);
  EXPECT_EQ(list->pAyViews()[0].get(), list->pTrendView().get());
  EXPECT_EQ(list->pAyViews()[1].get(), list->pTechView().get());
  EXPECT_EQ(list->pAyViews()[2].get(), list->pInfoView().get());
  const auto& marks = list->pMutilViews()->pageControl()->images();
  for (const char* key : {"F", "K", "I"}) {
    ASSERT_TRUE(marks.count(key)) << key;
    EXPECT_TRUE(marks.at(key).normal) << key;
    EXPECT_TRUE(marks.at(key).highlighted) << key;
  }
}

TEST_F(StockPagerTest, TheTickerSitsUnderThePagerAndFollowsTheMarket) {
  ASSERT_TRUE(list->pScrollIndex());
  // The ticker takes the lowest 20 of the view's height of 435, which leaves 415 for the pager.
  // Both frames are in the view's own coordinates, so its offset of 64 does not appear.
  EXPECT_EQ(list->pScrollIndex()->frame(), gfx::Rect(0, 415, 320, 20));
  EXPECT_EQ(list->pMutilViews()->frame(), gfx::Rect(0, 0, 320, 415));
  // The ticker is already listening before a stock has been set.
  EXPECT_TRUE(pagerListening(list->pScrollIndex().get()));
  list->setStockInfo(pagerStock("600000", kPagerStockType), 0);
  EXPECT_EQ(list->pScrollIndex()->nMarketType(), kPagerStockType);
  // An empty frame is ignored.
  list->setFrame(gfx::Rect());
  EXPECT_EQ(list->frame(), gfx::Rect(0, 64, 320, 435));
}

TEST_F(StockPagerTest, OnlyThePageInViewAndTheTickerFollowTheQuoteLink) {
  list->setStockInfo(pagerStock("600000", kPagerStockType), 0);
  list->onSetViewRequest(true);
  auto* trendChart = list->pTrendView()->pTrendView().get();
  auto* finance = list->pInfoView()->pFinanceView().get();
  struct Case {
    int64_t page;
    bool trend, kline;
  };
  // Page 0 comes twice, to show that a page left earlier registers again when it returns.
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE(c.page);
    list->qzrMutilPageViewDidAppear(c.page);
    EXPECT_EQ(list->nCurrentIndex(), c.page);
    EXPECT_EQ(list->isTechView(), c.page == 1);
    EXPECT_EQ(pagerListening(trendChart), c.trend);
    EXPECT_EQ(pagerListening(&chart()), c.kline);
    // The K-line header does not listen even while its page is in view; its values come by way of
    // the chart's answer.
    EXPECT_FALSE(pagerListening(list->pTechView()->pQuoteView().get()));
    EXPECT_TRUE(pagerListening(list->pScrollIndex().get()));
    // The finance view must not listen while its page is out of view. On its own page this test
    // leaves its state open.
    if (c.page != 2) {
      EXPECT_FALSE(pagerListening(finance));
    }
  }
  // Indexes outside the pages are ignored.
  list->qzrMutilPageViewDidAppear(3);
  list->qzrMutilPageViewDidAppear(-1);
  // The stock has pages 0 to 2, so 3 and -1 lie just outside. The index keeps the value from the
  // last round of the loop.
  EXPECT_EQ(list->nCurrentIndex(), 0);
  // The page going away leaves; the whole pager leaving takes the ticker too.
  list->qzrMutilPageViewDidDisappear(0);
  // The page's disappearance takes just its own chart off the link. The ticker belongs to the
  // pager and leaves with the call below.
  EXPECT_FALSE(pagerListening(trendChart));
  list->onSetViewRequest(false);
  EXPECT_FALSE(pagerListening(list->pScrollIndex().get()));
}

TEST_F(StockPagerTest, ThePageInViewIsRequestedAndTheOthersOnlyHoldTheStock) {
  list->setStockInfo(pagerStock("600000", kPagerStockType), 0);
  list->onSetViewRequest(true);
  // Index 0: the intraday page asks, the K-line page does not.
  EXPECT_EQ(klineRequestsFor("600000"), 0u);
  // The K-line page already holds the stock although it has asked for nothing, so its request can
  // go out as soon as it appears.
  EXPECT_EQ(list->pTechView()->GetCurrentStock()->stockCode().value_or(""), "600000");
  list->qzrMutilPageViewDidAppear(1);
  EXPECT_EQ(klineRequestsFor("600000"), 1u);
  // The next stock on the K-line page: the K-line chart asks for it.
  list->setStockInfo(pagerStock("600036", kPagerStockType), 0);
  EXPECT_EQ(klineRequestsFor("600036"), 1u);
  EXPECT_EQ(list->GetCurrentStock()->stockCode().value_or(""), "600036");
  // A fund with the K-line page in view: one page, the index kept, still asked for, and
  // following the refresh.
  list->setStockInfo(pagerStock("000001", kPagerFundType), 0);
  // The rebuild leaves one page, yet the index remains 1. The request and the listening therefore
  // cannot depend on the index being within the page list.
  EXPECT_EQ(list->pAyViews().size(), 1u);
  EXPECT_EQ(list->nCurrentIndex(), 1);
  EXPECT_EQ(klineRequestsFor("000001"), 1u);
  list->onSetViewRequest(true);
  EXPECT_TRUE(pagerListening(&chart()));
  // A stock without a code changes nothing and asks for nothing.
  const std::size_t before = link->count("64");
  list->setStockInfo(pagerStock("", kPagerFundType), 0);
  // Counts the requests of all codes, since a request sent with an empty code would be missed by a
  // count for one code.
  EXPECT_EQ(link->count("64"), before);
}

TEST_F(StockPagerTest, TheKLineHelpShowsOnTheFirstArrivalOnly) {
  list->setStockInfo(pagerStock("600000", kPagerStockType), 0);
  list->qzrMutilPageViewDidAppear(0);
  EXPECT_FALSE(helpShown());
  list->qzrMutilPageViewDidAppear(1);
  EXPECT_TRUE(helpShown());
  // The phone's screen mode is 640 x 1136: the tall picture.
  ASSERT_EQ(ui::Device::current().screenModeSize(), gfx::Size(640, 1136));
  auto* picture = qzrUIHelperImageView::getShareInstance()->pImageView();
  ASSERT_TRUE(picture && picture->image());
  // The picture measures 320 x 568, half of the screen mode in each direction.
  EXPECT_EQ(picture->image()->size(), gfx::Size(320, 568));
  qzrUIHelperImageView::qzrHelperViewDismiss();
  ui::EventInjector::settle(1);
  EXPECT_FALSE(helpShown());
  // Leaves the K-line page and comes back, because a repeated arrival is what must not bring the
  // help up again.
  list->qzrMutilPageViewDidAppear(2);
  list->qzrMutilPageViewDidAppear(1);
  EXPECT_FALSE(helpShown());
}

// The chart receives the answer and passes the price record on to the header for both kinds. The
// K-line head goes on for a fund only: its 12345 arrives there, while for a stock the header's
// field stays 0.
TEST_F(StockPagerTest, KLineHeaderIsFilledFromTheChartsAnswer) {
  struct Case {
    const char* name;
    int32_t type;
    bool head;  // the header takes the K-line head
  };
  for (const Case& c : {Case{"stock", kPagerStockType, false}, Case{"fund", kPagerFundType, true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    list->setStockInfo(pagerStock("000001", c.type), 0);
    list->onSetViewRequest(true);
    // A fund has the K-line as its single page, at index 0; for a stock the K-line is the second
    // page.
    list->qzrMutilPageViewDidAppear(c.type == kPagerFundType ? 0 : 1);
    auto request = link->last("64");
    ASSERT_TRUE(request);
    TNewKLineHead head{};
    head.ucDivPower = 3;
    head.ucDecimal = 2;
    head.nIncomePer10K = 12345;
    TNewPriceData record{};
    // Copies eight characters without a terminator into a record that the empty braces have
    // already zeroed.
    std::memcpy(record.sName, "FUNDNAME", 8);
    record.nNewPrice = 1234;
    record.nPreClosePrice = 1200;
    // The answer spreads its parts over three fields: the head in BinData, the price record in
    // WTAccount and the bars in Grid.
    link->answer(*request, {{"ErrorNo", "0"},
                            {"NewMarketNo", std::to_string(c.type)},
                            {"BinData", qzrFormatKLineHead("HEAD", head)},
                            {"WTAccount", qzrFormatPriceData(record)},
                            {"Grid", qzrFormatKLineGrid({{20261211, 1200, 1240, 1190, 1234, 10}})}});
    // The header is read only after the main loop has worked off what the answer queued.
    sys::MainLoop::shared().drain();
    auto header = list->pTechView()->pQuoteView();
    const int32_t price = header->priceData().nNewPrice;
    EXPECT_EQ(price, 1234);
    const int32_t income = header->techData().nIncomePer10K;  // a packed record: read by value
    EXPECT_EQ(income, c.head ? 12345 : 0);
    EXPECT_EQ(list->pTechView()->bHTFund(), c.head);
  }
}

// A sideways drag on the K-line page pages its bars; the pager stays on the K-line.
TEST_F(StockPagerTest, ASidewaysDragOnTheKLinePagesBarsNotThePager) {
  list->setStockInfo(pagerStock("600000", kPagerStockType), 0);
  list->onSetViewRequest(true);
  ui::ScrollView& pager = *list->pMutilViews()->mutilScrollView();
  // Scrolls without animation so the offset is final at once, then announces the page by hand as
  // the other tests do.
  list->pMutilViews()->scrollToView(list->pTechView().get(), false);
  list->qzrMutilPageViewDidAppear(1);
  window->layoutNow();
  const double kline = pager.contentOffset().x;
  // Arriving on the K-line page can bring up the help overlay, which would lie over the chart
  // during the drag.
  qzrUIHelperImageView::qzrHelperViewDismiss();
  ui::EventInjector::settle(1);
  auto request = link->last("64");
  ASSERT_TRUE(request);
  std::vector<QzrKLineRow> bars;
  // Supplies enough bars that some remain outside the view. Their dates just count upwards and
  // need not exist in a calendar: bar 31 gets 20250132.
  for (int32_t i = 0; i < 200; ++i) {
    bars.push_back({static_cast<uint32_t>(20250101 + i), 1200 + i, 1240 + i, 1190 + i, 1230 + i, 10});
  }
  TNewPriceData record{};
  record.nNewPrice = 1234;
  record.nPreClosePrice = 1200;
  link->answer(*request, {{"ErrorNo", "0"},
                          {"NewMarketNo", std::to_string(kPagerStockType)},
                          {"BinData", qzrFormatKLineHead("HEAD", TNewKLineHead{})},
                          {"WTAccount", qzrFormatPriceData(record)},
                          {"Grid", qzrFormatKLineGrid(bars)}});
  sys::MainLoop::shared().drain();
  window->layoutNow();
  const int64_t start = chart().TechStartIndex();
  // A start index above zero means older bars lie before the first visible one. Without them the
  // drag could not lower the index.
  ASSERT_GT(start, 0);
  // The finger moves 200 to the right, the direction in which a pager would go back to the page
  // before. The unchanged offset and page number below show that the chart took the drag.
  ASSERT_TRUE(ui::EventInjector::swipe({60, 300}, {260, 300}, 12, 0.6));
  ui::EventInjector::settle(1);
  EXPECT_EQ(pager.contentOffset().x, kline) << "still on the K-line page";
  EXPECT_EQ(list->pMutilViews()->nCurPage(), 1);
  EXPECT_LT(chart().TechStartIndex(), start) << "older bars came into view";
}

TEST_F(StockPagerTest, OwnStockButtonAddsAndRemoves) {
  auto stock = pagerStock("600000", kPagerStockType);
  auto& page = *list->pTechView();
  ASSERT_LT(qzrUserStock::IndexUserStock(stock.get()), 0);
  // Calls the page's delegate method as the header's button would. The same call adds a stock that
  // is absent and removes one that is present.
  page.qzrhqView_AddOrDelStockCode(*page.pQuoteView(), stock);
  EXPECT_GE(qzrUserStock::IndexUserStock(stock.get()), 0);
  page.qzrhqView_AddOrDelStockCode(*page.pQuoteView(), stock);
  EXPECT_LT(qzrUserStock::IndexUserStock(stock.get()), 0);
  // A null stock has to be accepted; the test asks no more than that the call returns.
  page.qzrhqView_AddOrDelStockCode(*page.pQuoteView(), nullptr);
}

TEST_F(StockPagerTest, CycleStripSwitchesOneButtonAndTheChartsCycle) {
  auto& page = *list->pTechView();
  page.setStockInfo(pagerStock("600000", kPagerStockType), 0);
  page.LoadCycleBtn();
  const auto& buttons = page.pAyBtnData();
  ASSERT_EQ(buttons.size(), 11u);
  std::vector<long> tags;
  for (const auto& b : buttons) tags.push_back(b->tag());
  // The tags follow the strip from left to right and are not sorted: 90 comes second and 8 stands
  // before 7. Code that needs a certain cycle must look for its tag and not take the position for
  // it.
  EXPECT_EQ(tags, (std::vector<long>{0, 90, 1, 2, 3, 4, 5, 6, 8, 7, 200}));
  // Buttons are 60 wide and repeat every 64 after a margin of 4, so the fourth starts at 196.
  EXPECT_EQ(buttons[3]->frame().origin.x, 4 + 64 * 3);
  EXPECT_EQ(buttons[3]->frame().size.width, 60);
  // Eleven steps of 64 and a closing margin of 4 make 708.
  EXPECT_EQ(page.pScrollView()->contentSize().width, 64 * 11 + 4);
  // Returns the tags of all checked buttons in strip order, so a button left checked by mistake
  // shows up as an extra entry.
  auto checked = [&] {
    std::vector<long> on;
    for (const auto& b : buttons)
      if (b->checked()) on.push_back(b->tag());
    return on;
  };
  EXPECT_EQ(checked(), std::vector<long>{0});
  // The handler is called directly with the button. It has to uncheck tag 0, check tag 1 and give
  // the chart the tag as its cycle.
  page.OnClick(buttons[2].get());  // 5 minutes
  EXPECT_EQ(checked(), std::vector<long>{1});
  EXPECT_EQ(chart().KLineCycleStyle(), 1);
  // Ex-rights keeps every button as it is.
  buttons[10]->setChecked(true);
  page.OnClick(buttons[10].get());
  EXPECT_EQ(checked(), (std::vector<long>{1, 200}));
}

}  // namespace
