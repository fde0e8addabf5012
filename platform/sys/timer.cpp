/*
 * Turns start, suspend and cancel calls into entries of the shared scheduler. When an entry falls
 * due, a repeating timer first arms its next tick in rearm(), then fire() runs on the queue and
 * calls the handler. Changing state is guarded by mutex_, and handlers are called after the lock
 * is released, so they may call back into the timer. Scheduled callbacks carry the generation they
 * were armed under and do nothing once start() or cancel() has moved it on.
 */
#include "platform/sys/timer.h"

#include <cmath>

#include "platform/sys/clock.h"
#include "platform/sys/queue.h"
#include "platform/sys/scheduler.h"

namespace sys {

namespace {
constexpr double kMinInterval = 1e-6;  // a repeating timer never ticks more than once per microsecond
}

std::shared_ptr<Timer> Timer::create(std::shared_ptr<Queue> queue, double interval, bool repeating,
                                     std::function<void()> handler, double leeway) {
  if (!queue) queue = Queue::main();
  return std::shared_ptr<Timer>(new Timer(std::move(queue), interval, repeating, std::move(handler), leeway));
}

std::shared_ptr<Timer> Timer::once(std::shared_ptr<Queue> queue, double delay, std::function<void()> handler) {
  auto timer = create(std::move(queue), delay, false, std::move(handler));
  timer->start();
  return timer;
}

std::shared_ptr<Timer> Timer::every(std::shared_ptr<Queue> queue, double interval, std::function<void()> handler,
                                    double leeway) {
  auto timer = create(std::move(queue), interval, true, std::move(handler), leeway);
  timer->start();
  return timer;
}

// A non-finite, zero or negative interval becomes 0: a one-shot is then due at once, and rearm()
// raises the step to kMinInterval.
Timer::Timer(std::shared_ptr<Queue> queue, double interval, bool repeating, std::function<void()> handler,
             double leeway)
    : queue_(std::move(queue)),
      interval_(std::isfinite(interval) && interval > 0 ? interval : 0),
      leeway_(leeway > 0 ? leeway : 0),
      repeating_(repeating),
      handler_(std::move(handler)) {}

Timer::~Timer() = default;

void Timer::start() { start(interval_); }

// Suspension outlasts a restart: suspended_ stays set, while a tick held back from the earlier
// arming is forgotten.
void Timer::start(double firstDelay) {
  std::lock_guard lock(mutex_);
  if (state_ == State::Cancelled) return;
  unscheduleLocked();
  ++generation_;
  missed_ = false;
  state_ = State::Armed;
  scheduleLocked(Clock::now() + (firstDelay > 0 ? firstDelay : 0));
}

void Timer::scheduleLocked(double deadline) {
  deadline_ = deadline;
  const uint64_t generation = generation_;
  // The callbacks hold this shared_ptr, which keeps the timer alive while its entry waits.
  auto self = shared_from_this();
  // A repeating timer arms its next tick where this one falls due (see Scheduler::add).
  std::function<void()> onDue;
  if (repeating_) onDue = [self, generation] { self->rearm(generation); };
  entry_ = detail::Scheduler::shared().add(
      deadline, queue_, [self, generation] { self->fire(generation); }, nullptr, std::move(onDue));
}

// Runs on the thread that found a repeating timer's tick due, before the tick is handed to
// the timer's queue.
void Timer::rearm(uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation != generation_ || state_ != State::Armed) return;
  const double step = std::max(interval_, kMinInterval);
  double next = deadline_ + step;
  const double now = Clock::now();
  // Skips whole steps to stay on the grid: with deadline 10, step 1 and now 13.5, next starts at
  // 11, ceil(2.5) adds 3 and gives 14. The 1e-9 moves an exact hit (now 13) on to 14 as well.
  if (next <= now) next += std::ceil((now - next) / step + 1e-9) * step;
  // If rounding still leaves next no later than now, the grid restarts one step from now.
  if (next <= now) next = now + step;
  scheduleLocked(next);
}

void Timer::unscheduleLocked() {
  if (entry_ != 0) detail::Scheduler::shared().remove(entry_);
  entry_ = 0;
}

// Runs on the timer's queue when a deadline is reached.
void Timer::fire(uint64_t generation) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || state_ != State::Armed) return;
    // A repeating timer's next tick is already armed (rearm).
    if (!repeating_) {
      // This entry has come due; for a repeating timer entry_ already names the next tick and must
      // stay.
      entry_ = 0;
      state_ = State::Idle;
    }
    if (suspended_) {
      // However many ticks are held back, they share this one flag, so resume() delivers a single
      // one.
      missed_ = true;
      return;
    }
    handler = handler_;
  }
  if (handler) handler();
}

// Runs on the timer's queue: a tick held back by suspend().
void Timer::deliver(uint64_t generation) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    // Idle is accepted here, unlike in fire(), because a one-shot has already gone idle when its
    // held-back tick is delivered.
    if (generation != generation_ || state_ == State::Cancelled || suspended_) return;
    handler = handler_;
  }
  if (handler) handler();
}

void Timer::cancel() {
  std::function<void()> onCancel;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Cancelled) return;
    unscheduleLocked();
    state_ = State::Cancelled;
    ++generation_;
    onCancel = std::move(cancelHandler_);
    cancelHandler_ = nullptr;
  }
  if (onCancel) queue_->async(std::move(onCancel));
}

void Timer::suspend() {
  std::lock_guard lock(mutex_);
  suspended_ = true;
}

void Timer::resume() {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (!suspended_) return;
    suspended_ = false;
    if (!missed_ || state_ == State::Cancelled) return;
    missed_ = false;
    generation = generation_;
  }
  queue_->async([self = shared_from_this(), generation] { self->deliver(generation); });
}

void Timer::setCancelHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  if (state_ != State::Cancelled) cancelHandler_ = std::move(handler);
}

bool Timer::isRunning() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Armed;
}

bool Timer::isSuspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

bool Timer::isCancelled() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Cancelled;
}

}  // namespace sys
