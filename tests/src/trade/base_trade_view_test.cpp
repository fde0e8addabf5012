// The base of the trade forms: login-ending errors, request numbers, the answer-taking rule
// on a stand-in trading link, the log-out by page kind and the return after it on the
// virtual clock, the tablet tool bar, and the trading-link listing while in a view tree.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_trade_login_end.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"
#include "trade_form_fixture.h"

namespace {

using tradetest::RecordingTradeForm;
using Answer = qzrTradeAnswer;

// A double sits on the shared trading link for the length of a test: answer() feeds it, the main
// loop is drained, and the form's recorded results are read back.
class BaseTradeViewTest : public tradetest::TradeFormTest {
protected:
  void SetUp() override {
    TradeFormTest::SetUp();
    link = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  void TearDown() override {
    link.reset();
    TradeFormTest::TearDown();
  }
  // A form inside a container view, as a page holds it.
  std::shared_ptr<RecordingTradeForm> formInTree(int64_t pageId = 3810) {
    // The fixture keeps the container, and each call replaces it, so a form made by an earlier
    // call stays in a tree only as long as something else holds that old container.
    container = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 480));
    auto form = std::make_shared<RecordingTradeForm>();
    form->setNMsgType(pageId);
    form->setFrame(gfx::Rect(0, 0, 320, 400));
    container->addSubview(form);
    return form;
  }
  // Delivers an answer under the given request number and drains the main loop, so work the answer
  // queued is done before the caller checks. An empty message leaves the ErrorMessage field out
  // altogether instead of sending it empty.
  void answer(const std::string& reqno, int errorNo, const std::string& message = "") {
    qzrtest::AnswerFields fields{{"ErrorNo", std::to_string(errorNo)}};
    if (!message.empty()) fields.push_back({"ErrorMessage", message});
    link->answer(150, fields, reqno);
    sys::MainLoop::shared().drain();
  }
  static std::string openMessage() {
    const auto& boxes = QZRUIMessageBox::openBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<ui::View> container;
};

TEST_F(BaseTradeViewTest, OnlyTheFourLoginEndingNumbersEndTheLogin) {
  for (int32_t n : {-207001, -204009, -204007, -204001}) EXPECT_TRUE(qzrBaseTradeView::IsExitError(n)) << n;
  // Near misses beside the real numbers, and the positive twin of -204001: the check is for exact
  // values, not for a range or a magnitude.
  for (int32_t n : {-204000, -204008, -207000, 0, -1, 204001}) EXPECT_FALSE(qzrBaseTradeView::IsExitError(n)) << n;
}

TEST_F(BaseTradeViewTest, RequestNumbersRunFrom1To65534AndWrap) {
  RecordingTradeForm form;
  EXPECT_EQ(form.nextReqno(), qzrMakeReqno(form, 1));
  form.setNqzrReqNo(65533);
  EXPECT_EQ(form.nextReqno(), qzrMakeReqno(form, 65534));
  EXPECT_EQ(form.nqzrReqNo(), 65534);
  // The wrap goes to 1 and skips 0, because 0 marks the requests of a refresh tick and a numbered
  // request must not look like one.
  EXPECT_EQ(form.nextReqno(), qzrMakeReqno(form, 1));
  EXPECT_EQ(form.refreshReqno(), qzrMakeReqno(form, 0));
}

TEST_F(BaseTradeViewTest, AnswerRuleTakesOnlyThisFormsCurrentOrRefreshAnswers) {
  auto form = formInTree();
  // Lends its identity to a request number, so that an answer can carry a current number and still
  // belong to another listener.
  RecordingTradeForm other;
  // Making the user record logs out, so it has to exist before the login is switched on, or the
  // log-out check below would fail for the wrong reason.
  qzrUserData::getShareClass();
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock, true);

  // Each case is answered after a new request of the form (its number n); `number` is the
  // answer's, relative to n unless it is the refresh tick's 0.
  struct Case {
    const char* name;
    bool otherListener;
    // Added to the form's current number: with 2 as the current one, -1 gives 1, a number the form
    // has already used, and 1 gives 3, not yet used.
    int offset;
    bool refreshTick;
    int errorNo;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {"another listener's current number", true, 0, false, 0, Answer::NotMine},
      {"an older number", false, -1, false, 0, Answer::Outdated},
      {"a newer number", false, 1, false, 0, Answer::Outdated},
      {"the current number", false, 0, false, 0, Answer::Take},
      {"number 0 of a refresh tick", false, 0, true, 0, Answer::Take},
      {"a failure on the current number", false, 0, false, -1, Answer::Failed},
      {"a failure on a refresh tick", false, 0, true, -1, Answer::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->results.clear();
    form->nextReqno();
    const int32_t number = c.refreshTick ? 0 : form->nqzrReqNo() + c.offset;
    answer(c.otherListener ? qzrMakeReqno(other, number) : qzrMakeReqno(*form, number), c.errorNo);
    // The form records an outcome even for answers it turns down, so exactly one result is
    // expected in every case, another listener's included.
    ASSERT_EQ(form->results.size(), 1u);
    EXPECT_EQ(form->results[0], c.expected);
    EXPECT_TRUE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock)) << "no log-out";
  }
  // Run after the table because it logs out, and the cases above expect the login to stay on.
  form->results.clear();
  form->nextReqno();
  answer(qzrMakeReqno(*form, form->nqzrReqNo()), -204009);
  ASSERT_EQ(form->results.size(), 1u);
  EXPECT_EQ(form->results[0], Answer::LoginEnded);
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
}

// A failure's message is shown for a numbered request; a refresh tick's is not (the next tick
// would show it again, every 5 s).
TEST_F(BaseTradeViewTest, FailedAnswerShowsItsMessageWhenItHasOneOnANumberedRequest) {
  auto window = makeKeyWindow();
  auto form = formInTree();
  struct Case {
    const char* name;
    bool refreshTick;
    std::string message;
    std::string shown;
  };
  // Of these cases only the numbered failure that has a text opens a box; the other two must leave
  // openMessage() empty, one for want of a text and one because it answers a tick.
  for (const Case& c : {Case{"numbered, no message", false, "", ""}, Case{"numbered", false, "资金不足", "资金不足"},
                        Case{"refresh tick", true, "股票代码不存在", ""}}) {
    SCOPED_TRACE(c.name);
    form->nextReqno();
    answer(qzrMakeReqno(*form, c.refreshTick ? 0 : form->nqzrReqNo()), -5, c.message);
    EXPECT_EQ(openMessage(), c.shown);
    for (const auto& box : QZRUIMessageBox::openBoxes()) box->hide();
    sys::MainLoop::shared().drain();
  }
}

// A login-ending answer, numbered or a refresh tick's, ends the login of the page's kind once
// and tells the customer why the login page comes back: its message, or the client's own text
// when it has none; the forms that hear an end after it stop silently, and only one return
// follows.
TEST_F(BaseTradeViewTest, ALoginEndingAnswerEndsTheLoginOnceAndSaysWhyOnce) {
  auto window = makeKeyWindow();
  qzrUserData::getShareClass();
  struct Case {
    const char* name;
    bool firstIsTick, secondIsTick;
    int errorNo;
    std::string message;
    std::string said;
  };
  const Case cases[] = {
      {"numbered, then numbered", false, false, -204009, "交易登录已失效,请重新登录", "交易登录已失效,请重新登录"},
      {"numbered without a message", false, false, -204001, "", kQzrTradeLoginEndedText},
      {"refresh tick, then numbered", true, false, -207001, "交易登录已被结束,请重新登录", "交易登录已被结束,请重新登录"},
      {"refresh tick, then refresh tick", true, true, -204007, "会话已超时", "会话已超时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended the login, so it is switched on again for each case.
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock, true);
    auto form = formInTree();
    auto second = std::make_shared<RecordingTradeForm>();
    second->setNMsgType(3810);
    container->addSubview(second);
    form->nextReqno();
    second->nextReqno();
    // The return is counted from the messages in hub, so leftovers of the previous case must go
    // first.
    hub.clear();
    answer(qzrMakeReqno(*form, c.firstIsTick ? 0 : form->nqzrReqNo()), c.errorNo, c.message);
    ASSERT_FALSE(form->results.empty());
    EXPECT_EQ(form->results.back(), Answer::LoginEnded);
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) << "logged out";
    // The second end brings the same text in every case. After -207001 and -204007 it differs from
    // the first one's text, so a second box or a replaced text would show up below.
    answer(qzrMakeReqno(*second, c.secondIsTick ? 0 : second->nqzrReqNo()), -204009, "交易登录已失效,请重新登录");
    ASSERT_FALSE(second->results.empty());
    EXPECT_EQ(second->results.back(), Answer::LoginEnded);
    ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
    EXPECT_EQ(openMessage(), c.said);
    // One second is past the 0.8 s after which the return runs, so a second return, had one been
    // queued with the same delay, would have run too.
    sys::Clock::advance(1);
    sys::MainLoop::shared().drain();
    int returns = 0;
    // Counted by id because the log-out puts messages of its own into hub.
    for (const auto& call : hub) returns += call.id == 3810 ? 1 : 0;
    EXPECT_EQ(returns, 1) << "one return to the login";
    QZRUIMessageBox::openBoxes().back()->hide();
    sys::MainLoop::shared().drain();
  }
}

// The end of a login is told in words that name it first: a credit page's end without a
// reason from the server names the credit login, an ordinary page's the trading login; when
// the other login was on too, the line that both ended follows.
TEST_F(BaseTradeViewTest, AnEndWithoutAReasonNamesTheLoginOfThePageFirst) {
  auto window = makeKeyWindow();
  qzrUserData::getShareClass();
  const std::string both = kQzrBothTradeLoginsEndedText;
  const struct {
    int64_t page;
    // The logins switched on before the end. With both bits set the text gains a second line: for
    // page 3922 that is the credit text, a line break and the text about both.
    uint64_t on;
    std::string reason;
    std::string said;
  } cases[] = {
      {3810, kQzrLoginStock, "", kQzrTradeLoginEndedText},
      {3922, kQzrLoginMargin, "", kQzrCreditLoginEndedText},
      {3922, kQzrLoginMargin | kQzrLoginStock, "", std::string(kQzrCreditLoginEndedText) + "\n" + both},
      {3810, kQzrLoginMargin | kQzrLoginStock, "", std::string(kQzrTradeLoginEndedText) + "\n" + both},
      {15011, kQzrLoginMargin, "会话已超时", "会话已超时"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    QZRUserInfoDeal::SetTradeLogState(1, c.on, true);
    // Called directly, without a form: the page id decides which login is named first, and a given
    // reason replaces the client's text.
    ASSERT_TRUE(qzrTradeEndLogin(c.page, c.reason));
    ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
    EXPECT_EQ(openMessage(), c.said);
    QZRUIMessageBox::openBoxes().back()->hide();
    // Lets the queued return run now, so it does not fall into the next case.
    sys::Clock::advance(1);
    sys::MainLoop::shared().drain();
  }
}

TEST_F(BaseTradeViewTest, LogOutClearsTheLoginOfThePagesKindBeforeLoggingEverythingOut) {
  struct Case {
    int64_t pageId;
    bool credit;
  };
  // Kinds on both sides of each border: 3920 to 3999 and 15000 to 15499 are credit pages, while
  // 3919, 4000, 14999 and 15500 are not.
  const Case cases[] = {{3919, false}, {3920, true},  {3999, true},  {4000, false},
                        {14999, false}, {15000, true}, {15499, true}, {15500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pageId);
    // Made first: making the user record reads the saved one, which logs out.
    qzrUserData::getShareClass()->setNsDBPLoginToken("dbp-token");
    QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock | kQzrLoginMargin, true);
    // The first change announced is the page kind's own, made before the log-out of every
    // record (which clears every bit and the credit token as well).
    std::vector<std::string> changes;
    std::vector<std::string> tokenAtChange;
    auto observer = sys::NotificationCenter::shared().addObserver(
        kQzrNotifiChangeLoginState, [&](const sys::Notification& n) {
          changes.push_back(n.object.asText());
          // Read while the change is being announced. The later log-out of every record clears the
          // token for both kinds, so reading it afterwards could not tell the two apart.
          tokenAtChange.push_back(qzrUserData::getShareClass()->nsDBPLoginToken());
        });
    RecordingTradeForm form;
    form.setNMsgType(c.pageId);
    form.OnNeedLoginOut();
    ASSERT_FALSE(changes.empty());
    // For 3920 the first change is 8|0 with the token already empty; for 3919 it is 1|0 with the
    // token still set. Later changes are not compared.
    EXPECT_EQ(changes[0], c.credit ? "8|0" : "1|0");
    EXPECT_EQ(tokenAtChange[0], c.credit ? "" : "dbp-token");
    EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock | kQzrLoginMargin));
    ASSERT_FALSE(hub.empty());
    EXPECT_EQ(hub.back().id, 10302) << "the log-out of every record is announced";
    hub.clear();
  }
}

// The stacks of a phone or tablet: a home tab and the trading tab with pages pushed on it.
class TradeReturnTest : public BaseTradeViewTest {
protected:
  // Leaves the trading stack three deep (root, plain page and host), which is what the size checks
  // of 3, 2 and 1 in the tests count from.
  void build(bool pad) {
    usePad(pad);
    window = makeKeyWindow();
    tabs = installTabBar();
    tabs->addTab(kQzrShowKindHome, std::make_shared<QZRUIBaseViewController>());
    trade = tabs->addTab(kQzrShowKindTrade, std::make_shared<QZRUIBaseViewController>());
    qzrSetCurrentNavigationController(trade);
    window->setRootViewController(trade);
    host = std::make_shared<tradetest::FormHostPage>();
    // Set before view() is called, because loading the page makes the form and the form takes this
    // id.
    host->formPageId = 3805;
    trade->pushViewController(std::make_shared<QZRUIBaseViewController>(), false);
    trade->pushViewController(host, false);
    host->view();
    ASSERT_TRUE(host->form);
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrtest::TestTabBar> tabs;
  std::shared_ptr<qzrUINavigationController> trade;
  std::shared_ptr<tradetest::FormHostPage> host;
};

TEST_F(TradeReturnTest, PhoneReturnsToTheRootAndReopensThePageAfterPointEightSeconds) {
  build(false);
  host->form->OnNeedLoginOut();
  hub.clear();  // the log-out's own message
  // 0.79 s is just short of the delay and the further 0.01 s completes 0.8 s, so the two steps pin
  // the moment from both sides.
  sys::Clock::advance(0.79);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(hub.empty());
  EXPECT_EQ(trade->viewControllers().size(), 3u);
  sys::Clock::advance(0.01);
  sys::MainLoop::shared().drain();
  EXPECT_EQ(trade->viewControllers().size(), 1u);
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].id, 3805);
  EXPECT_EQ(hub[0].w, "-");
  EXPECT_EQ(hub[0].l, "-");
}

TEST_F(TradeReturnTest, TabletSelectsTheTradingTabAndSends4799) {
  build(true);
  // Moves away from the trading tab first; otherwise the check that it is current at the end would
  // hold without any selection.
  qzrSetCurrentNavigationController(tabs->tabs[0]);
  host->form->OnNeedLoginOut();
  hub.clear();
  sys::Clock::advance(0.5);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(tabs->selections.empty());
  sys::Clock::advance(0.3);
  sys::MainLoop::shared().drain();
  ASSERT_EQ(tabs->selections.size(), 1u);
  EXPECT_EQ(tabs->selections[0], (std::pair<int32_t, int32_t>{kQzrShowKindTrade, 0}));
  EXPECT_EQ(qzrCurrentNavigationController(), trade);
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].id, 4799);
  EXPECT_EQ(trade->viewControllers().size(), 3u) << "a tablet keeps its stack";
}

// The tablet's strip: stacks without a page type, selected by index as the strip's buttons do.
class PadTabBar : public qzrtest::TestTabBar {
public:
  // Any index is recorded, but only one inside the strip changes the current stack, so a wrong
  // index shows in indices and leaves the navigation alone.
  void didSelectItemByIndex(int64_t index, const sys::Param&) override {
    indices.push_back(index);
    if (index >= 0 && index < static_cast<int64_t>(tabs.size()))
      qzrSetCurrentNavigationController(tabs[static_cast<std::size_t>(index)]);
  }
  std::vector<int64_t> indices;
};

TEST_F(TradeReturnTest, TabletFindsTheTradingTabByItsPageWhenTheStacksHaveNoPageType) {
  usePad(true);
  window = makeKeyWindow();
  // build() is not used here because it installs the plain test bar and gives its stacks page
  // types.
  auto bar = std::make_shared<PadTabBar>();
  qzrSetRootTabBarController(bar);
  bar->addTab(0, std::make_shared<QZRUIBaseViewController>());
  bar->addTab(0, std::make_shared<QZRUIBaseViewController>());
  // The third stack, index 2, with the tablet's trading page as its root: that page is what sets
  // it apart, as all three stacks have type 0.
  trade = bar->addTab(0, std::make_shared<qzrUITradeViewController_iPad>());
  host = std::make_shared<tradetest::FormHostPage>();
  host->formPageId = 3805;
  trade->pushViewController(host, false);
  host->view();
  ASSERT_TRUE(host->form);
  host->form->OnNeedLoginOut();
  hub.clear();
  sys::Clock::advance(0.8);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(bar->selections.empty()) << "no selection by a page type the strip does not hold";
  EXPECT_EQ(bar->indices, std::vector<int64_t>{2});
  EXPECT_EQ(qzrCurrentNavigationController(), trade);
  ASSERT_EQ(hub.size(), 1u);
  EXPECT_EQ(hub[0].id, 4799);
}

TEST_F(TradeReturnTest, ReturnHappensAlsoWhenThePageClosedMeanwhile) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    build(pad);
    std::weak_ptr<RecordingTradeForm> form = host->form;
    form.lock()->OnNeedLoginOut();
    // Popping the page and dropping host removes the owners of the form, so the return has to work
    // without it.
    trade->popViewControllerAnimated(false);
    host.reset();
    hub.clear();
    EXPECT_TRUE(form.expired());
    sys::Clock::advance(0.8);
    sys::MainLoop::shared().drain();
    ASSERT_EQ(hub.size(), 1u);
    EXPECT_EQ(hub[0].id, pad ? 4799 : 3805);
    // The pop left two pages: a phone goes on to the root, one page, and a tablet stays at two.
    EXPECT_EQ(trade->viewControllers().size(), pad ? 2u : 1u);
  }
}

TEST_F(BaseTradeViewTest, TabletToolBarFollowsTheFrameAndThePageId) {
  usePad(true);
  auto form = std::make_shared<RecordingTradeForm>();
  form->setNMsgType(3803);
  form->setFrame(gfx::Rect(0, 0, 600, 500));
  auto bar = form->pTradeToolBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->superview(), form.get());
  // The bar is 32 high and sits at the bottom edge: 500 - 32 = 468, and after the resize below 400
  // - 32 = 368.
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 468, 600, 32));
  EXPECT_EQ(bar->pBtnArray(), qzrTradeToolBarEntries(3803));
  EXPECT_EQ(bar->buttons().size(), 3u);

  form->setNMsgType(3805);
  form->setFrame(gfx::Rect(0, 0, 700, 400));
  EXPECT_EQ(form->pTradeToolBar(), bar) << "made once";
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 368, 700, 32));
  EXPECT_EQ(bar->pBtnArray(), qzrTradeToolBarEntries(3805));
  EXPECT_EQ(bar->buttons().size(), 2u);

  form->ShowTool(false);
  EXPECT_TRUE(bar->isHidden());
  form->ShowTool(true);
  EXPECT_FALSE(bar->isHidden());

  // A tool-bar button reaches the form.
  bar->buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(form->tags, (std::vector<long>{6802}));
}

TEST_F(BaseTradeViewTest, PhoneFormHasNoToolBar) {
  auto form = std::make_shared<RecordingTradeForm>();
  form->setNMsgType(3803);
  form->setFrame(gfx::Rect(0, 0, 320, 400));
  EXPECT_FALSE(form->pTradeToolBar());
}

TEST_F(BaseTradeViewTest, FormIsListedOnlyWhileInAViewTree) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    usePad(pad);
    auto& comm = link->comm();
    // Counts are compared with this one, as other listeners may be on the link already.
    const std::size_t before = comm.listenerCount();
    auto form = formInTree();
    std::weak_ptr<RecordingTradeForm> watch = form;
    // Makes 1 the current number. The form keeps it while out of the tree, so the same number is
    // still taken after it is added again.
    form->nextReqno();
    EXPECT_TRUE(form->isTradeLinkListener());
    EXPECT_EQ(comm.listenerCount(), before + 1);
    answer(qzrMakeReqno(*form, 1), 0);
    link->tick();
    EXPECT_EQ(form->results.size(), 1u);
    EXPECT_EQ(form->ticks, 1);

    form->removeFromSuperview();
    EXPECT_FALSE(form->isTradeLinkListener());
    EXPECT_EQ(comm.listenerCount(), before);
    // The same answer and tick as before, now sent while the form is out: the counts staying at 1
    // show that it hears neither.
    answer(qzrMakeReqno(*form, 1), 0);
    link->tick();
    EXPECT_EQ(form->results.size(), 1u);
    EXPECT_EQ(form->ticks, 1);

    container->addSubview(form);
    EXPECT_EQ(comm.listenerCount(), before + 1);
    answer(qzrMakeReqno(*form, 1), 0);
    link->tick();
    EXPECT_EQ(form->results.size(), 2u);
    EXPECT_EQ(form->ticks, 2);

    form->removeFromSuperview();
    // The container gave up its share one line above, so this drops the last reference unless the
    // link holds one.
    form.reset();
    EXPECT_TRUE(watch.expired()) << "the listener list kept the form alive";
    EXPECT_EQ(comm.listenerCount(), before);
  }
}

TEST_F(BaseTradeViewTest, FormOfATreeTornDownLeavesTheListWhenDestroyed) {
  auto& comm = link->comm();
  const std::size_t before = comm.listenerCount();
  // The returned pointer is dropped at the end of this statement, leaving the container as the
  // form's owner.
  std::weak_ptr<RecordingTradeForm> watch = formInTree();
  EXPECT_EQ(comm.listenerCount(), before + 1);
  container.reset();  // the tree goes without taking the form out first
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(comm.listenerCount(), before);
}

}  // namespace
