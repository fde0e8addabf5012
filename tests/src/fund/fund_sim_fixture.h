// The fund tests against qzr-sim in-process: the hub's window on phone or tablet behind the
// client's real trading link to the simulator, the bottom tool bar configured, the requests
// the simulator received, a trading login made on the login page the hub's gate opens, and
// the screen rendered to a PNG file under QZR_UI_SAMPLE_DIR when it is set.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund_sim_login.h"
#include "hub_sim_trade.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "sim/engine/fund/sim_fund_ledger.h"
#include "support/pump.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace fundtest {

inline constexpr const char* kSimFundAccount = "10880001";

class FundSimTest : public hubtest::HubSimTradeTest {
protected:
  void configure() override {
    setConfig(sys::Value::object());
    QZRCSystermConfig::getShareClass()->setSYYBCode("0001");
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  }
  static std::string shot(const std::string& file) {
    gfx::ScopedFontMetrics pango(nullptr);
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }
  // On the subscription or purchase form: the code typed and its information waited for,
  // the amount entered, then the form's checks (YES when the confirmation box shows).
  static bool enterFundOrder(qzrUIFundTradeRGSGView& form, const std::string& code, const std::string& amount) {
    auto table = form.qzrTradeTable();
    auto field = table ? table->getViewWithTag(kFundRGSGCode) : nullptr;
    if (!field) return false;
    table->setEditorText(code, std::nullopt, kFundRGSGCode, false);
    form.qzrUIBaseView_textchange(*field, code);
    if (!qzrtest::pumpUntil([&] { return !table->GetLabelText(kFundRGSGName).value_or("").empty(); })) return false;
    table->setEditorText(amount, std::nullopt, kFundRGSGAmount, false);
    return form.CheckInput();
  }
  // The customer assessed again as 积极型 (3), whom the level-3 funds (110011, and 161725 and
  // 501088 on the exchange) suit; the simulator refuses them to the customer's own level 2.
  void assessAsLevelThree() {
    sim::SimRequest request;
    request.action = 560;
    request.fields = {{"SCORE", "65"}};
    sim::SimTradeLogin login;
    login.account = kSimFundAccount;
    simulator.fundLedger().riskQuestionnaire(request, login);
  }
  // Sends the message without a trading login; logs the customer in on the login page the
  // gate opens; the held message then runs. NO when the login did not happen or a suitability
  // check it started did not end.
  bool logInThroughGate(int64_t id) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRUIBaseVCMsg::OnMsg(id);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    EXPECT_EQ(logins.size(), 1u);
    if (logins.empty()) return false;
    EXPECT_EQ(logins.back()->nLoginType(), 0);
    if (!logInOnPage(*logins.back(), kSimFundAccount, "111111")) return false;
    // A subscription or purchase form opens after the suitability check, which this
    // customer (assessed and signed at the simulator) passes.
    const bool checked = qzrtest::pumpUntil([] { return qzrFundFxVC::runningCount() == 0; });
    sys::MainLoop::shared().drain();
    return checked;
  }
};

}  // namespace fundtest
