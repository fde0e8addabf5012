// The price ladder beside the tablet's order form, opened by the stock page's 买入 as a
// customer does, the whole client against qzr-sim with the real fonts: every figure of the
// ladder is drawn whole. The total volume in shares (6010.23万) is wider than the column sized for four
// digits: it shrinks to fit rather than being cut short against the price before it, which
// read as one figure with the price ("7.0460…万"); the prices keep their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "client_sim_fixture.h"
#include "controls/qzr_ui_button.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "trade/qzr_stock_buy_sell_view.h"

namespace {

using apptest::ClientSimTest;

class OrderLadderSimTest : public ClientSimTest {};

TEST_P(OrderLadderSimTest, EveryFigureOfTheLadderIsDrawnWhole) {
  goHome();
  ASSERT_TRUE(tradePage()) << "logged in";
  goHome();
  auto stock = qzrStockInfo::create();
  stock->setStockCode("600000");
  stock->setStockType(4353);
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(stock));
  settle();
  ASSERT_TRUE(tapTitled("买入")) << "the stock page's 买入";
  settle(6);  // the form's answer and a refresh tick
  auto* form = shownOrderForm();
  ASSERT_TRUE(form) << "the order form";
  qzrUIVCBaseView* ladder = form->qzrWudangView() ? form->qzrWudangView().get() : form->qzrTradeView().get();
  const std::string total = ladder->getButtonTitle(kQzrOrderTotal, ui::ControlStateNormal).value_or("");
  ASSERT_NE(total.find("万"), std::string::npos) << "the total volume shortened: \"" << total << "\"";
  for (int64_t tag : {kQzrOrderTotal, kQzrOrderLastPrice, int64_t{5004}, int64_t{5017}, int64_t{5009}, int64_t{5022}}) {
    SCOPED_TRACE(tag);
    auto figure = std::dynamic_pointer_cast<qzrUIButton>(ladder->getViewWithTag(tag));
    ASSERT_TRUE(figure && figure->valuebtn() && apptest::shownOnScreen(*figure)) << "the ladder's button";
    ui::Button* button = figure->valuebtn();
    button->layoutIfNeeded();
    ASSERT_TRUE(button->titleLabel());
    ui::Label& label = *button->titleLabel();
    const double size = label.fittedFontSize();
    const double width = gfx::FontMetrics::current().measure(label.text(), label.font().withSize(size)).width;
    // Drawn whole, inside its button and clear of the column before it.
    EXPECT_GE(label.frame().origin.x, 3.5) << "\"" << label.text() << "\" starts at " << label.frame().origin.x;
    EXPECT_LE(width, std::min(label.bounds().size.width, button->bounds().size.width) + 0.5)
        << "\"" << label.text() << "\" at " << size << " pt in " << label.bounds().size.width << " of " << button->bounds().size.width;
    if (tag == kQzrOrderLastPrice) EXPECT_EQ(size, label.font().size) << "the price keeps its size";
  }
}

INSTANTIATE_TEST_SUITE_P(Tablet, OrderLadderSimTest, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace
