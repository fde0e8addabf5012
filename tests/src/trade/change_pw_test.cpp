// The change-password page and form on a fake trading link with fixed metrics, phone and
// tablet: the kind list by the two configuration switches, the input messages in their
// order, the confirmation and request 112 (kind mapping, the credit token kind on the
// credit pages), the answers (funds password: a message only; trade and communication
// password: the log-out of the current record and the return to trading), the record
// logged out and the one that becomes current, and the editors emptied after each answer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "support/comm/quote_link_double.h"
#include "support/recorded.h"
#include "trade/qzr_change_pw_view.h"
#include "trade/qzr_ui_change_pw_view_controller.h"

namespace {

using Strings = std::vector<std::string>;

// Each test opens the page or builds a bare form, fills the editors by tag, presses the button in
// code and answers the boxes by index. Replies come from link_, and the main loop is drained after
// each one before anything is checked.
class ChangePWTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    prepare();
  }
  // Kept apart from SetUp because usePad has to run it a second time after the device changes.
  // hubCalls_ is cleared last, so the list starts empty whatever the steps above did.
  void prepare() {
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
    hubCalls_.clear();
  }
  // The old link double is released before prepare() builds the next one. Assigning over link_
  // alone would construct the new double while the old one still held the same shared
  // communication object.
  void usePad() {
    link_.reset();
    window_->setHidden(true);
    useDevice(true);
    prepare();
  }
  // The hub callback captures this, so it is taken out before the fixture dies. The link and the
  // metrics go before the base class tears down what they were set up on.
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // Tests call this after the page is open and the request is sent, so hubCalls_ holds just the
  // message ids that the answer or log-out causes. A test that loops must remove the callback
  // before it opens the page again.
  void watchHub() {
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param&, const sys::Param&) {
      hubCalls_.push_back(id);
      return true;
    });
  }
  // Opens the page by its hub message and drains the main loop before looking for it. The last
  // shown page of the type is returned, or null when none is shown, so callers assert on the
  // result before using the form.
  std::shared_ptr<qzrUIChangePWViewController> openPage(int64_t id = 3807) {
    QZRUIBaseVCMsg::OnMsg(id);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIChangePWViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Writes the three editors directly by tag, replacing what they held. An empty string leaves
  // that field blank, which the incomplete-form cases rely on.
  static void type(qzrChangePWView& form, const std::string& old, const std::string& fresh, const std::string& again) {
    form.qzrTableView()->setEditorText(old, std::nullopt, qzrChangePWView::kOldPassword);
    form.qzrTableView()->setEditorText(fresh, std::nullopt, qzrChangePWView::kNewPassword);
    form.qzrTableView()->setEditorText(again, std::nullopt, qzrChangePWView::kNewPasswordAgain);
  }
  // Returns the texts in the order old, new, new again. A tag that yields no text gives "?", so a
  // missing editor cannot pass for an emptied one.
  static Strings editors(qzrChangePWView& form) {
    Strings out;
    for (int64_t tag : {qzrChangePWView::kOldPassword, qzrChangePWView::kNewPassword, qzrChangePWView::kNewPasswordAgain})
      out.push_back(form.qzrTableView()->GetEidtorText(tag).value_or("?"));
    return out;
  }
  // A loose button with tag 6801 stands in for the tool bar's own, which the loaded configuration
  // hides. The result is the form's answer to whether it handled the tag, not whether a request
  // went out.
  static bool pressOK(qzrChangePWView& form) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(6801);
    return form.OnToolbarMenuClick(button.get());
  }
  // Looks at the message boxes first and then at the top alert, and gives -1 when neither is open.
  // Tests use it to tell the confirmation box from the log-in-again box.
  static long openBoxTag() {
    if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->tag();
    if (auto alert = ui::Alerts::topAlert()) return alert->tag();
    return -1;
  }
  void closeMessages() {
    while (!shownMessage().empty()) answerMessage(0);
  }
  // Chooses a kind by its name in the list.
  static void chooseKind(qzrChangePWView& form, const std::string& name) {
    // The position of the name in ayPWData is passed on as the selected row, so the list and its
    // names must keep the same order. ASSERT_TRUE and FAIL leave this helper only: the calling
    // test is marked failed but runs on.
    const auto& names = form.ayPWData();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != name) continue;
      auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTableView()->getViewWithTag(qzrChangePWView::kKindList));
      ASSERT_TRUE(list);
      form.qzrDroplistView_didSelectIndex(*list, static_cast<int64_t>(i));
      return;
    }
    FAIL() << "no kind " << name;
  }
  // Types a complete form, presses 6801 and OKs the confirmation; the request sent.
  qzrtest::Found<qzrtest::SentRequest> change(qzrChangePWView& form) {
    // The link is cleared after typing and before the press, so the 112 found at the end belongs
    // to this change. If the confirmation does not appear, nothing is answered and the result is
    // empty, which the callers' ASSERT_TRUE catches.
    type(form, "111111", "222222", "222222");
    link_->clear();
    pressOK(form);
    if (shownMessage() != "确认修改密码?") return std::nullopt;
    answerMessage(0);
    return link_->last("112");
  }
  // Registers a login record under the given type, 0 for stock and 1 for margin as the tests pair
  // them with the login bits. The bits themselves are set separately through setLogin, so a test
  // needs both calls for a consistent login.
  static std::shared_ptr<qzrJYLoginInfo> record(const std::string& fund, int64_t type) {
    auto r = std::make_shared<qzrJYLoginInfo>();
    r->setNsAccount(fund);
    r->setNsFundAccount(fund);
    r->setBGetInfoSuc(true);
    qzrJYLoginInfo::placeRegisteredRecord(r, type);
    return r;
  }

  // Held by pointer so that TearDown can release it at a chosen moment, ahead of the base class.
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  // Hub message ids in order of arrival, filled only while the watchHub callback is installed.
  std::vector<int64_t> hubCalls_;
};

TEST_F(ChangePWTest, TheKindListFollowsTheTwoSwitches) {
  // A kind's number is fixed and is not its position: with funds off and communication on, the
  // second entry is still "3". The order is trade, funds, communication in every row.
  const struct {
    bool fund, tx;
    Strings names, kinds;
  } cases[] = {{false, false, {"交易密码"}, {"1"}},
               {true, false, {"交易密码", "资金密码"}, {"1", "2"}},
               {false, true, {"交易密码", "通讯密码"}, {"1", "3"}},
               {true, true, {"交易密码", "资金密码", "通讯密码"}, {"1", "2", "3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    QZRCSystermConfig::getShareClass()->setBSupportChangeFundPW(c.fund);
    QZRCSystermConfig::getShareClass()->setBSupportChangeTXPW(c.tx);
    auto page = openPage();
    ASSERT_TRUE(page && page->pChangeView());
    auto& form = *page->pChangeView();
    // Opening the page again can return the one already shown, so the form is asked to rebuild its
    // list after the switches have changed.
    form.OnRequestData();
    EXPECT_EQ(form.ayPWData(), c.names);
    EXPECT_EQ(form.ayPWType(), c.kinds);
    EXPECT_EQ(form.nPWType(), 1);
    EXPECT_EQ(form.qzrTableView()->getComBoxText(qzrChangePWView::kKindList), "交易密码");
    EXPECT_EQ(form.qzrTableView()->getComBoxSelctedIndex(qzrChangePWView::kKindList), 0);
  }
}

TEST_F(ChangePWTest, ThePageHasItsTitleFormAndBottomButtons) {
  auto page = openPage();
  ASSERT_TRUE(page && page->pChangeView());
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
  EXPECT_EQ(page->nsTitle(), "修改密码");
  EXPECT_EQ(page->pChangeView()->nMsgType(), 3807);
  EXPECT_EQ(page->pChangeView()->frame().origin.y, page->titleBarBottom());
  EXPECT_EQ(page->pChangeView()->qzrTableView()->tableConfig(), "qzrUITradeChangePW");
  EXPECT_FALSE(page->toolBar()) << "the loaded configuration hides the bottom tool bar";
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  // The same page again: it is kept.
  auto again = openPage(12312);
  EXPECT_EQ(again, page);
  // With the bottom tool bar: 修改 and 返回, and the form leaves it room.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  page->LoadLayoutView();
  ASSERT_TRUE(page->toolBar());
  Strings titles;
  std::vector<long> tags;
  // Tags are taken from every item but titles from the typed ones, so an extra untitled item would
  // still break the tag comparison.
  for (const auto& item : page->toolBar()->items()) {
    if (auto typed = std::dynamic_pointer_cast<qzrUIBarButtonItem>(item)) titles.push_back(typed->nsTitle());
    tags.push_back(item->tag());
  }
  EXPECT_EQ(titles, (Strings{"修改", "返回"}));
  EXPECT_EQ(tags, (std::vector<long>{6801, 3599}));
  EXPECT_LE(page->pChangeView()->frame().maxY(), page->toolBar()->frame().origin.y);
}

TEST_F(ChangePWTest, IncompleteFormsShowTheirMessageInOrderAndSendNothing) {
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  // The first failing check decides the message: with three blank fields only the old password is
  // asked for. The pair abcdef and abcdeF shows that the comparison of the two new passwords
  // respects letter case.
  const struct {
    const char *old, *fresh, *again, *message;
  } cases[] = {{"", "", "", "请输入旧密码!"},
               {"", "222222", "222222", "请输入旧密码!"},
               {"111111", "", "222222", "请输入新密码!"},
               {"111111", "222222", "", "请再次输入新密码!"},
               {"111111", "abcdef", "abcdeF", "确认密码和新密码必须一致!"},
               {"111111", "222222", "333333", "确认密码和新密码必须一致!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    type(form, c.old, c.fresh, c.again);
    link_->clear();
    EXPECT_TRUE(pressOK(form)) << "6801 is handled either way";
    EXPECT_EQ(shownMessage(), c.message);
    EXPECT_EQ(shownMessageTitle(), "修改密码");
    EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), 1u) << "the message only, no confirmation";
    EXPECT_TRUE(link_->sent().empty());
    closeMessages();
  }
  // Another tool-bar tag is not the form's.
  auto other = std::make_shared<ui::Button>();
  other->setTag(6802);
  EXPECT_FALSE(form.OnToolbarMenuClick(other.get()));
}

TEST_F(ChangePWTest, TheConfirmationSends112WithTheKindMappedAndTheCreditTokenKindOnlyOnCreditPages) {
  QZRCSystermConfig::getShareClass()->setBSupportChangeTXPW(true);
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  form.OnRequestData();
  // The confirmation box; any button but OK sends nothing.
  type(form, "111111", "222222", "222222");
  pressOK(form);
  EXPECT_EQ(shownMessage(), "确认修改密码?");
  EXPECT_EQ(shownMessageTitle(), "修改密码");
  EXPECT_EQ(openBoxTag(), qzrChangePWView::kConfirmTag);
  link_->clear();
  answerMessage(1);
  EXPECT_TRUE(link_->sent().empty());

  // The number sent differs from the number in the kind list: 1, 2 and 3 there become "2", "1" and
  // "0" here, which is 3 minus the list's kind.
  const struct {
    const char* kind;
    const char* passwordType;
  } cases[] = {{"交易密码", "2"}, {"资金密码", "1"}, {"通讯密码", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Filled before the kind is chosen, since otherwise the check for empty editors would prove
    // nothing. change() then types its own values again.
    type(form, "x", "y", "y");
    chooseKind(form, c.kind);
    EXPECT_EQ(editors(form), (Strings{"", "", ""})) << "a kind choice empties the editors";
    auto request = change(form);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("PASSWORDTYPE"), c.passwordType);
    EXPECT_EQ(request->field("password"), "111111");
    EXPECT_EQ(request->field("NewPassword"), "222222");
    EXPECT_FALSE(request->has("tokentype"));
    EXPECT_FALSE(request->field("Reqno").empty());
    // The log shows neither password.
    sys::Value logged = request->dict;
    qzrRedactSecrets(logged);
    // The search runs over the whole dump instead of the two named fields, so a password left
    // under another key would be found too.
    EXPECT_EQ(logged.dump().find("222222"), std::string::npos);
    EXPECT_EQ(logged.dump().find("111111"), std::string::npos);
  }
  // No page is opened here: the message type set on the form is enough to make the request carry
  // the token kind. The same request from page 3807 must not have that field, as checked above.
  for (int64_t credit : {3964, 15018}) {
    auto creditForm = std::make_shared<qzrChangePWView>();
    creditForm->setNMsgType(credit);
    creditForm->setFrame(gfx::Rect(0, 0, 320, 400));
    window_->addSubview(creditForm);
    creditForm->SetDefaultData();
    auto request = change(*creditForm);
    ASSERT_TRUE(request) << credit;
    EXPECT_EQ(request->field("tokentype"), "1") << credit;
    creditForm->removeFromSuperview();
  }
}

TEST_F(ChangePWTest, AFundsPasswordChangeOnlyReportsSuccess) {
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  // A live record is registered so that a wrong log-out would show: the session count below would
  // drop from 1 to 0.
  record("310001", 0);
  chooseKind(form, "资金密码");
  auto request = change(form);
  ASSERT_TRUE(request);
  watchHub();
  link_->answerNow(*request, {{"ErrorNo", "0"}, {"ErrorMessage", "ok"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "资金密码修改成功!");
  EXPECT_EQ(shownMessageTitle(), "提示");
  EXPECT_EQ(editors(form), (Strings{"", "", ""}));
  answerMessage(0);
  EXPECT_TRUE(hubCalls_.empty());
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 1u);
}

TEST_F(ChangePWTest, AFailedChangeShowsTheServersMessageAndEmptiesTheEditors) {
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  auto request = change(form);
  ASSERT_TRUE(request);
  // An answer to an older request is not the form's.
  auto stale = *request;
  link_->answerNow(*request, {{"ErrorNo", "-112001"}, {"ErrorMessage", "原密码错误"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "原密码错误");
  EXPECT_EQ(editors(form), (Strings{"", "", ""}));
  closeMessages();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  type(form, "a", "b", "b");
  auto second = change(form);
  ASSERT_TRUE(second);
  // The editors are filled again after the second request has gone out. Were the stale success
  // accepted, it would show twice: a message would appear and these three texts would be gone.
  type(form, "a", "b", "b");
  link_->answerNow(stale, {{"ErrorNo", "0"}, {"ErrorMessage", "ok"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(editors(form), (Strings{"a", "b", "b"}));
}

TEST_F(ChangePWTest, TradeOrCommunicationSuccessLogsTheCurrentRecordOutOnTheSuccessBoxOK) {
  QZRCSystermConfig::getShareClass()->setBSupportChangeTXPW(true);
  for (const char* kind : {"交易密码", "通讯密码"}) {
    SCOPED_TRACE(kind);
    // The first round leaves one record behind, so the logins are rebuilt from nothing for the
    // second kind.
    qzrJYLoginInfo::clearAllLogins();
    hubCalls_.clear();
    setLogin(0x10000 | kQzrLoginStock);
    record("310001", 0);
    record("310002", 0);
    // Index 1 makes 310002 current. The log-out then has to remove the current record, and code
    // that simply dropped the first one would fail.
    ASSERT_TRUE(qzrJYLoginInfo::SetCurJYLoginInfo(0, 1));
    auto page = openPage();
    ASSERT_TRUE(page);
    auto& form = *page->pChangeView();
    form.OnRequestData();
    chooseKind(form, kind);
    auto request = change(form);
    ASSERT_TRUE(request);
    watchHub();
    link_->answerNow(*request, {{"ErrorNo", "0"}, {"ErrorMessage", "ok"}});
    sys::MainLoop::shared().drain();
    EXPECT_EQ(shownMessage(), "密码修改成功，请重新登录!");
    EXPECT_EQ(openBoxTag(), qzrChangePWView::kReloginTag);
    // The box's other button does nothing.
    form.QZRUIMessageBox_clickedButtonAtIndex(*QZRUIMessageBox::openBoxes().back(), 1);
    EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 2u);
    EXPECT_TRUE(hubCalls_.empty());
    answerMessage(0);
    sys::MainLoop::shared().drain();
    // The current record (310002) is out, the first one is current, the login bit stays.
    ASSERT_EQ(qzrJYLoginInfo::sessionsOfKind(0).size(), 1u);
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "310001");
    EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
    EXPECT_EQ(hubCalls_, (std::vector<int64_t>{3818}));
    EXPECT_EQ(current()->viewControllers().size(), 1u) << "back to the trading root";
    // Removes the recorder so that the next round opens its page without it.
    qzrPageHub::setOnMsg({});
  }
}

TEST_F(ChangePWTest, TheLastRecordOfATypeClearsItsBitAndTheOtherTypesLoginBecomesCurrent) {
  // Both directions are tried: the type logged out with its own bit, then the bit and type that
  // must survive.
  const struct {
    int64_t type;
    uint64_t bit, otherBit;
    int64_t other;
  } cases[] = {{0, kQzrLoginStock, kQzrLoginMargin, 1}, {1, kQzrLoginMargin, kQzrLoginStock, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    qzrJYLoginInfo::clearAllLogins();
    setLogin(0x10000 | kQzrLoginStock | kQzrLoginMargin);
    record("A1", c.type);
    record("B1", c.other);
    record("B2", c.other);
    // B2 is made current first, so the later check for index 0 and B1 proves that the log-out
    // moved the selection and did not just find it there.
    ASSERT_TRUE(qzrJYLoginInfo::SetCurJYLoginInfo(c.other, 1));
    // A bare form without page or window is enough, because this step works on the login records
    // and bits.
    qzrChangePWView form;
    form.SetOutCurLoginAccount(c.type);
    EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(c.type).empty());
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(c.bit));
    EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(c.otherBit));
    EXPECT_EQ(qzrJYLoginInfo::currentIndex(c.other), 0);
    EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(c.other)->nsFundAccount(), "B1");
    // No current record of the type: nothing happens.
    form.SetOutCurLoginAccount(c.type);
    EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(c.other).size(), 2u);
  }
}

TEST_F(ChangePWTest, TheCreditPageEmptiesTheCreditTokenAndOpensTheMarginListOnAPhone) {
  setLogin(0x10000 | kQzrLoginMargin);
  record("C1", 1);
  qzrUserData::getShareClass()->setNsDBPLoginToken("credit-token");
  auto form = std::make_shared<qzrChangePWView>();
  form->setNMsgType(3964);
  watchHub();
  // Calls the log-out step directly, without a request or a success box. The credit message type
  // set above sends it to 3921, where the stock page's test expects 3818.
  form->OnNeedLoginOut(sys::Param());
  EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), "");
  EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(1).empty());
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin));
  EXPECT_EQ(hubCalls_, (std::vector<int64_t>{3921}));
}

TEST_F(ChangePWTest, OnATabletTheLogOutSelectsTheFirstTab) {
  // Must come before the page is opened, as it hides the phone window and repeats the preparation
  // for the tablet.
  usePad();
  record("310001", 0);
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& form = *page->pChangeView();
  auto request = change(form);
  ASSERT_TRUE(request);
  watchHub();
  link_->answerNow(*request, {{"ErrorNo", "0"}, {"ErrorMessage", "ok"}});
  sys::MainLoop::shared().drain();
  EXPECT_EQ(shownMessage(), "密码修改成功，请重新登录!");
  answerMessage(0);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(qzrJYLoginInfo::sessionsOfKind(0).empty());
  // The single stock record is gone, so its bit is cleared too. In the phone test a second record
  // remained and the bit stayed.
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  EXPECT_EQ(current(), tabs_.front().second) << "the first tab";
  // The tablet changes tabs without a hub message, unlike the phone, which sends 3818.
  EXPECT_TRUE(hubCalls_.empty());
}

TEST_F(ChangePWTest, TheEditorsAreEmptiedWhenThePageCloses) {
  auto page = openPage();
  ASSERT_TRUE(page);
  // The form is taken before the page closes, because its editors are read after the page has
  // gone.
  auto form = page->pChangeView();
  type(*form, "111111", "222222", "222222");
  page->OnReturnBack();
  sys::MainLoop::shared().drain();
  EXPECT_EQ(editors(*form), (Strings{"", "", ""}));
}

}  // namespace
