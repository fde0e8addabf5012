// qzrNSLocation: fetches the device position once for the pages that need it and keeps it
// as two texts ("%0.10f" longitude and latitude), over sys::LocationManager.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/sys/location_manager.h"
#include "platform/sys/object.h"

class qzrNSLocation : public sys::Object, public sys::LocationManagerDelegate {
public:
  // The longest wait of getLocation(block), in seconds.
  static constexpr double kWaitLimit = 10;

  static std::shared_ptr<qzrNSLocation> getShareClass();
  static void initShareClass();
  static void freeShareClass();

  static std::shared_ptr<qzrNSLocation> create();
  std::string className() const override { return "qzrNSLocation"; }

  void getLocation();
  // Starts an update, pumps the main loop in 1.01 s steps until a fix or failure arrives
  // (at most kWaitLimit seconds), then calls the block with the texts it has.
  void getLocation(const std::function<void(const std::string& gpsX, const std::string& gpsY)>& block);
  void startUpdatingLocation();  // getLocation on the shared object
  void stopUpdatingLocation();

  const std::string& strGpsX() const { return strGpsX_; }
  const std::string& strGpsY() const { return strGpsY_; }
  bool bGetOk() const { return bGetOk_; }
  bool bHiddenTips() const { return bHiddenTips_; }
  void setBHiddenTips(bool hidden) { bHiddenTips_ = hidden; }
  const std::shared_ptr<sys::LocationManager>& clManager() const { return clManager_; }

  // How the "location off" tip reaches the user; by default the animated message shortcut.
  static void setTipPresenter(std::function<void(const std::string& message)> presenter);
  static std::string deniedTip();

  void locationManager_didUpdateToLocation(sys::LocationManager& manager, const sys::Location& newLocation,
                                           const std::optional<sys::Location>& oldLocation) override;
  void locationManager_didFailWithError(sys::LocationManager& manager, int errorCode) override;
  void locationManager_didChangeAuthorizationStatus(sys::LocationManager& manager,
                                                    sys::LocationAuthorization status) override;

private:
  qzrNSLocation() = default;

  std::string strGpsX_;
  std::string strGpsY_;
  bool bGetOk_ = false;
  std::shared_ptr<sys::LocationManager> clManager_;
  bool bHiddenTips_ = false;
};
