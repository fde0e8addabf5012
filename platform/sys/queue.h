// sys::Queue: labelled dispatch queues. A serial queue runs its work one item at a time in
// submission order; the global queue runs work concurrently; Queue::main() is the main loop
// seen as a queue. Work runs on a shared pool of worker threads that grows when every worker
// is busy (so work that blocks, for instance in a sync to the main loop, never starves other
// queues) and shrinks when workers stay idle. A queue with pending work stays alive until
// the work has run. Each item counts as sys::Activity from submission until it has run.
// The end of the run (sys::endRun) waits until the queues have run their work, then closes
// them: work handed to a queue afterwards is dropped unrun.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sys {

class Queue : public std::enable_shared_from_this<Queue> {
public:
  enum class Kind { Serial, Concurrent, Main };

  static std::shared_ptr<Queue> create(std::string label);
  // The process's concurrent queue for background work.
  static std::shared_ptr<Queue> global();
  // The main loop as a queue: async posts to it, sync runs on the main thread.
  static std::shared_ptr<Queue> main();
  // The queue running the calling code: a queue's worker, or the main queue on the main
  // thread outside queue work; nullptr on other threads.
  static std::shared_ptr<Queue> current();

  const std::string& label() const { return label_; }
  Kind kind() const { return kind_; }
  bool isMain() const { return kind_ == Kind::Main; }
  // True when the calling code runs on this queue.
  bool isCurrent() const;

  // Answers false, dropping `fn` unrun, once the queues are closed (the main queue always
  // takes work: it runs only while the main loop is pumped).
  bool async(std::function<void()> fn);
  // Runs a queue's turn (a function to call once) on a thread of the caller's choosing.
  using Runner = std::function<void(std::function<void()>)>;
  // As async, but when a serial queue is idle its turn (this work and what is queued behind
  // it meanwhile, at most kRunnerTurnItems of them; the rest goes on on a worker) is handed to
  // `runner` instead of a worker: a caller on a thread that runs handed work right after its
  // own (a network thread) saves the queue a thread change. The queue stays serial either
  // way. Other kinds of queue ignore the runner.
  bool async(std::function<void()> fn, const Runner& runner);
  static constexpr std::size_t kRunnerTurnItems = 16;
  // Runs `fn` on the queue and waits for it. Called from the queue itself (or for the main
  // queue, from the main thread) it runs at once, instead of waiting for itself forever.
  // A main loop pumping in runUntil/runFor serves syncs to the main queue. Once the queues
  // are closed it runs at once on the calling thread, as the queue's (nothing else runs on a
  // closed queue).
  void sync(const std::function<void()>& fn);
  // Runs `fn` on the queue once `seconds` have passed on sys::Clock.
  void after(double seconds, std::function<void()> fn);

  // Makes workers until at least `count` exist (idle ones leave after a while as usual).
  // Making a thread waits while another thread is opening a shared library, so a program
  // that opens libraries on workers early makes the workers its start needs first. The call
  // returns at once: one new worker makes the others (each costs the maker about half a
  // millisecond), and jobs submitted meanwhile wait for them instead of making more.
  static void prepareWorkers(int count);
  // Waits until the prepared workers exist. sys::LoadedLibraries opens a library only then.
  static void waitForPreparedWorkers();

  // The end of the run (sys::endRun), on the main thread. Serves the main loop (without
  // moving a virtual clock) until no work handed to a queue waits or runs; false when some
  // still does after `realSeconds`.
  static bool waitUntilIdle(double realSeconds);
  // Closes every queue for good: work handed to one afterwards is dropped, a sync runs on
  // its caller, and idle workers stay asleep. Then waits, as waitUntilIdle, for the work
  // handed over before.
  static bool closeAll(double realSeconds);
  // Items handed to queues (not the main queue) that have not run to their end.
  static long long unfinished();

  // Called on every serial queue's turn after each item has run and before the turn looks for
  // the next one, on the turn's thread (nullptr, the default: nothing is called). Process-wide;
  // for tests that look at what the process reports at that point of a turn.
  using TurnPause = void (*)();
  static void setTurnPause(TurnPause pause);

  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

private:
  Queue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}
  // Runs queued work until none is left, or until `limit` items have run: then the rest is
  // handed to a worker.
  void drainSerial(std::size_t limit = SIZE_MAX);
  // Queues a serial queue's work; true when the queue was idle, so its turn must be started.
  bool pushSerial(std::function<void()> fn);
  // Hands over work the queues have taken (counted as unfinished until it has run).
  void submit(std::function<void()> fn, const Runner* runner);
  // Runs `fn` on the calling thread as this queue's work.
  void runHere(const std::function<void()>& fn);

  const Kind kind_;
  const std::string label_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool scheduled_ = false;
};

}  // namespace sys
