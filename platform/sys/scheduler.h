// sys::detail::Scheduler: the one table of timed work (delayed posts, queue `after`,
// timers), ordered by deadline on sys::Clock. On the real clock a scheduler thread hands due
// work to its queue; on the virtual clock Clock::advance does, in order. Internal to the
// runtime: use MainLoop::postAfter, Queue::after and Timer.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace sys {
class Queue;
}

namespace sys::detail {

class Scheduler {
public:
  using Id = uint64_t;

  static Scheduler& shared();

  // Runs `fn` on `target` (the main queue when null) once the clock reaches `deadline`.
  // `owner` tags the entry for removeOwned (null: untagged). `onDue`, when given, runs on
  // the thread that finds the entry due (the scheduler thread, or the one moving the virtual
  // clock) just before `fn` is handed on: a repeating timer arms its next tick there, so
  // the scheduler thread knows of it before it sleeps again instead of being woken for it.
  Id add(double deadline, std::shared_ptr<Queue> target, std::function<void()> fn, const void* owner = nullptr,
         std::function<void()> onDue = {});
  // False when the entry has already been handed to its queue (or never existed).
  bool remove(Id id);
  // Removes every pending entry tagged with `owner`; answers how many.
  std::size_t removeOwned(const void* owner);
  std::optional<double> nextDeadline() const;
  std::size_t pendingCount() const;

  // Hands every entry due at or before the clock's time to its queue (without waiting).
  void dispatchDue();
  // Virtual clock: steps the clock through every deadline up to `time`, running each entry
  // to completion (see Clock::advance).
  void advanceVirtual(double time);
  // Changes the clock mode under the scheduler's lock and shifts pending deadlines so that
  // they keep their remaining delays. `change` returns the new "now".
  void switchClock(const std::function<double(double oldNow)>& change);
  void clear();
  // The end of the run: no entry is handed out any more, whatever the clock does (entries
  // added later are kept unrun as well).
  void close();

private:
  struct Entry {
    std::shared_ptr<Queue> target;
    std::function<void()> fn;
    const void* owner = nullptr;
    std::function<void()> onDue;
  };
  using Key = std::pair<double, Id>;

  Scheduler();
  void realLoop();
  static void dispatch(Entry& entry, bool waitForIt);

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::map<Key, Entry> entries_;
  std::unordered_map<Id, double> deadlines_;
  Id nextId_ = 1;
  bool closed_ = false;
};

// Used by the scheduler to move the virtual clock.
void setVirtualNow(double time);

}  // namespace sys::detail
