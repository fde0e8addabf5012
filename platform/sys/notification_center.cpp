/*
 * Keeps named lists of observers and calls their handlers synchronously when a notification of
 * that name is posted. Registration returns a token whose reset first takes the observer off the
 * list, then marks it dead and waits for calls on other threads. Delivery copies the list under
 * the core's mutex and calls with no lock held, so handlers may post, register or drop tokens.
 * Each observer has its own mutex guarding its alive flag and the threads now inside its handler.
 */
#include "platform/sys/notification_center.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace sys {

namespace detail {

struct Observer {
  std::string name;
  NotificationCenter::Handler handler;
  std::mutex mutex;
  std::condition_variable cv;
  bool alive = true;
  std::vector<std::thread::id> callers;  // threads inside the handler right now

  // Stops further calls; waits for calls running on other threads. A call running on this
  // thread (the handler dropping its own token) carries on, so the handler is kept for it.
  void deactivate() {
    // Outlives the lock because it is declared first: destroying the handler destroys its
    // captures, whose destructors may come back to this observer.
    NotificationCenter::Handler released;
    std::unique_lock lock(mutex);
    alive = false;
    const auto self = std::this_thread::get_id();
    // With callers {A, B} and A dropping the token, this waits until B has left; callers is then
    // {A}, not empty, so the handler A is still running stays in place. With no callers the test
    // holds at once.
    cv.wait(lock, [&] { return std::all_of(callers.begin(), callers.end(), [&](auto id) { return id == self; }); });
    if (callers.empty()) released.swap(handler);
    lock.unlock();
  }
};

struct NotificationCore {
  mutable std::mutex mutex;
  std::map<std::string, std::vector<std::shared_ptr<Observer>>, std::less<>> observers;

  void unlink(const std::shared_ptr<Observer>& observer) {
    std::lock_guard lock(mutex);
    auto it = observers.find(observer->name);
    if (it == observers.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
    if (list.empty()) observers.erase(it);
  }
};

}  // namespace detail

namespace {

// Marks the calling thread as inside an observer's handler for the guard's lifetime.
class CallScope {
public:
  explicit CallScope(detail::Observer& observer) : observer_(observer) {}
  // Checking alive and adding the caller happen under one lock, so deactivate() either sees this
  // call and waits for it, or this sees the observer dead and skips it.
  bool enter() {
    std::lock_guard lock(observer_.mutex);
    if (!observer_.alive) return false;
    observer_.callers.push_back(std::this_thread::get_id());
    entered_ = true;
    return true;
  }
  ~CallScope() {
    if (!entered_) return;
    {
      std::lock_guard lock(observer_.mutex);
      auto& callers = observer_.callers;
      // A handler that posts its own name is listed once for each nested call; only one entry goes
      // here, so the outer call still counts.
      callers.erase(std::find(callers.begin(), callers.end(), std::this_thread::get_id()));
    }
    observer_.cv.notify_all();
  }

private:
  detail::Observer& observer_;
  bool entered_ = false;
};

}  // namespace

const Value& Notification::userInfo() const {
  static const Value none;
  return info ? *info : none;
}

ObserverToken::ObserverToken(std::weak_ptr<detail::NotificationCore> core, std::shared_ptr<detail::Observer> observer)
    : core_(std::move(core)), observer_(std::move(observer)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    reset();
    core_ = std::move(other.core_);
    observer_ = std::move(other.observer_);
  }
  return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
  // Emptied before anything else runs, so a second reset reached from the handler's destruction
  // finds nothing to do.
  auto observer = std::move(observer_);
  observer_.reset();
  if (!observer) return;
  // The core is held weakly, so a token may outlive its center; then there is no list to leave and
  // only the deactivation remains.
  if (auto core = core_.lock()) core->unlink(observer);
  core_.reset();
  observer->deactivate();
}

bool ObserverToken::isActive() const {
  if (!observer_) return false;
  std::lock_guard lock(observer_->mutex);
  return observer_->alive;
}

NotificationCenter::NotificationCenter() : core_(std::make_shared<detail::NotificationCore>()) {}

NotificationCenter& NotificationCenter::shared() {
  static auto* center = new NotificationCenter;
  return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, Handler handler) {
  auto observer = std::make_shared<detail::Observer>();
  observer->name = std::move(name);
  observer->handler = std::move(handler);
  {
    std::lock_guard lock(core_->mutex);
    core_->observers[observer->name].push_back(observer);
  }
  return ObserverToken(core_, observer);
}

void NotificationCenter::post(std::string_view name) { deliver(Notification{std::string(name), Param(), nullptr}); }

void NotificationCenter::post(std::string_view name, Param object) {
  deliver(Notification{std::string(name), std::move(object), nullptr});
}

void NotificationCenter::post(std::string_view name, Param object, const Value& userInfo) {
  deliver(Notification{std::string(name), std::move(object), std::make_shared<const Value>(userInfo)});
}

void NotificationCenter::deliver(const Notification& notification) {
  std::vector<std::shared_ptr<detail::Observer>> observers;
  {
    std::lock_guard lock(core_->mutex);
    auto it = core_->observers.find(notification.name);
    if (it == core_->observers.end()) return;
    // Observers added during this post are not called by it; those removed are still in the copy
    // but are refused by enter().
    observers = it->second;
  }
  for (const auto& observer : observers) {
    CallScope scope(*observer);
    if (!scope.enter()) continue;
    if (observer->handler) observer->handler(notification);
  }
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->observers.find(name);
  return it == core_->observers.end() ? 0 : it->second.size();
}

void NotificationCenter::removeAll() {
  std::map<std::string, std::vector<std::shared_ptr<detail::Observer>>, std::less<>> dropped;
  {
    std::lock_guard lock(core_->mutex);
    dropped.swap(core_->observers);
  }
  // Runs after the core's mutex is released, since deactivate() may wait for a handler that itself
  // needs that mutex.
  for (auto& [name, list] : dropped)
    for (auto& observer : list) observer->deactivate();
}

}  // namespace sys
