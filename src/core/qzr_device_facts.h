// The two device facts the core services read: whether the device has the tablet idiom and
// the system's version text. They come from the platform's device profile; a build without
// the platform UI layer runs as the default profile (a phone with system version 9).
#pragma once
#include <string>

#if __has_include("platform/ui/device.h")
#include "platform/ui/device.h"

inline bool qzrDeviceIsPad() { return ui::Device::current().isPad(); }
inline std::string qzrDeviceSystemVersion() { return ui::Device::current().systemVersion(); }
#else
inline bool qzrDeviceIsPad() { return false; }
inline std::string qzrDeviceSystemVersion() { return "9.0"; }
#endif
