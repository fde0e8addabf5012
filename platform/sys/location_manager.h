// sys::LocationManager: the device's location service as the application sees it. A manager
// has a delegate, starts and stops updates and asks for authorisation; the device side
// (position, authorisation, failures) is process-wide and set by tests, scripts or the
// runner. Callbacks reach the delegate on the main loop, as the device delivers them.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/sys/object.h"

namespace sys {

class LocationManager;

struct Location {
  double latitude = 0;
  double longitude = 0;
};

// Authorisation states as the device reports them.
enum class LocationAuthorization : int {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};

// Error code of a failure: 1 = access denied; 0 = position unknown.
inline constexpr int kLocationErrorUnknown = 0;
inline constexpr int kLocationErrorDenied = 1;

class LocationManagerDelegate {
public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManager_didUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                                   const std::optional<Location>& oldLocation) = 0;
  virtual void locationManager_didFailWithError(LocationManager& manager, int errorCode) = 0;
  virtual void locationManager_didChangeAuthorizationStatus(LocationManager& manager,
                                                            LocationAuthorization status) = 0;
};

class LocationManager : public Object {
public:
  static std::shared_ptr<LocationManager> create();
  ~LocationManager() override;
  std::string className() const override { return "LocationManager"; }

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  void setDesiredAccuracy(double metres) { accuracy_ = metres; }
  double desiredAccuracy() const { return accuracy_; }
  static constexpr double kAccuracyBest = -1;

  // The platform always offers requestAlwaysAuthorization.
  bool respondsToRequestAlwaysAuthorization() const { return true; }
  // While undetermined, the device's answer (devicePolicy) becomes the status and is reported.
  void requestAlwaysAuthorization();
  // Starts updates: a denied or restricted device reports failure 1; a device with a known
  // position reports it. Otherwise nothing arrives until the device delivers something.
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }
  std::optional<Location> location() const { return last_; }

  // Device side, process-wide.
  static LocationAuthorization authorizationStatus();
  static void setAuthorizationStatus(LocationAuthorization status);
  // What the user answers when asked for authorisation (AuthorizedAlways at start).
  static void setAuthorizationAnswer(LocationAuthorization answer);
  static void setDevicePosition(std::optional<Location> position);
  // Delivers a fix or a failure to every updating manager (on the main loop).
  static void deliverFix(const Location& location);
  static void deliverFailure(int errorCode);
  static void reset();

private:
  LocationManager() = default;
  void post(std::function<void(LocationManager&, LocationManagerDelegate&)> fn);
  void fix(const Location& location);

  std::weak_ptr<LocationManagerDelegate> delegate_;
  double accuracy_ = 0;
  bool updating_ = false;
  std::optional<Location> last_;
};

}  // namespace sys
