// sys::Timer: a one-shot or repeating timer whose handler runs on a queue (or on the main
// loop when the queue is null or Queue::main()). Deadlines read sys::Clock, so on the
// virtual clock a timer fires when the clock is advanced past its deadline. A repeating
// timer keeps its grid (start + n * interval) and skips ticks it fell behind on.
//
// While started, a timer is kept alive by its schedule (a handler may own what it needs
// until it fires); a one-shot timer is released after firing, a repeating one by cancel().
// suspend() holds back ticks; ticks that fell due meanwhile are delivered once on resume().
// cancel() is final: no tick runs after it returns (unless one is running at that moment on
// another thread), and the cancel handler then runs once on the timer's queue.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace sys {

class Queue;

class Timer : public std::enable_shared_from_this<Timer> {
public:
  // `interval` in seconds; `leeway` is how late a tick may be (kept for the caller; ticks
  // are delivered at their deadline).
  static std::shared_ptr<Timer> create(std::shared_ptr<Queue> queue, double interval, bool repeating,
                                       std::function<void()> handler, double leeway = 0);
  // A started one-shot timer on `queue` (null: main loop) firing after `delay`.
  static std::shared_ptr<Timer> once(std::shared_ptr<Queue> queue, double delay, std::function<void()> handler);
  // A started repeating timer on `queue` (null: main loop).
  static std::shared_ptr<Timer> every(std::shared_ptr<Queue> queue, double interval, std::function<void()> handler,
                                      double leeway = 0);

  // Arms the timer: first tick after `interval`, or after `firstDelay` when given. Starting a
  // started timer re-arms it from now. No effect once cancelled.
  void start();
  void start(double firstDelay);
  void cancel();
  void suspend();
  void resume();
  // Runs once on the timer's queue after cancel().
  void setCancelHandler(std::function<void()> handler);

  bool isRunning() const;  // started, not cancelled, not finished (suspended counts)
  bool isSuspended() const;
  bool isCancelled() const;
  double interval() const { return interval_; }
  double leeway() const { return leeway_; }
  bool repeats() const { return repeating_; }

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

private:
  Timer(std::shared_ptr<Queue> queue, double interval, bool repeating, std::function<void()> handler, double leeway);
  void scheduleLocked(double deadline);
  void unscheduleLocked();
  void rearm(uint64_t generation);
  void fire(uint64_t generation);
  void deliver(uint64_t generation);

  enum class State { Idle, Armed, Cancelled };

  const std::shared_ptr<Queue> queue_;
  const double interval_;
  const double leeway_;
  const bool repeating_;
  mutable std::mutex mutex_;
  std::function<void()> handler_;
  std::function<void()> cancelHandler_;
  State state_ = State::Idle;
  bool suspended_ = false;
  bool missed_ = false;
  uint64_t generation_ = 0;  // bumps on each start, so ticks of an earlier arming are dropped
  uint64_t entry_ = 0;       // scheduler entry of the next tick, 0 when none
  double deadline_ = 0;
};

}  // namespace sys
