// The desktop window under SDL's dummy video driver: synthetic SDL events pushed into its
// queue become the platform's touches, wheel drags, text and device actions; the frame it
// presents is the renderer's; an unchanging screen renders nothing and costs no CPU; the
// window's own events drive the application's states and closing ends the run.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_text_field.h"
#include "core/qzr_app_obj.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/label.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen_changes.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "sdl_calls.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_app_obj_shell.h"
#include "support/home_fixture.h"
#include "window_runner.h"

namespace {

// Helpers build SDL events and push them into SDL's real queue, and handlePendingEvents() on the
// runner turns them into input for the application, so a test goes through the same path as a
// person at the window. Positions are given in screen points and scaled by the runner's zoom.
// mouseButton() and mouseMotion() just queue their event, which lets a test batch several before
// handle(); the other input helpers handle the queue themselves. openWindow() has to come first,
// because every event carries the runner's window id. The clock stands still between calls unless
// drag() or settle() moves it or a test switches to the real one.
class WindowRunnerTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    // No display in CI: SDL's dummy driver with its software renderer, which reads back.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Application, main loop and the other shared() objects live as long as the process, so the
    // platform state is reset at both ends of a test and neither neighbour's delegates nor tasks
    // show up in this one.
    ui::resetPlatformState();
    // Kept in a member so that the fixed metrics outlive SetUp() and stay in force until
    // TearDown() lets them go.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    // The runner's say callback writes to `said` through `this`. Members are destroyed in reverse
    // order, which would end `said` before the runner, so the runner is dropped here first, while
    // the platform state it worked on still exists. The rest is undone in the reverse order of
    // SetUp().
    runner.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  void openWindow(int zoom = 1) {
    QzrWindowSettings settings;
    settings.zoom = zoom;
    settings.hidden = true;
    // Pictures go below the test's own home directory; the F12 test checks for this very folder.
    settings.shots = home() / "shots";
    settings.say = [this](const std::string& line) { said.push_back(line); };
    std::string error;
    // A failed open gives a null runner and puts its reason in `error`, which becomes the
    // assertion's message.
    runner = QzrWindowRunner::open(settings, &error);
    ASSERT_NE(runner, nullptr) << error;
  }
  std::shared_ptr<ui::Window> showRoot(const std::shared_ptr<ui::ViewController>& root) {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    // Laying out at once gives the views their frames before the first event is pushed, without a
    // turn of the main loop. Views added after showRoot() returns are not covered by this pass.
    w->layoutNow();
    return w;
  }

  // ---- synthetic events, in window pixels
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // x and y are screen points: at zoom 2 the point (160, 548) is sent as window pixel (320, 1096).
  // The cast drops fractions of a pixel. `clicks` is SDL's own click count, so a double click is
  // one press with 2, not two presses.
  void mouseButton(Uint32 type, double x, double y, Uint8 clicks = 1, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = runner->windowId();
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = static_cast<int>(x * runner->zoom());
    e.button.y = static_cast<int>(y * runner->zoom());
    push(e);
  }
  // The left button is reported as held in every motion, even where the test pressed nothing, as
  // before a wheel turn.
  void mouseMotion(double x, double y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = runner->windowId();
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<int>(x * runner->zoom());
    e.motion.y = static_cast<int>(y * runner->zoom());
    push(e);
  }
  // A press, a few moves and a release, in screen points.
  void click(double x, double y) {
    // Both events are queued before either is handled, so press and release arrive in a single
    // pass with no time between them.
    mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
    mouseButton(SDL_MOUSEBUTTONUP, x, y);
    handle();
  }
  void drag(gfx::Point from, gfx::Point to, int steps = 8) {
    mouseButton(SDL_MOUSEBUTTONDOWN, from.x, from.y);
    // Positions run evenly along the line and the last one is exactly `to`: from x 20 to 240 in 8
    // steps is 27.5 points a step, so at zoom 1 the cast sends 47, 75, 102 and so on up to 240.
    // Each move is handled before the clock goes on by 0.02 seconds, so every move has its own
    // time and the whole drag lasts 0.16 seconds. The release adds no further distance.
    for (int i = 1; i <= steps; ++i) {
      mouseMotion(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      handle();
      sys::Clock::advance(0.02);
    }
    mouseButton(SDL_MOUSEBUTTONUP, to.x, to.y);
    handle();
  }
  void wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = runner->windowId();
    // The whole-number field loses any fraction of a notch, while preciseY keeps it. No pointer
    // position is filled in, so a test first moves the mouse over the view it wants to scroll.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
    handle();
  }
  void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = runner->windowId();
    // SDL's text field is a fixed array. snprintf always ends it with a null and cuts longer input
    // by bytes, not by characters, so keep test strings short: each Chinese character here takes
    // three bytes.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    push(e);
    handle();
  }
  // Sends the press alone, with no key-up after it; what the tests expect of a key has to happen
  // on the way down.
  void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = runner->windowId();
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push(e);
    handle();
  }
  void windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = runner->windowId();
    e.window.event = event;
    push(e);
    handle();
  }
  void handle() { runner->handlePendingEvents(); }
  // The clock moves first and the loop is drained afterwards, so that timers and animation steps
  // that fell due in that time run within this call. In the other order they would stay pending.
  void settle(double seconds = 1) {
    sys::Clock::advance(seconds);
    sys::MainLoop::shared().drain();
  }

  std::unique_ptr<QzrWindowRunner> runner;
  std::vector<std::string> said;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// Application and scrolling callbacks go into one list in the order they come, so a single vector
// comparison checks which calls were made, their order and that there were no extra ones.
class WindowAppRecorder : public ui::ApplicationDelegate, public ui::TableViewDelegate {
public:
  void applicationWillResignActive() override { calls.push_back("willResignActive"); }
  void applicationDidEnterBackground() override { calls.push_back("didEnterBackground"); }
  void applicationWillEnterForeground() override { calls.push_back("willEnterForeground"); }
  void applicationDidBecomeActive() override { calls.push_back("didBecomeActive"); }
  void applicationWillTerminate() override { calls.push_back("willTerminate"); }
  void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    // The flag becomes part of the entry, so a drag that ends in a glide and one that stops dead
    // compare as different.
    calls.push_back(decelerate ? "didEndDragging:decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }
  std::vector<std::string> calls;
};

// A view that keeps the phases of the touches it gets and where they were.
class WindowTouchTrace : public ui::View {
public:
  using View::View;
  void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
  void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note("moved", t); }
  void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note("ended", t); }
  void touchesCancelled(const ui::TouchSet& t, const ui::Event&) override { note("cancelled", t); }
  // Looks at the first touch of the set, which must not be empty. `last` and `taps` hold the
  // values of the latest phase, and clearing `phases` leaves them as they were.
  void note(const std::string& phase, const ui::TouchSet& t) {
    phases.push_back(phase);
    last = t.front()->locationInView(nullptr);
    taps = t.front()->tapCount();
  }
  std::vector<std::string> phases;
  gfx::Point last;
  int taps = 0;
};

// Runs once for each zoom in the list below. At zoom 2 the release goes in as pixel (220, 460) and
// has to come out as point (110, 230), and the click count of 2 has to arrive as the tap count.
// All three events wait in the queue together, so this also checks that one pass delivers each
// phase separately.
TEST_P(WindowRunnerTest, PointsMapToScreenPointsAtTheZoom) {
  openWindow(GetParam());
  ASSERT_EQ(runner->zoom(), GetParam());
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  auto trace = std::make_shared<WindowTouchTrace>(gfx::Rect(0, 0, 320, 568));
  page->view()->addSubview(trace);
  mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200, 2);
  mouseMotion(110, 230);
  mouseButton(SDL_MOUSEBUTTONUP, 110, 230, 2);
  handle();
  EXPECT_EQ(trace->phases, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_EQ(trace->last, (gfx::Point{110, 230}));
  EXPECT_EQ(trace->taps, 2);
  // The frame is the screen at the zoom.
  int w = 0, h = 0;
  // The size read back is in pixels: 640 by 1136 at zoom 2.
  runner->readBack(&w, &h);
  EXPECT_EQ(w, 320 * GetParam());
  EXPECT_EQ(h, 568 * GetParam());
}

INSTANTIATE_TEST_SUITE_P(Zoom, WindowRunnerTest, ::testing::Values(1, 2));

// Tests on this fixture run once, at the zoom they pass to openWindow(). They use TEST_F and so
// must not call GetParam(), which has a value inside TEST_P alone.
class WindowInputTest : public WindowRunnerTest {};

TEST_F(WindowInputTest, LeavingTheWindowWithTheButtonDownCancelsTheTouch) {
  openWindow();
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  auto trace = std::make_shared<WindowTouchTrace>(gfx::Rect(0, 0, 320, 568));
  page->view()->addSubview(trace);
  struct Case {
    const char* how;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"leave event", [&] { windowEvent(SDL_WINDOWEVENT_LEAVE); }},
      {"focus lost", [&] { windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }},
      {"moved out", [&] {
         // x 400 lies beyond the 320-point width of the screen at zoom 1. The move must end the
         // touch with a cancel instead of adding a second "moved".
         mouseMotion(400, 300);
         handle();
       }},
  };
  for (const auto& c : cases) {
    trace->phases.clear();
    mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50);
    mouseMotion(60, 60);
    handle();
    c.leave();
    // The release that follows reaches nobody.
    mouseButton(SDL_MOUSEBUTTONUP, 60, 60);
    handle();
    EXPECT_EQ(trace->phases, (std::vector<std::string>{"began", "moved", "cancelled"})) << c.how;
    // Gives the focus back before the next round, since one of the cases takes it away; without it
    // the following press would come to a window that had lost focus.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  }
}

// Split in three, the 320-point width gives each button about 107 points, so x 160 falls on the
// second and x 300 on the third. The window is at zoom 2, so a missing division by the zoom would
// miss the bar.
TEST_F(WindowInputTest, AClickOnATabButtonSwitchesTheTab) {
  openWindow(2);
  auto tabs = std::make_shared<ui::TabBarController>();
  std::vector<std::shared_ptr<ui::ViewController>> pages;
  for (const char* title : {"One", "Two", "Three"}) {
    auto page = std::make_shared<ui::ViewController>();
    page->setTitle(title);
    pages.push_back(page);
  }
  tabs->setViewControllers(pages);
  auto window = showRoot(tabs);
  ASSERT_EQ(tabs->selectedIndex(), 0);
  // The middle button of the bar along the bottom.
  click(160, 568 - 20);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  click(300, 568 - 20);
  EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(WindowInputTest, ADragFromTheNavigationBarOpensTheSidePanel) {
  openWindow();
  auto centre = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  auto container = ui::SidePanelController::create(centre);
  // Without the bounce the centre comes to rest at its final place, which the exact comparison at
  // the end relies on.
  container->setBouncesWhenOpening(false);
  // A closed panel takes pans from the navigation bar here, which is why the drag below runs along
  // y 40.
  container->setPanInteractionsWhenClosed(ui::SidePanelInteractionNavigationBar);
  container->preloadViewController(std::make_shared<ui::ViewController>(), ui::SidePanelLeft, 32);
  auto window = showRoot(container);
  drag({20, 40}, {240, 40});
  // Waits slightly longer than the opening animation, so the frame is read after it has ended.
  settle(ui::SidePanelController::kAnimationSeconds + 0.05);
  EXPECT_EQ(container->sideToClose(), ui::SidePanelLeft);
  // 288 is the 320-point screen less the 32 given to preloadViewController(): that strip of the
  // centre stays in view beside the open panel.
  EXPECT_DOUBLE_EQ(centre->view()->frame().origin.x, 288);
}

// A hundred rows make the content taller than the 500-point table, leaving room to scroll both
// ways once it has moved down.
class WindowRowsSource : public ui::TableViewDataSource {
public:
  long numberOfRowsInSection(ui::TableView&, long) override { return 100; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, ui::IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    // Set on every call, because a cell taken from the reuse queue still carries the text of its
    // earlier row.
    cell->textLabel()->setText("row " + std::to_string(p.row));
    return cell;
  }
};

TEST_F(WindowInputTest, AWheelTurnScrollsTheTableUnderThePointerWithItsDelegateCalls) {
  openWindow(2);
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  auto table = std::make_shared<ui::TableView>(gfx::Rect(0, 20, 320, 500));
  auto source = std::make_shared<WindowRowsSource>();
  auto log = std::make_shared<WindowAppRecorder>();
  table->setDataSource(source);
  // The delegate is passed as a weak pointer, so `log` must stay alive in the test for the calls
  // to be recorded.
  table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(log));
  page->view()->addSubview(table);
  window->layoutNow();
  // This move is still queued when wheel() adds its event, and the two are handled in that order.
  // The point (100, 200) lies in the table, which covers y 20 to 520.
  mouseMotion(100, 200);
  wheel(-3);  // towards the person: later rows
  // The clock has not moved since the wheel turn, so the glide has begun but cannot have ended;
  // settle() below lets it run out, and the closing call appears then.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging:decelerate",
                                                  "willBeginDecelerating"}));
  EXPECT_GT(table->contentOffset().y, 100);
  settle();
  EXPECT_EQ(log->calls.back(), "didEndDecelerating");
  const double down = table->contentOffset().y;
  wheel(1);
  settle();
  EXPECT_LT(table->contentOffset().y, down);
}

// The limit of six counts characters, not bytes. The first typing and a backspace leave three
// characters; pasting the six of "xyz123" would make nine, so three of them fit and the result is
// six characters, although it takes ten bytes in UTF-8.
TEST_F(WindowInputTest, TypedPastedAndEditedTextReachesTheFocusedFieldWithinItsLength) {
  openWindow();
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  auto field = qzrUITextField::initWithProperty("maxlen=6");
  field->setFrame(gfx::Rect(10, 100, 300, 30));
  page->view()->addSubview(field);
  int returns = 0;
  // This event counts endings by the return key, so it tells Return apart from a field that merely
  // lost its focus.
  field->addAction([&](ui::Control&) { ++returns; }, ui::ControlEventEditingDidEndOnExit);
  // The field spans y 100 to 130, so this click lands in its middle and gives it the focus.
  click(100, 115);
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(runner->isTextInputOn());
  text("股票");
  text("ab");
  EXPECT_EQ(field->text(), "股票ab");
  key(SDLK_BACKSPACE);
  EXPECT_EQ(field->text(), "股票a");
  // Return is the field's return key (here it ends editing).
  key(SDLK_RETURN);
  EXPECT_EQ(returns, 1);
  EXPECT_FALSE(field->isFirstResponder());
  // The field has already given up the focus; one more pass over the now empty queue runs before
  // the runner's text input state is read.
  handle();
  EXPECT_FALSE(runner->isTextInputOn());
  // A paste is one insert: the field's length rule cuts it to six and ends editing.
  click(100, 115);
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_EQ(SDL_SetClipboardText("xyz123"), 0) << SDL_GetError();
  key(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(field->text(), "股票axyz");
  EXPECT_FALSE(field->isFirstResponder());
  // Escape resigns.
  click(100, 115);
  ASSERT_TRUE(field->isFirstResponder());
  key(SDLK_ESCAPE);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "股票axyz");
}

// The field is on screen but never clicked, so nothing has the focus. Each key that edits, pastes
// or resigns in the test above must then leave its text alone, and must not give it the focus
// either.
TEST_F(WindowInputTest, KeysWithNoFirstResponderDoNothing) {
  openWindow();
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  auto field = qzrUITextField::initWithProperty("maxlen=6");
  field->setFrame(gfx::Rect(10, 100, 300, 30));
  field->setText("kept");
  page->view()->addSubview(field);
  ASSERT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  text("x");
  key(SDLK_BACKSPACE);
  key(SDLK_RETURN);
  key(SDLK_v, KMOD_LCTRL);
  key(SDLK_ESCAPE);
  EXPECT_EQ(field->text(), "kept");
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(runner->isTextInputOn());
}

class WindowFrameTest : public WindowRunnerTest {};

TEST_F(WindowFrameTest, ThePresentedFrameIsTheRenderersByteForByte) {
  for (int zoom : {1, 2}) {
    // Closes the window of the previous round before the next one opens, so there is one runner at
    // a time; in the first round the pointer is null and this does nothing.
    runner.reset();
    openWindow(zoom);
    auto page = std::make_shared<ui::ViewController>();
    auto window = showRoot(page);
    auto label = std::make_shared<ui::Label>(gfx::Rect(20, 60, 280, 40));
    label->setText("Frame 帧");
    label->setBackgroundColor(gfx::Color::rgba(0.2, 0.5, 0.8, 1));
    page->view()->addSubview(label);
    page->view()->setBackgroundColor(gfx::Color::white());
    handle();
    ASSERT_GE(runner->framesPresented(), 1u);
    int w = 0, h = 0;
    const auto shown = runner->readBack(&w, &h);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(w) * h);
    // Drawn afresh from the same unchanged screen after the window's frame was read, so any
    // difference comes from the way to the window and back, not from the content.
    const auto expected = ui::Renderer::renderScreen(zoom);
    const auto rows = expected->pixelRows();
    ASSERT_EQ(rows.width, w);
    ASSERT_EQ(rows.height, h);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      // The renderer's rows are fetched one by one through row(y), while the pixels read back are
      // packed with exactly w to a row. Comparing 32-bit words checks all four bytes of a pixel at
      // once.
      const auto* row = reinterpret_cast<const std::uint32_t*>(rows.row(y));
      // Each comparison adds 0 or 1, so a failure reports how many pixels differ instead of
      // stopping at the first.
      for (int x = 0; x < w; ++x) differing += shown[static_cast<std::size_t>(y) * w + x] != row[x];
    }
    EXPECT_EQ(differing, 0) << "zoom " << zoom;
  }
}

TEST_F(WindowFrameTest, AnUnchangingScreenRendersNoFrameAndUsesAlmostNoCpu) {
  // Both the waits and the CPU time have to be measured in real seconds, so the clock that stands
  // still is of no use here.
  sys::Clock::useReal();
  auto& loop = sys::MainLoop::shared();
  // The status bar's clock changes the screen when the minute turns: the test keeps clear of
  // a turn, which would otherwise fall into its idle seconds in about one run in twenty.
  const double toNextMinute = 60 - std::fmod(sys::Clock::now(), 60.0);
  // With 5 seconds left in the minute, for example, the loop runs for 5.2 and the test starts just
  // after the turn; with 10 or more left it starts at once.
  if (toNextMinute < 10) loop.runFor(toNextMinute + 0.2);
  openWindow(2);
  auto page = std::make_shared<ui::ViewController>();
  auto window = showRoot(page);
  // The first frames (the window, its layout pass): until a quarter second passes without one.
  std::size_t frames = 0;
  // Gives up after 40 rounds of a quarter second, ten seconds in all. On a normal exit `frames` is
  // the count that stayed the same through a whole round, and the checks below build on it.
  for (int i = 0; i < 40; ++i) {
    frames = runner->framesPresented();
    loop.runFor(0.25);
    if (runner->framesPresented() == frames) break;
  }
  ASSERT_GE(frames, 1u);
  // RUSAGE_THREAD, a Linux option, counts the calling thread alone, so work done by other threads
  // in the process does not blur the figure.
  rusage before{}, after{};
  // The client idles in the main loop's run(), as here for two seconds.
  getrusage(RUSAGE_THREAD, &before);
  // run() blocks until something stops it, so its own end is scheduled before it starts.
  loop.postAfter(2, [&loop] { loop.stop(); });
  loop.run();
  getrusage(RUSAGE_THREAD, &after);
  EXPECT_EQ(runner->framesPresented(), frames);
  // Adds user and system time. The microsecond difference may be negative and still comes out
  // right: from 1.9 to 2.1 seconds is 1 second less 0.8, which is 0.2.
  const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) + (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                     ((after.ru_utime.tv_usec - before.ru_utime.tv_usec) + (after.ru_stime.tv_usec - before.ru_stime.tv_usec)) / 1e6;
  // A loop that polled would spend most of the two seconds; waiting costs next to nothing.
  EXPECT_LT(cpu, 0.05) << "CPU seconds over two idle seconds";
  // A change is painted once.
  page->view()->setBackgroundColor(gfx::Color::red());
  // Waits at most five seconds for the new frame. The loop then runs on for a moment, so that a
  // needless second frame would have time to show up in the count.
  EXPECT_TRUE(loop.runUntil([&] { return runner->framesPresented() > frames; }, 5));
  loop.runFor(0.3);
  EXPECT_EQ(runner->framesPresented(), frames + 1);
}

class WindowEventsTest : public WindowRunnerTest {};

// Losing the focus makes the application inactive and no more, while minimising an active window
// goes through inactive to the background. Restoring walks the same steps back, so each call has
// its counterpart.
TEST_F(WindowEventsTest, MinimiseAndFocusDriveTheApplicationStates) {
  openWindow();
  auto log = std::make_shared<WindowAppRecorder>();
  ui::Application::shared().setDelegate(log);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Background);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willResignActive", "didBecomeActive", "willResignActive",
                                                  "didEnterBackground", "willEnterForeground", "didBecomeActive"}));
  // F4 goes to the background and back.
  log->calls.clear();
  key(SDLK_F4);
  key(SDLK_F4);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willResignActive", "didEnterBackground", "willEnterForeground",
                                                  "didBecomeActive"}));
}

TEST_F(WindowEventsTest, MinimiseAndRestoreRunTheDelegatesBackgroundAndForegroundPath) {
  openWindow();
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  auto delegate = qzrAppDelegate::create(window);
  // The services below write to this list by reference, in the order the delegate calls them.
  // Coming back stops the server once more before starting it, and the links are reconnected last,
  // when the server is up.
  std::vector<std::string> log;
  // Recording stand-ins for the loopback server and the links.
  delegate->setServices({[&] { log.push_back("proxy"); }, [&] { log.push_back("stop server"); },
                         [&] { log.push_back("start server"); }, [&] { log.push_back("close links"); },
                         [&] { log.push_back("reconnect links"); }});
  ui::Application::shared().setDelegate(delegate);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(log, (std::vector<std::string>{"stop server", "close links"}));
  log.clear();
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(log, (std::vector<std::string>{"proxy", "stop server", "start server", "reconnect links"}));
  // Takes the delegate out of the shared application before `log`, which its services refer to,
  // goes out of scope. The shared application object is freed as well so that it does not carry
  // over to the next test.
  ui::Application::shared().setDelegate({});
  QZRAppObj::freeShareInstance();
}

TEST_F(WindowEventsTest, F3RunsTheApplicationObjectsReachabilityRule) {
  openWindow();
  std::vector<std::string> links;
  QZRAppObjShell::setLinkControl([&] { links.push_back("close"); }, [&] { links.push_back("reconnect"); });
  // The observers are in place, and held for the whole test, before the first key changes the
  // network.
  auto observers = QZRAppObjShell::observe();
  auto monitor = net::Reachability::makeShared();
  // Off and on: the network comes back and the links are connected again.
  key(SDLK_F3);
  key(SDLK_F3);
  EXPECT_TRUE(monitor->isReachable());
  EXPECT_EQ(links, (std::vector<std::string>{"reconnect"}));
  // Off: the links are closed.
  links.clear();
  // The same key from the same reachable state gives a different result than at the start: the
  // first off and on left one reconnect, while this off gives a close and then a reconnect. The
  // rule therefore depends on what went before, and the order of the presses matters.
  key(SDLK_F3);
  EXPECT_FALSE(monitor->isReachable());
  EXPECT_EQ(links, (std::vector<std::string>{"close", "reconnect"}));
  // The link callbacks refer to the local `links`, so they are removed before it goes out of
  // scope.
  QZRAppObjShell::setLinkControl(nullptr, nullptr);
  net::Reachability::freeShared();
}

TEST_F(WindowEventsTest, F3SwitchesTheNetworkAndF12SavesAPicture) {
  openWindow();
  auto monitor = net::Reachability::makeShared();
  std::vector<int> statuses;
  // The observer asks the monitor for its status while the notification is being delivered, so the
  // expected 0 and 1 also show that the status has changed by the time observers are told.
  auto token = sys::NotificationCenter::shared().addObserver(
      std::string(net::kReachabilityChangedNotification),
      [&](const sys::Notification&) { statuses.push_back(static_cast<int>(monitor->currentReachabilityStatus())); });
  key(SDLK_F3);
  EXPECT_FALSE(monitor->isReachable());
  key(SDLK_F3);
  EXPECT_TRUE(monitor->isReachable());
  EXPECT_EQ(statuses, (std::vector<int>{0, 1}));
  // Puts a root view on screen so that F12 has a page to save.
  auto window = showRoot(std::make_shared<ui::ViewController>());
  key(SDLK_F12);
  ASSERT_EQ(runner->actions().pictures.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(runner->actions().pictures.front()));
  EXPECT_EQ(runner->actions().pictures.front().parent_path(), home() / "shots");
}

// The delegate has to hear of the end before the terminate handler runs; both write to the same
// list, which shows the order.
TEST_F(WindowEventsTest, ClosingTheWindowTerminatesTheApplicationAndEndsTheRun) {
  openWindow();
  auto log = std::make_shared<WindowAppRecorder>();
  ui::Application::shared().setDelegate(log);
  bool hookRan = false;
  ui::Application::shared().setTerminateHandler([&] {
    hookRan = true;
    log->calls.push_back("hook");
  });
  // run() blocks, so the quit event is pushed by a task that the loop itself carries out once it
  // is turning. The runner has to notice it from there and make run() return 0.
  sys::MainLoop::shared().post([] {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  EXPECT_EQ(runner->run(), 0);
  EXPECT_TRUE(runner->isClosed());
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willTerminate", "hook"}));
}

}  // namespace
