// The tablet F10 item viewer on the quote link's test double, opened the way a user reaches
// it (a long press on the F10 button of the tablet stock detail panel): its pop-over, panes
// and item-list request, an item choice loading that item alone, and stepping with
// "上一条" / "下一条" up to the ends. A picture of the viewer goes to QZR_UI_SAMPLE_DIR.
#include "web/qzr_stock_f10_view_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "quotes/qzr_ui_stock_detail_view.h"
#include "support/comm/quote_link_double.h"
#include "web/qzr_info_base.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_registration.h"

namespace {

std::shared_ptr<qzrInfoItem> f10Item(std::string id, std::string title, std::string text = "") {
  auto item = std::make_shared<qzrInfoItem>();
  item->IndexID = std::move(id);
  item->InfoContent = text.empty() ? title : text;
  item->InfoTitle = std::move(title);
  return item;
}

class StockF10PageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    useDevice(true);
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    // A page on top with the stock detail panel, as the tablet quote page holds it.
    host = std::make_shared<QZRUIBaseViewController>();
    current()->pushViewController(host, false);
    settle();
    panel = QZRUIStockDetailView::create(gfx::Rect(0, 64, 700, 600));
    host->view()->addSubview(panel);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(std::string("600000"));
    stock->setStockName(std::string("浦发银行"));
    stock->setStockType(4353);
    panel->SetStockCode(stock);
    settle();
  }
  void TearDown() override {
    if (panel) panel->removeFromSuperview();
    panel.reset();
    host.reset();
    link.reset();
    HubTest::TearDown();
    metrics_.reset();
  }
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  std::shared_ptr<qzrStockF10ViewController> open() {
    panel->OnF10Items();
    settle();
    auto pages = shownPagesOf<qzrStockF10ViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  static ui::Button* buttonTitled(ui::View& root, const std::string& title) {
    for (const auto& v : root.subviews()) {
      if (auto* b = dynamic_cast<ui::Button*>(v.get()); b && b->currentTitle() == title) return b;
      if (auto* found = buttonTitled(*v, title)) return found;
    }
    return nullptr;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<QZRUIBaseViewController> host;
  std::shared_ptr<QZRUIStockDetailView> panel;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(StockF10PageTest, LongPressOnF10OpensTheViewerForTheStock) {
  auto page = open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
  EXPECT_EQ(popoverSize(*page), gfx::Size(600, 680));
  ASSERT_NE(page->pStockInfo(), nullptr);
  EXPECT_EQ(page->pStockInfo()->stockCode(), "600000");
  ASSERT_NE(page->qzrTitleView(), nullptr);
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "F10");
  EXPECT_EQ(page->qzrTitleView()->nType(), 4097);
  EXPECT_TRUE(page->qzrTitleView()->bHasCloseBtn());
  ASSERT_NE(page->qzrTableInfoView(), nullptr);
  EXPECT_EQ(page->qzrTableInfoView()->frame(), gfx::Rect(0, 64, 200, 616));
  EXPECT_EQ(page->qzrTableInfoView()->nMinShowRow(), 21);
  EXPECT_EQ(page->qzrTableInfoView()->nMaxCount(), 100);
  ASSERT_NE(page->qzrContentInfoView(), nullptr);
  // The step buttons sit under the text, not over it.
  EXPECT_EQ(page->qzrContentInfoView()->frame(), gfx::Rect(200, 64, 400, 572));
  ASSERT_NE(buttonTitled(*page->view(), "上一条"), nullptr);
  EXPECT_EQ(buttonTitled(*page->view(), "下一条")->frame(), gfx::Rect(510, 640.5, 80, 35));
  // The item list asked for the stock's items.
  auto request = link->last("81");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("StockCode"), "600000");
  EXPECT_EQ(request->field("MaxCount"), "100");
  page->qzrTableInfoView()->removeFromSuperview();
  page->qzrContentInfoView()->removeFromSuperview();
}

TEST_F(StockF10PageTest, AChosenItemLoadsAloneAndTheButtonsStepToTheEnds) {
  auto page = open();
  ASSERT_NE(page, nullptr);
  auto& list = *page->qzrTableInfoView();
  list.SetInfoData({f10Item("F10ID1", "公司概况"), f10Item("F10ID2", "股本结构"), f10Item("F10ID3", "财务数据")});

  link->clear();
  page->SetInfoItem(*page->qzrContentInfoView(), f10Item("X", "x"));  // not its own list
  EXPECT_EQ(link->count("82"), 0u);

  page->SetInfoItem(list, list.ayInfoData()[2]);
  auto request = link->last("82");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("hSString"), "F10ID3");
  EXPECT_EQ(request->field("StartPos"), "1");
  EXPECT_EQ(request->field("MaxCount"), "1");
  EXPECT_FALSE(page->qzrContentInfoView()->bRequestList());

  // At the first item: "上一条" only tells so.
  link->clear();
  buttonTitled(*page->view(), "上一条")->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(shownMessage(), "当前是第一条!");
  EXPECT_EQ(link->count("82"), 0u);
  answerMessage(0);

  // Five items: from 4 the next is 5; at 5 the end is told.
  auto engine = page->qzrContentInfoView()->infoBase();
  ASSERT_NE(engine, nullptr);
  engine->nHaveMax = 5;
  engine->nStartPos = 4;
  page->OnBtnNext();
  ASSERT_TRUE(link->last("82"));
  EXPECT_EQ(link->last("82")->field("StartPos"), "5");
  EXPECT_TRUE(shownMessage().empty());
  link->clear();
  page->OnBtnNext();
  EXPECT_EQ(shownMessage(), "当前是最后一条!");
  EXPECT_EQ(link->count("82"), 0u);
  answerMessage(0);
  page->OnBtnPre();
  EXPECT_EQ(link->last("82")->field("StartPos"), "4");

  // Choosing an item again starts from its first entry.
  page->SetInfoItem(list, list.ayInfoData()[0]);
  EXPECT_EQ(link->last("82")->field("StartPos"), "1");
  EXPECT_EQ(link->last("82")->field("hSString"), "F10ID1");

  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    list.setNSelectRow(0);
    page->qzrContentInfoView()->SetInfoData({f10Item(
        "F10ID1", "公司概况", "浦发银行成立于1992年，总部位于上海，主营商业银行业务。主要股东：上海国际集团有限公司。")});
    settle();
    ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) / "f10_viewer_tablet.png");
  }
  page->qzrTableInfoView()->removeFromSuperview();
  page->qzrContentInfoView()->removeFromSuperview();
}

}  // namespace
