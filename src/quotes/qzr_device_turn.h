// Asking the device to turn (the stock pages turn it upright, or to the landscape the user
// chose). The turn runs on the main loop after the current work, so a page asking from
// inside a rotation or an appearance does not start a second rotation within the first;
// nothing happens when the device already has that orientation by then.
#pragma once
#include "platform/ui/device.h"

void qzrAskDeviceOrientation(ui::InterfaceOrientation orientation);
