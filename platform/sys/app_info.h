// Application information ("CFBundleVersion", "CFBundleShortVersionString",
// "CFBundleDisplayName", "CFBundleIdentifier", ...) read from Info.plist at the resources root.
#pragma once
#include <string>
#include <string_view>

#include "platform/sys/value.h"

namespace sys {

class AppInfo {
public:
  // The text of the key (numbers written as decimal text); "" when absent.
  static std::string value(std::string_view key);
  // The whole dictionary (empty when the file is missing or unreadable).
  static Value dictionary();

  // Reads the file again on next use (after the resources root changed).
  static void reset();
};

}  // namespace sys
