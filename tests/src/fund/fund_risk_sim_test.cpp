// The risk check and the fund account opening end to end against qzr-sim in-process, on
// phone and tablet, for a customer without assessment or fund accounts: the first 4033
// asks with box 4369 and runs the questionnaire (560 with the score), the second offers the
// disclosure (box 8738) and signs it (510), the third with the follow-up 4002 opens the
// purchase form; a purchase refused for the missing fund account goes through once the
// account is opened from 4014, and the query list of opened accounts (4012, 149) shows it.
// The web pages are recording pages here (this program does not
// link the web library): the test calls the names the web view calls. The account opening
// page is written as PNG files (both account kinds) to QZR_UI_SAMPLE_DIR when it is set.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "fund/qzr_fund_fx_vc.h"
#include "fund/qzr_ui_found_hk_vc.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fund_kh_view.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "fund_search_host.h"
#include "fund_sim_fixture.h"
#include "controls/qzr_report_grid_view.h"
#include "platform/sys/hooks.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/popover_controller.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;

constexpr const char* kFreshAccount = "40880001";

class FundRiskSimTest : public fundtest::FundSimTest {
protected:
  void SetUp() override {
    FundSimTest::SetUp();
    hubtest::registerPages({"qzrWebViewController"});
  }
  // The message without a trading login; the customer logs in on the gate's page.
  bool logInFresh(int64_t id) {
    qzrJYLoginInfo::clearAllLogins();
    qzrUserData::getShareClass()->setNsMobileCode("13800000004");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginSystem);
    QZRCSystermConfig::getShareClass()->setSYYBCode("0002");
    QZRUIBaseVCMsg::OnMsg(id);
    auto logins = shownPagesOf<qzrUITradeLogindViewController>();
    return !logins.empty() && fundtest::logInOnPage(*logins.back(), kFreshAccount, "777777");
  }
  bool waitForMessage() { return pumpUntil([&] { return !shownMessage().empty(); }); }
  int32_t shownTag() const {
    if (!QZRUIMessageBox::openBoxes().empty()) return static_cast<int32_t>(QZRUIMessageBox::openBoxes().back()->tag());
    if (auto alert = ui::Alerts::topAlert()) return static_cast<int32_t>(alert->tag());
    return -1;
  }
  // The checker on the open web page (its owner).
  std::shared_ptr<sys::Object> webOwner() {
    auto page = pageOf("qzrWebViewController");
    if (!page || !page->last("setQzrDelegate:")) return nullptr;
    return (*page->last("setQzrDelegate:"))[0].asObject<sys::Object>();
  }
  static std::shared_ptr<qzrUIDroplistView> fundList(qzrUIFundTradeRGSGView& form) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(kFundRGSGList));
  }
  // Chooses the fund on the purchase form, orders the amount and answers the result text.
  std::string purchase(qzrUIFundTradeRGSGView& form, const std::string& entry, const std::string& amount) {
    auto l = fundList(form);
    form.qzrDroplistViewBeginShowData(*l);
    form.qzrDroplistViewGetData(*l);
    if (!pumpUntil([&] { return l->ayValue && !l->ayValue->empty(); })) return "<no list>";
    const auto& entries = *l->ayValue;
    const auto it = std::find(entries.begin(), entries.end(), entry);
    if (it == entries.end()) return "<not listed>";
    l->setText(entry);
    form.qzrDroplistView_didSelectIndex(*l, it - entries.begin());
    if (!pumpUntil([&] { return !form.qzrTradeTable()->GetLabelText(kFundRGSGName).value_or("").empty(); }))
      return "<no information>";
    form.qzrTradeTable()->setEditorText(amount, std::nullopt, kFundRGSGAmount, false);
    if (!form.CheckInput() || !answerMessage(0)) return "<not confirmed>";
    if (!pumpUntil([&] { return !shownMessage().empty(); })) return "<no answer>";
    const std::string text = shownMessage();
    answerMessage(0);
    return text;
  }
};

TEST_F(FundRiskSimTest, AssessSignThenOpenAnAccountAndBuy) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    simulator.fundLedger().reset();
    simulator.tradeBook().reset();

    // 1. Not assessed: the box, the questionnaire, the score.
    ASSERT_TRUE(logInFresh(4033));
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(requestsOf(188).back().request.field("HsString"), "PMD");
    EXPECT_EQ(shownTag(), 4369);
    answerMessage(0);
    auto owner = webOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(pageOf("qzrWebViewController")->intOf("setViewTag:"), 1122);
    // The web view on "sum=35": the page pops, the owner gets the score.
    current()->popViewControllerAnimated(false);
    ASSERT_TRUE(sys::perform(*owner, "DoSendFXCP:", {int64_t{35}}));
    owner.reset();
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(requestsOf(560).back().request.field("SCORE"), "35");
    EXPECT_EQ(shownMessage(), "测评完成，您的风险等级为:稳健型  请返回继续操作。");
    answerMessage(0);

    // 2. Assessed, not signed: the disclosure and its signing button.
    QZRUIBaseVCMsg::OnMsg(4033);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(shownTag(), 8738);
    answerMessage(0);
    owner = webOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(pageOf("qzrWebViewController")->intOf("setNWebType:"), 10);
    auto web = std::make_shared<ui::View>();
    web->setTag(1123);
    sys::perform(*owner, "DealToolClick:", {sys::Param(web)});
    owner.reset();
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(shownMessage(), "签署成功请继续操作！");
    answerMessage(0);
    current()->popViewControllerAnimated(false);

    // 3. Signed: the follow-up opens, and the session has the level.
    QZRUIBaseVCMsg::OnMsg(4033, sys::Param(int64_t{4002}), sys::Param());
    ASSERT_TRUE(pumpUntil([&] { return !shownPagesOf<qzrUIFoundSGOrRG>().empty(); }));
    auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->FundTradefxmc(), "稳健型");
    EXPECT_EQ(session->FundTradefxjb(), 1);
    EXPECT_TRUE(session->bCheckFXCP());
    sys::MainLoop::shared().drain();
    EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);

    // 4. No fund account at the company: refused; opened from 4014; then bought.
    auto order = shownPagesOf<qzrUIFoundSGOrRG>().back();
    ASSERT_TRUE(order->pFundTradeRGSG());
    EXPECT_EQ(purchase(*order->pFundTradeRGSG(), "000003(青岚稳健债券)", "100"), "未开立该基金公司的基金账户");
    if (auto* popover = order->popoverController()) popover->dismissPopoverAnimated(false);
    QZRUIBaseVCMsg::OnMsg(4014, sys::Param("80|青岚基金|4002"), sys::Param());
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIFoundHKVC>();
    ASSERT_FALSE(pages.empty());
    auto form = pages.back()->pFundKhView();
    ASSERT_TRUE(form);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_account_new_tablet.png" : "fund_account_new_phone.png").empty());
    auto kind = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeTable()->getViewWithTag(kFundKHKind));
    kind->setSelectindex(1);
    form->qzrDroplistView_didSelectIndex(*kind, 1);
    window_->layoutNow();
    EXPECT_FALSE(shot(pad ? "fund_account_add_tablet.png" : "fund_account_add_phone.png").empty());
    ASSERT_TRUE(form->CheckInput());
    answerMessage(0);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(shownMessage(), "开户成功,基金账号:F8040880001");
    answerMessage(0);
    const auto opening = requestsOf(153).back().request;
    EXPECT_EQ(opening.field("JJDJGSDM"), "80");
    EXPECT_EQ(opening.field("JJTADM"), "");
    EXPECT_TRUE(requestsOf(154).empty()) << "the named company needs no list";

    QZRUIBaseVCMsg::OnMsg(4002);
    ASSERT_TRUE(pumpUntil([&] { return !shownPagesOf<qzrUIFoundSGOrRG>().empty(); }));
    order = shownPagesOf<qzrUIFoundSGOrRG>().back();
    EXPECT_EQ(purchase(*order->pFundTradeRGSG(), "000003(青岚稳健债券)", "100"), "申购委托已提交，合同号:1");
    if (auto* popover = order->popoverController()) popover->dismissPopoverAnimated(false);
    EXPECT_EQ(qzrFundFxVC::runningCount(), 0u);

    // 4012: the opened accounts (149) in the query list list the new one.
    fundtest::registerFundSearchTestHost();
    auto host = std::make_shared<fundtest::FundSearchTestHost>();
    host->setNMsgType(4012);
    current()->pushViewController(host, false);
    sys::MainLoop::shared().drain();
    ASSERT_TRUE(host->list());
    auto listed = [&] {
      for (const auto& row : host->list()->pGridView()->ayData()) {
        std::vector<std::string> cells;
        for (const auto& cell : *row) cells.push_back(cell ? cell->text : "");
        if (std::find(cells.begin(), cells.end(), "F8040880001") != cells.end()) return true;
      }
      return false;
    };
    EXPECT_TRUE(pumpUntil(listed));
    EXPECT_FALSE(requestsOf(149).empty());
  }
}

}  // namespace
