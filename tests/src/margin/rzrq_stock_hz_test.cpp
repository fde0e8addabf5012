// The collateral transfer on a fake link: the hub's entry by RZRQHZLogin and the collateral
// token (3930 and 15020, phone and tablet), the token's life (set by the pre-login, renewed
// by the 117 stock list and by every 151 that carries one, not by the 117 quantity answer,
// emptied by a session-ended answer and by the credit log-outs), the requests by direction
// and flag, the input messages, the 430 fields, and the available quantity in 亿.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_rzrq_stock_hz_view.h"
#include "margin/qzr_ui_rzrq_need_pt_login_view_controller.h"
#include "margin/qzr_ui_rzrq_stock_hz_view_controller.h"
#include "margin_fixture.h"
#include "platform/ui/button.h"
#include "trade/qzr_ui_trade_login_view_controller.h"

namespace {

using margintest::MarginTest;
using margintest::AnswerFields;
using margintest::Strings;

class RZRQStockHzTest : public MarginTest {
protected:
  void SetUp() override {
    MarginTest::SetUp();
    auto r = std::make_shared<qzrJYLoginInfo>();
    r->setNsAccount("20880001");
    r->setNsFundAccount("20880001");
    r->setNsUserCode("20880001");
    r->setBGetInfoSuc(true);
    qzrJYLoginInfo::placeRegisteredRecord(r, 1);
  }
  void TearDown() override {
    qzrJYLoginInfo::clearAllLogins();
    MarginTest::TearDown();
  }
  static std::string token() { return qzrUserData::getShareClass()->nsDBPLoginToken(); }
  std::shared_ptr<qzrRZRQStockHzView> makeForm() {
    auto form = std::make_shared<qzrRZRQStockHzView>();
    form->setNMsgType(3930);
    window_->addSubview(form);
    form->setFrame(gfx::Rect(0, 0, 320, 460));
    return form;
  }
  // Typed into the code combo box's own text field, as a customer types.
  void typeCode(qzrRZRQStockHzView& form, const std::string& code) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode));
    ASSERT_TRUE(list && list->textfield());
    list->textfield()->setText("");
    ASSERT_TRUE(list->textfield()->becomeFirstResponder());
    list->textfield()->insertText(code);
  }
  // 429 and 151 answered for the code: one credit and one ordinary account.
  void answerAccounts(const std::string& code, const std::string& renewed = "") {
    answerLast("429", {{"ErrorNo", "0"}, {"StockCode", code}, {"Title", "上海钢铁"}, {"Grid", "E200000001|SHACCOUNT|2000|"}});
    AnswerFields ordinary = {{"ErrorNo", "0"}, {"StockCode", code}, {"Title", "上海钢铁"}, {"Grid", "A200000001|SHACCOUNT|1000|"}};
    if (!renewed.empty()) ordinary.emplace_back("Token", renewed);
    answerLast("151", ordinary);
  }
};

TEST_F(RZRQStockHzTest, HubEntryByTheFlagAndTheToken) {
  const struct {
    std::optional<bool> flag;  // nothing: the key absent
    const char* token;
    bool preLogin;
  } cases[] = {{std::nullopt, "", true}, {true, "", true}, {false, "", false}, {std::nullopt, "T1", false}, {true, "T1", false}};
  for (bool pad : {false, true}) {
    for (int64_t id : {3930, 15020}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << id << (pad ? " tablet" : " phone") << " token " << c.token);
        usePad(pad);
        if (c.flag) QZRCSystermConfig::getShareClass()->setBRZRQHZLogin(*c.flag);
        qzrUserData::getShareClass()->setNsDBPLoginToken(c.token);
        QZRUIBaseVCMsg::OnMsg(id);
        sys::MainLoop::shared().drain();
        EXPECT_EQ(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().size(), c.preLogin ? 1u : 0u);
        EXPECT_EQ(shownPagesOf<qzrUIRZRQStockHzViewController>().size(), c.preLogin ? 0u : 1u);
        current()->popToRootViewControllerAnimated(false);
      }
    }
  }
  // Every credit log-out empties the token, also for a customer logged in to the credit
  // account only (no ordinary trading login is asked for first): the next 3930 asks for the
  // pre-login again.
  for (bool pad : {false, true}) {
    for (int64_t logout : {3999, 10407, 15499}) {
      SCOPED_TRACE(::testing::Message() << logout << (pad ? " tablet" : " phone"));
      usePad(pad);
      qzrUserData::getShareClass()->setNsDBPLoginToken("T1");
      QZRUIBaseVCMsg::OnMsg(logout);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(shownPagesOf<qzrUITradeLogindViewController>().size(), 0u) << "no login page for a log-out";
      EXPECT_EQ(shownMessage(), "融资融券登录已经退出！");
      answerMessage(0);
      EXPECT_EQ(token(), "");
      EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
      logIn();
      QZRUIBaseVCMsg::OnMsg(3930);
      sys::MainLoop::shared().drain();
      EXPECT_EQ(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().size(), 1u);
      current()->popToRootViewControllerAnimated(false);
    }
  }
}

TEST_F(RZRQStockHzTest, PreLoginSendsItsFieldsAndKeepsTheToken) {
  auto form = std::make_shared<qzrRZRQNeedPTLoginView>();
  form->setNMsgType(3930);
  window_->addSubview(form);
  form->setFrame(gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(form->qzrTableView()->GetLabelText(qzrRZRQNeedPTLoginView::kAccountLabel), "20880001");
  EXPECT_FALSE(form->CheckInput());
  form->qzrTableView()->setEditorText("333333", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
  auto ok = std::make_shared<ui::Button>();
  ok->setTag(6801);
  ASSERT_TRUE(form->OnToolbarMenuClick(ok.get()));
  auto sent = link_->last("100");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("accounttype"), "ZJACCOUNT");
  EXPECT_EQ(sent->field("account"), "20880001");
  EXPECT_EQ(sent->field("password"), "333333");
  EXPECT_EQ(sent->field("Maxcount"), "100");
  EXPECT_EQ(sent->field("tokentype"), "1");
  link_->answerNow(*sent, {{"ErrorNo", "0"}, {"Token", "COLLATERAL-1"}});
  EXPECT_EQ(token(), "COLLATERAL-1");
  EXPECT_EQ(form->qzrTableView()->GetEidtorText(qzrRZRQNeedPTLoginView::kPasswordField).value_or(""), "") << "emptied";
}

// An answer to the pre-login without a Token still puts the transfer page in the pre-login
// page's place (a tablet too), with no collateral token; a refused login keeps the page.
TEST_F(RZRQStockHzTest, PreLoginAnswerWithoutATokenStillOpensTheTransferPage) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    qzrUserData::getShareClass()->setNsDBPLoginToken("");
    QZRUIBaseVCMsg::OnMsg(3930);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQNeedPTLoginViewController>();
    ASSERT_EQ(pages.size(), 1u);
    auto form = pages.back()->pLoginView();
    ASSERT_TRUE(form);
    auto ok = std::make_shared<ui::Button>();
    ok->setTag(6801);
    form->qzrTableView()->setEditorText("000000", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
    ASSERT_TRUE(form->OnToolbarMenuClick(ok.get()));
    link_->answerNow(*link_->last("100"), {{"ErrorNo", "-100"}, {"ErrorMessage", "交易密码错误"}});
    EXPECT_EQ(shownMessage(), "交易密码错误");
    answerMessage(0);
    EXPECT_EQ(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().size(), 1u) << "refused: the page stays";
    form->qzrTableView()->setEditorText("333333", std::nullopt, qzrRZRQNeedPTLoginView::kPasswordField, false);
    ASSERT_TRUE(form->OnToolbarMenuClick(ok.get()));
    link_->answerNow(*link_->last("100"), {{"ErrorNo", "0"}});
    sys::MainLoop::shared().drain();
    EXPECT_EQ(token(), "");
    EXPECT_TRUE(shownPagesOf<qzrUIRZRQNeedPTLoginViewController>().empty());
    EXPECT_EQ(shownPagesOf<qzrUIRZRQStockHzViewController>().size(), 1u);
    current()->popToRootViewControllerAnimated(false);
  }
}

TEST_F(RZRQStockHzTest, TokenRenewalsAndTheRequestsOfADirection) {
  qzrUserData::getShareClass()->setNsDBPLoginToken("T1");
  auto form = makeForm();
  // The stock list of the ordinary side: 1000 rows, the collateral token; its answer renews it.
  form->onInquireCCData();
  auto list = link_->last("117");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->field("MaxCount"), "1000");
  EXPECT_EQ(list->field("tokentype"), "0");
  EXPECT_EQ(list->field("Token"), "T1");
  link_->answerNow(*list, {{"ErrorNo", "0"}, {"Grid", "代码|名称|余额|可用|\r\n600006|上海钢铁|2000|2000|"}, {"StockIndex", "0"},
                           {"StockNameIndex", "1"}, {"Token", "T2"}});
  EXPECT_EQ(token(), "T2");
  EXPECT_EQ(form->pStockHz()->getComBoxText(qzrRZRQStockHzView::kCode), "600006(上海钢铁)");
  // A code: 429 with CREDITTYPE "2", then 151 (renewing the token), then the quantity 117
  // (100 rows), whose token is left alone.
  typeCode(*form, "600006");
  auto info = link_->last("429");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->field("CREDITTYPE"), "2");
  EXPECT_EQ(info->field("tokentype"), "1");
  answerAccounts("600006", "T3");
  EXPECT_EQ(link_->last("151")->field("Token"), "T2");
  EXPECT_EQ(token(), "T3");
  auto quantity = link_->last("117");
  ASSERT_TRUE(quantity);
  EXPECT_EQ(quantity->field("Maxcount"), "100");
  EXPECT_EQ(quantity->field("Volume"), "100");
  link_->answerNow(*quantity, {{"ErrorNo", "0"}, {"Grid", "代码|名称|余额|可用|\r\n600006|上海钢铁|2000|250050000|"},
                               {"StockIndex", "0"}, {"KYIndex", "3"}, {"Token", "T9"}});
  EXPECT_EQ(token(), "T3") << "the quantity answer renews nothing";
  EXPECT_EQ(form->pStockHz()->GetLabelText(qzrRZRQStockHzView::kAvailable), "2.5005亿");
  // A 151 answer for another code still renews the token.
  form->OnRequestData();
  link_->answerNow(*link_->last("151"), {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "x"}, {"Token", "T4"}});
  EXPECT_EQ(token(), "T4");

  // The transfer's exact fields.
  form->pStockHz()->setEditorText("1000", std::nullopt, qzrRZRQStockHzView::kVolume, false);
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(),
            "信用账户:E200000001\r\n普通账号:A200000001\r\n股票代码:600006\r\n股票名称:上海钢铁\r\n过户数量:1000\r\n\r\n确认划转该股票？");
  EXPECT_EQ(shownMessageTitle(), "划转");
  answerMessage(0);
  auto sent = link_->last("430");
  ASSERT_TRUE(sent);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Account", "20880001"}, {"StockCode", "600006"},       {"StartPos", "0"},         {"Maxcount", "100"},
      {"Volume", "1000"},      {"Direction", "1"},            {"WTACCOUNTTYPE", "SHACCOUNT"}, {"WTACCOUNT", "E200000001"},
      {"PFUNDACCOUNT", "20880001"}, {"PWTACCOUNT", "A200000001"}, {"Lead", "20880001"},   {"tokentype", "1"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(sent->field(name), value) << name;
  // The answer's message, then everything cleared but the direction.
  link_->answerNow(*sent, {{"ErrorNo", "0"}, {"ErrorMessage", "划转成功"}});
  EXPECT_EQ(shownMessage(), "划转成功");
  answerMessage(0);
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(form->pStockHz()->getComBoxText(qzrRZRQStockHzView::kDirection), "划入信用账户");

  // A session-ended answer empties the token.
  typeCode(*form, "600006");
  link_->answerNow(*link_->last("429"), {{"ErrorNo", "-204009"}, {"ErrorMessage", "登录已失效"}});
  EXPECT_EQ(token(), "");
}

TEST_F(RZRQStockHzTest, TheStockListOffersOnlyRowsWithACode) {
  // A holdings row without a code (an empty cell, or too short for the code column) is no
  // stock to transfer: it is not listed as "()" or "(name)"; rows with a code are, name or not.
  auto form = makeForm();
  form->onInquireCCData();
  link_->answerNow(*link_->last("117"), {{"ErrorNo", "0"},
                                         {"Grid", "名称|代码|余额|\r\n上海钢铁|600006|2000|\r\n|||\r\n无代码||5|\r\n|600000|7|"},
                                         {"StockIndex", "1"},
                                         {"StockNameIndex", "0"}});
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ayValue.value_or(Strings{}), (Strings{"600006(上海钢铁)", "600000()"}));
  EXPECT_EQ(form->pStockHz()->getComBoxText(qzrRZRQStockHzView::kCode), "600006(上海钢铁)");
}

TEST_F(RZRQStockHzTest, InputMessagesAndTheMendedFlowWithoutThePreLogin) {
  QZRCSystermConfig::getShareClass()->setBRZRQHZLogin(false);
  auto form = makeForm();
  // Without the flag: 429 with CREDITTYPE "8" and Direction "0s"; the quantity from its first
  // row; the ordinary accounts are still asked (151 under the ordinary session) so the
  // transfer can be sent.
  typeCode(*form, "600006");
  auto info = link_->last("429");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->field("CREDITTYPE"), "8");
  EXPECT_EQ(info->field("Direction"), "0s");
  answerAccounts("600006");
  EXPECT_EQ(form->pStockHz()->GetLabelText(qzrRZRQStockHzView::kAvailable), "2000");
  EXPECT_EQ(link_->last("151")->field("tokentype"), "0");
  const struct {
    const char* volume;
    const char* message;
  } cases[] = {{"", "过户数量输入有误!"}, {"0", "过户数量输入有误!"}, {"1.5", "过户数量输入有误!"}};
  for (const auto& c : cases) {
    form->pStockHz()->setEditorText(c.volume, std::nullopt, qzrRZRQStockHzView::kVolume, false);
    EXPECT_FALSE(form->CheckInput());
    EXPECT_EQ(shownMessage(), c.message) << c.volume;
    answerMessage(0);
  }
  form->pStockHz()->setEditorText("100", std::nullopt, qzrRZRQStockHzView::kVolume, false);
  // An account list with nothing chosen is asked for, before the confirmation and at its
  // OK; nothing is sent.
  link_->clear();
  for (int64_t accounts : {qzrRZRQStockHzView::kOrdinaryAccount, qzrRZRQStockHzView::kCreditAccount}) {
    SCOPED_TRACE(accounts);
    auto chosen = std::dynamic_pointer_cast<qzrUIDroplistView>(form->pStockHz()->getViewWithTag(accounts));
    ASSERT_TRUE(chosen);
    chosen->setSelectindex(-1);
    expectCheckAndSendRefuse([&] { return form->CheckInput(); }, [&] { form->OnSend(); }, "请选择股东账号");
    chosen->setSelectindex(0);
  }
  EXPECT_FALSE(link_->last("430"));
  ASSERT_TRUE(form->CheckInput());
  answerMessage(0);
  ASSERT_TRUE(link_->last("430"));
  // A code that is not six characters (a list entry with a short code); a code the server
  // does not know.
  auto shortCode = makeForm();
  shortCode->pStockHz()->setComBoxData(Strings{"60000(短代码)"}, Strings{"60000(短代码)"}, 0, qzrRZRQStockHzView::kCode);
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(shortCode->pStockHz()->getViewWithTag(qzrRZRQStockHzView::kCode));
  ASSERT_TRUE(list);
  shortCode->qzrDroplistView_didSelectIndex(*list, 0);
  EXPECT_EQ(shownMessage(), "请输入证券代码！");
  answerMessage(0);
  auto other = makeForm();
  typeCode(*other, "999999");
  link_->answerNow(*link_->last("429"), {{"ErrorNo", "0"}, {"StockCode", "999999"}, {"Title", ""}});
  EXPECT_EQ(shownMessage(), "该股票代码不存在!");
  answerMessage(0);
  // Confirm without accounts: no code chosen yet, or the ordinary accounts never came.
  auto empty = makeForm();
  EXPECT_FALSE(empty->CheckInput());
  EXPECT_EQ(shownMessage(), "请选择证券代码!");
  answerMessage(0);
  typeCode(*empty, "600006");
  answerLast("429", {{"ErrorNo", "0"}, {"StockCode", "600006"}, {"Title", "上海钢铁"}, {"Grid", "E200000001|SHACCOUNT|2000|"}});
  empty->pStockHz()->setEditorText("100", std::nullopt, qzrRZRQStockHzView::kVolume, false);
  EXPECT_FALSE(empty->CheckInput());
  EXPECT_EQ(shownMessage(), "账户信息出错，请重试！");
}

TEST(RZRQStockHzQuantity, TheAvailableQuantityInYi) {
  const struct {
    int64_t quantity;
    const char* text;
  } cases[] = {{0, "0"}, {100000000, "100000000"}, {200050000, "2.0005亿"}, {123456789, "1.2346亿"},
               {999999999, "10.0000亿"}, {100005000, "1.0000亿"}, {100015000, "1.0002亿"}};
  for (const auto& c : cases) EXPECT_EQ(qzrRZRQStockHzView::QuantityText(c.quantity), c.text) << c.quantity;
}

}  // namespace
