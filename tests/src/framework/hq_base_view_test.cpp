#include "framework/qzr_hq_base_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/sys/shared_reset.h"
#include "page_fixture.h"

namespace {

// A quote view that records its hooks.
class RecordingView : public qzrHqBaseView {
public:
  std::string className() const override { return "RecordingView"; }
  void onClearData() override { calls.push_back("clear"); }
  void onRequestData(bool newStock) override { calls.push_back(newStock ? "request new" : "request refresh"); }
  std::vector<std::string> calls;
};

class HqBaseView : public qzrtest::PageTest {
protected:
  static std::size_t listeners() {
    auto comm = qzrMoblieStockComm::gethqInstance();
    return comm ? comm->listenerCount() : 0;
  }
};

TEST_F(HqBaseView, RequestCounterRunsFromOneTo65534AndWraps) {
  auto view = std::make_shared<RecordingView>();
  EXPECT_EQ(view->nqzrHqReq(), 0);
  EXPECT_EQ(view->nextRequestNo(), 1);
  view->setNqzrHqReq(65533);
  EXPECT_EQ(view->nextRequestNo(), 65534);
  EXPECT_EQ(view->nextRequestNo(), 1);
}

TEST_F(HqBaseView, JoinsAndLeavesTheQuoteLinkListeners) {
  auto parent = std::make_shared<ui::View>();
  auto view = std::make_shared<RecordingView>();
  parent->addSubview(view);
  view->removeFromSuperview();  // never registered: harmless
  EXPECT_EQ(listeners(), 0u);

  parent->addSubview(view);
  view->onSetViewRequest(true);
  view->onSetViewRequest(true);
  EXPECT_EQ(listeners(), 1u);
  EXPECT_TRUE(view->bRequest());
  view->onSetViewRequest(false);
  EXPECT_EQ(listeners(), 0u);
  EXPECT_FALSE(view->bRequest());

  view->onSetViewRequest(true);
  view->removeFromSuperview();
  EXPECT_EQ(listeners(), 0u);
  EXPECT_EQ(view->superview(), nullptr);
}

// A page whose quote view sits inside a panel and listens on the quote link.
class QuotePage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "TestQuotePage"; }
  void showQuote() {
    auto panel = std::make_shared<ui::View>();
    view()->addSubview(panel);
    quote = std::make_shared<RecordingView>();
    panel->addSubview(quote);
    quote->onSetViewRequest(true);
  }
  std::shared_ptr<RecordingView> quote;
};

// Closing a page leaves no listener behind: a view its page forgot to take off the list
// (the list holds it strongly, so it would live on and keep asking for data) is removed by
// the page's teardown and named, so the page's own test notices; a page that takes its
// view off leaves nothing to report.
TEST_F(HqBaseView, AClosedPageLeavesNoListenerBehind) {
  for (bool forgets : {true, false}) {
    SCOPED_TRACE(forgets ? "the page forgets its view" : "the page takes its view off");
    auto root = std::make_shared<QuotePage>();
    auto nav = qzrUINavigationController::create(root);
    auto page = std::make_shared<QuotePage>();
    nav->pushViewController(page, false);
    page->showQuote();
    std::weak_ptr<RecordingView> quote = page->quote;
    page->quote.reset();
    EXPECT_EQ(listeners(), 1u);
    if (!forgets) quote.lock()->onSetViewRequest(false);

    EXPECT_EQ(nav->popViewControllerAnimated(false), page);
    page.reset();
    EXPECT_EQ(listeners(), 0u);
    EXPECT_TRUE(quote.expired()) << "the view went with its page";
    EXPECT_EQ(QZRUIBaseViewController::takeListenersLeftByClosedPages(),
              forgets ? std::vector<std::string>{"RecordingView"} : std::vector<std::string>());
  }
}

// A view still on the quote link's list goes with the link: freed by the link's free or
// the test reset, or when the process ends (the shared link released by its static's
// destructor); the view's own destructor, which takes it off the list, then finds no link
// and the view is released once.
TEST_F(HqBaseView, AViewLeftListeningIsReleasedOnceWithTheLink) {
  for (auto release : {+[] { qzrMoblieStockComm::freeSharehqInstance(); }, +[] { sys::SharedReset::resetAll(); }}) {
    auto view = std::make_shared<RecordingView>();
    view->onSetViewRequest(true);
    std::weak_ptr<RecordingView> left = view;
    view.reset();
    ASSERT_EQ(listeners(), 1u);
    release();
    EXPECT_TRUE(left.expired());
    EXPECT_EQ(qzrMoblieStockComm::gethqInstance(), nullptr);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto view = std::make_shared<RecordingView>();
        view->onSetViewRequest(true);
        view.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(HqBaseView, RefreshTicksBecomeTheRequestHookWhateverBRequestHolds) {
  auto view = std::make_shared<RecordingView>();
  view->setBRequest(false);
  view->onSetViewRequest(true);
  EXPECT_EQ(view->OnRequestData(0, 0), std::optional<uint64_t>(1));
  EXPECT_EQ(view->calls, (std::vector<std::string>{"request refresh"}));
  EXPECT_EQ(view->OnCommNotify(nullptr, nullptr), std::optional<uint64_t>(0));
  view->onSetViewRequest(false);
}

TEST_F(HqBaseView, NewStockClearsAndRequestsAndBadInputChangesNothing) {
  auto view = std::make_shared<RecordingView>();
  view->setStockCode("600000", 1);
  ASSERT_NE(view->GetCurrentStock(), nullptr);
  EXPECT_EQ(view->GetCurrentStock()->stockCode(), "600000");
  EXPECT_EQ(view->GetCurrentStock()->stockName(), "");
  EXPECT_EQ(view->calls, (std::vector<std::string>{"clear", "request new"}));

  view->calls.clear();
  for (auto code : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    view->setStockCode(code, 1);
  }
  EXPECT_TRUE(view->calls.empty());
  EXPECT_EQ(view->GetCurrentStock()->stockCode(), "600000");

  // A record without a code keeps the stock but still clears and requests.
  auto noCode = qzrStockInfo::create();
  noCode->setStockCode(std::nullopt);
  view->setBRequest(false);
  view->setStockInfo(noCode, 1);
  EXPECT_EQ(view->GetCurrentStock()->stockCode(), "600000");
  EXPECT_TRUE(view->bRequest());
  EXPECT_EQ(view->calls, (std::vector<std::string>{"clear", "request new"}));
  // Flag 0: the stock changes quietly.
  auto other = qzrStockInfo::create();
  other->setStockCode("000001");
  view->setStockInfo(other, 0);
  EXPECT_EQ(view->GetCurrentStock(), other);
  EXPECT_EQ(view->calls.size(), 2u);
}

TEST_F(HqBaseView, AnswerBelongsToTheViewByKeyCounterAndAction) {
  auto view = std::make_shared<RecordingView>();
  auto other = std::make_shared<RecordingView>();
  view->nextRequestNo();
  view->nextRequestNo();
  auto answer = [](const std::string& reqno, const std::string& action) {
    qzrNewMSParse parse;
    parse.setDictvalue({{"REQNO", reqno}, {"ACTION", action}});
    return parse;
  };
  struct Case {
    std::string reqno;
    std::string action;
    bool mine;
  };
  const Case cases[] = {
      {view->currentReqno(), "1036", true},
      {view->currentReqno(), "1039", false},
      {qzrMakeReqno(*view, 1), "1036", false},
      {qzrMakeReqno(*other, 2), "1036", false},
      {"", "1036", false},
  };
  for (const auto& c : cases) {
    auto parse = answer(c.reqno, c.action);
    EXPECT_EQ(view->IsMyAnswer(parse, "1036"), c.mine) << c.reqno << " " << c.action;
  }
}

class SwipeOwner : public qzrHqBaseViewDelegate {
public:
  void qzrOnSwipe(ui::GestureRecognizer& g, qzrHqBaseView& view) override { swipes.push_back(&g); }
  std::vector<ui::GestureRecognizer*> swipes;
};

TEST_F(HqBaseView, SwipeRecognisersAreMadeOnceAndOfferedToTheOwner) {
  auto view = std::make_shared<RecordingView>();
  auto owner = std::make_shared<SwipeOwner>();
  view->setQzrdelegate(owner);
  view->setBAddSwipe(true);
  view->setBAddSwipe(true);
  EXPECT_EQ(view->gestureRecognizers().size(), 2u);
  ASSERT_NE(view->swipeLeft(), nullptr);
  EXPECT_EQ(view->swipeLeft()->direction, ui::SwipeDirectionLeft);
  view->setBAddSwipe(false);
  EXPECT_EQ(view->gestureRecognizers().size(), 2u);
  view->SwipeLeftOrRight(*view->swipeRight());
  EXPECT_EQ(owner->swipes, (std::vector<ui::GestureRecognizer*>{view->swipeRight().get()}));
}

}  // namespace
