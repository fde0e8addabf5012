/*
 * Works out screen bounds, pixel size, keyboard height and rotation angle from one profile shared
 * by the whole process. The idiom picks a portrait size, and the orientation decides whether its
 * sides are swapped.
 */
#include "platform/ui/device.h"

#include <cmath>
#include <cstdlib>

namespace ui {

double angleOf(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::PortraitUpsideDown: return M_PI;
    case InterfaceOrientation::LandscapeLeft: return -M_PI / 2;
    case InterfaceOrientation::LandscapeRight: return M_PI / 2;
    default: return 0;
  }
}

Device& Device::current() {
  static Device device;
  return device;
}

// Assigns over the shared object in place, so references taken from current() earlier stay valid.
void Device::reset() { current() = Device(); }

// Parsing stops after the leading number: "9.3.1" gives 9.3, and text that starts with no number
// gives 0.
double Device::systemVersionNumber() const { return std::strtod(systemVersion_.c_str(), nullptr); }

void Device::setIdiom(Idiom idiom) {
  idiom_ = idiom;
  orientation_ = idiom == Idiom::Pad ? InterfaceOrientation::LandscapeRight
                                      : InterfaceOrientation::Portrait;
}

gfx::Size Device::nativeSize() const {
  return isPad() ? gfx::Size{768, 1024} : gfx::Size{320, 568};
}

gfx::Rect Device::screenBounds() const {
  gfx::Size n = nativeSize();
  if (isLandscape(orientation_)) return gfx::Rect(0, 0, n.height, n.width);
  return gfx::Rect(0, 0, n.width, n.height);
}

gfx::Size Device::screenModeSize() const {
  gfx::Size n = nativeSize();
  return {n.width * scale(), n.height * scale()};
}

double Device::keyboardHeight() const {
  if (isPad()) return 350;
  return isLandscape(orientation_) ? 162 : 216;
}

}  // namespace ui
