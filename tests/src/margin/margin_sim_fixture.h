// The margin end-to-end tests' fixture: the hub's window on phone or tablet with qzr-sim
// in-process behind the real trading link; helpers log the credit customer in through the
// hub's credit-login gate, open the order page, wait for its code information and place
// orders, pass the collateral transfer's pre-login, and read the simulator's requests of an
// action.
#pragma once
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_sim_trade.h"
#include "margin/qzr_rzrq_buy_sell_view.h"
#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_ui_rzrq_buy_sell_view_controller.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "platform/sys/clock.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/renderer.h"
#include "support/pump.h"
#include "trade/qzr_trade_login_view.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace margintest {

using qzrtest::pumpUntil;

inline constexpr const char* kSimCreditAccount = "20880001";

class MarginOrderSimTest : public hubtest::HubSimTradeTest {
protected:
  void configure() override {
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    QZRCSystermConfig::getShareClass()->setSRZRQYYBCode("0001");
  }
  // The screen drawn to QZR_UI_SAMPLE_DIR (when set) as <stem>_phone.png or _tablet.png.
  void shot(const std::string& stem, bool pad) {
    sys::Clock::advance(0.5);
    sys::MainLoop::shared().drain();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      ctx->writePng(std::filesystem::path(dir) / (stem + (pad ? "_tablet.png" : "_phone.png")));
  }
  // A margin ID through the credit-login gate: the credit customer logs in on the login page
  // it opens, and the held message runs; false when no login page opened or the login failed.
  bool logInCreditThroughGate(int64_t id, sys::Param w = sys::Param()) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id, std::move(w));
    sys::MainLoop::shared().drain();
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    if (logins.empty()) return false;
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(kSimCreditAccount, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("333333", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin); })) return false;
    sys::Clock::advance(0.1);
    sys::MainLoop::shared().drain();
    return true;
  }
  // 3922 with the stock through the credit-login gate; logs the credit customer in on the
  // login page it opens; the order page the held message then opens.
  std::shared_ptr<qzrUIRZRQBuySellViewController> openAfterCreditLogin(const std::string& code) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    QZRUIBaseVCMsg::OnMsg(3922, sys::Param(stock));
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    EXPECT_EQ(logins.size(), 1u);
    if (logins.empty()) return nullptr;
    EXPECT_EQ(logins.back()->nLoginType(), 1);
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQBuySellViewController>().empty());
    sys::MainLoop::shared().drain();
    auto form = logins.back()->pTradeLoginView();
    form->qzrTableView()->setComBoxText(kSimCreditAccount, kQzrTradeLoginAccount);
    form->qzrTableView()->setEditorText("333333", std::nullopt, kQzrTradeLoginPassword);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form->qzrTableView()->getViewWithTag(kQzrTradeLoginButton));
    form->OnButtonClick(*button);
    if (!pumpUntil([&] { return QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin); })) return nullptr;
    sys::Clock::advance(0.1);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<qzrUIRZRQBuySellViewController> open(int64_t id, const std::string& code) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock));
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  template <class Page>
  std::shared_ptr<Page> openPage(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Waits until the list shows the answer to its latest request.
  bool answered(qzrTradeSearchView& view, std::size_t before) {
    return pumpUntil([&] { return simulator.requestCount() > before && !view.ayTitle().empty(); });
  }
  static std::vector<std::string> texts(const QZRGridRowPtr& row) {
    std::vector<std::string> out;
    if (row)
      for (const auto& cell : *row) out.push_back(cell ? cell->text : "");
    return out;
  }
  static int titleColumn(const qzrTradeSearchView& view, const std::string& title) {
    const auto& titles = view.ayTitle();
    for (std::size_t i = 0; i < titles.size(); ++i)
      if (titles[i]->text == title) return static_cast<int>(i);
    return -1;
  }
  // The code information and the funds taken.
  bool filled(qzrRZRQBuySellView& form) {
    return pumpUntil([&] {
      return !form.ayAccount().empty() && !form.qzrTradeView()->GetLabelText(kRZRQName).value_or("").empty() &&
             !form.qzrTradeView()->GetLabelText(kRZRQFunds).value_or("").empty();
    });
  }
  static std::string text(qzrRZRQBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  // 3930 through the credit-login gate to the pre-login page, drawn as <shot>; its login
  // stores the collateral token and puts the transfer page in its place.
  std::shared_ptr<qzrUIRZRQStockHzViewController> preLogin(bool pad, const std::string& picture = "") {
    qzrUserData::getShareClass()->setNsDBPLoginToken("");
    if (!logInCreditThroughGate(3930)) return nullptr;
    auto pre = shownPagesOf<qzrUIRZRQNeedPTLoginViewController>();
    EXPECT_EQ(pre.size(), 1u) << "no collateral token yet: the pre-login page";
    if (pre.empty()) return nullptr;
    auto login = pre.back()->pLoginView();
    if (!login) return nullptr;
    EXPECT_EQ(login->qzrTableView()->GetLabelText(qzrRZRQNeedPTLoginView::kAccountLabel), kSimCreditAccount);
    if (!picture.empty()) shot(picture, pad);
    login->qzrTableView()->setEditorText("333333", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
    auto button = std::make_shared<ui::Button>();
    button->setTag(6801);
    if (!login->OnToolbarMenuClick(button.get())) return nullptr;
    if (!pumpUntil([&] { return !shownPagesOf<qzrUIRZRQStockHzViewController>().empty(); })) return nullptr;
    EXPECT_FALSE(qzrUserData::getShareClass()->nsDBPLoginToken().empty());
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().empty()) << "replaced";
    return shownPagesOf<qzrUIRZRQStockHzViewController>().back();
  }
  // Price and quantity entered, confirmed with OK; the order's answer shown.
  void order(qzrRZRQBuySellView& form, const std::string& price, const std::string& volume) {
    form.qzrTradeView()->setEditorText(price, std::nullopt, kRZRQPrice, false);
    form.qzrTradeView()->setEditorText(volume, std::nullopt, kRZRQVolume, false);
    const std::size_t before = requestsOf(400).size();
    ASSERT_TRUE(form.CheckInput());
    ASSERT_TRUE(answerMessage(0));
    ASSERT_TRUE(pumpUntil([&] { return requestsOf(400).size() > before && !shownMessage().empty(); }));
  }

};

}  // namespace margintest
