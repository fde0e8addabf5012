// The phone information page of the quote library with the web library's real information
// list and web view, which it makes by class name: a row chosen in its list reaches the hub's
// 3602 and opens the article page with the list's stock; the chart F10 tab loads the
// configured address or the notice page in the web view; and a picture of each tab.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/url.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/table_view.h"
#include "platform/ui/web_view.h"
#include "quotes/qzr_finance_view.h"
#include "quotes/qzr_ui_stock_info_view.h"
#include "sim/engine/sim_market.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "web/qzr_info_base.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_web_view.h"

namespace {

using StockInfoPage = qzrUIStockInfoView;

class StockInfoPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    hubtest::registerPages({"qzrZXContentViewController", "qzrZXCenterViewController_iphone"});
    qzrSetBundleName("WKVN_iphone");
    auto config = QZRCSystermConfig::getShareClass();
    config->setBNSupportInfoMine(false);
    config->setBSupportTBF10(true);
    setConfig(sys::Value{{"qzrWebF10", "http://127.0.0.1:17778/f10/%@.htm"}});
  }
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    metrics_.reset();
    HubTest::TearDown();
  }
  void open(int type, const char* code = "600000") {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockType(type);
    page = StockInfoPage::create(gfx::Rect(0, 64, 320, 455));
    window_->addSubview(page);
    page->setStockInfo(stock, 1);
  }
  qzrInfoTableView& list() const { return *std::dynamic_pointer_cast<qzrInfoTableView>(page->pInfoTableView()); }
  ui::WebView& web() const {
    return *std::dynamic_pointer_cast<qzrWebView>(page->pF10View())->getCurWebView();
  }
  ui::HeadlessWebEngine& engine() const { return dynamic_cast<ui::HeadlessWebEngine&>(*web().engine()); }

  std::shared_ptr<StockInfoPage> page;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(StockInfoPageTest, TheRealListAndWebViewAreMadeByName) {
  open(4353);
  ASSERT_NE(page->pInfoTableView(), nullptr);
  ASSERT_NE(page->pF10View(), nullptr);
  EXPECT_EQ(list().hsString(), "000");
  EXPECT_EQ(list().nCellRow(), 2);
  EXPECT_EQ(list().nsBackImage(), "QZRReportContentBG.png");
  EXPECT_EQ(list().pStockInfo()->stockCode().value_or(""), "600000");
}

TEST_F(StockInfoPageTest, AChosenRowOpensTheArticleWithTheListsStock) {
  open(4353);
  recordSentMessages();
  auto article = std::make_shared<qzrInfoItem>();
  article->nIsIndex = 0;
  article->IndexID = "1001";
  article->InfoTitle = "浦发银行发布年报";
  list().SetInfoData({article});
  list().didSelectRowAtIndexPath(*list().tableView(), ui::IndexPath{0, 0});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, 3602);
  EXPECT_EQ(sent_[0].w, "object:qzrInfoItem");
  EXPECT_EQ(sent_[0].l, "object:qzrInfoTableView");
  auto articlePage = pageOf("qzrZXContentViewController");
  ASSERT_TRUE(articlePage);
  EXPECT_EQ(articlePage->intOf("setNMsgType:"), 3602);
  const auto* stock = articlePage->last("setPStockInfo:");
  ASSERT_TRUE(stock);
  auto given = (*stock)[0].asObject<qzrStockInfo>();
  ASSERT_TRUE(given);
  EXPECT_EQ(given->stockCode().value_or(""), "600000");

  // A row of another list is not this page's.
  auto other = qzrInfoTableView::createWithFrame(gfx::Rect(0, 0, 320, 200));
  page->SetInfoItem(*other, article);
  EXPECT_EQ(pagesOf("qzrZXContentViewController").size(), 1u);
}

TEST_F(StockInfoPageTest, ChartF10InTheWebView) {
  open(4353);
  page->OnBtnF10(page->pBtnTBF10());
  EXPECT_FALSE(page->pF10View()->isHidden());
  ASSERT_FALSE(engine().loadedURLs().empty());
  EXPECT_EQ(sys::urlWithoutQueryParameter(engine().loadedURLs().back(), "QZRREQUESTCRC"),
            "http://127.0.0.1:17778/f10/600000.htm");

  // An index has no chart F10 page: the notice page in the brand's template.
  auto index = qzrStockInfo::create();
  index->setStockCode("1A0001");
  index->setStockType(16);
  page->setStockInfo(index, 1);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(engine().documentTitle(), "提示信息");
  EXPECT_NE(engine().documentText().find("暂无资讯内容"), std::string::npos);
  // The notice is HTML text in its own stacked view over the F10 page.
  EXPECT_EQ(std::dynamic_pointer_cast<qzrWebView>(page->pF10View())->GetAyWebUrls(),
            (std::vector<std::string>{"http://127.0.0.1:17778/f10/600000.htm", "http://loadhtmldata"}));
}

TEST_F(StockInfoPageTest, Pictures) {
  gfx::ScopedFontMetrics pango(nullptr);  // pictures measure as they draw
  open(4353);
  auto shoot = [&](const std::string& name) {
    auto shot = ui::Renderer::renderWindow(*window_);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      shot->writePng(std::filesystem::path(dir) / ("information_page_" + name + "_phone.png"));
  };
  auto a = std::make_shared<qzrInfoItem>();
  a->nIsIndex = 0;
  a->InfoContent = "浦发银行：2026年第三季度报告";
  a->InfoTime = "2026-10-30";
  auto b = std::make_shared<qzrInfoItem>();
  b->nIsIndex = 0;
  b->InfoContent = "浦发银行关于召开临时股东大会的通知";
  b->InfoTime = "2026-11-12";
  list().SetInfoData({a, b});
  shoot("information_mine");
  // The chart F10 tab of an index: the notice page.
  auto index = qzrStockInfo::create();
  index->setStockCode("1A0001");
  index->setStockType(16);
  page->setStockInfo(index, 0);
  page->OnBtnF10(page->pBtnTBF10());
  sys::MainLoop::shared().drain();
  shoot("chart_f10_notice");
}

}  // namespace

namespace {

// Against qzr-sim in-process: the information page's finance tab shows the simulator's
// figures.
class StockInfoPageSimTest : public StockInfoPageTest, public qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    StockInfoPageTest::SetUp();
    simulator.market().setNow({20261214, 75});
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    stopSimulator();
    StockInfoPageTest::TearDown();
  }
};

TEST_F(StockInfoPageSimTest, TheFinanceTabShowsTheSimulatorsFigures) {
  gfx::ScopedFontMetrics pango(nullptr);  // the picture measures as it draws
  open(4353);
  page->pBtnFinance()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(page->pFinanceView()->isHidden());
  EXPECT_TRUE(page->pInfoTableView()->isHidden());
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return page->pFinanceView()->finaceInView()->bHaveFinace(); }));
  EXPECT_FALSE(page->pFinanceView()->finaceInView()->ayData().empty());
  EXPECT_EQ(lastSimRequest(37).field("StockCode"), "600000");
  auto shot = ui::Renderer::renderWindow(*window_);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
    shot->writePng(std::filesystem::path(dir) / "information_page_finance_sim_phone.png");
}

}  // namespace
