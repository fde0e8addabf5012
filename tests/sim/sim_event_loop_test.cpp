// The event loop under qzr-sim's roles: posted work and pauses run in order on the loop, a
// watch ended by a handler of the same batch is not dispatched, and what is pending when
// the loop stops is dropped without running.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/activity.h"
#include "sim/engine/sim_event_loop.h"

namespace {

// A loop with its thread; stopped and joined at the end.
struct RunningLoop {
  sim::SimEventLoop loop;
  std::thread thread;
  void start() {
    thread = std::thread([this] { loop.run(); });
  }
  ~RunningLoop() {
    loop.stop();
    if (thread.joinable()) thread.join();
  }
  // Runs fn on the loop and waits for it.
  void onLoop(const std::function<void()>& fn) {
    std::promise<void> done;
    loop.post([&] {
      fn();
      done.set_value();
    });
    done.get_future().wait();
  }
};

TEST(SimEventLoop, PostedWorkAndPausesRunInOrderOnTheLoop) {
  RunningLoop running;
  running.start();
  std::mutex mutex;
  std::vector<std::string> ran;
  std::thread::id loopThread;
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    ran.push_back(std::move(what));
  };
  running.onLoop([&] {
    loopThread = std::this_thread::get_id();
    // Given out of order; equal due times keep the order given.
    running.loop.after(0.3, [&] { note("pause 300 ms"); });
    running.loop.after(0.1, [&] { note("pause 100 ms a"); });
    running.loop.after(0.1, [&] { note("pause 100 ms b"); });
    running.loop.after(0, [&] { note("pause 0"); });
    // Posted from the loop's own batch: all three are queued before any pause is due.
    for (int i = 0; i < 3; ++i) {
      running.loop.post([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), loopThread);
        note("post " + std::to_string(i));
      });
    }
  });
  ASSERT_TRUE(sys::Activity::waitUntil(
      [&] {
        std::lock_guard lock(mutex);
        return ran.size() == 7;
      },
      10));
  std::lock_guard lock(mutex);
  std::vector<std::string> posts, pauses;
  for (const std::string& what : ran) (what.starts_with("post") ? posts : pauses).push_back(what);
  EXPECT_EQ(posts, (std::vector<std::string>{"post 0", "post 1", "post 2"}));
  EXPECT_EQ(pauses, (std::vector<std::string>{"pause 0", "pause 100 ms a", "pause 100 ms b", "pause 300 ms"}));
  // The posts were given at once; none waits for the 100 ms pauses.
  EXPECT_LT(std::find(ran.begin(), ran.end(), "post 2"), std::find(ran.begin(), ran.end(), "pause 100 ms a"));
}

// Two sockets ready in one batch, each handler ending the other's watch: exactly one runs,
// and the ended watch's handler (and what it holds) lives until its own call is over.
TEST(SimEventLoop, AWatchEndedInTheSameBatchIsNotDispatched) {
  int a[2], b[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, a), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, b), 0);
  std::atomic<int> calls{0};
  {
    RunningLoop running;
    // Before run() starts, the test's thread is the loop's.
    auto owned = std::make_shared<int>(7);
    for (const auto& pair : {std::pair{a[0], b[0]}, std::pair{b[0], a[0]}}) {
      // Plain copies: clang before 16 cannot capture structured bindings.
      const int mine = pair.first;
      const int other = pair.second;
      ASSERT_TRUE(running.loop.watch(mine, EPOLLIN, [&, mine, other, owned](std::uint32_t) {
        ++calls;
        running.loop.unwatch(other);
        running.loop.unwatch(mine);  // its own handler, while running
        EXPECT_EQ(*owned, 7);
      }));
    }
    owned.reset();
    ASSERT_EQ(::write(a[1], "x", 1), 1);
    ASSERT_EQ(::write(b[1], "y", 1), 1);
    running.start();
    ASSERT_TRUE(sys::Activity::waitUntil([&] { return calls.load() >= 1; }, 10));
    running.onLoop([] {});  // the batch that held both is over
  }
  EXPECT_EQ(calls.load(), 1);
  for (int fd : {a[0], a[1], b[0], b[1]}) ::close(fd);
}

TEST(SimEventLoop, WorkPendingAtStopIsDroppedAndReleased) {
  auto held = std::make_shared<int>(1);
  std::atomic<bool> ran{false};
  {
    sim::SimEventLoop loop;
    loop.after(3600, [held, &ran] { ran = true; });
    loop.post([held, &ran] { ran = true; });
    loop.stop();
    loop.run();  // returns at once: stopped before it started
    loop.post([held, &ran] { ran = true; });  // after the stop: dropped at once
    EXPECT_GT(held.use_count(), 1) << "pending work is kept until the loop goes";
  }
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
