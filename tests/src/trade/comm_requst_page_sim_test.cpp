// The validity query page (hub 5808) against qzr-sim in-process, phone and tablet: opened on
// the service tab titled "有效期查询" and found again by a second 5808, its query list asks
// with action 10125 once it shows and fills from the answer; portrait only on a phone,
// landscape only on a tablet; tool-bar tags go to the list first. A picture of the page goes
// to QZR_UI_SAMPLE_DIR.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_sim_trade.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "src/fund/fund_sim_login.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/pump.h"
#include "trade/qzr_comm_requst_view_controller.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;

class CommRequstPageSimTest : public hubtest::HubSimTradeTest {
protected:
  void configure() override {
    setConfig(sys::Value{{"MainTitle", "汇泽证券"}});
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
  }
  // The trading login through the gate of the funds query (3821), on the login page it opens.
  bool logIn() {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000003");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(3821);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    return !logins.empty() && fundtest::logInOnPage(*logins.back(), "10880001", "111111");
  }
};

TEST_F(CommRequstPageSimTest, OpensOnTheServiceTabAndListsTheAnswer) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    if (window_) window_->setHidden(true);
    useDevice(pad);
    configure();
    ASSERT_TRUE(logIn());
    const std::size_t asked = requestsOf(10125).size();
    QZRUIBaseVCMsg::OnMsg(5808);
    window_->layoutNow();
    auto pages = shownPagesOf<qzrCommRequstViewController>();
    ASSERT_EQ(pages.size(), 1u);
    auto page = pages.back();
    EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
    EXPECT_EQ(tab(kQzrTabService)->topViewController(), page.get());
    EXPECT_EQ(page->nsTitle(), "有效期查询");
    ASSERT_TRUE(page->qzrTitleView());
    EXPECT_EQ(page->qzrTitleView()->nType(), pad ? (257 | 0x1000) : 257) << "a tablet shows the title";
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), "有效期查询");
    auto list = page->pCommView();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nMsgType(), 5808);
    EXPECT_EQ(list->frame().origin.y, page->titleBarBottom());
    EXPECT_EQ(list->frame().maxY(), page->view()->bounds().maxY());
    EXPECT_TRUE(page->GetAyToolBar() == nullptr || page->GetAyToolBar()->empty());

    ASSERT_TRUE(pumpUntil([&] { return list->pGridView() && !list->pGridView()->ayData().empty(); }));
    EXPECT_EQ(requestsOf(10125).size(), asked + 1);
    EXPECT_EQ(list->reqAction(), "10125");
    EXPECT_FALSE(list->ayTitle().empty());

    // Tool-bar tags go to the list first: 6802 asks again.
    auto refresh = std::make_shared<ui::View>();
    refresh->setTag(6802);
    EXPECT_TRUE(page->OnToolbarMenuClick(refresh.get()));
    ASSERT_TRUE(pumpUntil([&] { return requestsOf(10125).size() == asked + 2; }));

    // Orientation: portrait only on a phone, landscape only on a tablet.
    using O = ui::InterfaceOrientation;
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(O::Portrait), !pad);
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown), false);
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft), pad);
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(O::LandscapeRight), pad);

    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      gfx::ScopedFontMetrics pango(nullptr);
      window_->layoutNow();
      ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) /
                                             (pad ? "validity_query_tablet.png" : "validity_query_phone.png"));
    }

    // A second 5808 finds the same page.
    QZRUIBaseVCMsg::OnMsg(5808);
    window_->layoutNow();
    ASSERT_EQ(shownPagesOf<qzrCommRequstViewController>().size(), 1u);
    EXPECT_EQ(shownPagesOf<qzrCommRequstViewController>().back(), page);
  }
}

}  // namespace
