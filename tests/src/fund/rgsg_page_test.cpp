// The subscription, purchase and redemption page: the hub's six IDs behind the ordinary
// trading-login gate (kept and reused, pop-over on a tablet, pushed on a phone, the code of
// a stock record or a web link), the layout on both devices with and without the bottom
// tool bar, tool-bar routing, title and rotation.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_base_controls_view.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "fund_fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/popover_controller.h"
#include "trade/qzr_ui_trade_login_view_controller.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using fundtest::FundTest;

// Two runs of three ids. The third of each run, 4003 and 12712, is the redemption and asks for a
// fund with 666; the other four ask with 145.
constexpr int64_t kFundOrderIds[] = {4001, 4002, 4003, 12710, 12711, 12712};

// Closes the page as the user would: the pop-over on a tablet, the back button on a phone.
void closePage(qzrUIFoundSGOrRG& page, bool pad) {
  // The two devices leave the page by different routes, so the caller has to pass the device the
  // page was opened on. A tablet page without a pop-over is left alone. The drain at the end runs
  // what the closing has queued, so that the next open does not meet a page that is still going
  // away.
  if (pad) {
    if (auto* popover = page.popoverController()) popover->dismissPopoverAnimated(false);
  } else {
    page.pFundTradeRGSG()->OnButton(kFundRGSGBack);
  }
  sys::MainLoop::shared().drain();
}

TEST_F(FundTest, HubOpensTheKeptPageForEveryIdWithTheCode) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    for (int64_t id : kFundOrderIds) {
      SCOPED_TRACE(id);
      // Emptied before each open, so that the request found below can only come from this id and
      // not from the one before.
      link_->clear();
      auto page = open(id, "000001");
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nMsgType(), id);
      EXPECT_EQ(page->CurStockCode(), "000001");
      auto form = page->pFundTradeRGSG();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), id);
      EXPECT_EQ(form->CurStockCode(), "000001");
      EXPECT_EQ(form->qzrTradeTable()->GetEidtorText(kFundRGSGCode), "000001");
      // Picks the action by id: 4003 % 10 is 3, so 666; 12712 ends in 2 and has to be named; 4001,
      // 4002, 12710 and 12711 fall through to 145.
      auto info = link_->last(id % 10 == 3 || id == 12712 ? "666" : "145");
      ASSERT_TRUE(info) << "the preset code is asked for at once";
      EXPECT_EQ(info->field("FUNDCODE"), "000001");
      if (pad) {
        EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
        EXPECT_EQ(popoverSize(*page), gfx::Size(500, 580)) << "500 x 400 from the hub, 500 x 580 on appearing";
      } else {
        EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
      }
      // Reuse is checked on the phone only, where the page is still in the navigation stack. The
      // second message carries no code. A count of one shows that nothing was pushed on top, so
      // one close below is enough for both opens.
      if (!pad) {
        // A second message finds the same page in the stack.
        auto again = open(id);
        EXPECT_EQ(again, page);
        EXPECT_EQ(shownPagesOf<qzrUIFoundSGOrRG>().size(), 1u);
      }
      // Closed before the next id; otherwise the phone would hand the kept page to that id, and
      // the test would no longer cover a first opening.
      closePage(*page, pad);
    }
  }
}

TEST_F(FundTest, AReusedPageTakesTheNewIdsFormAndCode) {
  // There is no close between the two opens in this test: the page left in the stack is what makes
  // the second message a reuse.
  auto page = open(4002, "000001");
  ASSERT_TRUE(page);
  auto purchase = page->pFundTradeRGSG();
  link_->clear();
  auto again = open(4003, "000003");
  ASSERT_EQ(again, page);
  auto redemption = page->pFundTradeRGSG();
  ASSERT_TRUE(redemption);
  EXPECT_NE(redemption, purchase) << "a new form for the new ID";
  // The old form has left the view tree and does not lie hidden under the new one.
  EXPECT_FALSE(purchase->superview());
  EXPECT_EQ(redemption->nMsgType(), 4003);
  EXPECT_EQ(label(*redemption, kFundRGSGAmountCaption), "赎回份额");
  EXPECT_EQ(page->nsTitle(), "基金赎回");
  EXPECT_EQ(redemption->CurStockCode(), "000003");
  ASSERT_TRUE(link_->last("666"));
  EXPECT_EQ(link_->last("666")->field("FUNDCODE"), "000003");
  // The same ID again with another code: the same form asks for it.
  open(4003, "000005");
  // The form is replaced by id and not by code: going from 4002 to 4003 made a new one, while 4003
  // again with 000005 keeps it and only sends another 666.
  EXPECT_EQ(page->pFundTradeRGSG(), redemption);
  EXPECT_EQ(link_->last("666")->field("FUNDCODE"), "000005");
  EXPECT_EQ(text(*redemption, kFundRGSGCode), "000005");
}

TEST_F(FundTest, TabletPopoverIsCentredOnTheTopPage) {
  usePad(true);
  QZRUIBaseVCMsg::OnMsg(4002);
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
  ASSERT_EQ(pages.size(), 1u);
  auto popover = pages[0]->popoverController();
  ASSERT_TRUE(popover);
  // No arrow, because the panel is centred on the page and points at no control.
  EXPECT_EQ(popover->arrowDirection(), ui::PopoverArrowDirectionNone);
  auto top = qzrmsg::topPage();
  ASSERT_TRUE(top);
  // A null target converts to window coordinates, so that the page can be compared with the
  // panel's frame.
  const gfx::Rect onPage = top->view()->convertRectTo(top->view()->bounds(), nullptr);
  const gfx::Rect panel = popover->panelFrame();
  // Placed as the hub's 500 x 400 pop-over centred on the page, then 580 high: moved up as
  // far as it must to leave the tab bar in sight, and no further.
  EXPECT_NEAR(panel.midX(), onPage.midX(), 0.5);
  const gfx::Rect kept = ui::PopoverController::keptArea(*ui::Application::shared().keyWindow());
  // A 400 high panel centred on the page starts at midY - 200, and a 580 high one must start at
  // kept.maxY - 580 or above to fit; the smaller value wins. With midY 512 and kept.maxY 975 that
  // is min(312, 395) = 312, so the panel stays; with kept.maxY 800 it is min(312, 220) = 220, so
  // it moves up by 92.
  EXPECT_NEAR(panel.minY(), std::min(onPage.midY() - 200, kept.maxY() - 580), 0.5);
  EXPECT_LE(panel.maxY(), kept.maxY());
  EXPECT_EQ(panel.size, gfx::Size(500, 580));
  auto form = pages[0]->pFundTradeRGSG();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->frame().size.width, 500) << "the form is made for the pop-over's width";
  // The inner table ends 10 short of the form's right edge, at 490. A form laid out for the whole
  // screen and narrowed afterwards would fail here even with the right frame.
  EXPECT_EQ(form->qzrTradeTable()->tables().front()->frame().maxX(), 500 - 10);
}

TEST_F(FundTest, StockRecordFromAWebLinkReachesTheForm) {
  // The link text holds both parts: the id before the slash, 12711, and the code in the query.
  // Message 3100 only carries them, so the page must end up with 12711 as its own id.
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(std::string("12711/?fundcode=000001")));
  sys::MainLoop::shared().drain();
  auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->nMsgType(), 12711);
  EXPECT_EQ(pages[0]->pFundTradeRGSG()->CurStockCode(), "000001");
}

TEST_F(FundTest, WithoutTheTradingLoginTheGateShowsTheLoginAndHoldsTheMessage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    // The trading login is taken away in each round, before the message is sent, so that the gate
    // has a reason to stop it.
    logIn(false);
    auto stock = qzrStockInfo::create();
    stock->setStockCode("000001");
    QZRUIBaseVCMsg::OnMsg(4002, sys::Param(stock), sys::Param());
    sys::MainLoop::shared().drain();
    EXPECT_TRUE(shownPagesOf<qzrUIFoundSGOrRG>().empty());
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]->nLoginType(), 0);
    // The login page keeps the id together with the stock record. Checking both matters, since a
    // held message without its record would later open the form with no code.
    EXPECT_EQ(logins[0]->pendingMessage().nMsgID, 4002);
    EXPECT_EQ(hubtest::describeParam(logins[0]->pendingMessage().pMsgInfo), "stock:000001");
  }
}

TEST_F(FundTest, TitlesFromTheStringsTableOrFixed) {
  struct Case {
    int64_t id;
    const char* title;
  } cases[] = {{4001, "基金认购"}, {4003, "基金赎回"}, {12711, "基金申购"}, {50122, "产品认购"}, {50124, "产品赎回"}, {4099, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The page is never shown here: the title depends only on the id passed in. 4099 stands for an
    // id without a title and gives an empty string.
    auto page = std::make_shared<qzrUIFoundSGOrRG>();
    EXPECT_EQ(page->GetTitle(c.id), c.title);
  }
}

TEST_F(FundTest, LayoutOnPhoneAndTablet) {
  // The cut is the height kept free below the form, and its parts add up: 44 for the bottom tool
  // bar and the foot margin for the pop-over. On the tablet the 44 is kept although no trade
  // buttons are made there.
  struct Case {
    bool pad, bottomTool;
    double cut;
    int32_t titleType;
  } cases[] = {{false, false, 0, 257},
               {false, true, 44, 257},
               // The tablet's pop-over leaves room under the form, clear of its rounded edge.
               {true, false, qzrUIFundBaseViewController::kPopoverFootMargin, 4097},
               {true, true, 44 + qzrUIFundBaseViewController::kPopoverFootMargin, 4097}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pad ? "tablet" : "phone") << " bottom tool " << c.bottomTool);
    usePad(c.pad);
    // Set before the page opens, because the expected frame and buttons of the first layout depend
    // on it.
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(c.bottomTool);
    auto page = open(4002);
    ASSERT_TRUE(page);
    auto form = page->pFundTradeRGSG();
    ASSERT_TRUE(form);
    EXPECT_EQ(page->nsTitle(), "基金申购");
    auto title = page->qzrTitleView();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->nType(), c.titleType);
    EXPECT_EQ(title->bHasCloseBtn(), c.pad);
    const gfx::Rect bounds = page->qzrBounds();
    const double titleHeight = title->frame().size.height;
    // The form takes what the title bar and the cut leave. In bounds of 320 x 480 with a title of
    // 44 and a cut of 44 it would start at y 44 and be 480 - 44 - 44 = 392 high.
    EXPECT_EQ(form->frame(), gfx::Rect(bounds.origin.x, bounds.origin.y + titleHeight, bounds.size.width,
                                       bounds.size.height - titleHeight - c.cut));
    EXPECT_EQ(form->superview(), page->qzrBaseView().get()) << "the base view owns the form";
    // The bottom buttons: a row of trade buttons on the phone only, from the set.
    std::vector<long> tags;
    // A null list and an empty one both count as no buttons.
    if (const auto* bars = page->GetAyToolBar())
      for (const auto& button : *bars) tags.push_back(button->tag());
    EXPECT_EQ(tags, c.bottomTool && !c.pad ? (std::vector<long>{6801, 6802, 6803, 3599}) : std::vector<long>{});
    EXPECT_FALSE(page->toolBar()) << "no base tool bar on this page";
    // A second layout only moves the same form.
    page->LoadLayoutView();
    EXPECT_EQ(page->pFundTradeRGSG(), form);
    const auto& table = form->qzrTradeTable();
    // The form may have a tool bar of its own, 32 high, under the table. A missing bar and a
    // hidden one both give the table the full height; with the bar shown, a form of 392 leaves the
    // table 360.
    const bool bar = form->pTradeToolBar() && !form->pTradeToolBar()->isHidden();
    EXPECT_EQ(table->frame(), gfx::Rect(0, 0, form->bounds().size.width, form->bounds().size.height - (bar ? 32 : 0)));
    // The phone page stays upright, while the tablet page also turns to landscape.
    EXPECT_EQ(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft), c.pad);
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    // Closed so that the next case builds a new page for its own device and switch.
    closePage(*page, c.pad);
  }
}

TEST_F(FundTest, ToolBarTapsGoToTheFormFirst) {
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto page = open(4002, "000001");
  ASSERT_TRUE(page);
  // The preset code's 145 is answered and then cleared away, so the count of one below is the
  // refresh alone.
  answerInfo();
  link_->clear();
  ui::Button button;
  button.setTag(6802);
  EXPECT_TRUE(page->OnToolbarMenuClick(&button));
  EXPECT_EQ(link_->count("145"), 1u) << "the form's refresh";
  recordSentMessages();
  button.setTag(4030);
  // Both taps return true, so the return value does not tell who took them. The 145 request shows
  // that the form took 6802, and the recorded message shows that 4030 went on to the hub.
  EXPECT_TRUE(page->OnToolbarMenuClick(&button));
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 4030) << "other tags reach the hub through the base page";
}

TEST_F(FundTest, FourthTitleButtonHiddenWithTheSearchSwitch) {
  // The switch has to be on before the page builds its title bar.
  QZRCSystermConfig::getShareClass()->setBNSearchFuncJY(true);
  auto page = open(4001);
  ASSERT_TRUE(page);
  auto* fourth = page->qzrTitleView()->fourthBtn();
  // A title bar without a fourth button passes too; only a visible one is wrong.
  if (fourth) EXPECT_TRUE(fourth->isHidden());
}

}  // namespace
