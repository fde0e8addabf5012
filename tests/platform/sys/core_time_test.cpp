// The load-free stopwatch: it leaves out the time the threads it watches wait for a core, and
// only that. Two threads made to share one core wait for it about half the time each; a
// thread that sleeps waits for nothing.
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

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

TEST_F(LoadFreeStopwatchTest, ASleepingThreadCountsAsARunningStopwatch) {
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({{::getpid(), threadId()}}, start);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto now = Steady::now();
  // Only its wake-up may have waited for a core: a few milliseconds, however loaded the machine.
  EXPECT_GE(seconds(watch.elapsed(now)), 0.9 * std::chrono::duration<double>(now - start).count());
}

// A web process that ended while its answer was awaited: the stopwatch runs on as a plain one.
TEST_F(LoadFreeStopwatchTest, AThreadTheKernelDoesNotKnowWaitsForNothing) {
  sys::LoadFreeStopwatch watch;
  const auto start = Steady::now();
  watch.start({{0x7ffffff0, 0}}, start);
  EXPECT_EQ(watch.elapsed(start + std::chrono::seconds(3)), std::chrono::seconds(3));
}

}  // namespace
