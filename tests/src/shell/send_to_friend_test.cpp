// The friend recommendation view (the address book as a drop list, request 48 and its
// answer) and the text-message registration view (a composer, else an "sms:" link, else a
// message), on a fake trading link with the address book and the composer set per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "platform/ui/address_book.h"
#include "platform/ui/application.h"
#include "platform/ui/message_compose.h"
#include "shell/qzr_send_msg_view.h"
#include "shell/qzr_send_to_friend_view.h"
#include "sys_login_fixture.h"

namespace {

using ui::AddressBookAuthorization;
using ui::AddressBookRecord;

// Drives the two pages through the same buttons and callbacks a user's actions reach, then reads
// the outcome from the form, the message box, the sent requests and the opened links.
// SendToFriendTest places the bare friend view in the top page's view, while SendMsgTest shows a
// whole controller and reaches its view through it. The address book, the URL opener and the
// composer switches are shared by the whole process, so a test sets them before the click that
// reads them. Controls are found by tag, so a changed tag in a view breaks these lookups.
class SendToFriendTest : public shelltest::SysLoginTest {
protected:
  void SetUp() override {
    SysLoginTest::SetUp();
    setConfig(sys::Value{{"MainTitle", "演示证券"}});
    // The refusal text expected by the drop list test contains this title literally, so the two
    // must change together.
    QZRCSystermConfig::getShareClass()->setStrMainTitle("演示证券");
    friendView = qzrSendToFriendView::create();
    host()->addSubview(friendView);
    friendView->setFrame(gfx::Rect(0, 64, 320, 400));
  }
  void TearDown() override {
    // Leaving the superview also takes the view off the trading link, so this comes before the
    // base fixture is torn down.
    if (friendView) friendView->removeFromSuperview();
    friendView.reset();
    SysLoginTest::TearDown();
  }
  ui::View* host() const { return current()->topViewController()->view().get(); }
  // Reads the shown texts of list 3001; a missing list and an unset value both come back as an
  // empty vector.
  std::vector<std::string> listTexts() const {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(friendView->qzrTableView()->getViewWithTag(3001));
    return list ? list->ayValue.value_or(std::vector<std::string>{}) : std::vector<std::string>{};
  }
  std::shared_ptr<qzrSendToFriendView> friendView;
};

TEST_F(SendToFriendTest, TheAddressBookBecomesTheDropList) {
  struct Case {
    std::string name;
    AddressBookAuthorization status;
    std::vector<AddressBookRecord> records;
    std::vector<std::string> texts, numbers;
    std::string message;
    int accessRequests;
  };
  const std::string refused = "您还未开启“演示证券”的通讯录访问权限，请到设置->隐私->通讯录中把“演示证券”的通讯录访问开启吧";
  // Each number of a record makes its own row: the name parts joined by one space, three spaces,
  // then the number. Punctuation and blanks are dropped, so "(12) 34-56" becomes 123456, and the
  // leading zero of "010 1234" stays. Without access the old list must survive; with access but no
  // records it must be emptied.
  const std::vector<Case> cases = {
      {"first and last name", AddressBookAuthorization::Authorized, {{"张", "三", {"(12) 34-56"}}},
       {"张 三   123456"}, {"123456"}, "", 0},
      {"two numbers", AddressBookAuthorization::Authorized, {{"李", "四", {"138-0013-8000", "010 1234"}}},
       {"李 四   13800138000", "李 四   0101234"}, {"13800138000", "0101234"}, "", 0},
      {"last name only", AddressBookAuthorization::Authorized, {{std::nullopt, "王", {"139"}}}, {"王   139"}, {"139"}, "", 0},
      {"no records", AddressBookAuthorization::Authorized, {}, {}, {}, "通讯录没有相关好友号码,您可以直接手动输入!", 0},
      {"refused", AddressBookAuthorization::Denied, {{"张", "三", {"1"}}}, {"keep"}, {"keep"}, refused, 0},
      {"restricted", AddressBookAuthorization::Restricted, {{"张", "三", {"1"}}}, {"keep"}, {"keep"}, refused, 0},
      {"not decided", AddressBookAuthorization::NotDetermined, {{"张", "三", {"1"}}}, {"keep"}, {"keep"}, refused, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AddressBook::shared().reset();
    ui::AddressBook::shared().setAuthorizationStatus(c.status);
    ui::AddressBook::shared().setRecords(c.records);
    // Both the stored numbers and the visible list start as "keep", so an untouched list can be
    // told from one that was rebuilt or cleared.
    friendView->setAyPhoneAy({"keep"});
    friendView->qzrTableView()->setComBoxData(std::vector<std::string>{"keep"}, std::vector<std::string>{"keep"}, -1, 3001);
    auto button = std::dynamic_pointer_cast<qzrUIButton>(friendView->qzrTableView()->getViewWithTag(6001));
    ASSERT_TRUE(button);
    friendView->OnButtonClick(*button);
    EXPECT_EQ(listTexts(), c.texts);
    EXPECT_EQ(friendView->ayPhoneAy(), c.numbers);
    EXPECT_EQ(shownMessage(), c.message);
    if (c.message == refused) EXPECT_EQ(shownMessageTitle(), "访问受限制");
    EXPECT_EQ(ui::AddressBook::shared().accessRequests(), c.accessRequests);
    // Closes all open boxes, so the next case cannot read this one's message.
    while (answerMessage(0)) {
    }
  }
}

TEST_F(SendToFriendTest, ThePickedNumberFillsTheField) {
  ui::AddressBook::shared().setRecords({{"张", "三", {"13800138000"}}, {"李", "四", {"13900139000"}}});
  friendView->getPhoneList();
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(friendView->qzrTableView()->getViewWithTag(3001));
  ASSERT_TRUE(list);
  list->setHidden(true);
  // Each record has one number, so index 1 is the second person; the field receives the bare
  // number and not the row text with the name.
  friendView->qzrDroplistView_didSelectIndex(*list, 1);
  EXPECT_EQ(friendView->qzrTableView()->GetEidtorText(3000), std::optional<std::string>("13900139000"));
}

TEST_F(SendToFriendTest, SendingCarriesTheFieldAndOnlyTheCurrentAnswerIsShown) {
  friendView->sendTo();
  auto first = sent(48).back();
  // An empty field does not stop the request; it goes out with an empty StockCode.
  EXPECT_EQ(field(first, "StockCode"), "");
  friendView->qzrTableView()->setEditorText("13800138000", std::nullopt, 3000);
  friendView->sendTo();
  auto second = sent(48, 2).back();
  EXPECT_EQ(field(second, "StockCode"), "13800138000");
  // Consecutive requests take consecutive numbers, which is what lets the view tell a late answer
  // from the current one.
  EXPECT_EQ(qzrReqnoNumber(second.reqno), qzrReqnoNumber(first.reqno) + 1);
  // This answers the first request after the second was sent, so its text must not appear.
  links->sendRaw(linktest::answerFrame(48, {{"ErrorNo", "0"}, {"ErrorMessage", "旧的"}}, first.reqno));
  handled();
  EXPECT_EQ(shownMessage(), "");
  links->sendRaw(linktest::answerFrame(48, {{"ErrorNo", "-1"}, {"ErrorMessage", "号码有误"}}, second.reqno));
  handled();
  EXPECT_EQ(shownMessage(), "号码有误");
}

// Listening follows the view's place in the hierarchy, so a removed view gets no more answers even
// while someone still holds it.
TEST_F(SendToFriendTest, TheViewLeavesTheTradingLinkWithItsSuperview) {
  EXPECT_TRUE(friendView->isTradeLinkListener());
  friendView->removeFromSuperview();
  EXPECT_FALSE(friendView->isTradeLinkListener());
}

class SendMsgTest : public shelltest::SysLoginTest {
protected:
  void SetUp() override {
    SysLoginTest::SetUp();
    opener = std::make_shared<ui::RecordingURLOpener>();
    ui::Application::shared().setURLOpener(opener);
    page = std::make_shared<QZRSendMsgViewController>();
    // The controller is shown over the current top page and laid out at once, because the tests
    // read frames and tags straight away.
    QZRSendMsgViewController::show(page, current()->topViewController()->shared_from_this());
    window_->layoutNow();
  }
  void TearDown() override {
    page.reset();
    SysLoginTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void tap(int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(page->pView()->qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(button) << tag;
    page->pView()->OnButtonClick(*button);
  }
  std::shared_ptr<ui::RecordingURLOpener> opener;
  std::shared_ptr<QZRSendMsgViewController> page;
};

TEST_F(SendMsgTest, ThePageSitsBelowItsTitleWithTheTipAndTheForm) {
  ASSERT_TRUE(page->pView());
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Presented);
  EXPECT_EQ(page->nsTitle(), "短信注册");
  EXPECT_EQ(page->pView()->lbTip()->text(), "请编辑短信“8”发送到");
  // The tip keeps a margin of 10 on both sides, hence the width less 20, and its height of 40 is
  // where the form begins.
  EXPECT_EQ(page->pView()->lbTip()->frame(), gfx::Rect(10, 0, page->pView()->bounds().size.width - 20, 40));
  EXPECT_EQ(page->pView()->qzrTableView()->frame(), gfx::Rect(0, 40, page->pView()->bounds().size.width, 330));
}

TEST_F(SendMsgTest, TheButtonsComposeEightToTheServiceNumbers) {
  // With both switches on the composer is chosen, so the opener must still be empty at the end.
  ui::MessageComposeViewController::setAvailable(true);
  ui::MessageComposeViewController::setCanSendText(true);
  for (int64_t tag : {4000, 4001, 4002}) {
    SCOPED_TRACE(tag);
    tap(tag);
    auto* composer = dynamic_cast<ui::MessageComposeViewController*>(page->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->body(), "8");
    // The tag less 4000 is the index of the service number: 4001 gives index 1, which is 10690002.
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{qzrSmsServiceNumber(static_cast<std::size_t>(tag - 4000))});
    composer->finishWithResult(ui::MessageComposeResult::Sent);
    // The dismissal has to finish before the next round, which expects a newly presented composer.
    sys::MainLoop::shared().drain();
    EXPECT_EQ(page->presentedViewController(), nullptr);
  }
  EXPECT_EQ(qzrSmsServiceNumber(1), "10690002");
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(SendMsgTest, WithoutAComposerTheLinkIsTriedThenTheMessage) {
  tap(4001);
  EXPECT_EQ(opener->opened, std::vector<std::string>{"sms:10690002"});
  EXPECT_EQ(shownMessage(), "");
  // From here the opener reports failure, so the message appears as the last resort; while the
  // link opened, no message was shown.
  opener->answer = false;
  tap(4002);
  EXPECT_EQ(shownMessage(), "此设备不支持该功能！");
}

// Characters other than digits and plus are dropped, so "&body=x" adds nothing to the link. At
// least one digit is needed: "abc" and a lone "+" give no link.
TEST(SmsLink, KeepsOnlyPlusAndDigits) {
  EXPECT_EQ(qzrSmsLink("+86 106-900;rm -rf"), std::optional<std::string>("sms:+86106900"));
  EXPECT_EQ(qzrSmsLink("10690000&body=x"), std::optional<std::string>("sms:10690000"));
  EXPECT_EQ(qzrSmsLink("abc"), std::nullopt);
  EXPECT_EQ(qzrSmsLink("+"), std::nullopt);
}

}  // namespace
