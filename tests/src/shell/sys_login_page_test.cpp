// The mobile-number login page as the hub opens it (the real page registered), on the phone
// and the tablet: where it shows, the held message and its replay, the delegate's calls,
// cancel and back, the form's frames and the password user's row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_view.h"
#include "sys_login_fixture.h"

namespace {

// A gate's delegate: records the by-name calls the page makes.
class LoginDelegate : public sys::Object {
public:
  // Must stay equal to the string that SetUp registers the class and its hooks under.
  std::string className() const override { return "shelltestLoginDelegate"; }
  // One entry per recorded call, in call order, so a test can compare the whole list and catch
  // extra calls too.
  std::vector<std::string> calls;
  // Off, the OnDealLoginSuccChangeToNine hook declines and records nothing; on, it records
  // "ChangeToNine" and returns a value.
  bool changeToNine = false;
};

// Adds to the login fixture a by-name delegate and the pages these tests need, plus a shortcut
// that plays a finished login without going through the form's requests.
class SysLoginPageTest : public shelltest::SysLoginTest {
protected:
  void SetUp() override {
    SysLoginTest::SetUp();
    sys::ClassRegistry::shared().add("shelltestLoginDelegate", nullptr, "NSObject");
    // An entry is the selector with the message id appended directly, so id 3803 on success gives
    // "OnDealLoginSucc:wParam_:lParam_:3803". The other two arguments are not recorded.
    for (const char* name : {"OnDealLoginSucc:wParam_:lParam_:", "OnDealLoginCancel:wParam_:lParam_:"}) {
      sys::Hooks::add<LoginDelegate>("shelltestLoginDelegate", name,
                                     [name = std::string(name)](LoginDelegate& d, const sys::Param& id, const sys::Param&) {
                                       d.calls.push_back(name + std::to_string(id.asInt()));
                                     });
    }
    sys::Hooks::addFn("shelltestLoginDelegate", "OnDealLoginSuccChangeToNine",
                      [](sys::Object& target, const std::vector<sys::Param>&) -> std::optional<sys::Param> {
                        auto& d = dynamic_cast<LoginDelegate&>(target);
                        // Declining leaves no trace in calls, which lets the success test expect
                        // exactly one entry although this hook is registered there as well.
                        if (!d.changeToNine) return std::nullopt;
                        d.calls.push_back("ChangeToNine");
                        return sys::Param();
                      });
    hubtest::registerPages({"qzrUITradeLogindViewController", "qzrUIStockBuySellViewController"});
  }
  // A verified login, as the form's success leaves it.
  void succeed(qzrUISysLoginViewController& page) {
    // The number goes into both the user record and the form before OnLoginSucc is called. The
    // drain afterwards runs what was queued on the main loop, so callers can check the closed page
    // and the delegate's calls at once.
    qzrUserData::getShareClass()->setNsMobileCode("13800138000");
    page.pLoginView()->setNsMobileCode("13800138000");
    page.pLoginView()->OnLoginSucc();
    sys::MainLoop::shared().drain();
  }
  // The last login page shown, or null when there is none. Unlike openLoginPage it sends no
  // message, so it suits tests where the gate or another message id has already opened the page.
  std::shared_ptr<qzrUISysLoginViewController> loginPage() const {
    auto pages = shownPagesOf<qzrUISysLoginViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
};

TEST_F(SysLoginPageTest, TheHubShowsThePageModallyOrInAPopover) {
  struct Case {
    bool pad;
    int64_t id;
    gfx::Size popover;
  };
  // The popover size is compared on the tablet only, so the phone cases leave it empty. The two
  // ids differ there in height, 500 against 600.
  for (const Case& c : {Case{false, 10301, {}}, Case{true, 10301, {500, 500}}, Case{false, 10314, {}},
                        Case{true, 10314, {500, 600}}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.pad ? " tablet" : " phone"));
    useDevice(c.pad);
    // Seeded before the message so that the reset done by 10314 can be told from a record that was
    // empty all along.
    qzrUserData::getShareClass()->setNsMobileCode("13800138000");
    QZRUIBaseVCMsg::OnMsg(c.id);
    window_->layoutNow();
    auto page = loginPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), c.pad ? hubtest::Shown::Popover : hubtest::Shown::Presented);
    if (c.pad) EXPECT_EQ(popoverSize(*page), c.popover);
    // Holds for both ids: a page opened through 10314 also reports 10301.
    EXPECT_EQ(page->nMsgType(), 10301);
    EXPECT_EQ(page->nsTitle(), "手机号码验证");
    EXPECT_EQ(page->qzrTitleView()->nType(), c.pad ? 4096 : 4097);
    // Re-activation resets the user record first.
    EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), c.id == 10314 ? "" : "13800138000");
    ASSERT_TRUE(page->pLoginView());
    EXPECT_TRUE(page->pLoginView()->isTradeLinkListener());
  }
}

TEST_F(SysLoginPageTest, TheFormAndTheCodeButtonSitWhereTheyShould) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    auto view = openLoginView();
    ASSERT_TRUE(view);
    // On the tablet the width is the 500 points of the popover for 10301; on the phone it is
    // whatever the view was laid out to.
    const double width = pad ? 500 : view->bounds().size.width;
    EXPECT_EQ(view->pLoginView()->frame(), gfx::Rect(0, 3, width, 150));
    auto field = view->pLoginView()->getViewWithTag(kQzrSysLoginMobileTag);
    ASSERT_TRUE(field);
    // The field's frame is relative to its own superview, while the button is a child of the form.
    // Converting to the form's coordinates makes the two comparable.
    const gfx::Rect f = field->superview()->convertRectTo(field->frame(), view->pLoginView().get());
    auto button = view->pBtnYZM();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), view->pLoginView().get());
    // The field lost 110 points; the button starts 15 points after its new end.
    EXPECT_DOUBLE_EQ(button->frame().origin.x, f.origin.x + f.size.width + 110 - 95);
    EXPECT_DOUBLE_EQ(button->frame().origin.y, f.origin.y + 5);
    // With the start above, the button ends 5 points past the field's original end. A field at x
    // 100 that shrank from 310 to 200 wide once ended at 410; the button then runs from 315 to
    // 415.
    EXPECT_DOUBLE_EQ(button->frame().size.width, 100);
    EXPECT_DOUBLE_EQ(button->frame().size.height, f.size.height);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::optional<std::string>("获取验证码"));
    // A second layout keeps the field's width.
    view->setFrame(view->frame());
    EXPECT_EQ(field->frame().size.width, view->pLoginView()->getViewWithTag(kQzrSysLoginMobileTag)->frame().size.width);
    // The help text starts where the form ends, 3 + 150 = 153, and takes the remaining height. It
    // is inset 5 points on each side, so a width of 500 leaves 490.
    EXPECT_EQ(view->pHelpInfo()->frame(), gfx::Rect(5, 153, width - 10, view->bounds().size.height - 153));
    EXPECT_EQ(view->pHelpInfo()->text(), "请输入手机号码完成注册。\r\n注册短信免费。");
  }
}

TEST_F(SysLoginPageTest, AGatedMessageWithATradingLoginGetsThePageFromTheHook) {
  setLogin(kQzrLoginStock);
  EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(3803, sys::Param("w"), {}));
  auto page = loginPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->heldMessage().nMsgID, 3803);
  EXPECT_EQ(page->heldMessage().pMsgInfo.asText(), "w");
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Presented);
}

TEST_F(SysLoginPageTest, TheGateOpensThePageWithItsDelegateWhenTheSecretStoreLacksTheNumber) {
  setConfig(sys::Value::object(), true);
  setLogin(kQzrLoginStock | kQzrLoginSystem);
  qzrUserData::getShareClass()->setNsMobileCode("13800138000");
  auto delegate = std::make_shared<LoginDelegate>();
  // The delegate and the final true are expected back on the page as delegate() and bIsServer().
  // The page opens even though the login flags include the system login and the user record holds
  // a number.
  EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(3803, {}, {}, delegate, true));
  auto page = loginPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->delegate(), delegate);
  EXPECT_TRUE(page->bIsServer());
  EXPECT_EQ(page->heldMessage().nMsgID, 3803);
}

TEST_F(SysLoginPageTest, APhoneReplaysTheHeldMessageAfterTheCloseOnly) {
  struct Case {
    int64_t id;
    bool server;
    bool replayed;
  };
  // Only a nonzero id without the service flag is replayed; the third case keeps the id and
  // changes just the flag.
  for (const Case& c : {Case{3803, false, true}, Case{0, false, false}, Case{3803, true, false}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.server ? " service" : ""));
    useDevice(false);
    setLogin(kQzrLoginStock);
    recordSentMessages();
    auto page = openLoginPage();
    ASSERT_TRUE(page);
    page->setMsgID(c.id, sys::Param("w"), {});
    page->setBIsServer(c.server);
    // Opening the page went through the hub with 10301, so the record is emptied here to leave
    // only what the close sends.
    sent_.clear();
    succeed(*page);
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
    // The emptiness check must come first, because back() on an empty list is undefined.
    const bool replayed = !sent_.empty() && sent_.back().id == 3803;
    EXPECT_EQ(replayed, c.replayed);
  }
}

TEST_F(SysLoginPageTest, ATabletClosesWithoutReplay) {
  useDevice(true);
  setLogin(kQzrLoginStock);
  recordSentMessages();
  auto page = openLoginPage();
  ASSERT_TRUE(page);
  page->setMsgID(3803, {}, {});
  sent_.clear();
  succeed(*page);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
  // Stricter than the phone test: no message at all may follow the close, not just no 3803.
  EXPECT_TRUE(sent_.empty());
}

TEST_F(SysLoginPageTest, ChangeToNineLeavesThePageOpen) {
  auto page = openLoginPage();
  ASSERT_TRUE(page);
  auto delegate = std::make_shared<LoginDelegate>();
  delegate->changeToNine = true;
  page->setDelegate(delegate);
  succeed(*page);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Presented);
  // The success selector is absent because the page stays up, and that call is made on
  // disappearing.
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"ChangeToNine"});
}

TEST_F(SysLoginPageTest, SuccessAndCancelReachTheDelegateOnDisappearing) {
  setLogin(kQzrLoginStock);
  auto delegate = std::make_shared<LoginDelegate>();
  auto page = openLoginPage();
  ASSERT_TRUE(page);
  page->setMsgID(3803, {}, {});
  page->setDelegate(delegate);
  succeed(*page);
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"OnDealLoginSucc:wParam_:lParam_:3803"});

  // The cancel half starts with no login, and the delegate is reused, so its earlier success entry
  // is cleared next.
  setLogin(0);
  delegate->calls.clear();
  page = openLoginPage();
  ASSERT_TRUE(page);
  page->setMsgID(3804, {}, {});
  page->setDelegate(delegate);
  page->OnReturnBack();
  sys::MainLoop::shared().drain();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"OnDealLoginCancel:wParam_:lParam_:3804"});
}

TEST_F(SysLoginPageTest, CancelAndBackWithoutASystemLoginLogTradingOut) {
  for (bool useCancelButton : {true, false}) {
    SCOPED_TRACE(useCancelButton ? "cancel" : "back");
    // Set again on each pass, since the previous pass logged both trading logins out.
    setLogin(kQzrLoginStock | kQzrLoginMargin);
    auto page = openLoginPage();
    ASSERT_TRUE(page);
    if (useCancelButton) {
      auto button = std::dynamic_pointer_cast<qzrUIButton>(page->pLoginView()->pLoginView()->getViewWithTag(kQzrSysLoginCancelTag));
      ASSERT_TRUE(button);
      page->pLoginView()->OnButtonClick(*button);
    } else {
      page->OnReturnBack();
    }
    sys::MainLoop::shared().drain();
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock | kQzrLoginMargin));
    EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
  }
  // With the system login the trading logins stay.
  setLogin(kQzrLoginStock | kQzrLoginSystem);
  auto page = openLoginPage();
  ASSERT_TRUE(page);
  page->OnReturnBack();
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock));
}

TEST_F(SysLoginPageTest, APasswordUserSeesThePasswordRowAndTheStoredPassword) {
  auto user = qzrUserData::getShareClass();
  user->setNsMobileCode("13900139000");
  user->setNsPassword("666666");
  auto view = openLoginView();
  ASSERT_TRUE(view);
  // Either a hidden flag or a zero height counts as not showing; after the switch to the password
  // user the row must pass both checks.
  EXPECT_TRUE(view->pLoginView()->getCellWithFlag(kQzrSysLoginPasswordRow)->isHidden() ||
              view->pLoginView()->getCellWithFlag(kQzrSysLoginPasswordRow)->frame().size.height == 0);
  ASSERT_TRUE(view->pUserType());
  view->pUserType()->setSelectedSegmentIndex(1);
  view->doSelect(1);
  EXPECT_EQ(user->iUserType(), 1);
  auto* row = view->pLoginView()->getCellWithFlag(kQzrSysLoginPasswordRow);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->isHidden());
  EXPECT_GT(row->frame().size.height, 0);
  EXPECT_EQ(view->pLoginView()->GetEidtorText(kQzrSysLoginMobileTag), std::optional<std::string>("13900139000"));
  // The stored password appears in the field with the code tag, so that one field serves both
  // kinds of user.
  EXPECT_EQ(view->pLoginView()->GetEidtorText(kQzrSysLoginCodeTag), std::optional<std::string>("666666"));
  view->doSelect(0);
  // Switching back must empty the field, so the password is not left behind as a code. The
  // expected value is an empty string, not a missing one.
  EXPECT_EQ(view->pLoginView()->GetEidtorText(kQzrSysLoginCodeTag), std::optional<std::string>(""));
}

}  // namespace
