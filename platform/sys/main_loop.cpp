#include "platform/sys/main_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

namespace sys {

namespace {

// Set during static initialisation, which runs on the thread that starts the process.
const std::thread::id g_mainThread = std::this_thread::get_id();

constexpr double kRealSlice = 0.01;  // a test pump re-checks its condition at least this often
constexpr double kIdleWait = 3600;   // run(), runUntil(): longest sleep without a post or wake (a safety net only)
constexpr double kBusyLimit = 5.0;   // virtual clock: longest real wait for work in flight before time jumps
constexpr double kWaiterMinimumWait = 0.001;  // a deadline just passing is posted in a moment

std::chrono::duration<double> seconds(double s) { return std::chrono::duration<double>(s); }

}  // namespace

MainLoop& MainLoop::shared() {
  static auto* loop = new MainLoop;
  return *loop;
}

bool MainLoop::isMainThread() { return std::this_thread::get_id() == g_mainThread; }

void MainLoop::post(std::function<void()> fn) {
  if (!fn) return;
  std::shared_ptr<MainLoopWaiter> waiter;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(fn));
    ++wakeCount_;
    waiter = waiter_;
  }
  cv_.notify_all();
  if (waiter) waiter->wake();
}

void MainLoop::postAfter(double delay, std::function<void()> fn) { postAfter(delay, std::move(fn), nullptr); }

void MainLoop::postAfter(double delay, std::function<void()> fn, const void* owner) {
  if (!fn) return;
  if (owner) {
    detail::Scheduler::shared().add(Clock::now() + std::max(delay, 0.0), nullptr, std::move(fn), owner);
    return;
  }
  if (!(delay > 0)) {
    post(std::move(fn));
    return;
  }
  detail::Scheduler::shared().add(Clock::now() + delay, nullptr, std::move(fn), owner);
}

std::size_t MainLoop::cancelDelayed(const void* owner) { return detail::Scheduler::shared().removeOwned(owner); }

void MainLoop::wake() {
  std::shared_ptr<MainLoopWaiter> waiter;
  {
    std::lock_guard lock(mutex_);
    ++wakeCount_;
    waiter = waiter_;
  }
  cv_.notify_all();
  if (waiter) waiter->wake();
}

void MainLoop::setWaiter(std::shared_ptr<MainLoopWaiter> waiter) {
  std::lock_guard lock(mutex_);
  waiter_ = std::move(waiter);
}

std::shared_ptr<MainLoopWaiter> MainLoop::currentWaiter() const {
  std::lock_guard lock(mutex_);
  return waiter_;
}

bool MainLoop::waitWithWaiter(MainLoopWaiter& waiter, double limit, bool activityWakes) {
  uint64_t seen;
  {
    std::lock_guard lock(mutex_);
    if (!tasks_.empty()) return true;
    seen = wakeCount_;
  }
  // On the real clock the scheduler thread posts due timers, which wakes the waiter; the
  // bound keeps a wait from outlasting the next deadline all the same.
  if (!Clock::isVirtual()) {
    if (auto next = detail::Scheduler::shared().nextDeadline()) {
      limit = std::min(limit, std::max(*next - Clock::now(), kWaiterMinimumWait));
    }
  }
  if (activityWakes) Activity::addMainLoopWaiter();
  waiter.wait(limit);
  if (activityWakes) Activity::removeMainLoopWaiter();
  std::lock_guard lock(mutex_);
  return !tasks_.empty() || wakeCount_ != seen;
}

std::size_t MainLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void MainLoop::clear() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

std::size_t MainLoop::runPass() {
  std::size_t count;
  {
    std::lock_guard lock(mutex_);
    count = tasks_.size();
  }
  std::size_t ran = 0;
  for (; ran < count; ++ran) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) break;
      fn = std::move(tasks_.front());
      tasks_.pop_front();
    }
    fn();
  }
  return ran;
}

std::size_t MainLoop::runPosted() {
  std::size_t total = 0;
  while (std::size_t ran = runPass()) total += ran;
  return total;
}

std::size_t MainLoop::drain() {
  detail::Scheduler::shared().dispatchDue();
  return runPosted();
}

bool MainLoop::waitForWork(double limit, bool activityWakes) {
  if (isMainThread()) {
    if (auto waiter = currentWaiter()) return waitWithWaiter(*waiter, limit, activityWakes);
  }
  if (activityWakes) Activity::addMainLoopWaiter();
  bool woken;
  {
    std::unique_lock lock(mutex_);
    const uint64_t seen = wakeCount_;
    woken = !tasks_.empty() ||
            cv_.wait_for(lock, seconds(limit), [&] { return !tasks_.empty() || wakeCount_ != seen; });
  }
  if (activityWakes) Activity::removeMainLoopWaiter();
  return woken;
}

MainLoop::QuietWait MainLoop::waitForQuiet(double limit) {
  const auto since = std::chrono::steady_clock::now();
  for (;;) {
    Activity::addMainLoopWaiter();
    uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      if (!tasks_.empty()) {
        Activity::removeMainLoopWaiter();
        return QuietWait::Posted;
      }
      seen = wakeCount_;
    }
    double recheck = 0;
    const bool quiet = Activity::isQuiet(&recheck);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    if (quiet || waited >= limit) {
      Activity::removeMainLoopWaiter();
      // Work that posts to the main loop ends after posting: a post made just before the
      // check shows here.
      if (pendingCount() > 0) return QuietWait::Posted;
      return quiet ? QuietWait::Quiet : QuietWait::StillBusy;
    }
    {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, seconds(std::min(recheck, limit - waited)),
                   [&] { return !tasks_.empty() || wakeCount_ != seen; });
    }
    Activity::removeMainLoopWaiter();
  }
}

void MainLoop::pumpUntil(const std::function<bool()>& done) { pump(done, -1, false); }

bool MainLoop::pumpUntil(const std::function<bool()>& done, double realSeconds) { return pump(done, realSeconds, true); }

bool MainLoop::pump(const std::function<bool()>& done, double realSeconds, bool dispatchDue) {
  const bool unlimited = realSeconds < 0 || !std::isfinite(realSeconds);
  const auto deadline = std::chrono::steady_clock::now() + seconds(unlimited ? 0 : realSeconds);
  for (;;) {
    if (dispatchDue) drain();
    else runPass();
    if (done()) return true;
    double slice = kRealSlice;
    if (!unlimited) {
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return done();
      slice = std::min(slice, left);
    }
    waitForWork(slice);
  }
}

bool MainLoop::pumpUntilQuiet(double realSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(realSeconds);
  for (;;) {
    drain();
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    switch (waitForQuiet(std::max(left, 0.0))) {
      case QuietWait::Quiet: return true;
      case QuietWait::StillBusy: return false;
      case QuietWait::Posted: break;
    }
  }
}

bool MainLoop::stepVirtual(double end, const std::function<bool()>& done) {
  if (pendingCount() > 0) return true;
  // Let work in flight (queues, sockets, other event loops) reach the main loop before time
  // moves; work that stays busy longer than kBusyLimit counts as blocked.
  if (waitForQuiet(kBusyLimit) == QuietWait::Posted || done()) return true;

  const double now = Clock::now();
  const auto next = detail::Scheduler::shared().nextDeadline();
  if (next && *next <= end) {
    Clock::advanceTo(std::max(*next, now));
    return true;
  }
  if (std::isfinite(end)) {
    if (now >= end) return false;
    Clock::advanceTo(end);
    return true;
  }
  // No limit and nothing scheduled: only another thread can make progress.
  waitForWork(kRealSlice * 5);
  return true;
}

bool MainLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  const bool unlimited = timeoutSeconds < 0 || !std::isfinite(timeoutSeconds);
  const double end = unlimited ? std::numeric_limits<double>::infinity() : Clock::now() + timeoutSeconds;
  for (;;) {
    runPass();
    if (done()) return true;
    if (waitsInterrupted_.load()) return false;
    if (Clock::isVirtual()) {
      if (!stepVirtual(end, done)) return done();
      continue;
    }
    // Posts, wakes and the end of tracked work end the wait (due timers arrive as posts),
    // so an idle pump sleeps until then or its time-out instead of looking again every slice.
    const double now = Clock::now();
    if (now >= end) return done();
    waitForWork(std::min(end - now, kIdleWait));
  }
}

void MainLoop::runFor(double duration) {
  runUntil([] { return false; }, std::max(duration, 0.0));
}

void MainLoop::run() {
  const auto stopped = [this] { return stopRequested_.load(); };
  for (;;) {
    runPass();
    if (stopped()) break;
    if (Clock::isVirtual()) {
      stepVirtual(std::numeric_limits<double>::infinity(), stopped);
      continue;
    }
    // On the real clock the scheduler thread posts due work and stop() wakes the loop, so
    // an idle loop sleeps until then instead of looking again every slice; the end of work
    // on other threads, which posts what the main loop must see, does not wake it.
    waitForWork(kIdleWait, false);
  }
  stopRequested_.store(false);
}

void MainLoop::stop() {
  stopRequested_.store(true);
  wake();
}

void MainLoop::setWaitsInterrupted(bool interrupted) {
  waitsInterrupted_.store(interrupted);
  wake();
}

}  // namespace sys
