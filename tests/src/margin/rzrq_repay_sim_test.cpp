// Direct cash repayment and direct securities return end to end against qzr-sim in-process,
// on phone and tablet: after a financing buy and a lending sell through the order form, a
// cash repayment (421 with its exact fields) pays the interest first and lowers the debt the
// page shows again (406) and the cash of 查询资金 (3932) by the amount; one above the debt is
// refused with the simulator's message; a securities return (422) lowers 融券负债 (3938) and
// 查询股票 (3933). Both pages are written as PNG files to QZR_UI_SAMPLE_DIR when it is set.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "margin/qzr_rzrq_crash_retuen.h"
#include "margin/qzr_rzrq_fund_return.h"
#include "margin/qzr_ui_rzrq_crash_retuen_view_controller.h"
#include "margin/qzr_ui_rzrq_fund_return_view_controller.h"
#include "margin/qzr_ui_rzrq_search_view_controller.h"
#include "margin/qzr_rzrq_search_view.h"
#include "margin_sim_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/renderer.h"

namespace {

using margintest::kSimCreditAccount;
using qzrtest::pumpUntil;

class MarginRepaySimTest : public margintest::MarginOrderSimTest {
protected:
  static void shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    EXPECT_FALSE(ctx->pngBytes().value_or("").empty());
  }
  static void click(const std::shared_ptr<qzrUIVCBaseView>& table, qzrUIButtonDelegate& form, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(table->getViewWithTag(tag));
    ASSERT_TRUE(button) << tag;
    form.OnButtonClick(*button);
  }
  // OK on the confirmation; the answer's message shown (and closed), returned.
  std::string confirmAndAnswer(int action) {
    const std::size_t before = requestsOf(action).size();
    EXPECT_TRUE(answerMessage(0));
    EXPECT_TRUE(pumpUntil([&] { return requestsOf(action).size() > before && !shownMessage().empty(); }));
    const std::string message = shownMessage();
    answerMessage(0);
    return message;
  }
  // The cells of a query page's row whose first cell is `first`, by column title.
  std::string cellOf(int64_t pageId, const std::string& first, const std::string& title) {
    const std::size_t before = simulator.requestCount();
    auto page = openPage<qzrUIRZRQSearchViewController>(pageId);
    if (!page) return "?";
    auto view = page->pSearchView();
    if (!answered(*view, before)) return "?";
    const int column = titleColumn(*view, title);
    for (const auto& row : view->pGridView()->ayData()) {
      const auto cells = texts(row);
      if (!cells.empty() && cells[0] == first && column >= 0 && column < static_cast<int>(cells.size()))
        return cells[static_cast<std::size_t>(column)];
    }
    return "none";
  }
  static std::string money(double v) { return fmt::format("{:.2f}", v); }
};

TEST_F(MarginRepaySimTest, RepayCashAndReturnSharesAfterMarginOrders) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    const std::string device = pad ? "tablet" : "phone";
    usePad(pad);
    simulator.creditLedger().reset();
    simulator.tradeBook().reset();
    ASSERT_TRUE(openAfterCreditLogin("600036"));

    // A financing buy of 600036 and a lending sell of 600000, both at the best price.
    auto financing = open(3924, "600036");
    ASSERT_TRUE(financing);
    ASSERT_TRUE(filled(*financing->pRZRQBuySell()));
    order(*financing->pRZRQBuySell(), text(*financing->pRZRQBuySell(), kRZRQPrice), "200");
    answerMessage(0);
    auto lending = open(3925, "600000");
    ASSERT_TRUE(lending);
    ASSERT_TRUE(filled(*lending->pRZRQBuySell()));
    order(*lending->pRZRQBuySell(), text(*lending->pRZRQBuySell(), kRZRQPrice), "300");
    answerMessage(0);
    const auto lent = simulator.creditLedger().account(kSimCreditAccount);
    ASSERT_EQ(lent->lendingShares("600000"), 300);
    ASSERT_EQ(lent->financing.size(), 2u);

    // Cash repayment: the debts as the page shows them, then 150.00 repaid.
    auto repayPage = openPage<qzrUIRZRQFundReturnViewController>(3928);
    ASSERT_TRUE(repayPage);
    auto repay = repayPage->pFundReturn();
    const auto& repayTable = repay->pFundReturn();
    const std::string debtBefore = money(lent->financingDebt() + lent->financingInterest());
    ASSERT_TRUE(pumpUntil([&] { return repayTable->GetEidtorText(kRZRQRepayDebt).value_or("") == debtBefore; }));
    EXPECT_EQ(repayTable->GetEidtorText(kRZRQRepayInterest), money(lent->financingInterest()));
    EXPECT_EQ(requestsOf(406).back().request.field("tokentype"), "1");
    repayTable->setEditorText("150.00", std::nullopt, kRZRQRepayAmount, false);
    shot("margin_repay_cash_" + device + ".png");
    click(repayTable, *repay, 10000);
    EXPECT_NE(confirmAndAnswer(421).find("还款成功"), std::string::npos);
    const auto sent = requestsOf(421).back().request;
    EXPECT_EQ(sent.field("Volume"), "150.00");
    EXPECT_EQ(sent.field("MoneyType"), "RMB");
    EXPECT_EQ(sent.field("tokentype"), "1");
    const auto repaid = simulator.creditLedger().account(kSimCreditAccount);
    EXPECT_DOUBLE_EQ(repaid->financingInterest(), 0) << "interest first";
    EXPECT_NEAR(repaid->financingDebt(), lent->financingDebt() - (150 - lent->financingInterest()), 1e-6);
    EXPECT_NEAR(repaid->cash, lent->cash - 150, 1e-6);
    const std::string debtAfter = money(repaid->financingDebt());
    EXPECT_TRUE(pumpUntil([&] { return repayTable->GetEidtorText(kRZRQRepayDebt).value_or("") == debtAfter; }))
        << "the page asks the debts again";
    EXPECT_EQ(repayTable->GetEidtorText(kRZRQRepayAmount), "");

    // More than the debt: the simulator's refusal is shown, nothing moves.
    repayTable->setEditorText("999999.00", std::nullopt, kRZRQRepayAmount, false);
    click(repayTable, *repay, 10000);
    EXPECT_EQ(confirmAndAnswer(421), "还款金额超过应还负债" + debtAfter);
    EXPECT_NEAR(simulator.creditLedger().account(kSimCreditAccount)->cash, repaid->cash, 1e-6);
    EXPECT_EQ(cellOf(3932, "人民币", "资金余额"), money(repaid->cash));

    // Securities return: the returnable quantity, then 100 returned.
    auto returnPage = openPage<qzrUIRZRQCrashRetuenViewController>(3929);
    ASSERT_TRUE(returnPage);
    auto giveBack = returnPage->pCrashReturn();
    const auto& returnTable = giveBack->pCrashReturn();
    auto code = returnTable->getViewWithTag(kRZRQReturnCode);
    returnTable->setEditorText("600000", std::nullopt, kRZRQReturnCode, false);
    giveBack->qzrUIBaseView_textchange(*code, "600000");
    ASSERT_TRUE(pumpUntil([&] { return returnTable->GetLabelText(kRZRQReturnable).value_or("") == "300"; }));
    EXPECT_EQ(returnTable->GetLabelText(kRZRQReturnName), "浦发银行");
    EXPECT_EQ(giveBack->ayAccount(), std::vector<std::string>{"E200000001"});
    returnTable->setEditorText("100", std::nullopt, kRZRQReturnVolume, false);
    shot("margin_return_shares_" + device + ".png");
    click(returnTable, *giveBack, 10000);
    EXPECT_EQ(confirmAndAnswer(422), "还券成功，还券数量:100");
    const auto back = requestsOf(422).back().request;
    EXPECT_EQ(back.field("WTAccount"), "E200000001");
    EXPECT_EQ(back.field("WTAccountType"), "SHACCOUNT");
    EXPECT_EQ(back.field("StockCode"), "600000");
    EXPECT_EQ(back.field("Volume"), "100");
    EXPECT_EQ(back.field("Direction"), "B");
    EXPECT_EQ(cellOf(3938, "600000", "负债数量"), "200");
    EXPECT_EQ(cellOf(3933, "600000", "股份余额"), "900");
    simulator.creditLedger().endDay();
  }
}

}  // namespace
