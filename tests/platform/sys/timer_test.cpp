/*
 * Drives one-shot and repeating timers, mostly on a virtual clock that moves when a test advances
 * it, and checks when, in what order and on which queue they fire. Callbacks made by FireLog
 * record each firing from whichever thread runs it, and the test reads the log after the clock has
 * moved. Times are compared as offsets from kStart. Two tests switch to the real clock and wait
 * with runUntil instead, since there the ticks come by themselves.
 */
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "runtime_fixture.h"

namespace {

using sys::Clock;
using sys::MainLoop;
using sys::Queue;
using sys::Timer;

// Thread-safe record of (label, clock time, ran on the expected queue).
class FireLog {
public:
  // Builds a callback that records one event when it runs. It holds a plain pointer to this log,
  // so the log must outlive the timers using it, while the queue is kept alive by the shared
  // pointer. Without a queue, the expected place is the main thread.
  std::function<void()> entry(std::string label, std::shared_ptr<Queue> queue = nullptr) {
    return [this, label = std::move(label), queue] {
      std::lock_guard lock(mutex_);
      const bool onQueue = queue ? queue->isCurrent() : MainLoop::isMainThread();
      events_.push_back({label, Clock::now() - qzrtest::RuntimeTest::kStart, onQueue});
    };
  }
  struct Event {
    std::string label;
    double at;
    bool onQueue;
  };
  // Returns a copy, so callers can walk the events without holding the lock.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    // Goes through events() and takes no lock here; the mutex is not recursive, so locking it
    // twice on one thread would be an error.
    for (auto& e : events()) out.push_back(e.label);
    return out;
  }

private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

class TimerTest : public qzrtest::RuntimeTest {
protected:
  // Declared before the queues and so destroyed after them, as callbacks on the queues point into
  // it.
  FireLog log;
  std::shared_ptr<Queue> linkA = Queue::create("linkA");
  std::shared_ptr<Queue> linkB = Queue::create("linkB");
};

TEST_F(TimerTest, VirtualClockFiresInTimeOrderOnOwnQueues) {
  auto t3 = Timer::once(linkA, 3, log.entry("A@3", linkA));
  auto t1 = Timer::once(linkB, 1, log.entry("B@1", linkB));
  auto t2 = Timer::once(nullptr, 2, log.entry("main@2"));
  MainLoop::shared().postAfter(1.5, log.entry("post@1.5"));
  linkA->after(2.5, log.entry("after@2.5", linkA));
  // Two timers due at the same moment on different queues are expected in the order they were
  // made.
  auto tie1 = Timer::once(linkB, 4, log.entry("tie-first", linkB));
  auto tie2 = Timer::once(linkA, 4, log.entry("tie-second", linkA));

  // The log is read right after this call with no sync, so the test also relies on the queues'
  // callbacks having finished when advance returns.
  Clock::advance(10);

  const auto events = log.events();
  const std::vector<std::pair<std::string, double>> expected = {
      {"B@1", 1}, {"post@1.5", 1.5}, {"main@2", 2}, {"after@2.5", 2.5}, {"A@3", 3}, {"tie-first", 4}, {"tie-second", 4}};
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(events[i].label, expected[i].first);
    EXPECT_DOUBLE_EQ(events[i].at, expected[i].second);
    EXPECT_TRUE(events[i].onQueue);
  }
  // The clock ends at the full ten seconds, not at the last firing at 4.
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 10);
}

TEST_F(TimerTest, CancelledOrSuspendedTimerDoesNotFire) {
  std::atomic<int> cancelHandlerRuns{0};
  std::atomic<bool> cancelHandlerOnQueue{false};
  // A timer from create() waits for start(), which leaves time to set the cancel handler first;
  // once() arms the timer itself.
  auto cancelled = Timer::create(linkA, 5, false, log.entry("cancelled"));
  cancelled->setCancelHandler([&] {
    cancelHandlerOnQueue = linkA->isCurrent();
    ++cancelHandlerRuns;
  });
  cancelled->start();
  auto suspended = Timer::once(linkB, 5, log.entry("suspended", linkB));
  auto kept = Timer::once(nullptr, 5, log.entry("kept"));

  Clock::advance(1);
  cancelled->cancel();
  // The second cancel must change nothing: the handler count below stays at 1.
  cancelled->cancel();
  suspended->suspend();
  Clock::advance(10);
  // An empty sync waits behind work already queued on linkA, so the cancel handler has run before
  // its counter is read.
  linkA->sync([] {});
  EXPECT_EQ(log.labels(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(cancelHandlerRuns, 1);
  EXPECT_TRUE(cancelHandlerOnQueue);
  EXPECT_TRUE(cancelled->isCancelled());

  cancelled->start();  // cancel is final
  Clock::advance(10);
  EXPECT_EQ(log.labels(), (std::vector<std::string>{"kept"}));

  suspended->resume();  // the tick held back is delivered once
  linkB->sync([] {});
  EXPECT_EQ(log.labels(), (std::vector<std::string>{"kept", "suspended"}));
}

TEST_F(TimerTest, RepeatingTimerTicksOnItsGridUntilCancelled) {
  std::vector<double> ticks;
  std::shared_ptr<Timer> timer;
  // The callback captures the timer variable by reference, because the variable is assigned only
  // after the callback has been made.
  timer = Timer::every(nullptr, 5, [&] {
    ticks.push_back(Clock::now() - kStart);
    if (ticks.size() == 4) timer->cancel();
  }, 0.5);
  EXPECT_DOUBLE_EQ(timer->leeway(), 0.5);
  Clock::advance(12);
  EXPECT_EQ(ticks, (std::vector<double>{5, 10}));
  // This would reach 112 and allow 22 ticks, but the fourth tick cancels its own timer at 20.
  Clock::advance(100);
  EXPECT_EQ(ticks, (std::vector<double>{5, 10, 15, 20}));
  EXPECT_FALSE(timer->isRunning());
}

TEST_F(TimerTest, RepeatingTimerWithFirstDelayAndRestart) {
  auto timer = Timer::create(linkA, 6, true, log.entry("tick", linkA));
  timer->start(1);  // first tick after 1 s, then every 6 s
  Clock::advance(14);
  std::vector<double> at;
  for (auto& e : log.events()) at.push_back(e.at);
  EXPECT_EQ(at, (std::vector<double>{1, 7, 13}));

  timer->start();  // re-arms from now (14): next at 20
  // This reaches 21. Had the first grid survived the restart, there would be another tick at 19.
  Clock::advance(7);
  at.clear();
  for (auto& e : log.events()) at.push_back(e.at);
  EXPECT_EQ(at, (std::vector<double>{1, 7, 13, 20}));
  timer->cancel();
}

TEST_F(TimerTest, SuspendedRepeatingTimerDeliversOneHeldTickOnResume) {
  // The heartbeat pattern: the tick suspends its own timer while it works.
  std::atomic<int> ticks{0};
  std::shared_ptr<Timer> heartbeat;
  heartbeat = Timer::create(linkA, 60, true, [&] {
    heartbeat->suspend();
    ++ticks;
    heartbeat->resume();
  }, 6);
  heartbeat->start();
  // Ticks fall at 60, 120 and 180. The suspend and resume inside each tick must neither lose the
  // next one nor add an extra.
  Clock::advance(180);
  EXPECT_EQ(ticks, 3);

  heartbeat->suspend();
  Clock::advance(600);  // ten ticks fall due while suspended
  EXPECT_EQ(ticks, 3);
  heartbeat->resume();
  // The held tick runs on linkA, so the test waits for that queue before counting. The ten missed
  // ticks arrive as one.
  linkA->sync([] {});
  EXPECT_EQ(ticks, 4);
  // The clock goes from 780 to 840, the next point on the 60 s grid, so the held tick did not
  // shift the schedule.
  Clock::advance(60);
  EXPECT_EQ(ticks, 5);
  heartbeat->cancel();
}

TEST_F(TimerTest, UnheldOneShotTimerStillFires) {
  auto target = std::make_shared<int>(0);
  std::weak_ptr<int> watch = target;
  Timer::once(nullptr, 8, [target] { *target = 1; });  // the timer holds the target until it fires
  // Drops the test's own reference; from here the callback alone keeps the target alive.
  target.reset();
  EXPECT_FALSE(watch.expired());
  Clock::advance(8);
  EXPECT_TRUE(watch.expired());  // fired and released
}

TEST_F(TimerTest, RestartingReplacesThePendingTick) {
  auto timer = Timer::create(nullptr, 8, false, log.entry("timeout"));
  timer->start();
  Clock::advance(5);
  // The first start was due at 8; restarting at 5 moves that to 13. Nothing has fired at 10, and
  // the last 3 seconds bring the single tick.
  timer->start();
  Clock::advance(5);
  EXPECT_TRUE(log.labels().empty());
  Clock::advance(3);
  ASSERT_EQ(log.events().size(), 1u);
  EXPECT_DOUBLE_EQ(log.events()[0].at, 13);
}

TEST_F(TimerTest, ClockModeSwitchKeepsRemainingDelay) {
  auto timer = Timer::once(linkA, 30, log.entry("ajax", linkA));
  Clock::advance(10);
  // Ten of the 30 seconds have passed, so 20 remain. The jump to 5000 moves the due time to 5020,
  // and at 5019.5 the timer must still be silent.
  Clock::useVirtual(5000);
  Clock::advance(19.5);
  EXPECT_TRUE(log.labels().empty());
  Clock::advance(0.5);
  ASSERT_EQ(log.events().size(), 1u);
  EXPECT_DOUBLE_EQ(Clock::now(), 5020);
}

TEST_F(TimerTest, QueueTimerCanSyncToMainWhileClockAdvancesOnMain) {
  std::atomic<bool> handled{false};
  // The tick blocks linkA until the main thread runs its block, while the main thread is inside
  // advance. It finishes because advance serves main-loop work as it waits; otherwise each would
  // wait for the other.
  auto timer = Timer::once(linkA, 2, [&] { Queue::main()->sync([&] { handled = MainLoop::isMainThread(); }); });
  Clock::advance(2);
  EXPECT_TRUE(handled);
}

// The scheduler thread sleeps until its earliest deadline; a deadline added before it must
// still wake the thread, or the near timer would wait for the far one.
TEST_F(TimerTest, RealClockNearTimerAddedAfterAFarOneFiresFirst) {
  Clock::useReal();
  std::atomic<bool> far{false}, first{false}, near{false};
  auto farTimer = Timer::once(linkA, 600, [&] { far = true; });
  // Once this one has fired the scheduler thread sleeps until the far deadline.
  auto firstTimer = Timer::once(linkB, 0.01, [&] { first = true; });
  ASSERT_TRUE(MainLoop::shared().runUntil([&] { return first.load(); }, 30));
  auto nearTimer = Timer::once(linkB, 0.01, [&] { near = true; });
  // The limit of 30 s is far below the far timer's 600, so a thread that slept on would fail here.
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return near.load(); }, 30));
  EXPECT_FALSE(far.load());
  // The callback refers to a local of this test, so the timer must not stay armed after it.
  farTimer->cancel();
}

TEST_F(TimerTest, RealClockRepeatingTimerTicks) {
  Clock::useReal();
  std::atomic<int> ticks{0};
  auto timer = Timer::every(linkA, 0.005, [&] { ++ticks; });
  // Asks for at least three ticks, since real time may bring more before the condition is checked.
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return ticks.load() >= 3; }, 30));
  timer->cancel();
}

}  // namespace

namespace {

class NestedPumpTest : public qzrtest::RuntimeTest {};

// The wait starts at 1 and its slices end at 2.01 and 3.02. The fix arrives at 3, inside the
// second slice, but the loop sees it when that slice ends, hence 302 hundredths. The timer due at
// 8 is left to the outer advance.
TEST_F(NestedPumpTest, TimersFireWhileAHandlerPumpsTheMainLoop) {
  // A main-loop tick that waits (as a location request does, in 1.01 s slices) still sees
  // later timers fire, in order, and the outer advance carries on afterwards.
  std::vector<std::string> calls;
  bool located = false;
  auto request = sys::Timer::once(nullptr, 1, [&] {
    calls.push_back("wait begins");
    while (!located) sys::MainLoop::shared().runFor(1.01);
    // Rounded to whole hundredths so that floating-point noise cannot change the recorded text.
    calls.push_back("wait ends at " + std::to_string(std::lround((sys::Clock::now() - kStart) * 100)));
  });
  auto fix = sys::Timer::once(nullptr, 3, [&] {
    calls.push_back("fix");
    located = true;
  });
  auto later = sys::Timer::once(nullptr, 8, [&] { calls.push_back("later"); });
  sys::Clock::advance(10);
  EXPECT_EQ(calls, (std::vector<std::string>{"wait begins", "fix", "wait ends at 302", "later"}));
  EXPECT_DOUBLE_EQ(sys::Clock::now(), kStart + 10);
}

}  // namespace
