// sys::SharedInstance<T>: the one way to make a process-wide instance (the shared instances
// that getShareInstance, getShareClass, initShareClass and freeShareInstance operate on).
// The instance is made on first use (thread-safe), released only by free() or take() (a
// later get() makes a new one), replaceable by tests (set), and released by
// SharedReset::resetAll() through the named reset hook its constructor adds. Every release
// happens outside the slot: whatever the released instance's destructor asks of the slot
// (peek, get) sees it empty.
//
// Declare it as a function-local static in the accessor, so the reset hook is added on the
// first use and no static initialiser is involved:
//
//   sys::SharedInstance<QZRCSystermConfig>& sharedConfig() {
//     static sys::SharedInstance<QZRCSystermConfig> shared("QZRCSystermConfig");
//     return shared;
//   }
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/sys/shared_reset.h"

namespace sys {

template <class T>
class SharedInstance {
public:
  using Factory = std::function<std::shared_ptr<T>()>;
  using Release = std::function<void(T&)>;

  // `make` makes the instance (under the lock: it must not ask for this instance again);
  // `onReset` runs on an instance the test reset releases (closing a window, a link), never
  // on free().
  explicit SharedInstance(std::string resetKey, Factory make = [] { return std::make_shared<T>(); },
                          Release onReset = {})
      : make_(std::move(make)), onReset_(std::move(onReset)) {
    SharedReset::add(std::move(resetKey), [this] {
      if (auto old = take(); old && onReset_) onReset_(*old);
    });
  }
  // The instance leaves the slot before it is released (when the process ends), so what its
  // release calls finds the slot empty rather than reviving the pointer being destroyed.
  ~SharedInstance() { take(); }
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  std::shared_ptr<T> get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = make_();
    return instance_;
  }
  // The instance if one exists, without making it.
  std::shared_ptr<T> peek() const {
    std::lock_guard lock(mutex_);
    return instance_;
  }
  void set(std::shared_ptr<T> instance) {
    std::shared_ptr<T> old;  // released after the lock
    std::lock_guard lock(mutex_);
    old = std::exchange(instance_, std::move(instance));
  }
  // Releases the instance and hands it to the caller (a free operation that saves or closes
  // it first); none when there was none.
  std::shared_ptr<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(instance_, nullptr);
  }
  void free() { take(); }

private:
  mutable std::mutex mutex_;
  Factory make_;
  Release onReset_;
  std::shared_ptr<T> instance_;
};

// sys::SharedState<T>: a process-wide value that tests reset: the value lives in the
// object, and the named reset hook its constructor adds brings it back to its start
// (assigning a value-initialised T, or through `reset`). Declared, like SharedInstance, as a
// function-local static in the state's accessor.
template <class T>
class SharedState {
public:
  explicit SharedState(std::string resetKey)
    requires std::is_move_assignable_v<T>
      : SharedState(std::move(resetKey), [](T& value) { value = T(); }) {}
  SharedState(std::string resetKey, std::function<void(T&)> reset) : reset_(std::move(reset)) {
    SharedReset::add(std::move(resetKey), [this] { reset_(value_); });
  }
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  T& get() { return value_; }

private:
  std::function<void(T&)> reset_;
  T value_{};
};

}  // namespace sys
