// sys::SharedInstance<T>: a process-wide instance made on first use (thread-safe), released
// by free() (a later get() makes a new one), replaceable by tests, and freed by
// SharedReset::resetAll(). Declare it with static storage duration, for example as a
// function-local static inside the class's getShareInstance().
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/sys/shared_reset.h"

namespace sys {

template <class T>
class SharedInstance {
public:
  using Factory = std::function<std::shared_ptr<T>()>;

  explicit SharedInstance(Factory factory = [] { return std::make_shared<T>(); }) : factory_(std::move(factory)) {
    SharedReset::add([this] { free(); });
  }
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  std::shared_ptr<T> get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = factory_();
    return instance_;
  }
  // The instance if one exists, without making it.
  std::shared_ptr<T> peek() const {
    std::lock_guard lock(mutex_);
    return instance_;
  }
  void set(std::shared_ptr<T> instance) {
    std::shared_ptr<T> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(instance_, std::move(instance));
  }
  void free() { set(nullptr); }

private:
  mutable std::mutex mutex_;
  Factory factory_;
  std::shared_ptr<T> instance_;
};

}  // namespace sys
