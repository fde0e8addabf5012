// A page's alert and confirm belong to their page, as a browser tab's: the panel shows one only
// while the view is on screen, and leaving the page (the view off screen or gone, another page
// loading in it, another document replacing it) takes the box down and answers the page no; a
// dialog that comes while the view is off waits until it is back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// A panel that records what it shows and what is taken down, and keeps the answers for the
// test to give as the customer would.
struct PanelLog {
  std::vector<std::string> shown;
  std::vector<std::string> takenDown;
  std::vector<std::function<void(bool)>> answers;
  WebView::ScriptPanel panel() {
    return [this](WebView&, const ScriptDialog& dialog, std::function<void(bool)> answer) -> std::function<void()> {
      shown.push_back(dialog.message);
      answers.push_back(std::move(answer));
      const std::string message = dialog.message;
      return [this, message] { takenDown.push_back(message); };
    };
  }
};

class WebViewDialogsTest : public qzrtest::UiTest {
public:
  void SetUp() override {
    UiTest::SetUp();
    window = makeKeyWindow();
    makePage();
  }
  void TearDown() override {
    web.reset();
    holder.reset();
    window.reset();
    UiTest::TearDown();
  }
  // A web view on screen in a view of its own (a tab's page), with a fresh panel log.
  void makePage() {
    if (holder) holder->removeFromSuperview();
    log = PanelLog{};
    holder = std::make_shared<View>(gfx::Rect(0, 0, 320, 480));
    window->addSubview(holder);
    web = std::make_shared<WebView>(gfx::Rect(0, 0, 320, 400));
    static_cast<HeadlessWebEngine*>(web->engine())->setSynchronous(true);
    holder->addSubview(web);
    web->setScriptPanel(log.panel());
  }
  // The page asks; what it hears back, once answered.
  std::shared_ptr<std::optional<bool>> ask(const std::string& message,
                                          ScriptDialog::Kind kind = ScriptDialog::Kind::Confirm) {
    auto heard = std::make_shared<std::optional<bool>>();
    web->pageDialog({kind, message, "http://127.0.0.1:1/page.htm", true}, [heard](bool yes) {
      EXPECT_FALSE(heard->has_value()) << "answered twice";
      *heard = yes;
    });
    return heard;
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<View> holder;
  std::shared_ptr<WebView> web;
  PanelLog log;
};

TEST_F(WebViewDialogsTest, TheCustomersAnswerReachesThePageOnceAndTakesNothingDown) {
  for (bool ok : {true, false}) {
    auto heard = ask(ok ? "确定?" : "取消?");
    ASSERT_EQ(log.shown.back(), ok ? "确定?" : "取消?");
    EXPECT_FALSE(heard->has_value()) << "answered before the customer chose";
    log.answers.back()(ok);
    EXPECT_EQ(*heard, ok);
    log.answers.back()(!ok);  // a second press changes nothing
    EXPECT_EQ(*heard, ok);
  }
  EXPECT_TRUE(log.takenDown.empty());
  EXPECT_EQ(web->openDialogCount(), 0u);
}

// Each way of leaving the page takes the shown box down and answers it no; the page's next
// dialog, while the view is off screen, waits unshown and comes once the view is back.
TEST_F(WebViewDialogsTest, LeavingThePageAnswersItsQuestionNoAndShowsNoMoreOfItsBoxes) {
  struct Case {
    const char* name;
    std::function<void(WebViewDialogsTest&)> leave;
    std::function<void(WebViewDialogsTest&)> back;  // nothing: the page is gone for good
  } cases[] = {
      {"a view above it hidden (another tab)", [](WebViewDialogsTest& t) { t.holder->setHidden(true); },
       [](WebViewDialogsTest& t) { t.holder->setHidden(false); }},
      {"the view hidden", [](WebViewDialogsTest& t) { t.web->setHidden(true); },
       [](WebViewDialogsTest& t) { t.web->setHidden(false); }},
      {"the page taken out of the window (back)", [](WebViewDialogsTest& t) { t.holder->removeFromSuperview(); },
       [](WebViewDialogsTest& t) { t.window->addSubview(t.holder); }},
      {"another page loaded in the view", [](WebViewDialogsTest& t) { t.web->loadHTMLString("<p>next</p>"); }, nullptr},
      {"the view gone", [](WebViewDialogsTest& t) {
         t.web->removeFromSuperview();
         t.web.reset();
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makePage();
    auto question = ask("确定提交?");
    ASSERT_EQ(log.shown, std::vector<std::string>{"确定提交?"});
    c.leave(*this);
    drain();
    EXPECT_EQ(log.takenDown, std::vector<std::string>{"确定提交?"}) << "the box stayed";
    EXPECT_EQ(*question, false) << "the page's question was not answered 取消";
    log.answers.front()(true);  // a late press on the box taken down
    EXPECT_EQ(*question, false);
    if (c.back) {
      // The page goes on and alerts again while it is off screen: nothing shows.
      auto next = ask("又一个", ScriptDialog::Kind::Alert);
      EXPECT_EQ(log.shown.size(), 1u) << "a box of a page the customer left showed";
      EXPECT_FALSE(next->has_value()) << "a page off screen went on past its alert";
      drain();
      EXPECT_EQ(log.shown.size(), 1u);
      c.back(*this);
      ASSERT_EQ(log.shown.size(), 2u) << "the page's alert did not come back with it";
      EXPECT_EQ(log.shown.back(), "又一个");
      log.answers.back()(true);
      EXPECT_EQ(*next, true);
    }
  }
  // A view that goes while its page's dialog waits off screen answers it no.
  makePage();
  holder->setHidden(true);
  auto waiting = ask("等待中");
  EXPECT_TRUE(log.shown.empty());
  web->removeFromSuperview();
  web.reset();
  EXPECT_EQ(*waiting, false);
}

// What is not leaving: a view beside it hidden, the page laid out anew, the page moved to
// another place in the window (out of it on the way), the client in the background and back
// (a dialog that comes meanwhile shows at once, there when the customer is back); a dialog
// dropped by its panel uncalled is answered no; without a panel an alert closes and a confirm
// answers no at once.
TEST_F(WebViewDialogsTest, StayingOnThePageKeepsTheBoxAndADroppedAnswerIsNo) {
  auto question = ask("确定提交?");
  auto beside = std::make_shared<View>(gfx::Rect(0, 400, 320, 80));
  holder->addSubview(beside);
  beside->setHidden(true);
  web->setFrame({0, 0, 320, 380});
  web->layoutSubviews();
  auto other = std::make_shared<View>(gfx::Rect(0, 0, 320, 480));
  window->addSubview(other);
  other->addSubview(holder);
  drain();
  EXPECT_TRUE(log.takenDown.empty());
  EXPECT_FALSE(question->has_value());
  EXPECT_EQ(web->shownDialogCount(), 1u);

  Application::shared().enterBackground();
  drain();
  auto meanwhile = ask("后台时", ScriptDialog::Kind::Alert);
  EXPECT_EQ(log.shown.back(), "后台时") << "a dialog that came in the background waits unshown";
  Application::shared().enterForeground();
  drain();
  EXPECT_TRUE(log.takenDown.empty()) << "the background took the page's box down";
  EXPECT_FALSE(question->has_value());
  EXPECT_EQ(web->shownDialogCount(), 2u);
  log.answers.back()(true);
  EXPECT_EQ(*meanwhile, true);
  log.answers.pop_back();
  log.answers.clear();  // the panel lets go of it
  EXPECT_EQ(*question, false);
  EXPECT_EQ(web->openDialogCount(), 0u);

  WebView::setProcessScriptPanel(nullptr);
  web->setScriptPanel(nullptr);
  EXPECT_EQ(*ask("无人回答"), false);
  EXPECT_EQ(*ask("无人关闭", ScriptDialog::Kind::Alert), false);
}

}  // namespace
