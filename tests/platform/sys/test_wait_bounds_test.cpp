// The tests' own waits (tests/support/pump.h) on the virtual clock: a wait for what nothing in
// flight can bring ends within a few quiet seconds, long before its patience; work still in
// flight, or a child process still running, keeps it waiting for what they bring late; and a
// wait that work in flight keeps going ends at its own time, not at its bound in real time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/home_fixture.h"
#include "platform/sys/activity.h"
#include "platform/sys/core_time.h"
#include "platform/sys/main_loop.h"
#include "support/pump.h"

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// Later than the quiet patience, far sooner than the patience.
constexpr double kLate = qzrtest::kQuietPatience + 1.5;

class TestWaitBoundsTest : public qzrtest::HomeTest {};

TEST_F(TestWaitBoundsTest, AWaitForWhatNothingInFlightCanBringEndsAfterAFewQuietSeconds) {
  const auto start = Steady::now();
  EXPECT_FALSE(qzrtest::pumpUntil([] { return false; }));
  const double waited = secondsSince(start);
  EXPECT_GE(waited, qzrtest::kQuietPatience - 0.5);
  EXPECT_LT(waited, qzrtest::kPatience / 2) << "the wait ran towards its patience although nothing was in flight";
}

TEST_F(TestWaitBoundsTest, WorkInFlightThatBringsItLateIsWaitedFor) {
  std::atomic<bool> brought{false};
  std::thread worker([&, hold = sys::Activity::Hold()] {
    std::this_thread::sleep_for(std::chrono::duration<double>(kLate));
    brought = true;
  });
  EXPECT_TRUE(qzrtest::pumpUntil([&] { return brought.load(); })) << "the wait gave up while work was in flight";
  worker.join();
}

TEST_F(TestWaitBoundsTest, AChildProcessThatBringsItLateIsWaitedFor) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::usleep(static_cast<useconds_t>(kLate * 1e6));
    ::_exit(0);
  }
  bool ended = false;
  const bool met = qzrtest::pumpUntil([&] { return ended = ::waitpid(child, nullptr, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  EXPECT_TRUE(met) << "the wait gave up while a child process that could answer ran";
}

// Work in flight that never brings what is awaited keeps the quiet rule from ending the wait:
// the wait then ends once its seconds of the process's own time have passed, which for a
// process that gets its cores is about as many real seconds, not kMostStretch times as many.
TEST_F(TestWaitBoundsTest, AWaitThatWorkInFlightKeepsGoingEndsAtItsOwnTime) {
  constexpr double kSeconds = 2;
  std::promise<void> release;
  std::thread worker([hold = sys::Activity::Hold(), released = release.get_future()] { released.wait(); });
  std::vector<sys::LoadFreeStopwatch::Thread> threads;
  for (pid_t tid : sys::threadsOf(::getpid())) threads.push_back({::getpid(), tid});
  sys::LoadFreeStopwatch own;
  own.start(threads);
  EXPECT_FALSE(qzrtest::pumpUntil([] { return false; }, kSeconds));
  const double ownSeconds = std::chrono::duration<double>(own.elapsed()).count();
  release.set_value();
  worker.join();
  EXPECT_GE(ownSeconds, kSeconds - 0.5) << "the wait gave up early while work was in flight";
  EXPECT_LT(ownSeconds, 2 * kSeconds) << "the wait ran past its own time, towards " << qzrtest::kMostStretch * kSeconds
                                      << " s of real time";
}

}  // namespace
