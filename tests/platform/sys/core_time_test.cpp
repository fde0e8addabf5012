// The load-free stopwatch: it leaves out the time the threads it watches wait for a core, and
// only that. Two threads made to share one core wait for it about half the time each; a
// thread that sleeps waits for nothing.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sys/core_time.h"

namespace {

using Steady = std::chrono::steady_clock;

pid_t threadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

std::chrono::nanoseconds threadCpuTime() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

// Keeps the calling thread on the one core it runs on now; the old set comes back at the end.
class OnOneCore {
 public:
  OnOneCore() {
    ::sched_getaffinity(0, sizeof before_, &before_);
    CPU_ZERO(&one_);
    CPU_SET(::sched_getcpu(), &one_);
    ::sched_setaffinity(0, sizeof one_, &one_);
  }
  ~OnOneCore() { ::sched_setaffinity(0, sizeof before_, &before_); }
  const cpu_set_t& core() const { return one_; }

 private:
  cpu_set_t before_{};
  cpu_set_t one_{};
};

// A thread of idle priority spinning on the calling thread's core beside a rival spinning at
// the usual priority: it gets the core for a few milliseconds now and then and waits for it in
// between, a second and more at a time. The calling thread then looks from a core of its own
// where the machine has one to spare.
class HeldOffThread {
 public:
  HeldOffThread()
      : rival_([this] {
          ::sched_setaffinity(0, sizeof(cpu_set_t), &pinned_.core());
          while (!rivalStop_) {
          }
        }),
        starved_([this] {
          ::sched_setaffinity(0, sizeof(cpu_set_t), &pinned_.core());
          const sched_param none{};
          ::sched_setscheduler(0, SCHED_IDLE, &none);
          tid_ = threadId();
          while (!stop_) {
          }
        }) {
    while (!tid_) std::this_thread::yield();
    cpu_set_t others{};
    ::sched_getaffinity(0, sizeof others, &others);
    CPU_CLR(::sched_getcpu(), &others);
    if (CPU_COUNT(&others) > 0) ::sched_setaffinity(0, sizeof others, &others);
  }
  ~HeldOffThread() {
    endRival();
    stop_ = true;
    starved_.join();
  }
  pid_t tid() const { return tid_; }
  const cpu_set_t& core() const { return pinned_.core(); }
  // The rival ends and the thread gets the usual priority back: it has its core (on a loaded
  // machine, as the machine's other work lets it).
  void endRival() {
    rivalStop_ = true;
    if (rival_.joinable()) rival_.join();
    const sched_param usual{};
    ::sched_setscheduler(tid_, SCHED_OTHER, &usual);
  }

 private:
  OnOneCore pinned_;
  std::atomic<bool> rivalStop_{false}, stop_{false};
  std::atomic<pid_t> tid_{0};
  std::thread rival_, starved_;
};

// Spins the calling thread for a second from `start`, looking at `watch` every tenth of a
// second as a deadline's watch looks; answers when it stopped and what the watch counted then.
struct SpunSecond {
  Steady::time_point end;
  std::chrono::nanoseconds counted;
};
SpunSecond spinASecondLooking(const sys::LoadFreeStopwatch& watch, Steady::time_point start) {
  auto nextLook = start + std::chrono::milliseconds(100);
  while (Steady::now() - start < std::chrono::seconds(1)) {
    if (Steady::now() < nextLook) continue;
    watch.elapsed();
    nextLook += std::chrono::milliseconds(100);
  }
  const auto end = Steady::now();
  return {end, watch.elapsed(end)};
}

class LoadFreeStopwatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sys::coreTimesOf(::getpid())) GTEST_SKIP() << "the kernel keeps no scheduler statistics";
  }
};

TEST_F(LoadFreeStopwatchTest, TheTimeAThreadWaitsForACoreIsLeftOutAndTheTimeItRanIsNot) {
  OnOneCore pinned;
  std::atomic<bool> stop{false};
  // A second thread spinning on the same core: the watched one waits while it runs.
  std::thread rival([&] {
    ::sched_setaffinity(0, sizeof(cpu_set_t), &pinned.core());
    while (!stop) {
    }
  });
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  const auto cpuAtStart = threadCpuTime();
  watch.start({{::getpid(), threadId()}}, start);
  while (Steady::now() - start < std::chrono::milliseconds(1500)) {
  }
  const auto now = Steady::now();
  const auto counted = watch.elapsed(now);
  const auto ran = threadCpuTime() - cpuAtStart;
  stop = true;
  rival.join();
  const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start);
  // Sharing its core, it ran about half the time and waited the rest (more on a loaded
  // machine); what it ran counts, the wait does not.
  EXPECT_LT(seconds(counted), 0.8 * seconds(real)) << "ran " << seconds(ran) << " s of " << seconds(real) << " s";
  EXPECT_GE(seconds(counted) + 0.01, seconds(ran)) << "counted " << seconds(counted) << " s of " << seconds(real) << " s";
}

// A thread spinning on the same core as the watched one, in the watched thread's process or in
// another: a wait for the core that the own set took (a thread watched too, or one of a process
// named as the watched thread's own) counts, one the machine's other work took does not.
TEST_F(LoadFreeStopwatchTest, AWaitForACoreTheOwnSetTookCountsAndOneOtherWorkTookDoesNot) {
  enum class Rival { thread, process };
  struct Case {
    const char* name;
    Rival rival;
    bool rivalWatched;      // the rival is watched too
    bool rivalsProcessOwn;  // the rival's process is named as the watched thread's own
    bool watchedProcessOwn;
    bool counted;
  } cases[] = {
      {"another thread of its process, neither watched nor named", Rival::thread, false, false, false, false},
      {"another thread of its process, named", Rival::thread, false, true, true, true},
      {"another thread of its process, watched too", Rival::thread, true, false, false, true},
      {"another process, only the watched one's named", Rival::process, false, false, true, false},
      {"another process, named", Rival::process, false, true, false, true},
      {"another process, watched too", Rival::process, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnOneCore pinned;
    std::atomic<bool> stop{false};
    std::atomic<pid_t> rivalThread{0};
    std::thread thread;
    pid_t rivalProcess = ::getpid();
    if (c.rival == Rival::thread) {
      thread = std::thread([&] {
        ::sched_setaffinity(0, sizeof(cpu_set_t), &pinned.core());
        rivalThread = threadId();
        while (!stop) {
        }
      });
      while (!rivalThread) std::this_thread::yield();
    } else {
      rivalProcess = ::fork();
      ASSERT_GE(rivalProcess, 0);
      if (rivalProcess == 0) {
        for (volatile unsigned long spins = 0;; spins = spins + 1) {
        }
      }
    }
    const auto rivalRan = [&] {
      const auto times = sys::coreTimesOf(rivalProcess, c.rival == Rival::thread ? rivalThread.load() : 0);
      return times ? times->running : std::chrono::nanoseconds{};
    };
    std::vector<sys::LoadFreeStopwatch::Thread> watched{{::getpid(), threadId()}};
    if (c.rivalWatched) watched.push_back({rivalProcess, c.rival == Rival::thread ? rivalThread.load() : 0});
    std::vector<pid_t> own;
    if (c.watchedProcessOwn) own.push_back(::getpid());
    if (c.rivalsProcessOwn && rivalProcess != ::getpid()) own.push_back(rivalProcess);
    sys::LoadFreeStopwatch watch;
    const auto start = Steady::now();
    const auto cpuAtStart = threadCpuTime();
    const auto rivalAtStart = rivalRan();
    watch.start(watched, own, start);
    const auto [now, counted] = spinASecondLooking(watch, start);
    const auto ran = threadCpuTime() - cpuAtStart;
    const auto rival = rivalRan() - rivalAtStart;
    if (c.rival == Rival::thread) {
      stop = true;
      thread.join();
    } else {
      ::kill(rivalProcess, SIGKILL);
      ::waitpid(rivalProcess, nullptr, 0);
    }
    const double real = std::chrono::duration<double>(now - start).count();
    ASSERT_GT(seconds(rival), 0.05) << "the rival hardly ran beside the watched thread: " << seconds(rival) << " s of " << real;
    // The watched thread spins: it runs or waits for its core nearly the whole time (a loaded
    // machine may also hold it off the core a while). Its running counts; its wait counts as
    // far as the rival took the core when the rival is its own, and most of it is left out
    // when it is not.
    EXPECT_GE(seconds(counted) + 0.01, seconds(ran)) << "counted " << seconds(counted) << " s of " << real << " s";
    // The kernel tells a wait when the thread next runs, so each look's hold-off is off by a
    // turn on the core; with both threads watched the longer of their two hold-offs is left out,
    // which errs towards standing still. On a loaded machine that is up to a tenth of the time
    // other work held the pair off (a deadline late by as much, never early).
    const double heldOffByOthers = std::max(0.0, real - seconds(ran + rival));
    if (c.counted)
      EXPECT_GE(seconds(counted) + 0.04 + 0.1 * heldOffByOthers, std::min(real, seconds(ran + rival)))
          << "it ran " << seconds(ran) << " s and its own rival " << seconds(rival) << " s of " << real << " s";
    else
      EXPECT_LT(seconds(counted) - seconds(ran), 0.5 * (real - seconds(ran)))
          << "counted " << seconds(counted) << " s; it ran " << seconds(ran) << " s and the machine's rival "
          << seconds(rival) << " s of " << real << " s";
  }
}

// A watched thread held off its core by other work (a thread neither watched nor of a process
// named own) while another watched thread runs alone on a core of its own: that thread's
// running is no wait of the first one's, so the stopwatch stands still as far as the first was
// held off.
TEST_F(LoadFreeStopwatchTest, OwnWorkOnAnotherCoreDoesNotTakeBackAWaitOtherWorkCaused) {
  cpu_set_t allowed{};
  ::sched_getaffinity(0, sizeof allowed, &allowed);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one core only";
  OnOneCore pinned;
  cpu_set_t another{};
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &allowed) && !CPU_ISSET(core, &pinned.core())) {
      CPU_SET(core, &another);
      break;
    }
  std::atomic<bool> stop{false};
  std::atomic<pid_t> ownThread{0};
  const auto spin = [&](const cpu_set_t& core, std::atomic<pid_t>* id) {
    return std::thread([&, id] {
      ::sched_setaffinity(0, sizeof(cpu_set_t), &core);
      if (id) *id = threadId();
      while (!stop) {
      }
    });
  };
  std::thread rival = spin(pinned.core(), nullptr);
  std::thread own = spin(another, &ownThread);
  while (!ownThread) std::this_thread::yield();
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  const auto cpuAtStart = threadCpuTime();
  watch.start({{::getpid(), threadId()}, {::getpid(), ownThread}}, {}, start);
  const auto [now, counted] = spinASecondLooking(watch, start);
  const auto ran = threadCpuTime() - cpuAtStart;
  stop = true;
  rival.join();
  own.join();
  const double real = std::chrono::duration<double>(now - start).count();
  // (On a loaded machine the other thread is held off its core too, and the stopwatch may
  // then count less than the first one ran.)
  EXPECT_LT(seconds(counted) - seconds(ran), 0.5 * (real - seconds(ran)))
      << "counted " << seconds(counted) << " s; the thread held off ran " << seconds(ran) << " s of " << real << " s";
}

// A thread of idle priority sharing its core with a spinning one gets the core for a few
// milliseconds now and then and waits for it in between, a second and more at a time: the
// kernel adds each wait to its figure only when the thread next runs, yet the stopwatch
// stands still from the start of the wait, at every look. A sleeping thread beside it, ready
// to run at none of the looks, counts its sleep whole.
TEST_F(LoadFreeStopwatchTest, AWaitForACoreStillGoingOnIsLeftOutAtEveryLook) {
  HeldOffThread heldOff;
  const pid_t starvedThread = heldOff.tid();
  std::atomic<bool> stop{false};
  std::atomic<pid_t> sleeperThread{0};
  std::thread sleeper([&] {
    ::sched_setaffinity(0, sizeof(cpu_set_t), &heldOff.core());
    sleeperThread = threadId();
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  while (!sleeperThread) std::this_thread::yield();

  sys::LoadFreeStopwatch watch, sleeping;
  const auto start = Steady::now();
  const auto ranAtStart = sys::coreTimesOf(::getpid(), starvedThread)->running;
  watch.start({{::getpid(), starvedThread}}, start);
  sleeping.start({{::getpid(), sleeperThread}}, start);
  // The most the stopwatch ran ahead of the thread's own time at any look, and the longest the
  // thread was seen not to run.
  double mostAhead = 0, longestWait = 0, sleptShort = 0;
  auto lastRan = ranAtStart;
  auto ranSince = start;
  while (Steady::now() - start < std::chrono::seconds(4)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto now = Steady::now();
    const auto counted = watch.elapsed(now);
    const auto ran = sys::coreTimesOf(::getpid(), starvedThread)->running;
    if (ran != lastRan) {
      lastRan = ran;
      ranSince = now;
    }
    longestWait = std::max(longestWait, std::chrono::duration<double>(now - ranSince).count());
    mostAhead = std::max(mostAhead, seconds(counted - (ran - ranAtStart)));
    sleptShort = std::max(sleptShort, std::chrono::duration<double>(now - start).count() - seconds(sleeping.elapsed(now)));
  }
  // Back to the usual priority, so that it gets the core to end on a loaded machine too.
  heldOff.endRival();
  stop = true;
  sleeper.join();
  ASSERT_GT(longestWait, 0.5) << "the idle thread was never held off its core for long";
  // The looks come every 50 ms: at each of the thread's turns on the core, one of those may
  // pass before the stopwatch sees it waiting again.
  EXPECT_LT(mostAhead, 0.5 * longestWait) << "the thread waited up to " << longestWait << " s at once";
  // Its wake-ups may wait for a core a while on a loaded machine; that, and only that, is left out.
  EXPECT_LT(sleptShort, 0.5) << "the sleeping thread's stopwatch fell behind the real time";
}

// A thread always ready to run, held off its core by a spinning one for a second and more,
// then given the core alone: while it waits the stopwatch leaves the wait out at its looks;
// once it has run, the kernel's figure holds that wait, and the stopwatch leaves it out once,
// not again on top of what it left out while the wait went on. A thread that never sleeps has
// the stopwatch at its own time on a core, before its turn and after.
TEST_F(LoadFreeStopwatchTest, AWaitLeftOutWhileItWentOnIsNotLeftOutAgainOnceTheThreadHasRun) {
  HeldOffThread heldOff;
  const pid_t starvedThread = heldOff.tid();
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  const auto ranAtStart = sys::coreTimesOf(::getpid(), starvedThread)->running;
  watch.start({{::getpid(), starvedThread}}, start);
  const auto ran = [&] { return sys::coreTimesOf(::getpid(), starvedThread)->running - ranAtStart; };
  // The stopwatch against the thread's own time on a core at each look: the most it ran ahead
  // and the most it fell behind.
  double ahead = 0, behind = 0, longestWait = 0, lastCounted = 0;
  auto lastRan = ran();
  auto ranSince = start;
  const auto look = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto now = Steady::now();
    const auto counted = watch.elapsed(now);
    const auto own = ran();
    if (own != lastRan) {
      lastRan = own;
      ranSince = now;
    }
    longestWait = std::max(longestWait, std::chrono::duration<double>(now - ranSince).count());
    ahead = std::max(ahead, seconds(counted - own));
    behind = std::max(behind, seconds(own - counted));
    lastCounted = seconds(counted);
  };
  while (Steady::now() - start < std::chrono::milliseconds(2500)) look();
  const double aheadWhileHeldOff = ahead;
  // The rival ends: the thread has its core (on a loaded machine it waits for it as the
  // machine's other work lets it, which the kernel's figure holds at every turn).
  heldOff.endRival();
  const auto turn = Steady::now();
  while (Steady::now() - turn < std::chrono::milliseconds(1500)) look();
  ASSERT_GT(longestWait, 0.5) << "the idle thread was never held off its core for long";
  EXPECT_LT(aheadWhileHeldOff, 0.5 * longestWait) << "the wait still going on was not left out";
  // A wait left out twice puts the stopwatch behind the thread's own time by that wait.
  EXPECT_LT(behind, 0.25 * longestWait) << "the thread waited up to " << longestWait << " s at once; at the end it had run "
                                        << seconds(lastRan) << " s, and the stopwatch counted " << lastCounted << " s";
}

TEST_F(LoadFreeStopwatchTest, ASleepingThreadCountsAsARunningStopwatch) {
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({{::getpid(), threadId()}}, start);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto now = Steady::now();
  // The sleep counts whole; only its wake-up may have waited for a core (on a loaded machine
  // a tenth of a second and more), and that is left out.
  EXPECT_GE(seconds(watch.elapsed(now)), 0.49) << "of " << std::chrono::duration<double>(now - start).count() << " s";
}

// A helper process that was held off its core and then ended: the wait it had stays left out,
// and from its end the stopwatch runs on with the real time.
TEST_F(LoadFreeStopwatchTest, AThreadThatEndsKeepsTheWaitItHad) {
  auto heldOff = std::make_unique<HeldOffThread>();
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({{::getpid(), heldOff->tid()}}, start);
  double leftOut = 0;
  while (Steady::now() - start < std::chrono::milliseconds(1500)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto now = Steady::now();
    leftOut = std::chrono::duration<double>(now - start).count() - seconds(watch.elapsed(now));
  }
  heldOff.reset();  // the thread runs to its end
  ASSERT_GT(leftOut, 0.5) << "the idle thread was never held off its core for long";
  const auto ended = Steady::now();
  const double countedAtEnd = seconds(watch.elapsed(ended));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto now = Steady::now();
  const double counted = seconds(watch.elapsed(now));
  EXPECT_GE(std::chrono::duration<double>(now - start).count() - counted, leftOut - 0.01)
      << "the wait the thread had before it ended is counted again";
  EXPECT_NEAR(counted - countedAtEnd, std::chrono::duration<double>(now - ended).count(), 0.01)
      << "after the thread's end the stopwatch runs with the real time";
}

// Looks closer together than the scheduler's tick tell nothing of a wait, yet the time between
// them passes: such a look counts it (a thread's end seen just after a look is seen at its own
// time, not at the look before), as a look far enough apart does.
TEST_F(LoadFreeStopwatchTest, ALookTooSoonAfterTheLastCountsTheTimeBetween) {
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({}, start);
  using std::chrono::milliseconds;
  struct Look {
    milliseconds at;
    const char* what;
  } looks[] = {{milliseconds(1000), "a look"}, {milliseconds(1010), "10 ms after it"}, {milliseconds(1019), "19 ms after it"},
               {milliseconds(1040), "40 ms after it"}};
  for (const Look& look : looks) EXPECT_EQ(watch.elapsed(start + look.at), look.at) << look.what;
}

// A process that was gone before the start: the stopwatch runs as a plain one.
TEST_F(LoadFreeStopwatchTest, AThreadTheKernelDoesNotKnowWaitsForNothing) {
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({{0x7ffffff0, 0}}, start);
  EXPECT_EQ(watch.elapsed(start + std::chrono::seconds(3)), std::chrono::seconds(3));
}

}  // namespace
