// Screen facts the message box and the overlays share: the main screen's bounds and the
// interface orientation. The platform's windows already follow the interface orientation
// (bounds of the turned screen, no transform), so overlays placed over a window take its
// bounds as they are and add no rotation of their own.
#pragma once
#include "platform/gfx/geometry.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

// The main screen's bounds in points for the current orientation.
inline gfx::Rect qzrMainScreenBounds() { return ui::Device::current().screenBounds(); }

// False for an orientation the status bar never reports (the overlays then do not show).
inline bool qzrInterfaceOrientationIsKnown() {
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::Portrait:
    case ui::InterfaceOrientation::PortraitUpsideDown:
    case ui::InterfaceOrientation::LandscapeLeft:
    case ui::InterfaceOrientation::LandscapeRight:
      return true;
    default:
      return false;
  }
}
