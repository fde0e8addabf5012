/*
 * Counts unfinished work items and releases callbacks and blocked threads when the count returns
 * to zero. Copies of a Group share one State, whose mutex guards the count and the waiting
 * callbacks. Callbacks are posted to their queues after that mutex is released.
 */
#include "platform/sys/group.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/sys/queue.h"

namespace sys {

struct Group::State {
  std::mutex mutex;
  std::condition_variable cv;
  long count = 0;
  std::vector<std::pair<std::shared_ptr<Queue>, std::function<void()>>> waiters;
};

Group::Group() : state_(std::make_shared<State>()) {}

void Group::enter() {
  std::lock_guard lock(state_->mutex);
  ++state_->count;
}

void Group::leave() {
  std::vector<std::pair<std::shared_ptr<Queue>, std::function<void()>>> ready;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count == 0) return;  // unbalanced leave: ignored
    if (--state_->count > 0) return;
    // Emptying the list under the lock makes each callback run once, even if the group fills and
    // empties again.
    ready.swap(state_->waiters);
  }
  state_->cv.notify_all();
  for (auto& [queue, fn] : ready) queue->async(std::move(fn));
}

void Group::async(const std::shared_ptr<Queue>& queue, std::function<void()> fn) {
  // Entering before posting lets a notify or wait that follows see the item before the queue has
  // started it. The captured copy keeps the state alive until leave.
  enter();
  queue->async([group = *this, fn = std::move(fn)]() mutable {
    fn();
    group.leave();
  });
}

void Group::notify(std::shared_ptr<Queue> queue, std::function<void()> fn) {
  if (!queue) queue = Queue::main();
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count > 0) {
      state_->waiters.emplace_back(std::move(queue), std::move(fn));
      return;
    }
  }
  queue->async(std::move(fn));
}

bool Group::wait(double timeoutSeconds) const {
  std::unique_lock lock(state_->mutex);
  auto empty = [this] { return state_->count == 0; };
  if (timeoutSeconds < 0) {
    state_->cv.wait(lock, empty);
    return true;
  }
  return state_->cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), empty);
}

}  // namespace sys
