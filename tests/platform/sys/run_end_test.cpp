// The end of the run (sys::endRun). The end closes the process's queues for good, so each case
// runs in a child process of its own (a death test) that ends as a program's main() does.
// Objects made first in the child are destroyed last as it ends: they see what still ran.
#include "platform/sys/run_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace {

namespace fs = std::filesystem;

// Counts the work started in the child that has not ended. When the process destroys it, it
// says whether any was still unfinished (then the process ends with status 3).
struct UnfinishedWork {
  std::atomic<int> count{0};
  ~UnfinishedWork() {
    if (count.load() == 0) {
      std::fputs("no work unfinished as the static objects went\n", stderr);
      return;
    }
    std::fputs("work still unfinished while the static objects were destroyed\n", stderr);
    std::_Exit(3);
  }
};

// A folder the parent and its death-test child both name: the test program's run folder.
fs::path sharedFolder(const char* name) {
  const char* run = std::getenv("QZR_TEST_RUN_TMP");
  return fs::path(run ? run : fs::temp_directory_path().c_str()) / name;
}

TEST(RunEndDeathTest, WorkOnTheQueuesEndsBeforeTheStaticObjectsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static UnfinishedWork unfinished;
        const auto serial = sys::Queue::create("run-end.serial");
        const auto next = sys::Queue::create("run-end.next");
        // Long work on each kind of queue gives up once the end has begun, then waits for the
        // main thread (which the end serves); the serial one hands more work to another queue.
        const auto longWork = [](std::function<void()> then) {
          return [then = std::move(then)] {
            while (!sys::runEnding()) std::this_thread::yield();
            sys::Queue::main()->sync([] {});
            then();
          };
        };
        unfinished.count += 3;
        sys::Queue::global()->async(longWork([] { --unfinished.count; }));
        serial->async(longWork([next] {
          --unfinished.count;
          next->async([] { --unfinished.count; });
        }));
        std::exit(sys::endRun(0));
      },
      ::testing::ExitedWithCode(0), "no work unfinished as the static objects went");
}

TEST(RunEndDeathTest, SavesAskedForBeforeOrAfterTheEndAreWritten) {
  const fs::path folder = sharedFolder("run-end-saves");
  fs::remove_all(folder);
  fs::create_directories(folder);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Destroyed as the process ends, after the end of the run: its save is made then.
        struct LastSave {
          fs::path path;
          ~LastSave() { sys::writeFileAtomicLater(path, "after"); }
        };
        static LastSave last{folder / "after"};
        sys::writeFileAtomicLater(folder / "before", "before");
        const auto cache = sys::Queue::create("run-end.cache");
        cache->async([path = folder / "cache"] { sys::writeCacheFile(path, "cache"); });
        std::exit(sys::endRun(0));
      },
      ::testing::ExitedWithCode(0), "");
  for (const char* name : {"before", "cache", "after"}) EXPECT_EQ(sys::readFile(folder / name), name) << name;
  fs::remove_all(folder);
}

TEST(RunEndDeathTest, AfterTheEndTimedWorkNeverFiresAndTheQueuesTakeNoWork) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        sys::Clock::useVirtual();
        static std::atomic<int> ran{0};
        const auto serial = sys::Queue::create("run-end.closed");
        serial->after(1, [] { ++ran; });
        sys::Queue::global()->after(1, [] { ++ran; });
        sys::MainLoop::shared().postAfter(1, [] { ++ran; });
        sys::endRun(0);
        sys::Clock::advance(5);
        sys::MainLoop::shared().drain();
        if (ran.load() != 0) {
          std::fputs("timed work fired after the end\n", stderr);
          std::exit(4);
        }
        if (serial->async([] { ++ran; }) || sys::Queue::global()->async([] { ++ran; })) {
          std::fputs("a closed queue took work\n", stderr);
          std::exit(5);
        }
        bool onQueue = false;
        serial->sync([&] { onQueue = serial->isCurrent(); });
        std::exit(onQueue && ran.load() == 0 ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RunEndDeathTest, WorkThatNeverEndsIsLeftAndTheProcessEndsWithoutItsDestructors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static UnfinishedWork unfinished;
        ++unfinished.count;
        auto never = std::make_shared<std::promise<void>>();
        sys::Queue::global()->async([never] { never->get_future().wait(); });
        std::exit(sys::endRun(7, 0.2));
      },
      ::testing::ExitedWithCode(7), "queue work still unfinished \\(1 items\\)");
}

}  // namespace
