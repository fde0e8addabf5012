#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/activity.h"
#include "platform/sys/group.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "runtime_fixture.h"

namespace {

using sys::Clock;
using sys::MainLoop;
using sys::Queue;

class MainLoopTest : public qzrtest::RuntimeTest {};

TEST_F(MainLoopTest, QueueSyncToMainCompletesWhileMainIsInNestedRunUntil) {
  for (bool virtualClock : {true, false}) {
    SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
    if (!virtualClock) Clock::useReal();
    auto link = Queue::create("link");
    std::atomic<bool> queueFinished{false};
    bool ranOnMain = false;
    bool nestedDone = false;
    MainLoop::shared().post([&] {
      link->async([&] {
        Queue::main()->sync([&] { ranOnMain = MainLoop::isMainThread(); });
        queueFinished = true;
      });
      nestedDone = MainLoop::shared().runUntil([&] { return queueFinished.load(); }, 30);
    });
    MainLoop::shared().drain();
    EXPECT_TRUE(nestedDone);
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(queueFinished);
  }
}

// A serial queue's turn handed to a runner runs where the runner runs it, with the queue
// current, in order with work queued meanwhile by either kind of async; past its bound the
// rest goes on on a worker, and an idle queue hands out a new turn.
TEST_F(MainLoopTest, ARunnersTurnKeepsTheQueueSerialAndHandsOnPastItsBound) {
  auto queue = Queue::create("turns");
  std::vector<std::function<void()>> turns;
  const Queue::Runner runner = [&](std::function<void()> turn) { turns.push_back(std::move(turn)); };
  std::mutex mutex;
  std::vector<int> order;
  std::vector<bool> ranHere;
  const auto here = std::this_thread::get_id();
  auto work = [&](int i) {
    return [&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      ranHere.push_back(std::this_thread::get_id() == here && queue->isCurrent());
    };
  };
  // Whatever a failed check leaves queued ends before the locals it uses go.
  struct Settle {
    ~Settle() { sys::Activity::waitUntilQuiet(30); }
  } settle;
  const int count = static_cast<int>(Queue::kRunnerTurnItems) + 4;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) queue->async(work(i), runner);
    else queue->async(work(i));
  }
  ASSERT_EQ(turns.size(), 1u);
  turns[0]();
  ASSERT_TRUE(sys::Activity::waitUntil(
      [&] {
        std::lock_guard lock(mutex);
        return static_cast<int>(order.size()) == count;
      },
      5));
  std::vector<int> expected(count);
  for (int i = 0; i < count; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  for (int i = 0; i < count; ++i) EXPECT_EQ(ranHere[i], i < static_cast<int>(Queue::kRunnerTurnItems)) << i;
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(5));
  queue->async(work(count), runner);
  ASSERT_EQ(turns.size(), 2u) << "a quiet process still had the queue's last turn running";
  turns[1]();
  EXPECT_EQ(order.back(), count);
  EXPECT_TRUE(ranHere.back());
}

// What the process reported at each pause of a serial queue's turn (after an item ran, before
// the turn looked for the next), in order.
std::mutex g_pauseMutex;
std::vector<std::string> g_seenAtPause;

void recordPause() {
  const bool quiet = sys::Activity::isQuiet();
  std::lock_guard lock(g_pauseMutex);
  g_seenAtPause.push_back(quiet ? "quiet" : "in flight");
}

// An item counts as in flight until its turn has looked for the next one: the process is never
// quiet while a turn is still ending, or work queued at that moment would be taken by the
// ending turn instead of starting one of its own. Once the turn has found nothing more the
// process is quiet, and the next item starts a new turn. The turns are a runner's, run here;
// past the runner's bound the rest runs on a worker.
TEST_F(MainLoopTest, AnItemCountsInFlightUntilItsTurnHasLookedForTheNext) {
  struct Case {
    const char* name;
    std::size_t items;
  };
  const Case cases[] = {
      {"one item", 1},
      {"three items in one turn", 3},
      {"past the runner's bound", Queue::kRunnerTurnItems + 2},
  };
  struct PauseSet {
    PauseSet() { Queue::setTurnPause(recordPause); }
    ~PauseSet() {
      Queue::setTurnPause(nullptr);
      sys::Activity::waitUntilQuiet(30);
    }
  } pauseSet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sys::Activity::waitUntilQuiet(30)) << "before the case: " << sys::Activity::describe();
    {
      std::lock_guard lock(g_pauseMutex);
      g_seenAtPause.clear();
    }
    auto queue = Queue::create("pauses");
    std::vector<std::function<void()>> turns;
    const Queue::Runner runner = [&](std::function<void()> turn) { turns.push_back(std::move(turn)); };
    for (std::size_t i = 0; i < c.items; ++i) queue->async([] {}, runner);
    ASSERT_EQ(turns.size(), 1u);
    turns[0]();
    ASSERT_TRUE(sys::Activity::waitUntilQuiet(30)) << "the rest on a worker: " << sys::Activity::describe();
    {
      std::lock_guard lock(g_pauseMutex);
      EXPECT_EQ(g_seenAtPause, std::vector<std::string>(c.items, "in flight"));
    }
    queue->async([] {}, runner);
    ASSERT_EQ(turns.size(), 2u) << "a quiet process had the queue's turn still running";
    turns[1]();
    EXPECT_TRUE(sys::Activity::isQuiet()) << sys::Activity::describe();
  }
}

TEST_F(MainLoopTest, PostedWorkRunsOnLaterPassInCallOrder) {
  std::vector<int> order;
  MainLoop::shared().post([&] {
    order.push_back(1);
    MainLoop::shared().post([&] { order.push_back(3); });
  });
  MainLoop::shared().post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(MainLoop::shared().drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainLoopTest, AsyncToMainFromQueueKeepsCallOrder) {
  auto queue = Queue::create("writer");
  std::vector<int> order;
  for (int i = 0; i < 200; ++i)
    queue->async([&order, i] { Queue::main()->async([&order, i] { order.push_back(i); }); });
  queue->sync([] {});
  MainLoop::shared().drain();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(MainLoopTest, RunForOnVirtualClockFiresDelayedWorkAndMovesTime) {
  std::vector<double> fired;
  MainLoop::shared().postAfter(1.0, [&] { fired.push_back(Clock::now()); });
  MainLoop::shared().postAfter(2.0, [&] { fired.push_back(Clock::now()); });
  MainLoop::shared().runFor(1.01);
  EXPECT_EQ(fired, (std::vector<double>{kStart + 1.0}));
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 1.01);
}

TEST_F(MainLoopTest, RunUntilTimesOutOnVirtualClock) {
  bool answered = false;
  MainLoop::shared().postAfter(50, [&] { answered = true; });
  EXPECT_FALSE(MainLoop::shared().runUntil([&] { return answered; }, 30));
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 30);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return answered; }, 30));
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 50);
}

TEST_F(MainLoopTest, RunUntilStopsAtConditionSetByQueueTimer) {
  auto queue = Queue::create("balancing");
  std::atomic<bool> done{false};
  queue->after(6, [&] { done = true; });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return done.load(); }, 100));
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 6);
}

// Work in flight holds virtual time back: an answer that hops through two queues, the first
// one slow, reaches the main loop before a post due 1 ms later fires.
TEST_F(MainLoopTest, VirtualTimeWaitsForWorkInFlightOnQueues) {
  auto link = Queue::create("link");
  auto parser = Queue::create("parser");
  bool answered = false, timedOut = false;
  MainLoop::shared().postAfter(0.001, [&] { timedOut = true; });
  link->async([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // slower than any fixed grace
    parser->async([&] { Queue::main()->async([&] { answered = true; }); });
  });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return answered; }, 30));
  EXPECT_FALSE(timedOut);
  EXPECT_DOUBLE_EQ(Clock::now(), kStart);
}

TEST_F(MainLoopTest, PumpUntilQuietRunsWhatWorkInFlightPostsWithoutMovingTime) {
  auto link = Queue::create("link");
  auto parser = Queue::create("parser");
  bool answered = false, due = false;
  MainLoop::shared().postAfter(0.001, [&] { due = true; });
  link->async([&] { parser->async([&] { Queue::main()->async([&] { answered = true; }); }); });
  EXPECT_TRUE(MainLoop::shared().pumpUntilQuiet());
  EXPECT_TRUE(answered);
  EXPECT_FALSE(due);
  EXPECT_DOUBLE_EQ(Clock::now(), kStart);
}

TEST_F(MainLoopTest, RunReturnsOnStop) {
  MainLoop::shared().postAfter(3, [] { MainLoop::shared().stop(); });
  MainLoop::shared().run();
  EXPECT_DOUBLE_EQ(Clock::now(), kStart + 3);
}

TEST_F(MainLoopTest, RealClockRunSleepsUntilWorkOrStopArrives) {
  Clock::useReal();
  // A delayed post reaches the sleeping loop through the scheduler thread, and a stop from
  // another thread wakes it.
  bool delayedRan = false;
  MainLoop::shared().postAfter(0.02, [&] {
    delayedRan = true;
    std::thread([] { MainLoop::shared().stop(); }).detach();
  });
  MainLoop::shared().run();
  EXPECT_TRUE(delayedRan);
}

TEST_F(MainLoopTest, RealClockDelayedPostArrives) {
  Clock::useReal();
  std::atomic<bool> fired{false};
  MainLoop::shared().postAfter(0.01, [&] { fired = true; });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return fired.load(); }, 10));
}

// A waiter like the desktop window's: sleeps on its own signal, counts what happens.
class CountingWaiter : public sys::MainLoopWaiter {
public:
  static constexpr double kCap = 5;  // a wake that never comes shows as a time-out
  void wait(double seconds) override {
    std::unique_lock lock(mutex);
    if (waits++ == 0) firstLimit = seconds;
    const bool wokenInTime =
        cv.wait_for(lock, std::chrono::duration<double>(std::min(seconds, kCap)), [&] { return woken; });
    if (!wokenInTime && seconds > kCap) ++cappedTimeOuts;
    woken = false;
  }
  void wake() override {
    {
      std::lock_guard lock(mutex);
      woken = true;
      ++wakes;
    }
    cv.notify_all();
  }
  int waitCount() {
    std::lock_guard lock(mutex);
    return waits;
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  int waits = 0;
  int wakes = 0;
  int cappedTimeOuts = 0;
  double firstLimit = 0;
};

class MainLoopWaiterTest : public qzrtest::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Clock::useReal();
    MainLoop::shared().setWaiter(waiter);
  }
  void TearDown() override {
    MainLoop::shared().setWaiter(nullptr);
    RuntimeTest::TearDown();
  }
  // Another thread that posts once the main loop sits in the waiter.
  std::thread postWhenWaiting(std::function<void()> fn) {
    return std::thread([this, fn = std::move(fn)] {
      while (waiter->waitCount() == 0) std::this_thread::yield();
      MainLoop::shared().post(fn);
    });
  }
  std::shared_ptr<CountingWaiter> waiter = std::make_shared<CountingWaiter>();
};

TEST_F(MainLoopWaiterTest, IdleRunSleepsInTheWaiterUntilAPostFromAnotherThread) {
  std::thread poster = postWhenWaiting([] { MainLoop::shared().stop(); });
  MainLoop::shared().run();
  poster.join();
  EXPECT_GE(waiter->waits, 1);
  EXPECT_GE(waiter->wakes, 1);
  EXPECT_EQ(waiter->cappedTimeOuts, 0);
}

TEST_F(MainLoopWaiterTest, ADueTimerEndsTheWaitAndTheWaitIsBoundedByItsDeadline) {
  bool fired = false;
  MainLoop::shared().postAfter(0.05, [&] {
    fired = true;
    MainLoop::shared().stop();
  });
  MainLoop::shared().run();
  EXPECT_TRUE(fired);
  EXPECT_GE(waiter->waits, 1);
  // The first wait is bounded by the timer's deadline (later ones may come while the
  // scheduler thread hands the due timer over, and are woken by its post).
  EXPECT_LE(waiter->firstLimit, 0.06);
  EXPECT_EQ(waiter->cappedTimeOuts, 0);
}

TEST_F(MainLoopWaiterTest, NestedRunUntilWaitsInTheWaiterAndWakesForAPost) {
  std::atomic<bool> answered{false};
  bool nestedDone = false;
  int waitsBeforeNesting = 0;
  MainLoop::shared().post([&] {
    waitsBeforeNesting = waiter->waitCount();
    std::thread poster([&] {
      while (waiter->waitCount() == waitsBeforeNesting) std::this_thread::yield();
      MainLoop::shared().post([&] { answered = true; });
    });
    nestedDone = MainLoop::shared().runUntil([&] { return answered.load(); }, 10);
    poster.join();
    MainLoop::shared().stop();
  });
  MainLoop::shared().run();
  EXPECT_TRUE(nestedDone);
  EXPECT_GT(waiter->waits, waitsBeforeNesting);
  EXPECT_GE(waiter->wakes, 1);
}

// A pump waiting on the real clock with no timer due sleeps until a post or its time-out,
// rather than waking every few milliseconds to look again.
TEST_F(MainLoopWaiterTest, AnIdleRunUntilSleepsUntilAPostOrItsTimeOut) {
  std::atomic<bool> answered{false};
  std::thread poster = postWhenWaiting([&] { answered = true; });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return answered.load(); }, 30));
  poster.join();
  EXPECT_EQ(waiter->waits, 1);
  EXPECT_GT(waiter->firstLimit, 29);
  EXPECT_EQ(waiter->cappedTimeOuts, 0);
}

// An idle run() on the real clock is woken by posts and stop() only: work ending on another
// thread (a queue item, a socket completion) posts what the main loop must see, so its end
// alone does not wake it. A pump waiting for a condition is woken by it.
TEST_F(MainLoopWaiterTest, WorkEndingElsewhereWakesAPumpButNotAnIdleRun) {
  std::thread worker([this] {
    while (waiter->waitCount() == 0) std::this_thread::yield();
    sys::Activity::begin();
    sys::Activity::end();
    MainLoop::shared().stop();
  });
  MainLoop::shared().run();
  worker.join();
  EXPECT_EQ(waiter->waits, 1);
  EXPECT_EQ(waiter->wakes, 1) << "only stop() woke it";

  std::atomic<bool> finished{false};
  std::thread other([&] {
    while (waiter->waitCount() == 1) std::this_thread::yield();
    sys::Activity::begin();
    finished = true;
    sys::Activity::end();
  });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return finished.load(); }, 30));
  other.join();
  EXPECT_EQ(waiter->cappedTimeOuts, 0);
}

TEST_F(MainLoopTest, IsMainThreadOnlyOnMain) {
  EXPECT_TRUE(MainLoop::isMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = MainLoop::isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

class QueueTest : public qzrtest::RuntimeTest {};

TEST_F(QueueTest, SerialQueueRunsOneAtATimeInOrder) {
  auto queue = Queue::create("filewrite");
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> producers;
  std::mutex submitMutex;  // one submission order to compare with
  std::vector<int> submitted;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        std::lock_guard lock(submitMutex);
        int value = t * 1000 + i;
        submitted.push_back(value);
        queue->async([&, value] {
          if (running.fetch_add(1) != 0) overlapped = true;
          order.push_back(value);
          running.fetch_sub(1);
        });
      }
    });
  }
  for (auto& p : producers) p.join();
  queue->sync([] {});
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(order, submitted);
}

TEST_F(QueueTest, SyncReturnsAfterWorkAndRunsInlineOnItsOwnQueue) {
  auto queue = Queue::create("server");
  int value = 0;
  queue->sync([&] {
    EXPECT_TRUE(queue->isCurrent());
    EXPECT_EQ(Queue::current(), queue);
    queue->sync([&] { value = 1; });  // would wait for itself forever if queued
    value += 1;
  });
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(queue->isCurrent());
  EXPECT_EQ(Queue::current(), Queue::main());
}

TEST_F(QueueTest, AfterRunsOnItsQueueWhenClockAdvances) {
  auto queue = Queue::create("link");
  std::atomic<bool> onQueue{false};
  std::atomic<int> runs{0};
  queue->after(3, [&] {
    onQueue = queue->isCurrent();
    ++runs;
  });
  Clock::advance(2.9);
  EXPECT_EQ(runs, 0);
  Clock::advance(0.1);
  EXPECT_EQ(runs, 1);  // advance waits for the work it hands out
  EXPECT_TRUE(onQueue);
}

TEST_F(QueueTest, GlobalQueueRunsConcurrently) {
  // Two items that each wait for the other can only finish when run side by side.
  std::atomic<int> arrived{0};
  sys::Group group;
  for (int i = 0; i < 2; ++i) {
    group.async(Queue::global(), [&] {
      ++arrived;
      while (arrived.load() < 2) std::this_thread::yield();
    });
  }
  EXPECT_TRUE(group.wait(30));
}

TEST_F(QueueTest, GroupNotifyRunsAfterEveryItem) {
  sys::Group group;
  std::atomic<int> finished{0};
  int seenAtNotify = -1;
  for (int i = 0; i < 5; ++i) group.async(Queue::global(), [&] { ++finished; });
  group.notify(Queue::main(), [&] { seenAtNotify = finished.load(); });
  EXPECT_TRUE(MainLoop::shared().runUntil([&] { return seenAtNotify >= 0; }, 60));
  EXPECT_EQ(seenAtNotify, 5);
}

TEST_F(QueueTest, CallOnceRunsInitialisationOnce) {
  std::once_flag once;
  std::atomic<int> inits{0};
  sys::Group group;
  for (int i = 0; i < 8; ++i) group.async(Queue::global(), [&] { std::call_once(once, [&] { ++inits; }); });
  EXPECT_TRUE(group.wait(30));
  EXPECT_EQ(inits, 1);
}

}  // namespace

namespace {

class DelayedPerformTest : public qzrtest::RuntimeTest {};

TEST_F(DelayedPerformTest, CancelDelayedWithdrawsOnlyThatOwnersPosts) {
  int left = 0, right = 0, other = 0;
  int page = 0, otherPage = 0;  // owners are only compared by address
  MainLoop::shared().postAfter(0.3, [&] { ++left; }, &page);
  MainLoop::shared().postAfter(0.3, [&] { ++other; }, &otherPage);
  EXPECT_EQ(MainLoop::shared().cancelDelayed(&page), 1u);
  MainLoop::shared().postAfter(0.3, [&] { ++right; }, &page);
  MainLoop::shared().runFor(0.3);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(MainLoop::shared().cancelDelayed(&page), 0u);
}

}  // namespace
