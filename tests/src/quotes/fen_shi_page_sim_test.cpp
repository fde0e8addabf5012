// The phone stock pages against qzr-sim in-process on the real quote link, on the virtual
// clock, as a user goes: a stock opened from a ranking list, the detail pager swiped through
// its three pages, the list's next stock, a K-line bar's "分时" opening that day's intraday
// page and a day stepped back, the phone turned sideways and upright again; and a fund's
// single K-line page. Pictures of each step go to QZR_UI_SAMPLE_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_tech_view.h"
#include "chart_views/qzr_trend_view.h"
#include "core/qzr_helper_image_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_paging_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"
#include "quotes/qzr_ui_his_trend_view_controller.h"
#include "quotes/qzr_ui_hq_hori_view_controller_iphone.h"
#include "quotes/qzr_ui_report_view_controller_iphone.h"
#include "quotes/qzr_ui_stock_view.h"
#include "quotes/qzr_ui_tech_view_iphone.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;
using Detail = qzrUIFenShiViewController_iphone;

class FenShiSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    qzrmsg::didSelectNavController(kQzrTabQuotes);
  }
  void TearDown() override {
    ui::Device::current().setOrientation(ui::InterfaceOrientation::Portrait);
    qzrUIHelperImageView::qzrHelperViewDismiss();
    ui::EventInjector::settle(1);
    tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
    stopSimulator();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
  }
  template <class T>
  std::shared_ptr<T> top() {
    auto nav = current();
    return nav && !nav->viewControllers().empty() ? std::dynamic_pointer_cast<T>(nav->viewControllers().back())
                                                  : nullptr;
  }
  static std::string codeOf(const std::shared_ptr<qzrStockInfo>& stock) {
    return stock ? stock->stockCode().value_or("") : "<nil>";
  }
  // A ranking of Shanghai A shares, as the list page shows it.
  std::shared_ptr<qzrUIReportViewController_iphone> openRanking() {
    auto page = std::make_shared<qzrUIReportViewController_iphone>();
    page->setNsReqAction("20192");
    page->setNsReqParam(std::string("4353"));
    current()->pushViewController(page, false);
    window_->layoutNow();
    if (!pumpUntil([&] { return page->pReportGrid()->reportView()->ayData().size() >= 3; })) return nullptr;
    return page;
  }
  std::string rowCode(qzrUIReportViewController_iphone& page, std::size_t row) {
    return page.pReportGrid()->reportView()->ayData().at(row)->back()->text;
  }
  // A swipe to the left across the pager, come to rest on the next page.
  void swipeToNextPage(Detail& page) {
    ui::ScrollView& scroll = *page.pStockView()->pMutilViews()->mutilScrollView();
    const gfx::Point at = scroll.contentOffset();
    ui::EventInjector::dragScrollView(scroll, {at.x + scroll.bounds().size.width, at.y});
    ui::EventInjector::settle(1);
  }
  void writePicture(const std::string& name) {
    window_->layoutNow();
    auto shot = ui::Renderer::renderScreen();
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / (name + ".png"));
  }

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(FenShiSimTest, AStockFromARankingThroughItsPagesDaysAndRotation) {
  auto ranking = openRanking();
  ASSERT_TRUE(ranking);
  const std::string first = rowCode(*ranking, 0), second = rowCode(*ranking, 1);
  // The user taps the first row: the detail page opens with the list.
  auto* list = ranking->pReportGrid();
  list->setCurrentIndex(0);  // the touch selects the row
  list->qzrGridView_didSelectRowAtIndex(list->reportView(), 0, 1, list->reportView()->ayData().at(0).get());
  window_->layoutNow();
  auto page = top<Detail>();
  ASSERT_TRUE(page);
  EXPECT_EQ(codeOf(page->pStockInfo()), first);
  EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::ListView);
  auto pager = page->pStockView();
  ASSERT_EQ(pager->pAyViews().size(), 3u);
  // The intraday page fills its header from the simulator's answer.
  auto trend = pager->pTrendView();
  ASSERT_TRUE(pumpUntil([&] { return trend->pTrendView()->GetNewPriceData()->nNewPrice != 0; }));
  EXPECT_EQ(pager->nCurrentIndex(), 0);
  writePicture("fen_shi_page_intraday_phone");

  // Swiped to the K-line page: its chart asks and its header shows the record.
  swipeToNextPage(*page);
  ASSERT_EQ(pager->nCurrentIndex(), 1);
  auto chart = pager->pTechView()->pTechView();
  ASSERT_TRUE(pumpUntil([&] { return !chart->ayTechValue().empty(); }));
  EXPECT_EQ(codeOf(chart->GetCurrentStock()), first);
  const int32_t headerPrice = pager->pTechView()->pQuoteView()->priceData().nNewPrice;
  EXPECT_NE(headerPrice, 0);
  qzrUIHelperImageView::qzrHelperViewDismiss();
  ui::EventInjector::settle(1);
  writePicture("fen_shi_page_kline_phone");

  // Swiped on to the information page, and round to the intraday page again.
  swipeToNextPage(*page);
  ASSERT_EQ(pager->nCurrentIndex(), 2);
  ui::EventInjector::settle(1);
  writePicture("fen_shi_page_info_phone");
  swipeToNextPage(*page);
  ASSERT_EQ(pager->nCurrentIndex(), 0);
  swipeToNextPage(*page);
  ASSERT_EQ(pager->nCurrentIndex(), 1);

  // The title bar's next arrow: the list's second stock, on the K-line page.
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(codeOf(page->pStockInfo()), second);
  ASSERT_TRUE(pumpUntil([&] { return codeOf(chart->GetCurrentStock()) == second && !chart->ayTechValue().empty(); }));

  // A bar under the cursor, then its "分时" box: the history page of that day.
  const gfx::Rect c = chart->convertRectTo(chart->bounds(), nullptr);
  ASSERT_TRUE(ui::EventInjector::tapPoint({c.origin.x + c.size.width * 0.6, c.origin.y + c.size.height * 0.3}));
  window_->layoutNow();
  ui::Renderer::renderScreen();  // the chart lays out its "分时" box while drawing
  ASSERT_TRUE(chart->TechCursorDraw());
  const int64_t bar = chart->TechCurIndex();
  const std::string day = std::to_string(chart->ayTechValue().at(static_cast<std::size_t>(bar)).ulTime);
  const gfx::Rect box = chart->rcHisTrend();
  ASSERT_FALSE(box.isEmpty());
  ASSERT_TRUE(ui::EventInjector::tapPoint(chart->convertPointTo(box.center(), nullptr)));
  ui::EventInjector::settle(0.5);
  auto his = top<qzrUIHisTrendViewController>();
  ASSERT_TRUE(his);
  EXPECT_EQ(his->qzrdelegate(), chart);
  EXPECT_EQ(his->nsHisDate(), day);
  ASSERT_TRUE(pumpUntil([&] { return his->pHisTrendView()->GetNewPriceData()->nNewPrice != 0; }));
  writePicture("his_trend_page_from_kline_phone");
  // "前一日": the bar before.
  auto* previous = dynamic_cast<ui::Button*>(his->view()->viewWithTag(qzrUIHisTrendViewController::kTagPreviousDay));
  ASSERT_TRUE(previous);
  previous->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(his->nsHisDate(), std::to_string(chart->ayTechValue().at(static_cast<std::size_t>(bar - 1)).ulTime));
  EXPECT_FALSE(chart->bRequest());
  his.reset();
  current()->popViewControllerAnimated(false);
  ui::EventInjector::settle(0.5);
  EXPECT_TRUE(chart->bRequest());
  ASSERT_EQ(top<Detail>(), page);

  // Sideways: the landscape chart of the same stock; upright again: back on the detail page.
  ASSERT_TRUE(ui::EventInjector::rotate(ui::InterfaceOrientation::LandscapeRight));
  ui::EventInjector::settle(0.5);
  auto hori = top<qzrUIHQHoriViewController_iphone>();
  ASSERT_TRUE(hori);
  EXPECT_EQ(codeOf(hori->pStockInfo()), second);
  ASSERT_TRUE(pumpUntil([&] { return !hori->techView()->ayTechValue().empty(); }));
  writePicture("hq_hori_page_sim_phone");
  hori->OnBtnNextStock(nullptr);
  EXPECT_EQ(codeOf(hori->pStockInfo()), rowCode(*ranking, 2));
  hori.reset();
  ASSERT_TRUE(ui::EventInjector::rotate(ui::InterfaceOrientation::Portrait));
  ui::EventInjector::settle(0.5);
  EXPECT_EQ(top<Detail>(), page);
  EXPECT_EQ(page->view()->frame().size.width, 320);
  writePicture("fen_shi_page_back_upright_phone");
}

TEST_F(FenShiSimTest, AFundShowsItsKLinePageAlone) {
  auto fund = qzrStockInfo::create();
  fund->setStockCode(std::string("510050"));
  fund->setStockName(std::string("上证五十基金"));
  fund->setStockType(113);
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(fund), sys::Param());
  window_->layoutNow();
  auto page = top<Detail>();
  ASSERT_TRUE(page);
  auto pager = page->pStockView();
  ASSERT_EQ(pager->pAyViews().size(), 1u);
  EXPECT_TRUE(pager->isTechView());
  auto tech = pager->pTechView();
  ASSERT_TRUE(pumpUntil([&] { return !tech->pTechView()->ayTechValue().empty(); }));
  EXPECT_TRUE(tech->bHTFund());
  ASSERT_TRUE(pumpUntil([&] { return tech->pQuoteView()->techData().nIncomePer10K != 0 ||
                                     tech->pQuoteView()->priceData().nNewPrice != 0; }));
  qzrUIHelperImageView::qzrHelperViewDismiss();
  ui::EventInjector::settle(1);
  writePicture("fen_shi_page_fund_phone");
}

}  // namespace
