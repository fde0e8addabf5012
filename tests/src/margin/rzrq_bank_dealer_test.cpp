// The credit account's bank transfer page on a fake link, phone and tablet: the hub's six
// credit bank IDs open it behind the credit-login gate with the kind, the title and the
// definition; the form carries the page's message ID (so a session-ended answer ends the
// credit session, not the ordinary one), works on the credit session's transfer model and
// asks for the transferable amount (406, tokentype "1") on the securities-to-bank kinds only;
// the bottom tool bar of bShowbottomTool.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "margin/qzr_ui_rzrq_bank_dealer_view_controller.h"
#include "margin_fixture.h"
#include "trade/qzr_card_bank_transform.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

using margintest::MarginTest;

class RZRQBankDealerTest : public MarginTest {
protected:
  void SetUp() override {
    MarginTest::SetUp();
    credit_ = addRecord(1, "招商银行", "1003", "1");
    ordinary_ = addRecord(0, "工商银行", "1001", "34");
  }
  void TearDown() override {
    qzrBankDealerView::SetCurrentModel(nullptr);
    qzrJYLoginInfo::clearAllLogins();
    MarginTest::TearDown();
  }
  // A login record of the kind with one RMB bank.
  static std::shared_ptr<qzrCardBankTransform> addRecord(int64_t kind, const char* bank, const char* code,
                                                         const char* flag) {
    auto m = std::make_shared<qzrCardBankTransform>();
    m->AddBank(bank, code, std::string_view(flag));
    m->AddMoneyType("人民币", "RMB");
    m->AddBankToMoney(bank, "人民币");
    m->AddMoneyToBank("人民币", bank);
    m->ReceiveBankInfoSuc(true);
    auto login = std::make_shared<qzrJYLoginInfo>();
    login->setPBDTranseInfo(m);
    qzrJYLoginInfo::sessionsOfKind(kind).push_back(login);
    qzrJYLoginInfo::setCurrentIndex(kind, static_cast<int64_t>(qzrJYLoginInfo::sessionsOfKind(kind).size()) - 1);
    return m;
  }
  std::shared_ptr<qzrUIRZRQBankDealerViewController> openBank(int64_t id) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQBankDealerViewController>();
    return pages.empty() ? nullptr : pages.back();
  }

  std::shared_ptr<qzrCardBankTransform> credit_, ordinary_;
};

TEST_F(RZRQBankDealerTest, HubOpensTheCreditBankPageForItsSixIds) {
  const struct {
    int64_t id;
    const char* title;
    const char* definition;
    bool asksFunds;  // the credit funds (406) for 可用金额: the forms that show it
  } cases[] = {
      {3950, "银行转证券", "qzrUITradeBankDealer_NewVersion", false},
      {3951, "证券转银行", "qzrUITradeDealerBank_NewVersion", true},
      {3953, "银行余额", "qzrUITradeBankMoney_NewVersion", true},
      {15100, "银行转证券", "qzrUITradeBankDealer_NewVersion", false},
      {15101, "证券转银行", "qzrUITradeDealerBank_NewVersion", true},
      {15102, "银行余额", "qzrUITradeBankMoney_NewVersion", true},
  };
  for (bool pad : {false, true}) {
    usePad(pad);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.id << (pad ? " tablet" : " phone"));
      link_->clear();
      auto page = openBank(c.id);
      ASSERT_TRUE(page);
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
      EXPECT_EQ(page->nsTitle(), c.title);
      auto form = page->pBankDealerView();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nTransferType(), c.id);
      EXPECT_EQ(form->nMsgType(), c.id) << "the page's ID, so the session end is the credit one";
      EXPECT_EQ(form->qzrTableView()->tableConfig(), c.definition);
      EXPECT_EQ(qzrBankDealerView::CurrentModel(), credit_);
      EXPECT_EQ(form->qzrTableView()->getComBoxText(kQzrBankBankList), "招商银行");
      auto funds = link_->last("406");
      EXPECT_EQ(funds.has_value(), c.asksFunds);
      if (funds) EXPECT_EQ(funds->field("tokentype"), "1");
      if (pad) {
        ASSERT_TRUE(form->pTradeToolBar());
        EXPECT_EQ(form->pTradeToolBar()->pBtnArray(), std::vector<std::string>{"确定|6801"});
      }
    }
  }
}

TEST_F(RZRQBankDealerTest, ASessionEndedAnswerEndsTheCreditSession) {
  auto page = openBank(3950);
  ASSERT_TRUE(page);
  auto form = page->pBankDealerView();
  form->qzrTableView()->setEditorText("100", std::nullopt, kQzrBankAmount, false);
  form->Check();
  ASSERT_TRUE(answerMessage(0));
  auto sent = link_->last("425");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("tokentype"), "1");
  EXPECT_EQ(sent->field("BANKDIRECTION"), "0");
  qzrUserData::getShareClass()->setNsDBPLoginToken("collateral-token");
  link_->answerNow(*sent, {{"ErrorNo", "-204009"}, {"ErrorMessage", "登录已失效"}});
  // The credit end: its bit cleared (not left on with no session) and the collateral token gone.
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin));
  EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
  EXPECT_EQ(shownMessage(), "登录已失效");
}

TEST_F(RZRQBankDealerTest, BottomToolBarWithTheConfigurationSwitch) {
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto page = openBank(3951);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->toolBar());
  std::vector<long> tags;
  for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
  EXPECT_EQ(tags, (std::vector<long>{6801, 3599}));
  EXPECT_EQ(page->pBankDealerView()->frame().maxY(), page->qzrBounds().maxY() - 44);
}

}  // namespace
