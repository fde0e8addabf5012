// sys::MainLoop: the main thread's run loop. Work posted from any thread runs on the main
// thread in call order; delayed work and main-loop timers read sys::Clock. The loop can be
// pumped from inside itself (runFor, runUntil), as blocking waits on the main thread need;
// nested pumping still delivers timers and work that queues send to the main thread with
// Queue::main()->sync.
//
// On the virtual clock a pump moves time itself, so a wait "for 1.01 s" or "until answered,
// at most 30 s" ends deterministically: once the main loop has nothing to run and nothing is
// in flight elsewhere (sys::Activity: queue work, socket completions, bytes waiting for an
// armed read; work busy for more than 5 s of real time counts as blocked), the clock jumps
// to the next deadline within the wait, firing what is due. A wait whose time-out passes
// moves the clock to its end. Waiting pumps sleep until work is posted or tracked work ends.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace sys {

// An outside event source that a runner installs in place of the main loop's plain wait
// (the desktop window waits on its own event queue, so input and painting go on during
// nested waits). wait() returns when woken or once `seconds` of real time have passed;
// wake() comes from any thread and makes the wait in progress, or the next one, return.
class MainLoopWaiter {
public:
  virtual ~MainLoopWaiter() = default;
  virtual void wait(double seconds) = 0;
  virtual void wake() = 0;
};

class MainLoop {
public:
  static MainLoop& shared();
  // True on the thread that started the process.
  static bool isMainThread();

  // Runs `fn` on the main thread, on a later pass (never inside this call).
  void post(std::function<void()> fn);
  // Runs `fn` on the main thread once `seconds` have passed on sys::Clock.
  void postAfter(double seconds, std::function<void()> fn);
  // The same, tagged with `owner` so cancelDelayed(owner) can withdraw it before it runs
  // ("cancel pending performs to this target").
  void postAfter(double seconds, std::function<void()> fn, const void* owner);
  // Withdraws every delayed post tagged with `owner` that has not started; answers how many.
  std::size_t cancelDelayed(const void* owner);

  // Runs until stop() (a stop() made before run() makes it return at once).
  void run();
  void stop();
  // While set, runFor and runUntil return after their next pass (a run that is being ended
  // leaves the waits it is nested in); run() is not affected.
  void setWaitsInterrupted(bool interrupted);
  bool waitsInterrupted() const { return waitsInterrupted_.load(); }
  // Pumps for `seconds`.
  void runFor(double seconds);
  // Pumps until done() answers true (checked after each pass) or `timeoutSeconds` have
  // passed (negative: no limit). Answers done()'s last answer. On the real clock a pass
  // follows a post, a wake or the end of tracked work (sys::Activity); an idle wait does not
  // wake otherwise, so done() must turn true through one of them.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
  // Runs everything due now: delayed work whose time has come, then posted work (including
  // work posted meanwhile) until none is left. Answers how many tasks ran. For tests.
  std::size_t drain();

  std::size_t pendingCount() const;

  // Installs the waiter every waiting pass on the main thread uses (run, runFor, runUntil
  // and the real-time pumps), bounded by the next timer's deadline; nullptr puts back the
  // plain wait. Posts and wake() wake it.
  void setWaiter(std::shared_ptr<MainLoopWaiter> waiter);

  // Pumps in real time without moving a virtual clock, as drain() does, until done()
  // answers true (re-checked whenever work is posted or tracked work ends) or `realSeconds`
  // have passed (negative: no limit). Answers done()'s last answer. For tests that wait for
  // other threads, and for the end of the run (sys::endRun).
  bool pumpUntil(const std::function<bool()>& done, double realSeconds);
  // Pumps in real time until the main loop has nothing to run and nothing is in flight
  // (sys::Activity::isQuiet): whatever other threads were about to do has happened. False
  // when still busy after `realSeconds`.
  bool pumpUntilQuiet(double realSeconds = 10);

  // Runtime internals: wake a waiting pump; pump posted work in real time until done()
  // without moving a virtual clock or handing out due work; run posted work until none is
  // left; drop posted work.
  void wake();
  void pumpUntil(const std::function<bool()>& done);
  std::size_t runPosted();
  void clear();

private:
  MainLoop() = default;
  std::size_t runPass();
  bool pump(const std::function<bool()>& done, double realSeconds, bool dispatchDue);
  // Waits up to `seconds` of real time for a post or wake; true when one came. With
  // `activityWakes` the end of tracked work (sys::Activity) wakes it too, which a pump whose
  // condition may turn true off the main loop needs and run() on the real clock does not.
  bool waitForWork(double seconds, bool activityWakes = true);
  bool waitWithWaiter(MainLoopWaiter& waiter, double seconds, bool activityWakes);
  std::shared_ptr<MainLoopWaiter> currentWaiter() const;
  // Waits up to `limit` seconds of real time until nothing is in flight or work is posted.
  enum class QuietWait { Quiet, Posted, StillBusy };
  QuietWait waitForQuiet(double limit);
  bool stepVirtual(double end, const std::function<bool()>& done);

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  uint64_t wakeCount_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> waitsInterrupted_{false};
  std::shared_ptr<MainLoopWaiter> waiter_;
};

}  // namespace sys
