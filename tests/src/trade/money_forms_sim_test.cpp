// The trading forms that move money or securities against qzr-sim when the link
// misbehaves, one table of forms per family: stock and third-board orders, their cancels,
// and bank transfers; each form goes through every trouble of money_form_sim.h (a slow
// answer with a second confirmation, the connection closed instead of the answer, the
// answer lost after the order was booked, the trading role stopped, the answer written
// twice), on phone and tablet.
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_stock_info.h"
#include "money_form_sim.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_third_board.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"
#include "trade/qzr_sb_trade_with_draw_view.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_trade_with_draw_view.h"
#include "trade/qzr_ui_bank_dealer_view_controller.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

using hubtest::MoneyFormCase;
using qzrtest::pumpUntil;

constexpr const char* kStockCustomer = "10880001";
constexpr const char* kBoardCustomer = "30880001";

class MoneyFormsSimTest : public hubtest::MoneyFormSimTest {
protected:
  void configure() override {
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
  }
  template <class Page>
  std::shared_ptr<Page> top() {
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  static std::shared_ptr<qzrStockInfo> stock(const std::string& code, int type) {
    auto record = qzrStockInfo::create();
    record->setStockCode(code);
    record->setStockType(type);
    return record;
  }
  static std::string editor(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  // Rests an order in the book for a cancel list to show.
  void restStockOrder() {
    sim::SimRequest request;
    request.action = 110;
    const auto quote = simulator.tradeOrders().quote("600000");
    request.fields = {{"WTAccount", "A100000001"}, {"WTAccountType", "SHACCOUNT"},
                      {"Price", fmt::format("{:.2f}", quote->bids.front().first - 0.10)},
                      {"Volume", "100"}, {"StockCode", "600000"}, {"PriceType", "0"}, {"Direction", "B"}};
    sim::SimTradeLogin login;
    login.account = kStockCustomer;
    simulator.tradeOrders().placeOrder(request, login);
  }
  void restBoardOrder() {
    sim::SimRequest request;
    request.action = 178;
    request.fields = {{"WTAccount", "C300000001"}, {"WTAccountType", "SBACCOUNT"}, {"Price", "3.00"},
                      {"Volume", "1000"}, {"StockCode", "830800"}, {"Direction", "B"}, {"PriceType", "b"}};
    sim::SimTradeLogin login;
    login.account = kBoardCustomer;
    simulator.thirdBoard().placeOrder(request, login);
  }
  // An order form filled with a resting price below the market and a whole lot.
  std::shared_ptr<qzrBaseTradeView> fillOrder(std::shared_ptr<qzrStockBuySellView> form, const std::string& price,
                                              const std::string& volume) {
    if (!form || !pumpUntil([&] { return !form->ayAccount().empty(); })) return nullptr;
    form->qzrTradeView()->setEditorText(price, std::nullopt, kQzrOrderPrice, false);
    form->qzrTradeView()->setEditorText(volume, std::nullopt, kQzrOrderVolume, false);
    return form;
  }
  // The cancel list of the page, its first row chosen once the rows are there.
  std::shared_ptr<qzrTradeWithDrawView> cancelList(int64_t id, const std::string& account, const std::string& password) {
    if (!logInThroughGate(id, sys::Param(), account, password)) return nullptr;
    std::shared_ptr<qzrTradeWithDrawView> list;
    if (auto page = top<qzrUITradeWithDrawViewController>()) list = page->pWithDrawView();
    if (auto page = top<qzrUISBTradeWithDrawViewController>()) list = page->pView();
    if (!list) return nullptr;
    if (!pumpUntil([&] { return list->nAccountIndex() >= 0 && !list->pGridView()->ayData().empty(); })) return nullptr;
    list->pGridView()->setSelectRow(0);
    list->pGridView()->setCurIndexRow(0);
    return list;
  }

  static bool orderFilled(qzrBaseTradeView& view) {
    auto& form = dynamic_cast<qzrStockBuySellView&>(view);
    return !editor(form, kQzrOrderPrice).empty() && !editor(form, kQzrOrderVolume).empty();
  }
  static void confirmOrder(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); }
  static void confirmCancel(qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6807).get()); }
  static bool listShown(qzrBaseTradeView& view) {
    return !dynamic_cast<qzrTradeWithDrawView&>(view).pGridView()->ayData().empty();
  }

  std::vector<MoneyFormCase> orderForms(bool pad) {
    return {
        {"stock buy", 110, qzrMoneyKind::Order,
         [this, pad] {
           usePad(pad);
           if (!logInThroughGate(3803, sys::Param(stock("600000", 4353)), kStockCustomer, "111111")) return std::shared_ptr<qzrBaseTradeView>();
           auto page = top<qzrUIStockBuySellViewController>();
           const auto quote = simulator.tradeOrders().quote("600000");
           return fillOrder(page ? page->pStockBuySell() : nullptr,
                            fmt::format("{:.2f}", quote->bids.front().first - 0.10), "100");
         },
         confirmOrder, orderFilled, 150},
        {"third-board fixed-price buy", 178, qzrMoneyKind::Order,
         [this, pad] {
           usePad(pad);
           if (!logInThroughGate(3905, sys::Param(stock("830800", 0)), kBoardCustomer, "555555"))
             return std::shared_ptr<qzrBaseTradeView>();
           auto page = top<qzrUISBTradeBuySellViewController>();
           return fillOrder(page ? page->pView() : nullptr, "3.00", "1000");
         },
         confirmOrder, orderFilled, 150},
    };
  }
};

TEST_F(MoneyFormsSimTest, StockAndThirdBoardOrdersAreSentOncePerConfirmationAndAlwaysAnswered) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    for (const MoneyFormCase& form : orderForms(pad)) runMoneyTroubles(form);
  }
}

TEST_F(MoneyFormsSimTest, CancelsAreSentOncePerConfirmationAndAlwaysAnswered) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    const std::vector<MoneyFormCase> forms = {
        {"order cancel", 120, qzrMoneyKind::Cancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           restStockOrder();
           return cancelList(3805, kStockCustomer, "111111");
         },
         confirmCancel, listShown, 152},
        {"third-board cancel", 198, qzrMoneyKind::Cancel,
         [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
           usePad(pad);
           restBoardOrder();
           return cancelList(3907, kBoardCustomer, "555555");
         },
         confirmCancel, listShown, 179},
    };
    for (const MoneyFormCase& form : forms) runMoneyTroubles(form);
  }
}

TEST_F(MoneyFormsSimTest, BankTransfersAreSentOncePerConfirmationAndAlwaysAnswered) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    const MoneyFormCase transfer = {
        "bank to securities", 126, qzrMoneyKind::Transfer,
        [this, pad]() -> std::shared_ptr<qzrBaseTradeView> {
          usePad(pad);
          if (!logInThroughGate(3808, sys::Param(), kStockCustomer, "111111")) return nullptr;
          auto page = top<qzrUIBankDealerViewController>();
          auto form = page ? page->pBankDealerView() : nullptr;
          if (!form || !pumpUntil([&] { return !form->ayBank().empty(); })) return nullptr;
          auto table = form->qzrTableView();
          table->setEditorText("1000.00", std::nullopt, kQzrBankAmount, false);
          table->setEditorText("123456", std::nullopt, kQzrBankBankPassword, false);
          table->setEditorText("222222", std::nullopt, kQzrBankFundsPassword, false);
          return form;
        },
        [](qzrBaseTradeView& view) { view.OnToolbarMenuClick(tapped(6801).get()); },
        [](qzrBaseTradeView& view) {
          return !dynamic_cast<qzrBankDealerView&>(view).qzrTableView()->GetEidtorText(kQzrBankAmount).value_or("").empty();
        },
        0};
    runMoneyTroubles(transfer);
  }
}

}  // namespace
