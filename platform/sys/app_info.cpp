/*
 * Answers lookups from a cached copy of Info.plist, parsed on first use and again after reset() or
 * once the resources root has moved; one mutex guards the cache.
 */
#include "platform/sys/app_info.h"

#include <mutex>

#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/value_text.h"

namespace fs = std::filesystem;

namespace sys {
namespace {

std::mutex gMutex;
fs::path gLoadedFrom;
Value gInfo = Value::object();
bool gLoaded = false;

// Caller holds gMutex.
const Value& info() {
  fs::path file = Resources::root() / "Info.plist";
  if (!gLoaded || file != gLoadedFrom) {
    // A failed read is cached as well, so later calls do not retry it.
    gInfo = readPlistDictionaryOrEmpty(file);
    gLoadedFrom = file;
    gLoaded = true;
  }
  return gInfo;
}

}  // namespace

std::string AppInfo::value(std::string_view key) {
  std::lock_guard lock(gMutex);
  return dictTextOrInteger(info(), key);
}

Value AppInfo::dictionary() {
  std::lock_guard lock(gMutex);
  return info();
}

void AppInfo::reset() {
  std::lock_guard lock(gMutex);
  gLoaded = false;
}

}  // namespace sys
