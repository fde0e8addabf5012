/*
 * Asks the platform for the device position and keeps the last answer as two texts. getLocation
 * makes the manager on its first call and starts updates; the delegate callbacks then store a fix
 * or clear the texts on failure, and both set bGetOk_, which ends the wait in the block variant.
 * So bGetOk_ means that an answer came, not that a position is held.
 */
#include "core/qzr_ns_location.h"

#include <fmt/printf.h>

#include "core/qzr_view_ext.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"

namespace {
sys::SharedInstance<qzrNSLocation>& sharedLocation() {
  static sys::SharedInstance<qzrNSLocation> location("qzrNSLocation", [] { return qzrNSLocation::create(); });
  return location;
}

// Who shows the tip of a refused location service; none: nobody.
std::function<void(const std::string&)>& tipPresenter() {
  static sys::SharedState<std::function<void(const std::string&)>> presenter("qzrNSLocation.tipPresenter");
  return presenter.get();
}

std::string tenDecimals(double v) { return fmt::sprintf("%0.10f", v); }
}  // namespace

std::shared_ptr<qzrNSLocation> qzrNSLocation::create() {
  // The constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<qzrNSLocation>(new qzrNSLocation());
}

std::shared_ptr<qzrNSLocation> qzrNSLocation::getShareClass() { return sharedLocation().get(); }

void qzrNSLocation::initShareClass() { sharedLocation().get(); }

void qzrNSLocation::freeShareClass() { sharedLocation().free(); }

void qzrNSLocation::setTipPresenter(std::function<void(const std::string&)> presenter) {
  tipPresenter() = std::move(presenter);
}

std::string qzrNSLocation::deniedTip() {
  return "\"定位\"服务未开启,请到系统设置->隐私->定位中开启后再使用该功能!";
}

void qzrNSLocation::getLocation() {
  // Texts and flag are reset only together with making the manager. Once an answer has come, a
  // later getLocation(block) therefore does not wait and hands over the texts held at that moment.
  if (!clManager_) {
    strGpsX_.clear();
    strGpsY_.clear();
    bGetOk_ = false;
    clManager_ = sys::LocationManager::create();
    clManager_->setDelegate(std::static_pointer_cast<qzrNSLocation>(shared_from_this()));
    clManager_->setDesiredAccuracy(sys::LocationManager::kAccuracyBest);
    if (clManager_->respondsToRequestAlwaysAuthorization()) clManager_->requestAlwaysAuthorization();
  }
  clManager_->startUpdatingLocation();
}

void qzrNSLocation::getLocation(
    const std::function<void(const std::string&, const std::string&)>& block) {
  // Keeps the object alive while the loop runs other work, which might release the shared
  // instance.
  auto self = std::static_pointer_cast<qzrNSLocation>(shared_from_this());
  getLocation();
  const double deadline = sys::Clock::now() + kWaitLimit;
  // The step shrinks near the deadline: nine steps of 1.01 s make 9.09 s, so the tenth lasts at
  // most 0.91 s.
  while (!bGetOk_ && sys::Clock::now() < deadline)
    sys::MainLoop::shared().runFor(std::min(1.01, deadline - sys::Clock::now()));
  // Runs after a timeout or failure too, so the block must expect empty texts.
  if (block) block(strGpsX_, strGpsY_);
}

void qzrNSLocation::startUpdatingLocation() { getShareClass()->getLocation(); }

// Acts on this object's own manager; before the first getLocation there is none and nothing
// happens.
void qzrNSLocation::stopUpdatingLocation() {
  if (clManager_) clManager_->stopUpdatingLocation();
}

void qzrNSLocation::locationManager_didUpdateToLocation(sys::LocationManager&,
                                                        const sys::Location& newLocation,
                                                        const std::optional<sys::Location>&) {
  strGpsX_ = tenDecimals(newLocation.longitude);
  strGpsY_ = tenDecimals(newLocation.latitude);
  bGetOk_ = true;
}

void qzrNSLocation::locationManager_didFailWithError(sys::LocationManager&, int errorCode) {
  // An earlier position is dropped, so empty texts mark the failure. Each error ends the wait, but
  // only a denied service shows the tip, and only while tips are not hidden.
  strGpsX_.clear();
  strGpsY_.clear();
  bGetOk_ = true;
  if (errorCode != sys::kLocationErrorDenied || bHiddenTips_) return;
  if (auto& presenter = tipPresenter())
    presenter(deniedTip());
  else
    qzrShowMessageAnimated(deniedTip(), true);
}

void qzrNSLocation::locationManager_didChangeAuthorizationStatus(sys::LocationManager& manager,
                                                                 sys::LocationAuthorization status) {
  if (status != sys::LocationAuthorization::AuthorizedAlways &&
      manager.respondsToRequestAlwaysAuthorization())
    manager.requestAlwaysAuthorization();
}
