/*
 * Keeps timed work in a map ordered by deadline and hands it over when the clock gets there. On
 * the real clock a detached thread sleeps until the earliest deadline; on the virtual clock
 * advanceVirtual steps from entry to entry. The entry map and the id index change together under
 * mutex_, and entries are dispatched after it is released, so dispatched work can call back into
 * the scheduler. Once closed, entries stay in the table unrun.
 */
#include "platform/sys/scheduler.h"

#include <pthread.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"

namespace sys::detail {

namespace {

constexpr double kMaxWait = 3600.0;  // seconds; the loop re-checks at least this often

// A one-time signal that also wakes the main loop, so a main thread waiting for it keeps
// serving the main queue.
struct Completion {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;

  void signal() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    cv.notify_all();
    // The flag is set before the wake, so a main thread in pumpUntil finds it true when it looks
    // again.
    MainLoop::shared().wake();
  }
  bool isDone() {
    std::lock_guard lock(mutex);
    return done;
  }
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return done; });
  }
};

}  // namespace

Scheduler& Scheduler::shared() {
  static auto* scheduler = new Scheduler;
  return *scheduler;
}

Scheduler::Scheduler() {
  std::thread([this] { realLoop(); }).detach();
}

Scheduler::Id Scheduler::add(double deadline, std::shared_ptr<Queue> target, std::function<void()> fn,
                             const void* owner, std::function<void()> onDue) {
  std::lock_guard lock(mutex_);
  Id id = nextId_++;
  // The id in the key keeps entries with equal deadlines apart and in the order they were added.
  const auto it =
      entries_.emplace(Key{deadline, id}, Entry{std::move(target), std::move(fn), owner, std::move(onDue)}).first;
  deadlines_.emplace(id, deadline);
  // The scheduler thread sleeps until the earliest deadline: only a new earliest one needs
  // it awake. A repeating timer re-arming for its next tick leaves it asleep.
  if (it == entries_.begin()) cv_.notify_all();
  return id;
}

bool Scheduler::remove(Id id) {
  Entry removed;  // destroyed after the lock is released: it may own the last reference to a timer
  std::lock_guard lock(mutex_);
  auto it = deadlines_.find(id);
  if (it == deadlines_.end()) return false;
  auto entry = entries_.find(Key{it->second, id});
  removed = std::move(entry->second);
  entries_.erase(entry);
  deadlines_.erase(it);
  return true;
}

std::size_t Scheduler::removeOwned(const void* owner) {
  // Null marks untagged entries, which would otherwise all match.
  if (!owner) return 0;
  std::vector<Entry> removed;  // released outside the lock
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner == owner) {
      deadlines_.erase(it->first.second);
      removed.push_back(std::move(it->second));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return removed.size();
}

std::optional<double> Scheduler::nextDeadline() const {
  std::lock_guard lock(mutex_);
  if (closed_ || entries_.empty()) return std::nullopt;
  return entries_.begin()->first.first;
}

std::size_t Scheduler::pendingCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// Called without mutex_ held, because onDue may add an entry and fn may run right here.
void Scheduler::dispatch(Entry& entry, bool waitForIt) {
  if (entry.onDue) entry.onDue();
  const bool toMain = !entry.target || entry.target->isMain();
  if (toMain) {
    if (waitForIt && MainLoop::isMainThread()) entry.fn();
    else MainLoop::shared().post(std::move(entry.fn));
    return;
  }
  // Waiting on the queue this code runs on would never end, so there the work is just queued.
  if (!waitForIt || entry.target->isCurrent()) {
    entry.target->async(std::move(entry.fn));
    return;
  }
  auto completion = std::make_shared<Completion>();
  const bool taken = entry.target->async([fn = std::move(entry.fn), completion] {
    fn();
    completion->signal();
  });
  if (!taken) return;  // the queues are closed
  // The main thread pumps while it waits, since the work may itself sync to the main queue.
  if (MainLoop::isMainThread()) MainLoop::shared().pumpUntil([&] { return completion->isDone(); });
  else completion->wait();
}

void Scheduler::dispatchDue() {
  std::vector<Entry> due;
  {
    std::lock_guard lock(mutex_);
    const double now = Clock::now();
    while (!closed_ && !entries_.empty() && entries_.begin()->first.first <= now) {
      auto it = entries_.begin();
      deadlines_.erase(it->first.second);
      due.push_back(std::move(it->second));
      entries_.erase(it);
    }
  }
  for (auto& entry : due) dispatch(entry, false);
}

void Scheduler::advanceVirtual(double time) {
  const bool onMain = MainLoop::isMainThread();
  for (;;) {
    // One entry per round, because running it may add another that is due before `time`: a
    // one-second repeating timer advanced from 0 to 3 runs at 1, 2 and 3.
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      if (closed_ || !Clock::isVirtual()) return;
      if (entries_.empty() || entries_.begin()->first.first > time) break;
      auto it = entries_.begin();
      // An overdue entry runs at the present time; the clock is not moved back for it.
      if (it->first.first > Clock::now()) setVirtualNow(it->first.first);
      deadlines_.erase(it->first.second);
      entry = std::move(it->second);
      entries_.erase(it);
    }
    dispatch(entry, true);
    if (onMain) MainLoop::shared().runPosted();
  }
  {
    std::lock_guard lock(mutex_);
    if (Clock::isVirtual() && Clock::now() < time) setVirtualNow(time);
  }
  if (onMain) MainLoop::shared().runPosted();
}

void Scheduler::switchClock(const std::function<double(double)>& change) {
  std::lock_guard lock(mutex_);
  const double oldNow = Clock::now();
  // With the old now at 100 and the new one at 0, the shift is -100 and a deadline of 105 becomes
  // 5, still five seconds away.
  const double shift = change(oldNow) - oldNow;
  std::map<Key, Entry> shifted;
  for (auto& [key, entry] : entries_) {
    shifted.emplace(Key{key.first + shift, key.second}, std::move(entry));
    deadlines_[key.second] = key.first + shift;
  }
  entries_ = std::move(shifted);
  // The scheduler thread may be sleeping for a delay measured on the old clock.
  cv_.notify_all();
}

void Scheduler::clear() {
  std::map<Key, Entry> dropped;  // released outside the lock
  {
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
    deadlines_.clear();
  }
}

void Scheduler::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

void Scheduler::realLoop() {
  // Named so that a profile or /proc tells its wake-ups from the others'.
  pthread_setname_np(pthread_self(), "qzr-timer");
  std::unique_lock lock(mutex_);
  for (;;) {
    // Once closed the thread sleeps on here, and in virtual mode it leaves the entries to the code
    // that moves the clock.
    if (closed_ || Clock::isVirtual() || entries_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto it = entries_.begin();
    const double wait = it->first.first - Clock::now();
    // After a wake-up the loop starts over, since an earlier entry or another clock may have come
    // in meanwhile.
    if (wait > 0) {
      cv_.wait_for(lock, std::chrono::duration<double>(std::min(wait, kMaxWait)));
      continue;
    }
    deadlines_.erase(it->first.second);
    Entry entry = std::move(it->second);
    entries_.erase(it);
    lock.unlock();
    dispatch(entry, false);
    // Releases the callbacks before the lock is taken again, as destroying them may run code that
    // needs mutex_.
    entry = Entry{};
    lock.lock();
  }
}

}  // namespace sys::detail
