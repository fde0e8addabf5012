/*
 * Posts the orientation check together with the turn, so the device is compared when the main loop
 * runs it.
 */
#include "quotes/qzr_device_turn.h"

#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"

void qzrAskDeviceOrientation(ui::InterfaceOrientation orientation) {
  sys::MainLoop::shared().post([orientation] {
    if (ui::Device::current().orientation() == orientation) return;
    ui::Application::shared().setStatusBarOrientation(orientation);
  });
}
