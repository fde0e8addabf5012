// ui::Device: the device profile the application runs as. Phone (320 x 568 points) or
// tablet (1024 x 768 landscape), scale 2, system version 9, status bar 20 points. The idiom
// and the orientation can be switched at run time so one process covers both layouts.
#pragma once
#include <string>

#include "platform/gfx/geometry.h"

namespace ui {

enum class Idiom { Phone, Pad };

enum class InterfaceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

// Supported-orientation masks of pages (1 << orientation).
enum InterfaceOrientationMask : unsigned {
  InterfaceOrientationMaskPortrait = 1 << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
  InterfaceOrientationMaskLandscapeRight = 1 << 3,
  InterfaceOrientationMaskLandscapeLeft = 1 << 4,
  InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
  InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline unsigned maskOf(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }
// Rotation angle of the status bar for an orientation: 0, pi, pi/2, -pi/2.
double angleOf(InterfaceOrientation o);

class Device {
public:
  static Device& current();
  // Back to the phone profile, portrait.
  static void reset();

  Idiom idiom() const { return idiom_; }
  // Switching the idiom also turns the device to that idiom's natural orientation.
  void setIdiom(Idiom idiom);
  bool isPad() const { return idiom_ == Idiom::Pad; }

  InterfaceOrientation orientation() const { return orientation_; }
  void setOrientation(InterfaceOrientation o) { orientation_ = o; }

  // Screen bounds in points for the current orientation.
  gfx::Rect screenBounds() const;
  // The screen in its natural (portrait) orientation: 320 x 568 or 768 x 1024.
  gfx::Size nativeSize() const;
  double scale() const { return 2; }
  // Screen mode in pixels, portrait (640 x 1136 on the phone).
  gfx::Size screenModeSize() const;

  std::string systemVersion() const { return systemVersion_; }
  // The leading number of the version text ("9.0" -> 9).
  double systemVersionNumber() const;
  // Another system version, for the branches that older systems take (tests).
  void setSystemVersion(std::string text) { systemVersion_ = std::move(text); }
  // "iPad" or "iPhone" by idiom unless a model text was set (a simulator profile, for one).
  std::string model() const { return !model_.empty() ? model_ : isPad() ? "iPad" : "iPhone"; }
  void setModel(std::string text) { model_ = std::move(text); }
  std::string systemName() const { return "iOS"; }
  // The push service's token for this device, as the platform describes it ("<...>"); an
  // empty text makes remote-notification registration fail.
  const std::string& remoteNotificationToken() const { return pushToken_; }
  void setRemoteNotificationToken(std::string description) { pushToken_ = std::move(description); }

  double statusBarHeight() const { return 20; }
  // Height of the system keyboard: 216 phone / 350 tablet (portrait phone is 320 x 216,
  // landscape phone 480 x 162).
  double keyboardHeight() const;

private:
  Idiom idiom_ = Idiom::Phone;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  std::string model_;
  std::string systemVersion_ = "9.0";
  std::string pushToken_ = "<3f9a0c12 7be45d60 a1c2e3f4 05162738 495a6b7c 8d9eafb0 c1d2e3f4 05a6b7c8>";
};

// True when the current device profile is the tablet.
inline bool isPad() { return Device::current().isPad(); }

}  // namespace ui
