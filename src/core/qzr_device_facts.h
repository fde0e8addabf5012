// The two device facts the core services read: whether the device has the tablet idiom and
// the system's version text, from the platform's device profile.
#pragma once
#include <string>

#include "platform/ui/device.h"

inline bool qzrDeviceIsPad() { return ui::Device::current().isPad(); }
inline std::string qzrDeviceSystemVersion() { return ui::Device::current().systemVersion(); }
