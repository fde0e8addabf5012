// The subscription, purchase and redemption page end to end against qzr-sim in-process, on
// phone and tablet: 4002 without a trading login shows the login page and the held message
// opens the form after the login; the fund list, the choice, the information and the
// purchase go through with their exact fields; the sim holds the unconfirmed purchase with
// its cash frozen; after the settlement the fund is in the redemption form's list (4003)
// with its shares. The filled purchase and redemption forms are written as PNG files to
// QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund_sim_fixture.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/renderer.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using fundtest::kSimFundAccount;

class FundOrderSimTest : public fundtest::FundSimTest {
protected:
  // 4002 through the trading-login gate; the page the held message then opens.
  std::shared_ptr<qzrUIFoundSGOrRG> openAfterLogin() {
    if (!logInThroughGate(4002)) return nullptr;
    auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<qzrUIFoundSGOrRG> open(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
    return pages.empty() ? nullptr : pages.back();
  }
  static std::shared_ptr<qzrUIDroplistView> list(qzrUIFundTradeRGSGView& form) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(kFundRGSGList));
  }
  static std::string label(qzrUIFundTradeRGSGView& form, int64_t tag) {
    return form.qzrTradeTable()->GetLabelText(tag).value_or("");
  }
  // Asks for the list, waits for it and chooses the entry of the code.
  bool choose(qzrUIFundTradeRGSGView& form, const std::string& entry) {
    auto l = list(form);
    form.qzrDroplistViewBeginShowData(*l);
    form.qzrDroplistViewGetData(*l);
    if (!pumpUntil([&] { return l->ayValue && !l->ayValue->empty(); })) return false;
    const auto& entries = *l->ayValue;
    const auto it = std::find(entries.begin(), entries.end(), entry);
    EXPECT_NE(it, entries.end()) << entry;
    if (it == entries.end()) return false;
    l->setText(entry);
    form.qzrDroplistView_didSelectIndex(*l, it - entries.begin());
    return pumpUntil([&] { return !label(form, kFundRGSGName).empty(); });
  }
};

TEST_F(FundOrderSimTest, LoginListInformationPurchaseSettlementRedemption) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.fundLedger().reset();
    simulator.tradeBook().reset();
    auto page = openAfterLogin();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), 4002);
    auto form = page->pFundTradeRGSG();
    ASSERT_TRUE(form);

    // The purchase list and the choice.
    ASSERT_TRUE(choose(*form, "000001(青岚成长混合)"));
    const auto listRequest = requestsOf(665).back().request;
    const auto names = sim::simFieldNames(requestsOf(665).back());
    for (const char* name : {"StartPos", "MaxCount"})
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " spelt as sent";
    EXPECT_EQ(listRequest.field("StartPos"), "0");
    EXPECT_EQ(listRequest.field("MaxCount"), "2000");
    const auto info = requestsOf(145).back().request;
    EXPECT_EQ(info.field("FUNDCODE"), "000001");
    EXPECT_EQ(info.field("Maxcount"), "100");
    const int64_t nav = *simulator.fundLedger().nav("000001", sim::SimTradeBook::today());
    EXPECT_EQ(label(*form, kFundRGSGName), "青岚成长混合");
    EXPECT_EQ(label(*form, kFundRGSGState), "正常");
    EXPECT_EQ(label(*form, kFundRGSGPrice), fmt::format("{}.{:04}", nav / 10000, nav % 10000));
    EXPECT_EQ(label(*form, kFundRGSGUsable), "100000.00");
    EXPECT_EQ(form->nsJJGSCode(), "80");
    form->qzrTradeTable()->setEditorText("1000.50", std::nullopt, kFundRGSGAmount, false);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_purchase_tablet.png" : "fund_purchase_phone.png").empty());

    // The purchase, confirmed and sent.
    ASSERT_TRUE(form->CheckInput());
    ASSERT_TRUE(answerMessage(0));
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(139).empty() && !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "申购委托已提交，合同号:1");
    answerMessage(0);
    const auto sent = requestsOf(139).back();
    EXPECT_EQ(sent.request.field("Price"), "1000.50");
    EXPECT_EQ(sent.request.field("Money"), "1000.50");
    EXPECT_EQ(sent.request.field("FUNDCODE"), "000001");
    EXPECT_EQ(sent.request.field("JJDJGSDM"), "80");
    EXPECT_EQ(form->CurStockCode(), "") << "the order answer clears the form";
    const auto order = simulator.fundLedger().order("1");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->state, "已报");
    EXPECT_EQ(order->frozenCash, 100050);
    const auto customer = simulator.tradeBook().customer(kSimFundAccount);
    EXPECT_DOUBLE_EQ(customer->frozenCash.at("RMB"), 1000.50);
    EXPECT_DOUBLE_EQ(customer->cash.at("RMB"), 100000.00);

    // Settled: the fund is held and the redemption form lists it with its shares.
    EXPECT_EQ(simulator.fundLedger().settle(), 1);
    const int64_t shares = int64_t{100050} * 10000 / nav;
    if (pad) {
      // The pop-over closes before the next message, as a tap outside it does.
      if (auto* popover = page->popoverController()) popover->dismissPopoverAnimated(false);
    }
    auto redemption = open(4003);
    ASSERT_TRUE(redemption);
    if (!pad) EXPECT_EQ(redemption, page) << "the kept page, with the redemption form";
    page = redemption;
    auto redeem = page->pFundTradeRGSG();
    ASSERT_TRUE(redeem);
    EXPECT_EQ(redeem->nMsgType(), 4003);
    ASSERT_TRUE(choose(*redeem, "000001(青岚成长混合)"));
    EXPECT_FALSE(requestsOf(137).empty());
    EXPECT_EQ(requestsOf(666).back().request.field("FUNDCODE"), "000001");
    EXPECT_EQ(label(*redeem, kFundRGSGUsable), fmt::format("{}.{:02}", shares / 100, shares % 100));
    EXPECT_EQ(label(*redeem, kFundRGSGUsableCaption), "可用份额");
    redeem->qzrTradeTable()->setEditorText("500", std::nullopt, kFundRGSGAmount, false);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_redemption_tablet.png" : "fund_redemption_phone.png").empty());
    ASSERT_TRUE(redeem->CheckInput());
    ASSERT_TRUE(answerMessage(0));
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(140).empty() && !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "赎回委托已提交，合同号:2");
    answerMessage(0);
    const auto held = simulator.fundLedger().customer(kSimFundAccount);
    ASSERT_TRUE(held);
    const auto* holding = held->holding("000001");
    ASSERT_TRUE(holding);
    EXPECT_EQ(holding->shares, shares);
    EXPECT_EQ(holding->frozen, 50000);
    if (pad) {
      if (auto* popover = page->popoverController()) popover->dismissPopoverAnimated(false);
    } else {
      redeem->OnButton(kFundRGSGBack);
    }
    sys::MainLoop::shared().drain();
  }
}

}  // namespace
