/*
 * Ends a run in a fixed order: raise the ending flag, close the scheduler, let the queues finish,
 * run the registered steps, close the queues. The last two happen only when the queues went idle
 * in time; otherwise the process exits at once.
 */
#include "platform/sys/run_end.h"

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sys/queue.h"
#include "platform/sys/scheduler.h"
#include "platform/sys/thread_rule.h"

namespace sys {

namespace {

struct RunEnd {
  std::atomic<bool> ending{false};
  std::mutex mutex;
  std::vector<std::function<void()>> steps;
};

RunEnd& runEnd() {
  static auto* end = new RunEnd;  // read by work that may run until the process is gone
  return *end;
}

}  // namespace

bool runEnding() { return runEnd().ending.load(std::memory_order_acquire); }

void addRunEndStep(std::function<void()> step) {
  RunEnd& end = runEnd();
  std::lock_guard lock(end.mutex);
  end.steps.push_back(std::move(step));
}

int endRun(int status, double patience) {
  requireMainThread("sys::endRun");
  RunEnd& end = runEnd();
  end.ending.store(true, std::memory_order_release);
  detail::Scheduler::shared().close();
  // Both waits share one deadline: with a patience of 20, a first wait of 15 seconds leaves
  // closeAll about 5, less what the steps take.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  const auto left = [&] {
    return std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
  };
  bool finished = Queue::waitUntilIdle(left());
  if (finished) {
    std::vector<std::function<void()>> steps;
    {
      std::lock_guard lock(end.mutex);
      // Taken out under the lock and run without it, so a step can call addRunEndStep without
      // deadlock, though what it adds is not run.
      steps.swap(end.steps);
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
    finished = Queue::closeAll(left());
  }
  if (finished) return status;
  std::fprintf(stderr,
               "%s: queue work still unfinished (%lld items) %g s after the end of the run began; ending without "
               "the exit clean-up\n",
               program_invocation_short_name, Queue::unfinished(), patience);
  // _Exit need not flush stdio buffers, so that is done here.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace sys
