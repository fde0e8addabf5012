// The history-day page opened through the hub (3400 / 12053) by a K-line chart: its title,
// day stepping through the chart that opened it, the chart's refresh paused while the page
// is open, the tool-bar tags it takes, and a chart that went away first. Pictures of the
// page go to QZR_UI_SAMPLE_DIR when it is set.
#include "quotes/qzr_ui_his_trend_view_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_his_trend_view.h"
#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_tech_setting.h"
#include "charts/qzr_tech_value.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "support/comm/quote_link_double.h"

namespace {

class HisTrendPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
    savedTimer_ = qzrTechSetting::getInstance().nRequestTimer();
    qzrTechSetting::getInstance().setNRequestTimer(5);
  }
  void TearDown() override {
    qzrTechSetting::getInstance().setNRequestTimer(savedTimer_);
    link_.reset();
    HubTest::TearDown();
    metrics_.reset();
  }

  // A K-line chart of stock 600000 "ABC" with daily bars 20141008, 20141009, 20141010, the
  // cursor on the given bar.
  static std::shared_ptr<qzrTechView> chart(int64_t cursor) {
    auto view = qzrTechView::create(gfx::Rect(0, 0, 320, 300));
    std::vector<qzrTechValue> bars;
    for (uint32_t day : {20141008u, 20141009u, 20141010u}) {
      qzrTechValue bar;
      bar.ulTime = day;
      bar.nOpenPrice = bar.nHighPrice = bar.nLowPrice = bar.nClosePrice = 10000;
      bars.push_back(bar);
    }
    view->setAyTechValue(bars);
    view->setTechCurIndex(cursor);
    view->setPStockInfo(stockABC());
    return view;
  }
  static std::shared_ptr<qzrStockInfo> stockABC() {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(std::string("600000"));
    stock->setStockName(std::string("ABC"));
    stock->setStockType(4353);
    return stock;
  }
  // Hub 3400 as the detail page sends it: the stock's dictionary, the date when there is one,
  // and the chart as lParam.
  std::shared_ptr<qzrUIHisTrendViewController> open(const std::shared_ptr<qzrTechView>& chartView,
                                                    const std::optional<std::string>& date, int64_t msg = 3400) {
    sys::Value dict{{"qzrStock", stockABC()->GetStockDict()}};
    if (date) dict["qzrHisDate"] = *date;
    QZRUIBaseVCMsg::OnMsg(msg, sys::Param::dictionary(dict), sys::Param(chartView));
    settle();
    auto pages = shownPagesOf<qzrUIHisTrendViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  static void tapTag(qzrUIHisTrendViewController& page, long tag) {
    ui::Button button(ui::ButtonType::Custom, gfx::Rect());
    button.setTag(tag);
    page.OnToolbarMenuClick(&button);
  }
  // The day the page's chart asked for last ("" for a request without a day).
  std::string lastRequestedDay() const {
    auto request = link_->last("20109");
    return request ? request->field("BeginDate") : "<none>";
  }
  std::string title(qzrUIHisTrendViewController& page) const {
    auto bar = page.qzrTitleView();
    return bar ? bar->nsTitle() : "<no title bar>";
  }
  void render(const std::string& file) {
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  int32_t savedTimer_ = 5;
};

TEST_F(HisTrendPageTest, HubOpensThePageWithItsChartDateAndTitle) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    auto kline = chart(2);
    auto page = open(kline, "20141010");
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
    if (pad) {
      EXPECT_EQ(popoverSize(*page), gfx::Size(500, 600));
    }
    EXPECT_EQ(page->qzrdelegate(), kline);
    EXPECT_EQ(page->nsHisDate(), "20141010");
    EXPECT_EQ(title(*page), "20141010 ABC 600000");
    ASSERT_TRUE(page->pStockInfo());
    EXPECT_EQ(page->pStockInfo()->stockCode().value_or(""), "600000");
    // The day's chart under the title bar, 44 points above the bottom, asking for that day.
    ASSERT_TRUE(page->pHisTrendView());
    EXPECT_EQ(page->pHisTrendView()->frame().origin.y, page->titleBarBottom());
    EXPECT_EQ(lastRequestedDay(), "20141010");
    auto bar = page->qzrTitleView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->nType(), pad ? 4096 : 1);
    render(std::string("his_trend_page_") + (pad ? "tablet" : "phone") + ".png");
  }
}

TEST_F(HisTrendPageTest, TitleWithoutStockAndOtherWordsShowNothing) {
  // A word that is not a dictionary opens nothing.
  for (const sys::Param& w : {sys::Param(), sys::Param("20141010"), sys::Param(int64_t{3})}) {
    QZRUIBaseVCMsg::OnMsg(3400, w, sys::Param());
    settle();
    EXPECT_TRUE(shownPagesOf<qzrUIHisTrendViewController>().empty()) << hubtest::describeParam(w);
  }
  // A dictionary without a stock: the default title, and nothing requested.
  QZRUIBaseVCMsg::OnMsg(12053, sys::Param::dictionary(sys::Value{{"qzrHisDate", "20141010"}}), sys::Param());
  settle();
  auto pages = shownPagesOf<qzrUIHisTrendViewController>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(title(*pages[0]), "历史分时");
  EXPECT_FALSE(pages[0]->qzrdelegate());
  // No delegate: the day buttons do nothing.
  tapTag(*pages[0], qzrUIHisTrendViewController::kTagNextDay);
  EXPECT_EQ(pages[0]->nsHisDate(), "20141010");
  EXPECT_TRUE(link_->sentOf("20109").empty());
}

TEST_F(HisTrendPageTest, DaysStepThroughTheChartsBars) {
  struct Case {
    const char* name;
    int64_t cursor;
    std::vector<long> tags;
    const char* day;  // the day shown after the taps
    const char* title;
  };
  const std::vector<Case> cases = {
      {"previous at the first bar keeps the first bar", 0, {6809, 6809}, "20141008", "20141008 ABC 600000"},
      {"previous from the last bar", 2, {6809}, "20141009", "20141009 ABC 600000"},
      {"next from the first bar", 0, {6810}, "20141009", "20141009 ABC 600000"},
      {"next past the last bar asks without a day", 2, {6810}, "", " ABC 600000"},
      {"other tags are ignored", 1, {3599, 3310, 6807, 1234}, "20141009", "20141009 ABC 600000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(false);
    auto kline = chart(c.cursor);
    auto page = open(kline, "20141009");
    ASSERT_TRUE(page);
    auto nav = current();
    const std::size_t depth = nav->viewControllers().size();
    for (long tag : c.tags) tapTag(*page, tag);
    EXPECT_EQ(page->nsHisDate(), c.day);
    EXPECT_EQ(title(*page), c.title);
    EXPECT_EQ(lastRequestedDay(), c.day);
    // Still on top: the back tag went nowhere, and no "more" panel opened.
    EXPECT_EQ(nav->viewControllers().size(), depth);
    EXPECT_FALSE(page->view()->viewWithTag(kQzrTagMorePanel));
  }
}

TEST_F(HisTrendPageTest, ChartSwipeAndPhoneBottomBarStepDays) {
  auto kline = chart(1);
  auto page = open(kline, "20141009");
  ASSERT_TRUE(page);
  // The chart's own swipe reaches the page as its owner.
  page->pHisTrendView()->qzrdelegate()->qzrUIHisTrendChanged(0);
  EXPECT_EQ(page->nsHisDate(), "20141008");
  // The phone's bottom bar holds the two day buttons.
  auto* next = dynamic_cast<ui::Button*>(page->view()->viewWithTag(qzrUIHisTrendViewController::kTagNextDay));
  ASSERT_TRUE(next);
  next->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(page->nsHisDate(), "20141009");
  ASSERT_TRUE(page->view()->viewWithTag(qzrUIHisTrendViewController::kTagPreviousDay));
}

TEST_F(HisTrendPageTest, ChartRefreshPausesWhileThePageShowsDaysAndResumesWhenItCloses) {
  auto kline = chart(1);
  ASSERT_TRUE(kline->bRequest());
  auto page = open(kline, "20141009");
  ASSERT_TRUE(page);
  tapTag(*page, qzrUIHisTrendViewController::kTagPreviousDay);
  EXPECT_FALSE(kline->bRequest());
  std::weak_ptr<qzrUIHisTrendViewController> weak = page;
  page.reset();
  current()->popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(kline->bRequest());
  EXPECT_TRUE(QZRUIBaseViewController::takeListenersLeftByClosedPages().empty());
}

TEST_F(HisTrendPageTest, PageWhoseChartWentAwayStepsNothingAndClosesSafely) {
  auto kline = chart(1);
  auto page = open(kline, "20141009");
  ASSERT_TRUE(page);
  // The chart's page closes: it leaves the quote link and is released.
  kline->onSetViewRequest(false);
  kline.reset();
  EXPECT_FALSE(page->qzrdelegate());
  tapTag(*page, qzrUIHisTrendViewController::kTagNextDay);
  EXPECT_EQ(page->nsHisDate(), "20141009");
  std::weak_ptr<qzrUIHisTrendViewController> weak = page;
  page.reset();
  current()->popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
