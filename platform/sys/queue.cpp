#include "platform/sys/queue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/scheduler.h"

namespace sys {

namespace {

thread_local Queue* t_currentQueue = nullptr;

std::atomic<Queue::TurnPause> g_turnPause{nullptr};

// Work the queues have taken and not run to its end (its function destroyed too), and whether
// they take work at all: the end of the run closes them.
struct QueueWork {
  std::atomic<long long> unfinished{0};
  std::atomic<bool> closed{false};
  std::atomic<bool> endWaits{false};  // the end of the run waits for unfinished work
};

QueueWork& queueWork() {
  static auto* work = new QueueWork;  // used by workers until the process is gone
  return *work;
}

void finishWork() {
  QueueWork& work = queueWork();
  if (work.unfinished.fetch_sub(1) == 1 && work.endWaits.load()) MainLoop::shared().wake();
}

// Counts new work; false, with nothing counted, once the queues are closed. Counted before
// the look at `closed`, so the close either sees the work or the work sees the close.
bool admitWork() {
  QueueWork& work = queueWork();
  work.unfinished.fetch_add(1);
  if (!work.closed.load()) return true;
  finishWork();
  return false;
}

// Worker threads shared by every queue. A worker starts whenever more jobs wait than there
// are idle workers (up to kMaxWorkers); a worker idle for kIdleExit ends.
class WorkerPool {
public:
  static WorkerPool& shared() {
    static auto* pool = new WorkerPool;
    return *pool;
  }

  void submit(std::function<void()> job) {
    bool spawn = false;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (static_cast<int>(jobs_.size()) > idle_ + starting_ && workers_ < kMaxWorkers) {
        ++workers_;
        spawn = true;
      }
    }
    if (spawn) std::thread([this] { work(); }).detach();
    else cv_.notify_one();
  }

  // The first new worker makes the others, so that the caller goes on at once. Jobs
  // submitted meanwhile wait for them rather than making more threads.
  void prepare(int count) {
    int spawn = 0;
    {
      std::lock_guard lock(mutex_);
      spawn = std::max(0, std::min(count, kMaxWorkers) - workers_);
      workers_ += spawn;
      starting_ += spawn;
    }
    if (spawn == 0) return;
    std::thread([this, spawn] {
      for (int i = 1; i < spawn; ++i) std::thread([this] { work(true); }).detach();
      work(true);
    }).detach();
  }

  void waitUntilPrepared() {
    std::unique_lock lock(mutex_);
    prepared_.wait(lock, [this] { return starting_ == 0; });
  }

private:
  static constexpr int kMaxWorkers = 128;
  static constexpr auto kIdleExit = std::chrono::seconds(20);

  void work(bool starting = false) {
    pthread_setname_np(pthread_self(), "qzr-worker");
    std::unique_lock lock(mutex_);
    if (starting && --starting_ == 0) prepared_.notify_all();
    for (;;) {
      while (!jobs_.empty()) {
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
      }
      ++idle_;
      const bool woken = cv_.wait_for(lock, kIdleExit, [this] { return !jobs_.empty(); });
      --idle_;
      // Once the queues are closed an idle worker stays asleep: a thread that ends runs its
      // thread-local destructors, which may use what the end of the process destroys.
      if (!woken && !queueWork().closed.load()) {
        --workers_;
        return;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable prepared_;
  std::deque<std::function<void()>> jobs_;
  int idle_ = 0;
  int workers_ = 0;
  int starting_ = 0;  // prepared workers not made yet
};

struct SyncState {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

void runAndSignal(const std::function<void()>& fn, SyncState& state) {
  fn();
  {
    std::lock_guard lock(state.mutex);
    state.done = true;
  }
  state.cv.notify_all();
}

void waitFor(SyncState& state) {
  std::unique_lock lock(state.mutex);
  state.cv.wait(lock, [&] { return state.done; });
}

}  // namespace

std::shared_ptr<Queue> Queue::create(std::string label) {
  return std::shared_ptr<Queue>(new Queue(Kind::Serial, std::move(label)));
}

std::shared_ptr<Queue> Queue::global() {
  static auto* queue = new std::shared_ptr<Queue>(new Queue(Kind::Concurrent, "global"));
  return *queue;
}

std::shared_ptr<Queue> Queue::main() {
  static auto* queue = new std::shared_ptr<Queue>(new Queue(Kind::Main, "main"));
  return *queue;
}

std::shared_ptr<Queue> Queue::current() {
  if (t_currentQueue) return t_currentQueue->shared_from_this();
  if (MainLoop::isMainThread()) return main();
  return nullptr;
}

bool Queue::isCurrent() const {
  if (kind_ == Kind::Main) return MainLoop::isMainThread() && t_currentQueue == nullptr;
  return t_currentQueue == this;
}

bool Queue::async(std::function<void()> fn) { return async(std::move(fn), Runner()); }

bool Queue::async(std::function<void()> fn, const Runner& runner) {
  if (!fn) return true;
  if (kind_ == Kind::Main) {
    MainLoop::shared().post(std::move(fn));
    return true;
  }
  if (!admitWork()) return false;
  submit(std::move(fn), runner ? &runner : nullptr);
  return true;
}

void Queue::submit(std::function<void()> fn, const Runner* runner) {
  if (kind_ == Kind::Concurrent) {
    Activity::begin();
    WorkerPool::shared().submit([self = shared_from_this(), fn = std::move(fn)]() mutable {
      self->runHere(fn);
      fn = nullptr;
      Activity::end();
      finishWork();
    });
    return;
  }
  if (!pushSerial(std::move(fn))) return;
  if (runner) (*runner)([self = shared_from_this()] { self->drainSerial(kRunnerTurnItems); });
  else WorkerPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
}

void Queue::runHere(const std::function<void()>& fn) {
  Queue* outer = t_currentQueue;
  t_currentQueue = this;
  fn();
  t_currentQueue = outer;
}

bool Queue::pushSerial(std::function<void()> fn) {
  Activity::begin();
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(fn));
  if (scheduled_) return false;
  scheduled_ = true;
  return true;
}

void Queue::setTurnPause(TurnPause pause) { g_turnPause.store(pause, std::memory_order_release); }

void Queue::prepareWorkers(int count) { WorkerPool::shared().prepare(count); }

void Queue::waitForPreparedWorkers() { WorkerPool::shared().waitUntilPrepared(); }

void Queue::drainSerial(std::size_t limit) {
  Queue* outer = t_currentQueue;
  t_currentQueue = this;
  bool handOn = false;
  // An item counts as in flight until the turn has looked for the next one: the last ends only
  // once the queue is idle again (or handed on), so a quiet process has no turn still ending.
  bool ranOne = false;
  for (std::size_t ran = 0;; ++ran) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        scheduled_ = false;
        break;
      }
      if (ran == limit) {
        // The queue stays scheduled: a worker takes the rest.
        handOn = true;
        break;
      }
      fn = std::move(tasks_.front());
      tasks_.pop_front();
    }
    if (ranOne) Activity::end();
    fn();
    fn = nullptr;
    finishWork();
    ranOne = true;
    if (TurnPause pause = g_turnPause.load(std::memory_order_acquire)) pause();
  }
  t_currentQueue = outer;
  if (handOn) WorkerPool::shared().submit([self = shared_from_this()] { self->drainSerial(); });
  if (ranOne) Activity::end();
}

void Queue::sync(const std::function<void()>& fn) {
  if (!fn) return;
  if (isCurrent() || (kind_ == Kind::Main && MainLoop::isMainThread())) {
    fn();
    return;
  }
  auto state = std::make_shared<SyncState>();
  auto run = [&fn, state] { runAndSignal(fn, *state); };
  if (kind_ == Kind::Main) {
    MainLoop::shared().post(std::move(run));
  } else if (admitWork()) {
    submit(std::move(run), nullptr);
  } else {
    runHere(fn);
    return;
  }
  waitFor(*state);
}

bool Queue::waitUntilIdle(double realSeconds) {
  QueueWork& work = queueWork();
  work.endWaits.store(true);
  return MainLoop::shared().pumpUntil([&work] { return work.unfinished.load() == 0; }, realSeconds);
}

bool Queue::closeAll(double realSeconds) {
  queueWork().closed.store(true);
  return waitUntilIdle(realSeconds);
}

long long Queue::unfinished() { return queueWork().unfinished.load(); }

void Queue::after(double seconds, std::function<void()> fn) {
  if (!fn) return;
  if (!(seconds > 0)) {
    async(std::move(fn));
    return;
  }
  detail::Scheduler::shared().add(Clock::now() + seconds, shared_from_this(), std::move(fn));
}

}  // namespace sys
