// The fixed-investment plan form opened by a qzrmobile:// link, in the whole client against
// qzr-sim on phone and tablet: no list chose its fund, so the customer types the code (the
// fund's name is asked and shown), the amount and 确定, and the confirmation's 定投 sends one
// plan; on the phone the form's own 返回 goes back to where the link was followed. With
// QZR_UI_SAMPLE_DIR set, the filled form is pictured there.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "controls/qzr_ui_text_field.h"
#include "fund/qzr_ui_fund_dtkh_vc.h"
#include "fund/qzr_ui_fund_dtkh_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/renderer.h"
#include "shell/qzr_app_delegate.h"

namespace {

using apptest::ClientSimTest;

class PlanLinkSimTest : public ClientSimTest {
protected:
  // Taps the form's field with the tag and types the text, as a customer does.
  bool typeInto(qzrUIFundDTKHView& form, int64_t tag, const std::string& text) {
    auto field = std::dynamic_pointer_cast<qzrUITextField>(form.qzrTradeTable()->getViewWithTag(tag));
    if (!field || !tappable(*field) || !ui::EventInjector::tapView(*field)) return false;
    settle(0.5);
    return ui::EventInjector::typeText(text);
  }
};

TEST_P(PlanLinkSimTest, APlanOpenedByALinkTakesTheFundTypedInAndSendsOnce) {
  ASSERT_TRUE(run->delegate()->handleOpenURL("qzrmobile://4024/"));
  settle();
  passLogins();
  closeAlerts();
  auto page = shownPage<QZRUIFundDTKHVC>();
  ASSERT_TRUE(page) << (topPage() ? topPage()->className() : "nothing on top");
  auto form = page->pFundTradeDTKH();
  ASSERT_TRUE(form);

  ASSERT_TRUE(typeInto(*form, kFundDTCode, "000003")) << "the code field takes a tap and text";
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !form->FundLabelText(kFundDTName).empty(); }));
  EXPECT_EQ(form->FundLabelText(kFundDTName), "青岚稳健债券");
  ASSERT_TRUE(typeInto(*form, kFundDTAmount, "300"));
  ASSERT_TRUE(tapRowTitle(*form->qzrTradeTable()->getViewWithTag(kFundDTAmount)));
  EXPECT_FALSE(ui::Keyboard::isVisible()) << "the keyboard is put away";
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
    ui::Renderer::writeScreenPng(std::filesystem::path(dir) / (tablet() ? "plan_link_tablet.png" : "plan_link_phone.png"));
  const std::size_t plans = requestCount(551);
  ASSERT_TRUE(tapTitled("确定"));
  ASSERT_EQ(shownMessage().find("基金代码:000003"), 0u) << shownMessage();
  ASSERT_TRUE(answerMessage(0));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return requestCount(551) > plans && messageShown(); }));
  EXPECT_EQ(requestCount(551), plans + 1) << "one confirmation, one plan";
  EXPECT_NE(shownMessage().find("定投开户成功"), std::string::npos) << shownMessage();
  closeAlerts();

  if (tablet()) return;  // the tablet's tool bar confirms; the form's own row with 返回 is hidden
  ui::ViewController* below = nullptr;
  if (auto* nav = page->navigationController(); nav && nav->viewControllers().size() > 1)
    below = nav->viewControllers()[nav->viewControllers().size() - 2].get();
  ASSERT_TRUE(below);
  ASSERT_TRUE(tapTitled("返回"));
  EXPECT_FALSE(shownPage<QZRUIFundDTKHVC>()) << "the plan form is still shown";
  EXPECT_EQ(topPage(), below);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlanLinkSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
