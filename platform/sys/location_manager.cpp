/*
 * Keeps one process-wide device state behind a mutex and turns requests and deliveries into
 * delegate callbacks posted to the main loop. Requests copy what they need under the lock, release
 * it and then post. The posted task finds the manager and its delegate again through weak
 * pointers, so a callback is dropped when either is gone by then. A manager's own fields are not
 * covered by the device mutex.
 */
#include "platform/sys/location_manager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"

namespace sys {
namespace {

struct Device {
  std::mutex mutex;
  LocationAuthorization status = LocationAuthorization::NotDetermined;
  LocationAuthorization answer = LocationAuthorization::AuthorizedAlways;
  std::optional<Location> position;
  std::vector<std::weak_ptr<LocationManager>> managers;
};

Device& device() {
  static SharedState<Device> d("sys::LocationManager", [](Device&) { LocationManager::reset(); });
  return d.get();
}

bool denied(LocationAuthorization s) {
  return s == LocationAuthorization::Denied || s == LocationAuthorization::Restricted;
}

// Strong references let callers walk the managers after the mutex is released. lock() is still
// tested after the purge, because a last owner can let go in between.
std::vector<std::shared_ptr<LocationManager>> liveManagers() {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  std::vector<std::shared_ptr<LocationManager>> out;
  std::erase_if(d.managers, [](const auto& w) { return w.expired(); });
  for (const auto& w : d.managers)
    if (auto m = w.lock()) out.push_back(std::move(m));
  return out;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<LocationManager> m(new LocationManager());
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.managers.push_back(m);
  return m;
}

LocationManager::~LocationManager() = default;

void LocationManager::post(std::function<void(LocationManager&, LocationManagerDelegate&)> fn) {
  std::weak_ptr<LocationManager> self = std::static_pointer_cast<LocationManager>(shared_from_this());
  MainLoop::shared().post([self, fn = std::move(fn)] {
    auto m = self.lock();
    if (!m) return;
    if (auto d = m->delegate_.lock()) fn(*m, *d);
  });
}

void LocationManager::requestAlwaysAuthorization() {
  LocationAuthorization now;
  {
    auto& d = device();
    std::lock_guard lock(d.mutex);
    // With the starting values, the first request turns NotDetermined into AuthorizedAlways and
    // posts one callback; a second request returns here without one.
    if (d.status != LocationAuthorization::NotDetermined) return;
    d.status = d.answer;
    now = d.status;
  }
  post([now](LocationManager& m, LocationManagerDelegate& del) {
    del.locationManager_didChangeAuthorizationStatus(m, now);
  });
}

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  LocationAuthorization status;
  std::optional<Location> position;
  {
    auto& d = device();
    std::lock_guard lock(d.mutex);
    status = d.status;
    position = d.position;
  }
  // Denial wins over a known position. NotDetermined does not count as denied, so a known position
  // is reported even before authorisation has been asked for.
  if (denied(status)) {
    post([](LocationManager& m, LocationManagerDelegate& del) {
      del.locationManager_didFailWithError(m, kLocationErrorDenied);
    });
  } else if (position) {
    fix(*position);
  }
}

void LocationManager::stopUpdatingLocation() { updating_ = false; }

void LocationManager::fix(const Location& location) {
  post([location](LocationManager& m, LocationManagerDelegate& del) {
    // Tested when the task runs: a stop made after posting drops the fix and leaves last_ as it
    // was. Of two fixes A and B, the first reports no old location and the second reports A.
    if (!m.updating_) return;
    auto old = m.last_;
    m.last_ = location;
    del.locationManager_didUpdateToLocation(m, location, old);
  });
}

LocationAuthorization LocationManager::authorizationStatus() {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  return d.status;
}

void LocationManager::setAuthorizationStatus(LocationAuthorization status) {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.status = status;
}

void LocationManager::setAuthorizationAnswer(LocationAuthorization answer) {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.answer = answer;
}

// Only stores the position for later startUpdatingLocation() calls; managers already updating hear
// of a move through deliverFix(), which in turn leaves this stored position alone.
void LocationManager::setDevicePosition(std::optional<Location> position) {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.position = position;
}

void LocationManager::deliverFix(const Location& location) {
  for (auto& m : liveManagers())
    if (m->updating_) m->fix(location);
}

void LocationManager::deliverFailure(int errorCode) {
  for (auto& m : liveManagers())
    if (m->updating_)
      m->post([errorCode](LocationManager& mm, LocationManagerDelegate& del) {
        del.locationManager_didFailWithError(mm, errorCode);
      });
}

void LocationManager::reset() {
  auto& d = device();
  std::lock_guard lock(d.mutex);
  d.status = LocationAuthorization::NotDetermined;
  d.answer = LocationAuthorization::AuthorizedAlways;
  d.position.reset();
  // Managers made before a reset leave the list, so later deliverFix() and deliverFailure() calls
  // pass them by.
  d.managers.clear();
}

}  // namespace sys
