/*
 * Drives the progress indicator through its static show and hide calls and reads the result from
 * shared(), the window's subviews and the recorded drawing. A call from another thread takes
 * effect only when the main loop runs, so the tests call drain() between a call and its checks. A
 * show puts an indicator into the key window made by SetUp(), or refills the one already there. A
 * tap sets its alpha to 0 but keeps it for the next show, while hidden() takes it out of the
 * window and makes shared() null. The sizes also need font metrics, which the last test takes away
 * to see the layout arrive later.
 */
#include "framework/qzr_wait_indicator.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "page_fixture.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"

namespace {

// Keeps the address of the indicator for each cancel, in call order. The pointers are not owned
// and are only compared, so an entry must not be dereferenced once its indicator may be gone.
class CancelLog : public qzrUIProgressViewDelegate {
public:
  void qzrUIProgressViewCancel(qzrUIProgressView& indicator) override { cancels.push_back(&indicator); }
  std::vector<qzrUIProgressView*> cancels;
};

class WaitIndicator : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    window = makeKeyWindow();
  }
  // Looks at the window's direct subviews only. Each successful cast adds 1 and each failed one
  // adds 0, so a leftover indicator shows up as a count of 2.
  std::size_t indicatorsInWindow() const {
    std::size_t n = 0;
    for (auto& v : window->subviews()) n += dynamic_cast<qzrUIProgressView*>(v.get()) != nullptr;
    return n;
  }
  std::shared_ptr<ui::Window> window;
};

TEST_F(WaitIndicator, ShowAndHideFromAnotherThreadTakeEffectInCallOrder) {
  std::thread worker([] {
    qzrUIProgressView::showWithMsg("正在登录...");
    qzrUIProgressView::hidden();
    qzrUIProgressView::showWithMsg("正在打开文件...");
  });
  worker.join();
  // The worker has been joined, so its three calls have returned. A null here therefore means that
  // they were only queued, not that they are still to come.
  EXPECT_EQ(qzrUIProgressView::shared(), nullptr) << "nothing happens off the main loop";
  drain();
  auto shown = qzrUIProgressView::shared();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->nsShowMsg(), "正在打开文件...");
  EXPECT_EQ(shown->alpha(), 1);
  EXPECT_EQ(indicatorsInWindow(), 1u) << "the hidden one left the window";

  // The local shared pointer keeps the indicator alive through the hide, so its superview can
  // still be read after shared() has let go of it.
  std::thread([] { qzrUIProgressView::hidden(); }).join();
  drain();
  EXPECT_EQ(qzrUIProgressView::shared(), nullptr);
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_EQ(indicatorsInWindow(), 0u);
  // Hiding with nothing shown does nothing.
  qzrUIProgressView::hidden();
  drain();
  EXPECT_EQ(indicatorsInWindow(), 0u);
}

TEST_F(WaitIndicator, SecondShowReusesTheIndicatorWithTheNewMessageAndDelegate) {
  auto first = std::make_shared<CancelLog>(), second = std::make_shared<CancelLog>();
  qzrUIProgressView::showWithMsg("一", first);
  // Both shows are queued before one drain, so the second runs when the first has already made the
  // indicator.
  qzrUIProgressView::showWithMsg("二", second);
  drain();
  auto shown = qzrUIProgressView::shared();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(indicatorsInWindow(), 1u);
  EXPECT_EQ(shown->pLabel()->text(), "二");
  EXPECT_EQ(shown->qzrdelegate(), second);
  EXPECT_EQ(shown->frame(), window->bounds());
}

TEST_F(WaitIndicator, TapCancelsOnceAndTheNextShowReusesTheIndicator) {
  auto log = std::make_shared<CancelLog>();
  qzrUIProgressView::showWithMsg("请稍候...", log);
  drain();
  auto shown = qzrUIProgressView::shared();
  ASSERT_TRUE(ui::EventInjector::tapPoint({10, 10})) << "the indicator covers the window";
  EXPECT_EQ(log->cancels, (std::vector<qzrUIProgressView*>{shown.get()}));
  EXPECT_EQ(shown->alpha(), 0);
  // Called directly instead of through the injector, so the touch reaches the indicator whatever
  // hit testing makes of a view with alpha 0.
  shown->touchesEnded({}, {});
  EXPECT_EQ(log->cancels.size(), 1u) << "the delegate was dropped after the first cancel";
  qzrUIProgressView::showWithMsg("再来");
  drain();
  EXPECT_EQ(qzrUIProgressView::shared(), shown);
  EXPECT_EQ(shown->alpha(), 1);
}

TEST_F(WaitIndicator, PanelSizeFollowsMessageAndSpinner) {
  // Fixed metrics: 100 points wide needs a message of that measured width.
  const gfx::Font font = gfx::Font::named("HelveticaNeue", 12);
  // Grows one letter at a time until the measured width is at least 100. That is wider than the
  // spinner's 37, so the message decides the panel's width below.
  std::string message;
  while (gfx::FontMetrics::current().measure(message, font).width < 100) message += "i";
  const gfx::Size measured = gfx::FontMetrics::current().measure(message, font);
  qzrUIProgressView::showWithMsg(message);
  drain();
  auto shown = qzrUIProgressView::shared();
  ASSERT_NE(shown, nullptr);
  const double lh = measured.height;
  const double iw = shown->pIndicator()->bounds().size.width;
  EXPECT_EQ(iw, 37);
  // The 40 is a margin of 20 on both sides and the 5 is the gap between spinner and label. With a
  // line height of 15 the panel is 37 + 30 + 5 + 40 = 112 high.
  EXPECT_EQ(shown->szSize(), gfx::Size(std::max(iw, measured.width) + 40, 37 + 2 * lh + 5 + 40));
  EXPECT_EQ(shown->pLabel()->frame().size.height, 2 * lh) << "two lines even for one";
  // Centred: panel, spinner and label share the vertical middle of the window.
  const gfx::Rect panel = shown->panelRect();
  EXPECT_NEAR(panel.midX(), window->bounds().midX(), 0.5);
  EXPECT_EQ(shown->pIndicator()->frame().minY(), panel.minY() + 20);
  EXPECT_EQ(shown->pLabel()->frame().minY(), shown->pIndicator()->frame().maxY() + 5);

  // A message wider than the window less four margins is cut to that width.
  qzrUIProgressView::showWithMsg(std::string(400, 'W'));
  drain();
  // Four margins of 20 make the 80, so a window 320 wide leaves 240 for the label.
  EXPECT_EQ(shown->pLabel()->frame().size.width, window->bounds().size.width - 80);

  gfx::RecordingContext rec;
  ui::Renderer::paintContents(*shown, rec);
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_FALSE(fills.empty());
  // The panel has to be the first fill, since a later one would paint over what was drawn before
  // it.
  EXPECT_EQ(fills.front().bounds, shown->panelRect());
  EXPECT_EQ(fills.front().color(), gfx::Color::grey(0.2, 0.8));
}

TEST_F(WaitIndicator, WithoutFontMetricsYetTheLayoutWaitsForAWorkerToMakeThem) {
  EXPECT_TRUE(gfx::FontMetrics::currentReady()) << "the fixture's fixed metrics";
  // No metrics yet (as at start-up): the real ones are made off the main thread and the
  // indicator is laid out once they are there.
  gfx::ScopedFontMetrics none(nullptr);
  EXPECT_FALSE(gfx::FontMetrics::currentReady());
  qzrUIProgressView::showWithMsg("正在连接均衡服务器...");
  drain();
  auto shown = qzrUIProgressView::shared();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->alpha(), 1) << "shown at once";
  // A width of 0 means that no layout has happened yet. The wait ends after 1000 rounds of 5 ms,
  // about five seconds, so a missing layout fails the checks below instead of hanging. Each round
  // drains because the layout is finished on the main loop.
  for (int i = 0; i < 1000 && shown->szSize().width == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    drain();
  }
  ASSERT_TRUE(gfx::FontMetrics::currentReady());
  const gfx::Size measured =
      gfx::FontMetrics::current().measure("正在连接均衡服务器...", gfx::Font::named("HelveticaNeue", 12));
  EXPECT_EQ(shown->szSize(), gfx::Size(std::max(37.0, measured.width) + 40, 37 + 2 * measured.height + 5 + 40));
  EXPECT_EQ(shown->pLabel()->text(), "正在连接均衡服务器...");
}

}  // namespace
