// sys::Group: tracks a set of work items (like a dispatch group). notify() runs a callback
// on a queue once every entered item has left; wait() blocks the caller (real time).
#pragma once
#include <functional>
#include <memory>

namespace sys {

class Queue;

class Group {
public:
  Group();
  void enter();
  void leave();
  // Runs `fn` on `queue` as an item of the group.
  void async(const std::shared_ptr<Queue>& queue, std::function<void()> fn);
  // Runs `fn` on `queue` (null: main loop) when the group is empty (at once if it is now).
  void notify(std::shared_ptr<Queue> queue, std::function<void()> fn);
  // Waits until the group is empty or `timeoutSeconds` of real time passed (negative: no
  // limit); true when empty.
  bool wait(double timeoutSeconds = -1) const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace sys
