// The phone landscape chart page and the rotation between it and the detail page: turning
// the phone sideways opens the landscape page once per turn with the stock and the list,
// its landscape layout, its arrows stepping through the list without recording recent
// stocks, view kind 0 showing the chart area only, and turning upright closing it with the
// bottom bar back and the detail page laid out upright again.
#include "quotes/qzr_ui_hq_hori_view_controller_iphone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_helper_image_view.h"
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
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"
#include "quotes/qzr_ui_stock_view.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"

namespace {

std::shared_ptr<qzrStockInfo> horiStock(const std::string& code, const std::string& name = "ABC") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockName(name);
  stock->setStockType(4353);
  return stock;
}

class HQHoriPageTest : public hubtest::HubTest {
protected:
  using Hori = qzrUIHQHoriViewController_iphone;
  using Detail = qzrUIFenShiViewController_iphone;

  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    qzrUIHelperImageView::qzrHelperViewDismiss();
    ui::EventInjector::settle(1);
    ui::Device::current().setOrientation(ui::InterfaceOrientation::Portrait);
    link_.reset();
    HubTest::TearDown();
    metrics_.reset();
  }
  void settle() {
    window_->layoutNow();
    ui::EventInjector::settle(0.5);
    window_->layoutNow();
  }
  std::shared_ptr<Detail> openDetail() {
    sys::Value list{{"View", sys::Value::array({horiStock("A0")->GetStockDict(), horiStock("A1")->GetStockDict(),
                                                horiStock("A2")->GetStockDict()})}};
    QZRUIBaseVCMsg::OnMsg(3300, sys::Param(horiStock("A0")), sys::Param::dictionary(list));
    settle();
    auto pages = shownPagesOf<Detail>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<Hori> hori() const {
    auto pages = shownPagesOf<Hori>();
    return pages.empty() ? nullptr : pages.back();
  }
  int sentCount(int64_t id) const {
    int n = 0;
    for (const auto& m : sent_) n += m.id == id;
    return n;
  }
  std::size_t klineRequestsFor(const std::string& code) {
    std::size_t n = 0;
    for (const auto& r : link_->sentOf("64")) n += r.field("StockCode") == code;
    return n;
  }
  bool tabBarHidden() const { return root_->bar && root_->bar->isTabBarHidden(); }
  void render(const std::string& file) {
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(HQHoriPageTest, TurningSidewaysOpensTheLandscapePageAndUprightClosesIt) {
  auto detail = openDetail();
  ASSERT_TRUE(detail);
  EXPECT_FALSE(tabBarHidden());
  recordSentMessages();
  link_->clear();
  // A help overlay on screen goes when the landscape page appears.
  qzrUIHelperImageView::qzrShowHelperView("qzr_TechHelper-568h@2x.png", "qzrUITechView_iphone");
  auto overlay = qzrUIHelperImageView::getShareInstance();
  ASSERT_TRUE(overlay->existingWindow() && !overlay->existingWindow()->isHidden());
  ASSERT_TRUE(ui::EventInjector::rotate(ui::InterfaceOrientation::LandscapeRight));
  settle();
  EXPECT_FALSE(overlay->existingWindow() && !overlay->existingWindow()->isHidden());
  // One 3312 for the turn, with the stock and the list.
  ASSERT_EQ(sentCount(3312), 1);
  EXPECT_EQ(sent_.front().w, "stock:A0");
  EXPECT_EQ(sent_.front().l.rfind("dict:", 0), 0u);
  auto page = hori();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->viewkind(), 1);
  EXPECT_EQ(page->listContext().kind(), qzrStockListContext::Kind::Array);
  EXPECT_TRUE(tabBarHidden());
  // The landscape layout: a 568 x 300 page area in a 568 x 320 view.
  EXPECT_EQ(qzrPageAreaWidth(), 568);
  EXPECT_EQ(qzrPageAreaHeight(), 300);
  EXPECT_EQ(page->view()->frame().size, gfx::Size(568, 320));
  ASSERT_TRUE(page->techView());
  EXPECT_EQ(page->techView()->frame().size.width, 568);
  EXPECT_FALSE(page->techView()->bShowHisBtn());
  EXPECT_TRUE(page->techView()->bTechMoved());
  EXPECT_GE(klineRequestsFor("A0"), 1u);
  EXPECT_TRUE(qzrMoblieStockComm::getSharehqInstance()->hasListener(page->techView().get()));
  auto bar = page->qzrTitleView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->nsStockCode(), "A0");
  EXPECT_EQ(bar->nType(), 8209);
  render("hq_hori_page_phone.png");

  // The arrows step through the detail page's list; nothing is recorded as recent.
  qzrUserStock::ClearRecentStock();
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(page->pStockInfo()->stockCode().value_or(""), "A2");
  EXPECT_EQ(bar->nsStockCode(), "A2");
  EXPECT_EQ(klineRequestsFor("A2"), 1u);
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(page->pStockInfo()->stockCode().value_or(""), "A0");
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "");

  // Upright again: the page closes, the bottom bar is back, the detail page is upright.
  std::weak_ptr<Hori> weak = page;
  page.reset();
  bar.reset();
  ASSERT_TRUE(ui::EventInjector::rotate(ui::InterfaceOrientation::Portrait));
  settle();
  EXPECT_FALSE(hori());
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(tabBarHidden());
  EXPECT_EQ(current()->topViewController(), detail.get());
  EXPECT_EQ(detail->view()->frame().size.width, 320);
  EXPECT_EQ(detail->pStockView()->frame().size.width, 320);
  EXPECT_EQ(sentCount(3312), 1);
  EXPECT_TRUE(QZRUIBaseViewController::takeListenersLeftByClosedPages().empty());

  // A second turn opens it again, once.
  ASSERT_TRUE(ui::EventInjector::rotate(ui::InterfaceOrientation::LandscapeLeft));
  settle();
  EXPECT_EQ(sentCount(3312), 2);
  EXPECT_TRUE(hori());
}

TEST_F(HQHoriPageTest, DetailPageAnswersTheRotationQueries) {
  auto detail = openDetail();
  ASSERT_TRUE(detail);
  recordSentMessages();
  EXPECT_TRUE(detail->shouldAutorotate());
  EXPECT_EQ(detail->supportedInterfaceOrientations(), 30u);
  EXPECT_TRUE(detail->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(detail->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
  EXPECT_EQ(sentCount(3312), 0);
  // Asked for landscape: the landscape page opens and the device is asked to turn.
  EXPECT_FALSE(detail->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  EXPECT_EQ(sentCount(3312), 1);
  settle();
  EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::LandscapeLeft);
  auto page = hori();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->supportedInterfaceOrientations(), 30u);
  EXPECT_TRUE(page->shouldAutorotate());
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
  // The landscape page asked for upright: it closes and the device turns back.
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  page.reset();
  settle();
  EXPECT_FALSE(hori());
  EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(sentCount(3312), 1);
}

TEST_F(HQHoriPageTest, HubRowsGiveOnePageOfTheLastViewKind) {
  QZRUIBaseVCMsg::OnMsg(3311, sys::Param(horiStock("600000")), sys::Param());
  settle();
  ASSERT_TRUE(hori());
  EXPECT_EQ(hori()->viewkind(), 0);
  // View kind 0: the chart area without a stock or a request.
  EXPECT_EQ(link_->count("64"), 0u);
  EXPECT_FALSE(qzrMoblieStockComm::getSharehqInstance()->hasListener(hori()->techView().get()));
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600000");
  // The page is not kept: the next message replaces it.
  QZRUIBaseVCMsg::OnMsg(12055, sys::Param(horiStock("600036")), sys::Param());
  settle();
  ASSERT_EQ(shownPagesOf<Hori>().size(), 1u);
  EXPECT_EQ(hori()->viewkind(), 1);
  EXPECT_EQ(klineRequestsFor("600036"), 1u);
  // Without a list the arrows do nothing.
  hori()->OnBtnNextStock(nullptr);
  EXPECT_EQ(hori()->pStockInfo()->stockCode().value_or(""), "600036");
  // No tool bar and no "more" menu.
  hori()->OnMore();
  EXPECT_FALSE(hori()->view()->viewWithTag(kQzrTagMorePanel));
  EXPECT_FALSE(hori()->toolBar());
}

}  // namespace
