// sys::Activity: work in flight off the main loop that may still reach it: queue items,
// socket completions, other threads' event loops. Before a pump moves the virtual clock it
// waits until nothing is in flight, so a time jump never overtakes an answer on its way.
//
// Work counts from begin() until end(). Work that starts more work begins the follow-up
// before it ends itself, so the count never drops to zero while a chain is still running.
// What no counter sees (bytes waiting in a socket, or still carried by the kernel to one,
// that an armed read will take) is reported by probes that the layers owning such state add.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace sys {

class Activity {
public:
  static void begin();
  static void end();

  // Begins on construction and ends on destruction (a moved-from hold does nothing), so
  // work that is dropped unrun still ends. Moveable, for handlers of event loops.
  class Hold {
  public:
    Hold() : held_(true) { begin(); }
    Hold(Hold&& other) noexcept : held_(other.held_) { other.held_ = false; }
    Hold& operator=(Hold&&) = delete;
    Hold(const Hold&) = delete;
    ~Hold() {
      if (held_) end();
    }

  private:
    bool held_;
  };

  // A probe answers 0 when its source is quiet; otherwise the real time in seconds after
  // which to ask again at the latest (it need not announce the change). Probes run on the
  // thread that asks, under a lock of their own: keep them short and non-blocking.
  using Probe = std::function<double()>;
  static void addProbe(Probe probe);

  // True when nothing is in flight and every probe is quiet. When not, *recheck (if given)
  // gets the longest real wait before asking again.
  static bool isQuiet(double* recheck = nullptr);
  // Counts end() calls; a waiter compares it to see whether any work finished meanwhile.
  static uint64_t ends();
  // What keeps the process from being quiet, for a failure's message: the counted work in
  // flight and whether a probe still reports its source busy.
  static std::string describe();
  // Waits on the calling thread (not the main loop: it does not pump) until done() answers
  // true, re-checking whenever tracked work ends; false after `seconds` of real time.
  static bool waitUntil(const std::function<bool()>& done, double seconds);
  // Waits until isQuiet(); false after `seconds` of real time.
  static bool waitUntilQuiet(double seconds);

  // Runtime internals: the main loop counts itself as a waiter while it blocks, so the end
  // of any work wakes it.
  static void addMainLoopWaiter();
  static void removeMainLoopWaiter();
};

}  // namespace sys
