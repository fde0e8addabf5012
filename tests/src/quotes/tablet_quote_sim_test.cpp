// The tablet quote page against qzr-sim in-process on the real quote link: a menu entry lists
// a ranking, a row opens the detail panel whose trend chart feeds the price panel, the K-line
// switch, the three right-column tabs and the bottom pane's fund-flow chart and large orders
// load, the news list is asked for the stock, previous and next step through the list, and a
// K-line bar's history day opens in a pop-over; the quotes tab without a pending menu opens
// on a market list with its sort arrow. The market menu is the tablet bundle's.
// Pictures of each view go to QZR_UI_SAMPLE_DIR when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_tech_obj.h"
#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_pane.h"
#include "charts/qzr_quote_text.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/ui/control.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/segmented_control.h"
#include "quotes/qzr_info_panels.h"
#include "quotes/qzr_ui_his_trend_view_controller.h"
#include "quotes/qzr_ui_report_view_controller.h"
#include "quotes/qzr_user_stock.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"

namespace {

using TabletPage = QZRUIReportViewController;
using qzrtest::pumpUntil;

// The news list, recording the stocks it is asked for (the web library is not linked here).
class TabletSimNewsList : public qzrHqBaseView, public qzrInfoListPanel {
public:
  std::string className() const override { return kQzrInfoListClass; }
  void setHsString(std::string id) override { hsString_ = std::move(id); }
  const std::string& hsString() const override { return hsString_; }
  void setNCellRow(int64_t) override {}
  void setNsBackImage(std::string) override {}
  void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) override {
    if (request && stock) asked.push_back(hsString_ + "|" + stock->stockCode().value_or(""));
  }
  void setInfoListOwner(std::weak_ptr<qzrInfoListOwner>) override {}
  void scrollToFirstRow() override {}
  std::string hsString_;
  std::vector<std::string> asked;
};

class TabletQuoteSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    useDevice(true);
    sys::ClassRegistry::shared().add(
        kQzrInfoListClass, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<TabletSimNewsList>()); },
        "qzrHqBaseView");
    auto menu = sys::readPlist(sys::Resources::root() / "WKVN_iphone.bundle" / "ipad" / "plist" / "qzrMarketMenu.plist");
    auto path = qzrDocumentPlistPath("qzrMarketMenu", true);
    ASSERT_TRUE(menu && path && sys::writePlist(*path, *menu));
    QZRCSystermConfig::getShareClass()->setStrMainTitle("行情");
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    if (auto nav = tab(kQzrTabQuotes)) nav->popToRootViewControllerAnimated(false);
    page.reset();
    stopSimulator();
    sys::ClassRegistry::shared().remove(kQzrInfoListClass);
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
  }

  // The titles of the list's scrolling columns as shown.
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> texts;
    for (const auto& title : page->pReportGrid()->reportView()->ayGridTitle().titles) texts.push_back(title->text);
    return texts;
  }
  void openPage(const std::string& menuId) {
    page = std::make_shared<TabletPage>();
    page->setNPageType(4);
    page->setPStrMenID(menuId);
    root_->bar->setSelectedIndex(1);
    qzrmsg::didSelectNavController(kQzrTabQuotes);
    tab(kQzrTabQuotes)->pushViewController(page, false);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
  }
  std::vector<std::string> shownCodes() const {
    std::vector<std::string> codes;
    for (const auto& row : page->pReportGrid()->reportView()->ayData()) codes.push_back(row->back()->text);
    return codes;
  }
  std::vector<std::string> ranking(int market, int64_t field, bool descending, std::size_t n) {
    auto rows = sim::simMarketListRows(market, simulator.market().now());
    sim::simSortListRows(rows, field, descending);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < rows.size() && i < n; ++i) codes.push_back(rows[i].code);
    return codes;
  }
  // A security chosen for the page, as the search pop-over hands it over.
  void showSecurity(const char* code, int32_t type) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    page->OnSelectHQData(stock);
    ui::EventInjector::settle(0.5);
  }
  // A row tapped in the list.
  void choose(std::size_t row) { page->pReportGrid()->reportView()->setSelectRow(static_cast<int64_t>(row)); }
  void tapSegment(long index) {
    auto* tabs = page->pStockDetailView()->segmentControl();
    tabs->setSelectedSegmentIndex(index);
    tabs->sendActionsForControlEvents(ui::ControlEventValueChanged);
  }
  void picture(const std::string& name) {
    window_->setBackgroundColor(gfx::Color::black());
    window_->layoutNow();
    auto shot = ui::Renderer::renderWindow(*window_);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / (name + ".png"));
  }

  std::shared_ptr<TabletPage> page;
};

TEST_F(TabletQuoteSimTest, TheQuotesTabOpensOnAMarketListSortedByChangeWithItsArrow) {
  // The tab's default entry "302" is not in the shipped menu: the first market list, 上证A股
  // with the default order "18" (field 9, descending on this page), is shown instead.
  openPage("");
  ASSERT_TRUE(pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 5; }));
  EXPECT_EQ(page->nsTitle(), "上证A股");
  EXPECT_EQ(page->pReportGrid()->reqAction(), "20192");
  const std::size_t shown = page->pReportGrid()->reportView()->ayData().size();
  EXPECT_EQ(shownCodes(), ranking(4353, 9, true, shown));
  const std::vector<std::string> titles = shownTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "涨幅↓"), 1) << "the change column is the sorted one";
  picture("tablet_quote_tab_default_sort");
}

TEST_F(TabletQuoteSimTest, ARankingAStockItsViewsAndItsHistoryDay) {
  // 跌幅排名: market 4097, sort code 18 (field 9, direction "1").
  openPage("14");
  ASSERT_TRUE(pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 5; }));
  const std::size_t shown = page->pReportGrid()->reportView()->ayData().size();
  EXPECT_EQ(shownCodes(), ranking(4097, 9, true, shown));
  EXPECT_EQ(page->nsTitle(), "跌幅排名");
  picture("tablet_quote_page_list");

  // A row: the detail state, the trend chart loaded and the price panel fed from it.
  const std::string first = shownCodes()[0];
  choose(0);
  ui::EventInjector::settle(0.5);
  ASSERT_EQ(page->nCurTranseType(), 1);
  QZRUIStockDetailView& panel = *page->pStockDetailView();
  EXPECT_EQ(panel.nsStockCode(), first);
  ASSERT_TRUE(pumpUntil([&] {
    return !panel.m_pTrendView()->ayTrendValues().empty() && panel.m_pRightView()->priceData().nPreClosePrice != 0;
  }));
  auto* news = dynamic_cast<TabletSimNewsList*>(panel.m_pBottomView()->pInfoView());
  ASSERT_TRUE(news);
  EXPECT_EQ(news->asked, (std::vector<std::string>{"000|" + first}));
  picture("tablet_quote_page_trend");

  // The right column's tabs.
  tapSegment(1);
  ASSERT_TRUE(pumpUntil([&] { return !panel.m_pDetailView()->ayDetailData().empty(); }));
  picture("tablet_quote_page_ticks");
  tapSegment(2);
  ASSERT_TRUE(pumpUntil([&] { return !panel.pFinanceView()->finaceInView()->ayData().empty(); }));
  picture("tablet_quote_page_finance");
  tapSegment(0);
  EXPECT_FALSE(panel.m_pRightView()->isHidden());

  // The bottom pane: fund flows, then large orders.
  QZRUIBottomSetView& pane = *panel.m_pBottomView();
  ASSERT_EQ(pane.buttons().size(), 3u);
  pane.buttons()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(pane.pFundFlowsView());
  ASSERT_TRUE(pumpUntil([&] { return !pane.pFundFlowsView()->ayFundFlowsValues().empty(); }));
  EXPECT_EQ(pane.pFundFlowsView()->nMaxCount(), panel.m_pTrendView()->nMaxCount());
  picture("tablet_quote_page_fundflows");
  pane.buttons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(pane.pLargeView());
  ASSERT_TRUE(pumpUntil([&] { return !pane.pLargeView()->ayGridData().empty(); }));
  picture("tablet_quote_page_large_orders");

  // The K-line chart.
  panel.pBtnKLine()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(pumpUntil([&] { return !panel.m_pTechView()->ayTechValue().empty(); }));
  picture("tablet_quote_page_kline");

  // Next and previous through the list.
  const std::string second = shownCodes()[1];
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(panel.nsStockCode(), second);
  EXPECT_EQ(page->qzrTitleView()->nsStockCode(), second);
  ASSERT_TRUE(pumpUntil([&] {
    auto stock = panel.m_pTechView()->GetCurrentStock();
    return stock && stock->stockCode() == second && !panel.m_pTechView()->ayTechValue().empty();
  }));
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(panel.nsStockCode(), first);

  // A K-line bar's "分时": the history day in a pop-over over the page.
  ASSERT_TRUE(pumpUntil([&] {
    auto stock = panel.m_pTechView()->GetCurrentStock();
    return stock && stock->stockCode() == first && !panel.m_pTechView()->ayTechValue().empty();
  }));
  const auto& bars = panel.m_pTechView()->ayTechValue();
  const std::string day = std::to_string(bars[bars.size() - 2].ulTime);
  panel.qzrhqView_RequestHisTrend(*panel.m_pTechView(), panel.m_pTechView()->GetCurrentStock(), day);
  window_->layoutNow();
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIHisTrendViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(shownOf(*pages[0]), hubtest::Shown::Popover);
  EXPECT_EQ(pages[0]->nsHisDate(), day);
  EXPECT_EQ(pages[0]->qzrdelegate().get(), panel.m_pTechView());
  ASSERT_TRUE(pumpUntil([&] { return !pages[0]->pHisTrendView()->ayTrendValues().empty(); }));
  picture("tablet_quote_page_history_day");
  pages[0]->PopViewControllerDismiss();
  if (auto* top = tab(kQzrTabQuotes)->topViewController()) qzrmsg::popoverDismiss(*top);
  sys::MainLoop::shared().drain();

  // Back to the list.
  page->OnBtnFullScreen(nullptr);
  ui::EventInjector::settle(0.5);
  EXPECT_EQ(page->nCurTranseType(), 0);
  EXPECT_TRUE(panel.isHidden());
}

// A fund's page: the price panel holds the fund's trading quote, which stands by its net value
// (a money fund's at its unit value), draws no futures rows (159915 is of the 0x4600 group),
// and keeps that quote on the K-line, whose answer carries the net values in their own
// scale; a stock's K-line answer feeds the panel as its trend's does.
TEST_F(TabletQuoteSimTest, AFundsPanelKeepsItsTradingQuoteBesideItsNetValues) {
  openPage("14");
  ASSERT_TRUE(pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 5; }));
  auto shownOn = [&](qzrHqBaseView& view, const char* code) {
    auto stock = view.GetCurrentStock();
    return stock && stock->stockCode() == std::string(code);
  };
  const struct {
    const char* code;
    int32_t type;
    bool money;
  } funds[] = {{"510050", 113, false}, {"159915", 0x4601, false}, {"519888", 116, true}};
  for (const auto& fund : funds) {
    SCOPED_TRACE(fund.code);
    showSecurity(fund.code, fund.type);
    QZRUIStockDetailView& panel = *page->pStockDetailView();
    if (panel.m_pTrendView()->isHidden()) panel.OnKLine();
    ASSERT_TRUE(pumpUntil([&] {
      return shownOn(*panel.m_pTrendView(), fund.code) && !panel.m_pTrendView()->ayTrendValues().empty() &&
             panel.m_pRightView()->priceData().nPreClosePrice != 0;
    }));
    const TNewPriceData trading = panel.m_pRightView()->priceData();
    EXPECT_EQ(trading.ucDecimal, 3);
    gfx::RecordingContext drawn;
    panel.m_pRightView()->drawRect(drawn, panel.m_pRightView()->bounds());
    std::vector<std::string> texts;
    for (const gfx::DrawOp& op : drawn.ops(gfx::DrawOp::Kind::Text)) {
      EXPECT_NE(op.text, "前结");
      EXPECT_NE(op.text, "持仓");
      texts.push_back(op.text);
    }
    // 报价 shows the fund's day under its price: each label with its figure beside it.
    const struct {
      const char* label;
      int32_t value;
    } figures[] = {{"昨收", trading.nPreClosePrice}, {"开盘", trading.nOpenPrice},
                   {"最高", trading.nHighPrice},     {"最低", trading.nLowPrice}};
    for (const auto& figure : figures) {
      const auto at = std::find(texts.begin(), texts.end(), figure.label);
      ASSERT_TRUE(at != texts.end() && at + 1 != texts.end()) << figure.label;
      EXPECT_EQ(*(at + 1), qzrPriceString(figure.value, 0, 3, 1000)) << figure.label;
    }
    panel.OnKLine();
    ASSERT_TRUE(pumpUntil([&] { return shownOn(*panel.m_pTechView(), fund.code) && !panel.m_pTechView()->ayTechValue().empty(); }));
    const int32_t netValue = panel.m_pTechView()->ayTechValue().back().nClosePrice;  // ten-thousandths
    if (fund.money) {
      EXPECT_EQ(trading.nNewPrice, 1000);
    } else {
      EXPECT_NEAR(trading.nNewPrice * 10, netValue, netValue / 100) << "within 1% of the day's net value at 10:45";
    }
    EXPECT_EQ(std::memcmp(&panel.m_pRightView()->priceData(), &trading, sizeof trading), 0);
    picture(std::string("tablet_quote_page_fund_") + fund.code);
    panel.OnKLine();
  }
  // A stock's K-line record goes to the panel.
  showSecurity("600000", 4353);
  QZRUIStockDetailView& panel = *page->pStockDetailView();
  panel.OnKLine();
  ASSERT_TRUE(pumpUntil([&] { return shownOn(*panel.m_pTechView(), "600000") && !panel.m_pTechView()->ayTechValue().empty(); }));
  ASSERT_TRUE(pumpUntil([&] {
    return std::memcmp(&panel.m_pRightView()->priceData(), panel.m_pTechView()->GetNewPriceData(), sizeof(TNewPriceData)) == 0;
  }));
}

// 688001's day K-line on the tablet, as a customer sees it: the price axis spans every bar and
// every average shown, each drawn whole inside the price pane (its MA120, the lowest in view,
// stands clear of the pane's bottom); a tap on the zoom-out button's bars shows the cursor with
// its red 分时 box, and the zoom-out button steps aside while the box is shown, so the box is
// seen whole and a tap there opens that day.
TEST_F(TabletQuoteSimTest, TheKLineSpansItsAveragesAndItsHistoryBoxStandsClear) {
  openPage("14");
  ASSERT_TRUE(pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 5; }));
  showSecurity("688001", 1);
  QZRUIStockDetailView& panel = *page->pStockDetailView();
  if (panel.m_pTechView()->isHidden()) panel.OnKLine();
  qzrTechView& chart = *panel.m_pTechView();
  ASSERT_TRUE(pumpUntil([&] {
    auto stock = chart.GetCurrentStock();
    return stock && stock->stockCode() == std::string("688001") && !chart.ayTechValue().empty();
  }));
  qzrtest::settle();
  picture("tablet_quote_page_kline_688001");
  const qzrTechObj& pane = *chart.TechObjPKLine();
  const gfx::Rect draw = pane.getDrawRect();
  const auto inside = [&](int64_t value) {
    const double y = pane.ValueToVertPos(draw, value);
    return y >= draw.minY() + kQzrKLineStrokeRoom - 1e-6 && y <= draw.maxY() - kQzrKLineStrokeRoom + 1e-6;
  };
  ASSERT_GE(pane.ayParamsValue().size(), 5u);
  int64_t lowestAverage = INT64_MAX;
  for (int32_t i = 0; i < pane.KLineCount(); ++i) {
    const qzrTechValue& bar = chart.ayTechValue()[static_cast<std::size_t>(pane.KLineStart() + i)];
    EXPECT_TRUE(inside(bar.nHighPrice) && inside(bar.nLowPrice)) << bar.ulTime;
    for (std::size_t k = 0; k < 5; ++k) {
      const int64_t v = pane.ayParamsValue()[k][static_cast<std::size_t>(pane.KLineStart() + i)];
      if (v == tech::kNoValue) continue;
      EXPECT_TRUE(inside(v)) << "MA line " << k << " at " << bar.ulTime;
      lowestAverage = std::min(lowestAverage, v);
    }
  }
  EXPECT_LE(pane.MinValue(), lowestAverage);

  // The cursor, by a tap on the bars under the zoom-out button.
  const gfx::Rect zoomOut = chart.btnZoomOut()->frame();
  const auto onScreen = [&](gfx::Point p) { return window_->convertToScreen(chart.convertPointTo(p, nullptr)); };
  ASSERT_TRUE(ui::EventInjector::tapPoint(onScreen({zoomOut.midX(), draw.midY()})));
  window_->layoutNow();
  picture("tablet_quote_page_kline_688001_cursor");
  ASSERT_TRUE(chart.TechCursorDraw());
  const gfx::Rect his = chart.rcHisTrend();
  ASSERT_FALSE(his.isNull());
  EXPECT_TRUE(his.intersects(zoomOut)) << "the box reaches the zoom-out button";
  EXPECT_TRUE(chart.btnZoomOut()->isHidden());
  EXPECT_FALSE(chart.btnZoomIn()->isHidden());
}

// A security opened while the K-line is shown never shows the figures of the one before it:
// a fund, whose K-line answer carries net values and so cannot feed the panel, has the panel
// ask its own quote (519888 at its unit value after 恒指期货2612); a share opened after it is
// fed by its K-line again (the control).
TEST_F(TabletQuoteSimTest, ASecurityOpenedOnTheKLineNeverShowsTheFiguresOfTheOneBefore) {
  openPage("14");
  ASSERT_TRUE(pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 5; }));
  auto shownTexts = [&](QZRUIStockDetailView& panel) {
    gfx::RecordingContext drawn;
    panel.m_pRightView()->drawRect(drawn, panel.m_pRightView()->bounds());
    std::vector<std::string> texts;
    for (const gfx::DrawOp& op : drawn.ops(gfx::DrawOp::Kind::Text)) texts.push_back(op.text);
    return texts;
  };
  showSecurity("HSI2612", 0x5F41);
  QZRUIStockDetailView& panel = *page->pStockDetailView();
  if (panel.m_pTechView()->isHidden()) panel.OnKLine();
  ASSERT_TRUE(pumpUntil([&] {
    return std::memcmp(&panel.m_pRightView()->priceData(), panel.m_pTechView()->GetNewPriceData(), sizeof(TNewPriceData)) == 0 &&
           panel.m_pRightView()->priceData().nNewPrice != 0;
  }));
  const TNewPriceData futures = panel.m_pRightView()->priceData();
  const std::string futuresLast = qzrPriceString(futures.nNewPrice, 0, futures.ucDecimal, 1000);

  showSecurity("519888", 116);
  ASSERT_FALSE(panel.m_pTechView()->isHidden()) << "the K-line stays shown";
  const std::vector<std::string> first = shownTexts(panel);
  EXPECT_TRUE(std::find(first.begin(), first.end(), futuresLast) == first.end())
      << "the futures' last price " << futuresLast << " beside the fund";
  ASSERT_TRUE(pumpUntil([&] { return panel.m_pRightView()->priceData().nNewPrice == 1000; }))
      << "the fund's own quote: its unit value";
  EXPECT_EQ(panel.m_pRightView()->priceData().ucDecimal, 3);
  const std::vector<std::string> shown = shownTexts(panel);
  EXPECT_TRUE(std::find(shown.begin(), shown.end(), "1.000") != shown.end());
  EXPECT_TRUE(std::find(shown.begin(), shown.end(), futuresLast) == shown.end()) << futuresLast;

  showSecurity("600000", 4353);
  ASSERT_TRUE(pumpUntil([&] {
    auto stock = panel.m_pTechView()->GetCurrentStock();
    return stock && stock->stockCode() == std::string("600000") && panel.m_pRightView()->priceData().nNewPrice != 0 &&
           std::memcmp(&panel.m_pRightView()->priceData(), panel.m_pTechView()->GetNewPriceData(), sizeof(TNewPriceData)) == 0;
  }));
  EXPECT_EQ(panel.m_pRightView()->priceData().ucDecimal, 2);
}

}  // namespace
