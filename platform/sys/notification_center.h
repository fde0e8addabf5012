// sys::NotificationCenter: named notifications carrying an object (sys::Param) and user info
// (sys::Value). post() delivers synchronously on the posting thread, to the observers of the
// name in registration order; a post made inside a handler is delivered at once. An observer
// lives as long as its ObserverToken: once the token is gone the handler is never called
// again (destroying a token waits for a call running on another thread to finish).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/param.h"
#include "platform/sys/value.h"

namespace sys {

struct Notification {
  std::string name;
  Param object;
  std::shared_ptr<const Value> info;  // null when the post carried none

  // The user info (a null Value when none).
  const Value& userInfo() const;
};

namespace detail {
struct NotificationCore;
struct Observer;
}  // namespace detail

// Removes its observer when destroyed or reset. Move-only.
class [[nodiscard]] ObserverToken {
public:
  ObserverToken() = default;
  ObserverToken(ObserverToken&& other) noexcept = default;
  ObserverToken& operator=(ObserverToken&& other) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken();

  void reset();
  bool isActive() const;

private:
  friend class NotificationCenter;
  ObserverToken(std::weak_ptr<detail::NotificationCore> core, std::shared_ptr<detail::Observer> observer);
  std::weak_ptr<detail::NotificationCore> core_;
  std::shared_ptr<detail::Observer> observer_;
};

class NotificationCenter {
public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  static NotificationCenter& shared();

  [[nodiscard]] ObserverToken addObserver(std::string name, Handler handler);
  void post(std::string_view name);
  void post(std::string_view name, Param object);
  void post(std::string_view name, Param object, const Value& userInfo);
  // Observers currently registered for `name`.
  std::size_t observerCount(std::string_view name) const;
  // Drops every observer (their tokens become inactive).
  void removeAll();

private:
  void deliver(const Notification& notification);
  std::shared_ptr<detail::NotificationCore> core_;
};

}  // namespace sys
