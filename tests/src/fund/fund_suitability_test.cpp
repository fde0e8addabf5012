// The suitability gate of the subscription and purchase form against a scripted trading link:
// with the level a suitability check recorded in the session, a fund whose level does not
// suit the customer is refused before the confirmation and no order goes out; a fund that
// suits, a redemption, a session no check assessed and an answer naming no level go on to
// the confirmation; a code whose information has not come yet (also after the customer
// typed another code) is not judged by an earlier fund's level.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_info_deal.h"
#include "fund_fixture.h"

namespace {

using fundtest::FundTest;

class FundSuitabilityTest : public FundTest {
protected:
  // The current ordinary session, with the level a check recorded when `checked`.
  void assessedSession(bool checked, int64_t level, const std::string& name) {
    auto session = std::make_shared<qzrJYLoginInfo>();
    session->setNsAccount("10880001");
    session->setBCheckFXCP(checked);
    session->setFundTradefxjb(checked ? level : -1);
    session->setFundTradefxmc(name);
    qzrJYLoginInfo::sessionsOfKind(0).push_back(session);
    qzrJYLoginInfo::setCurrentIndex(0, 0);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);  // the session is the one logged in
  }
  // The fund information of the typed code with its level (none: no level column).
  void answerLevel(const std::optional<std::string>& level) {
    const auto request = lastOf({"145", "666"});
    ASSERT_TRUE(request);
    const std::string code = request->field("FUNDCODE");
    if (!level) {
      answerInfo({{"RiskLevelIndex", ""}});
      return;
    }
    answerInfo({{"Grid", "基金代码|基金名称|状态|净值|公司|收费|风险|\r\n" + code + "|青岚成长|正常|1.2345|80|前端|" + *level + "|"}});
  }
};

TEST_F(FundSuitabilityTest, UnsuitableFundsAreRefusedBeforeTheConfirmation) {
  const std::string later = "\r\n如您的情况有变化，请重新进行风险测评。";
  const struct Case {
    const char* what;
    bool checked;
    int64_t customer;
    const char* customerName;
    int64_t id;
    std::optional<std::string> fundLevel;  // none: the answer names no level
    const char* refusal;                   // "": the confirmation shows
  } cases[] = {
      {"above the customer", true, 2, "平衡型", 4002, "3", "该基金的风险等级为3级，与您的风险承受能力(平衡型)不匹配，不能申购。"},
      {"subscription, level without a name", true, 1, "", 4001, "2", "该基金的风险等级为2级，与您的风险承受能力(1级)不匹配，不能认购。"},
      {"the second ID set", true, 3, "积极型", 12711, "4", "该基金的风险等级为4级，与您的风险承受能力(积极型)不匹配，不能申购。"},
      {"the customer's own level", true, 2, "平衡型", 4002, "2", ""},
      {"the top level suits every fund", true, 4, "激进型", 4001, "4", ""},
      {"redemption is not gated", true, 0, "保守型", 4003, "4", ""},
      {"no check recorded the level", false, 0, "", 4002, "4", ""},
      {"the answer names no level", true, 0, "保守型", 4002, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzrJYLoginInfo::clearAllLogins();
    assessedSession(c.checked, c.customer, c.customerName);
    link_->clear();
    auto form = makeForm(c.id);
    type(*form, "000001");
    answerLevel(c.fundLevel);
    setAmount(*form, "1000");
    const bool confirmed = form->CheckInput();
    if (*c.refusal) {
      EXPECT_FALSE(confirmed);
      EXPECT_EQ(shownMessage(), c.refusal + later);
      answerMessage(0);
    } else {
      EXPECT_TRUE(confirmed);
      EXPECT_EQ(shownMessageTitle(), c.id == 4003 ? "赎回" : c.id == 4001 ? "认购" : "申购");
      answerMessage(0);
    }
    sys::MainLoop::shared().drain();
    EXPECT_EQ(link_->count("139") + link_->count("144") + link_->count("140"), *c.refusal ? 0u : 1u);
    form->removeFromSuperview();
  }
}

TEST_F(FundSuitabilityTest, AFundIsJudgedOnlyByItsOwnInformation) {
  assessedSession(true, 2, "平衡型");
  auto form = makeForm(4002);
  type(*form, "000003");
  answerLevel("1");
  // Another code typed: its information has not come, the earlier level does not count.
  type(*form, "150100");
  setAmount(*form, "1000");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "正在获取该基金的风险等级，请稍后再试！");
  answerMessage(0);
  answerLevel("4");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_NE(shownMessage().find("风险等级为4级"), std::string::npos) << shownMessage();
  answerMessage(0);
  EXPECT_EQ(link_->count("139"), 0u);
}

}  // namespace
