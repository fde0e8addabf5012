// The mobile-number login form on a fake trading link: the checks of its three entry points,
// the fields of every request it sends, its request numbers, and how it takes answers (its own
// numbers only: a login step's by that step's, any other by the current one), succeeds, undoes
// a failure and logs a trading account in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "comm/qzr_request_watch.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_wait_indicator.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/image_view.h"
#include "shell/qzr_push_data_obj.h"
#include "sys_login_fixture.h"
#include "trade/qzr_jy_login_records.h"

namespace {

using shelltest::Fields;

// The login view is opened anew for each test and driven in two ways: its methods are called
// directly, or taps are injected. Replies come from the fixture's answers table, or from
// sendAnswer when a test must pick the request number. Steps that rest on a timer move only when a
// test advances sys::Clock and drains the main loop.
class SysLoginViewTest : public shelltest::SysLoginTest {
protected:
  void SetUp() override {
    SysLoginTest::SetUp();
    view = openLoginView();
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    // The fixture's own reference goes first, so the view is not kept alive by this class while
    // the base class takes the screen down.
    view.reset();
    SysLoginTest::TearDown();
  }
  // A user record as a verified login left it.
  static void storedRecord(const std::string& mobile, int64_t type, const std::string& key,
                           const std::string& password = "") {
    auto user = qzrUserData::getShareClass();
    user->setNsMobileCode(mobile);
    user->setIUserType(type);
    user->setNsCheckKEY(key);
    user->setNsPassword(password);
  }
  // Only the type varies, because it picks the request: ZJACCOUNT logs in with action 100 and
  // RZRQZJACCOUNT with 104. The other values are the ones RequestsCarryTheirFields expects to find
  // in both requests.
  static std::shared_ptr<qzrZJAccountInfo> account(const std::string& type) {
    auto a = std::make_shared<qzrZJAccountInfo>();
    a->setNsAccountType(type);
    a->setNsCellIndex("0101");
    a->setNsAccount("10880001");
    a->setNsPassword("111111");
    return a;
  }
  // An answer frame for the view with a request number of its choosing.
  void sendAnswer(uint16_t action, Fields fields, const std::string& reqno) {
    links->sendRaw(linktest::answerFrame(action, fields, reqno));
    handled();
  }
  // The login step on its way given up at the client's request time-out (one login on its way
  // at a time: the next one may go), its message answered.
  void giveUpLogin() {
    sys::Clock::advance(kQzrRequestTimeout);
    sys::MainLoop::shared().drain();
    while (answerMessage(0)) {
    }
  }
  // The loop is drained first so that pending changes to the indicator count. An indicator that
  // exists but is detached or hidden is not shown, hence the three conditions.
  static bool waitShown() {
    sys::MainLoop::shared().drain();
    auto indicator = qzrUIProgressView::shared();
    return indicator && indicator->superview() && !indicator->isHidden();
  }

  std::shared_ptr<qzrUISysLoginView> view;
};

TEST_F(SysLoginViewTest, ElevenCharactersPassTheThreeChecksAndTenDoNot) {
  struct Case {
    std::string mobile;
    bool accepted;
  };
  for (const Case& c : {Case{"1380013800", false}, Case{"13800138000", true}}) {
    SCOPED_TRACE(c.mobile);
    // Requests add up over both cases, so counts are compared with these starting values: the
    // ten-character number must add 0 to them and the eleven-character number 1.
    const int codes = sentCount(44200), logins = sentCount(44201), autos = sentCount(40100);
    type(*view, kQzrSysLoginMobileTag, c.mobile);
    type(*view, kQzrSysLoginCodeTag, "123456");
    view->GetYZM();
    view->OnLogin();
    EXPECT_EQ(sentCount(44201), logins + (c.accepted ? 1 : 0));
    // Besides ending the login, this closes the messages of the first two calls, so the text
    // checked at the end of the round can only come from OnAutoLogin.
    giveUpLogin();
    // OnAutoLogin takes the number from the user record, not from the editor, so the case's number
    // has to be put there.
    qzrUserData::getShareClass()->setNsMobileCode(c.mobile);
    view->OnAutoLogin();
    EXPECT_EQ(sentCount(44200), codes + (c.accepted ? 1 : 0));
    EXPECT_EQ(sentCount(40100), autos + (c.accepted ? 1 : 0));
    EXPECT_EQ(shownMessage(), c.accepted ? "" : "手机号码输入有误，请重新输入!");
    giveUpLogin();
  }
}

TEST_F(SysLoginViewTest, AnEmptyCodeIsAskedFor) {
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  view->OnLogin();
  EXPECT_EQ(shownMessage(), "请输入验证码!");
  EXPECT_EQ(sentCount(44201), 0);
  // The refusal comes before the number is kept: a login that was not sent leaves the user record
  // untouched.
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "");
}

TEST_F(SysLoginViewTest, RequestsCarryTheirFields) {
  qzrSetDeviceTokenText("");
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  view->GetYZM();
  auto code = sent(44200).back();
  EXPECT_EQ(field(code, "mobile_tel"), "13800138000");
  EXPECT_EQ(field(code, "needToken"), "0");

  type(*view, kQzrSysLoginCodeTag, "654321");
  view->OnLogin();
  auto login = sent(44201).back();
  EXPECT_EQ(field(login, "mobile_tel"), "13800138000");
  EXPECT_EQ(field(login, "checkkey"), "654321");
  EXPECT_EQ(field(login, "needToken"), "0");
  EXPECT_EQ(field(login, "op_type"), "1");
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
  EXPECT_EQ(view->nsMobileCode(), "13800138000");
  giveUpLogin();

  struct AutoCase {
    int64_t type;
    std::string key, password, token;
    std::string wantCheckKey, wantPassword;
  };
  const std::vector<AutoCase> autos = {
      {0, "CK1", "pw", "", "CK1", "<none>"},
      {1, "CK1", "pw", "", "<none>", "pw"},
      {0, "", "pw", "", "<none>", "<none>"},
      {1, "", "pw", "ab12", "<none>", "<none>"},
  };
  int count = 0;
  for (const auto& c : autos) {
    SCOPED_TRACE(std::to_string(c.type) + " key " + c.key);
    storedRecord("13900139000", c.type, c.key, c.password);
    qzrSetDeviceTokenText(c.token);
    view->OnAutoLogin();
    // The count grows by one per row, so the last request is this row's and not one left from the
    // row before.
    auto r = sent(40100, ++count).back();
    EXPECT_EQ(field(r, "MobileCode"), "13900139000");
    EXPECT_EQ(field(r, "CheckKEY"), c.wantCheckKey);
    EXPECT_EQ(field(r, "password"), c.wantPassword);
    EXPECT_EQ(field(r, "login_Type"), std::to_string(c.type));
    EXPECT_EQ(field(r, "Version"), qzrGetSysFromVer());
    EXPECT_EQ(field(r, "devicetoken"), c.token.empty() ? "<none>" : c.token);
    giveUpLogin();
  }
  qzrSetDeviceTokenText("");

  // The action of the automatic login is configurable. With RegAction set to 40188 the same
  // request goes out under that number instead of 40100.
  setConfig(sys::Value{{"RegAction", "40188"}});
  QZRCSystermConfig::getShareClass()->setStrRegAction("40188");
  view->OnAutoLogin();
  EXPECT_EQ(field(sent(40188).back(), "MobileCode"), "13900139000");
  giveUpLogin();

  view->CheckLoginState("5001");
  EXPECT_EQ(field(sent(20401).back(), "LogVolume"), "5001");
  giveUpLogin();

  // With an empty volume there is nothing to check, so CheckLoginState turns to the current
  // trading account and sends its login, 100 for this type. The credit account below reaches its
  // login, 104, through OnJYAutoLogin directly.
  view->setPCurZJAccount(account("ZJACCOUNT"));
  view->CheckLoginState("");
  auto trade = sent(100).back();
  giveUpLogin();
  view->setPCurZJAccount(account("RZRQZJACCOUNT"));
  view->OnJYAutoLogin();
  auto credit = sent(104).back();
  for (const auto& [r, accountType] : {std::pair{trade, "ZJACCOUNT"}, std::pair{credit, "RZRQZJACCOUNT"}}) {
    EXPECT_EQ(field(r, "accounttype"), accountType);
    EXPECT_EQ(field(r, "YybCode"), "0101");
    EXPECT_EQ(field(r, "account"), "10880001");
    EXPECT_EQ(field(r, "password"), "111111");
    EXPECT_EQ(field(r, "Maxcount"), "10");
    EXPECT_EQ(field(r, "needmobile"), "1");
    EXPECT_EQ(field(r, "tokentype"), "0");
  }
}

// The counter is raised before it is used, so the value set here is the last number spent: from
// 65533 the next tap sends 65534, and the one after wraps to 1, skipping 0. Code requests do not
// wait for one another, so no time-out is needed between taps.
TEST_F(SysLoginViewTest, CodeTapsNumberTheirRequestsAndWrapAfter65534) {
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  view->GetYZM();
  view->GetYZM();
  auto taps = sent(44200, 2);
  const int first = qzrReqnoNumber(taps[0].reqno);
  EXPECT_EQ(qzrReqnoNumber(taps[1].reqno), first + 1);
  view->setNRequestCounter(65533);
  view->GetYZM();
  view->GetYZM();
  taps = sent(44200, 4);
  EXPECT_EQ(qzrReqnoNumber(taps[2].reqno), 65534);
  EXPECT_EQ(qzrReqnoNumber(taps[3].reqno), 1);
}

TEST_F(SysLoginViewTest, OnlyItsCurrentRequestNumberIsTaken) {
  storedRecord("13800138000", 0, "CK1");
  view->OnAutoLogin();
  auto request = sent(40100).back();
  ASSERT_TRUE(waitShown());
  const Fields ok{{"ErrorNo", "0"}, {"password", "CK9"}, {"LogVolume", "5001"}};
  // Two wrong numbers, each differing in one part: the first has the right counter under another
  // listener's key, the second the view's own key with the counter one lower. The fields would
  // make a good login, so only the number can cause the refusal.
  const std::string other = qzrMakeReqno(qzrNewListenerKey(), view->nRequestCounter());
  const std::string older = qzrMakeReqno(*view, view->nRequestCounter() - 1);
  for (const std::string& reqno : {other, older}) {
    sendAnswer(40100, ok, reqno);
    EXPECT_TRUE(waitShown());
    EXPECT_EQ(qzrLogVolume(), -1);
    EXPECT_EQ(sentCount(20401), 0);
  }
  sendAnswer(40100, ok, request.reqno);
  EXPECT_FALSE(waitShown());
  EXPECT_EQ(qzrLogVolume(), 5001);
}

// A code asked for while the code login is on its way takes a newer request number: the
// login's answer is still its own (the volume is checked next), and the code's answer is
// shown as ever.
TEST_F(SysLoginViewTest, ACodeAskedWhileTheLoginIsOnItsWayLeavesTheLoginItsAnswer) {
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  type(*view, kQzrSysLoginCodeTag, "123456");
  auto ok = view->pLoginView()->getViewWithTag(kQzrSysLoginOKTag);
  ASSERT_TRUE(ok);
  // Real taps are used, so the test also shows that the code button still responds while a login
  // is on its way.
  ASSERT_TRUE(ui::EventInjector::tapView(*ok));
  auto login = sent(44201).back();
  ASSERT_TRUE(ui::EventInjector::tapView(*view->pBtnYZM()));
  auto code = sent(44200).back();
  EXPECT_NE(code.reqno, login.reqno);
  sendAnswer(44200, {{"ErrorNo", "0"}, {"ErrorMessage", "验证码已发送"}}, code.reqno);
  EXPECT_EQ(shownMessage(), "验证码已发送");
  answerMessage(0);
  // The login was sent as number N and the code request then took a later one. Matching against
  // the current counter alone would drop this answer and leave the login to time out.
  sendAnswer(44201, {{"ErrorNo", "0"}, {"password", "CK7"}, {"LogVolume", "5007"}}, login.reqno);
  EXPECT_EQ(qzrLogVolume(), 5007);
  EXPECT_EQ(field(sent(20401).back(), "LogVolume"), "5007");
}

TEST_F(SysLoginViewTest, ASuccessKeepsTheNumberChecksTheVolumeThenLogsIn) {
  const auto legacy = qzrDocumentPath("qzrMobileCodeFile", false);
  answers[44201] = {{"ErrorNo", "0"}, {"password", "CK77"}, {"LogVolume", "5005"}};
  answers[20401] = {{"ErrorNo", "0"}};
  int loginNotices = 0;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrNotifiChangeLoginState,
                                                             [&](const sys::Notification&) { ++loginNotices; });
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  type(*view, kQzrSysLoginCodeTag, "123456");
  view->OnLogin();
  EXPECT_EQ(field(sent(20401).back(), "LogVolume"), "5005");
  handled();
  auto user = qzrUserData::getShareClass();
  EXPECT_EQ(user->nsMobileCode(), "13800138000");
  EXPECT_EQ(user->nsCheckKEY(), "CK77");
  EXPECT_EQ(keychainMobile(), "13800138000");
  EXPECT_EQ(qzrLogVolume(), 5005);
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  // The login is finished 0.5 s after the volume check succeeds. At 0.49 s the state must still be
  // unset, and the further 0.01 s below reaches the limit.
  sys::Clock::advance(0.49);
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  // Made, not finished: 登 录 stays disabled and sends no second login.
  auto ok = std::dynamic_pointer_cast<ui::Control>(view->pLoginView()->getViewWithTag(kQzrSysLoginOKTag));
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->isEnabled());
  ui::EventInjector::tapView(*ok);
  EXPECT_EQ(sentCount(44201), 1);
  sys::Clock::advance(0.01);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  EXPECT_GE(loginNotices, 1);
  // The record was written: a fresh read finds the number and key.
  user->setNsMobileCode("");
  user->setNsCheckKEY("");
  QZRUserInfoDeal::SaveAndLoadLogin(true);
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
  EXPECT_EQ(qzrUserData::getShareClass()->nsCheckKEY(), "CK77");
  EXPECT_EQ(qzrDocumentPath("qzrMobileCodeFile", false), legacy);
}

TEST_F(SysLoginViewTest, AnswersByUserType) {
  struct Case {
    int64_t type;
    bool proceeds;
  };
  // Type 0 keeps the answer's password field, "CK5", as its key. Type 1 keeps the typed text as
  // its password. Type 2 takes neither and does not go on: no volume check is sent, the volume
  // stays -1 and the stock login set beforehand is lost.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.type);
    answers[44201] = {{"ErrorNo", "0"}, {"password", "CK5"}, {"LogVolume", "6000"}};
    const int checks = sentCount(20401);
    // "old" is a marker: finding it afterwards shows that the login left the password alone.
    storedRecord("", c.type, "", "old");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
    qzrSetLogVolume(-1);
    type(*view, kQzrSysLoginMobileTag, "13800138000");
    type(*view, kQzrSysLoginCodeTag, "pw-typed");
    view->OnLogin();
    sent(44201, 1);
    handled();
    auto user = qzrUserData::getShareClass();
    EXPECT_EQ(sentCount(20401), checks + (c.proceeds ? 1 : 0));
    EXPECT_EQ(user->nsCheckKEY(), c.type == 0 ? "CK5" : "");
    EXPECT_EQ(user->nsPassword(), c.type == 1 ? "pw-typed" : "old");
    EXPECT_EQ(qzrLogVolume(), c.proceeds ? 6000 : -1);
    EXPECT_EQ(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock), c.proceeds);
    // No answer is set for 20401, so the volume check of types 0 and 1 is still on its way here
    // and would block the next round's login.
    giveUpLogin();
  }
}

TEST_F(SysLoginViewTest, AnEmptyVolumeLogsTheTradingAccountInInstead) {
  answers[44201] = {{"ErrorNo", "0"}, {"password", "CK5"}, {"LogVolume", ""}};
  // The account must be set before the login, since the step that replaces the volume check takes
  // its fields from it.
  view->setPCurZJAccount(account("ZJACCOUNT"));
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  type(*view, kQzrSysLoginCodeTag, "123456");
  view->OnLogin();
  EXPECT_EQ(field(sent(100).back(), "account"), "10880001");
  EXPECT_EQ(sentCount(20401), 0);
}

TEST_F(SysLoginViewTest, AFailedLoginIsUndone) {
  for (uint16_t action : {uint16_t(44201), uint16_t(40100)}) {
    SCOPED_TRACE(action);
    answers[action] = {{"ErrorNo", "-2"}, {"ErrorMessage", "验证码错误"}};
    // Everything a failure must undo is given a value first: the keychain number, the volume, two
    // trading logins and the user record. Otherwise the checks below would pass on state that had
    // been empty all along.
    qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value("13800138000"));
    qzrSetLogVolume(5001);
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock | kQzrLoginMargin);
    storedRecord("13800138000", 0, "CK1");
    const int before = sentCount(action);
    if (action == 44201) {
      type(*view, kQzrSysLoginMobileTag, "13800138000");
      type(*view, kQzrSysLoginCodeTag, "000000");
      view->OnLogin();
    } else {
      view->OnAutoLogin();
    }
    sent(action, before + 1);
    handled();
    EXPECT_EQ(shownMessage(), "验证码错误");
    EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "");
    EXPECT_EQ(keychainMobile(), "");
    EXPECT_EQ(qzrLogVolume(), -1);
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(15));
    // In spite of its name, this variable holds the 登 录 button. It must be enabled again so that
    // the customer can retry.
    auto mobile = std::dynamic_pointer_cast<ui::Control>(view->pLoginView()->getViewWithTag(kQzrSysLoginOKTag));
    ASSERT_TRUE(mobile);
    EXPECT_TRUE(mobile->isEnabled());
    EXPECT_TRUE(view->pImageView()->isHidden());
    while (answerMessage(0)) {
    }
  }
}

TEST_F(SysLoginViewTest, AFailed340IsAFailure) {
  type(*view, kQzrSysLoginMobileTag, "13800138000");
  view->GetYZM();
  auto request = sent(44200).back();
  // The answer's action, 340, differs from the request's, 44200, but the number matches, so the
  // view takes it and shows its error.
  sendAnswer(340, {{"ErrorNo", "-1"}, {"ErrorMessage", "查询失败"}}, request.reqno);
  EXPECT_EQ(shownMessage(), "查询失败");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  // One second is longer than the 0.5 s finishing step, so a login wrongly scheduled by this
  // answer would show up here.
  sys::Clock::advance(1);
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
}

TEST_F(SysLoginViewTest, ATradingLoginSavesTheAccountRecordsTheSessionAndFinishes) {
  view->setNsMobileCode("13800138000");
  view->setPCurZJAccount(account("ZJACCOUNT"));
  answers[100] = {{"ErrorNo", "0"}, {"FundAccount", "10880001"}, {"Token", "TK1"}};
  view->OnJYAutoLogin();
  sent(100);
  handled();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
  auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->nsFundAccount(), "10880001");
  // A fresh object reads the account back, so the check rests on the saved data and not on the
  // object handed to the view.
  qzrZJAccountInfo last;
  last.ReadLastSaveData(0);
  EXPECT_EQ(last.nsAccount(), "10880001");
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  // The stock login counts as soon as the answer is taken, but the system login follows on a
  // timer, here within 0.1 s. Only then is the number held by the view checked in the user record.
  sys::Clock::advance(0.1);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13800138000");
}

TEST_F(SysLoginViewTest, NoFreeTokenSlotRefusesTheSession) {
  // Ten different accounts, F1 to F10, are logged in so that they stand as ten separate sessions
  // and use up the token slots.
  for (int i = 1; i <= 10; ++i) {
    auto other = account("RZRQZJACCOUNT");
    other->setNsAccount("F" + std::to_string(i));
    answers[104] = {{"ErrorNo", "0"}, {"FundAccount", "F" + std::to_string(i)}, {"Token", "T"}};
    view->setPCurZJAccount(other);
    view->OnJYAutoLogin();
    sent(104, i);
    handled();
  }
  ASSERT_EQ(qzrJYLoginInfo::sessionsOfKind(1).size(), 10u);
  auto eleventh = account("RZRQZJACCOUNT");
  eleventh->setNsAccount("F11");
  answers[104] = {{"ErrorNo", "0"}, {"FundAccount", "F11"}, {"Token", "T"}};
  view->setPCurZJAccount(eleventh);
  view->OnJYAutoLogin();
  sent(104, 11);
  handled();
  EXPECT_EQ(shownMessage(), std::string(qzrJYLoginInfo::NoTokenSlotMessage()));
  // The server accepted F11, yet the session is turned down on the client: the message is shown
  // and the ten existing sessions stay, with none replaced.
  EXPECT_EQ(qzrJYLoginInfo::sessionsOfKind(1).size(), 10u);
}

}  // namespace
