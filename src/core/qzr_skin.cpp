#include "core/qzr_skin.h"

#include <atomic>

#include "platform/sys/shared_reset.h"

namespace {
std::atomic<int> gSkinIndex{0};
std::atomic<bool> gDarkSkin{true};

const bool registered = [] {
  sys::SharedReset::add("qzrSkin", [] {
    gSkinIndex = 0;
    gDarkSkin = true;
  });
  return true;
}();
}  // namespace

int qzrSkinIndex() { return gSkinIndex; }
bool qzrIsDarkSkin() { return gDarkSkin; }

bool qzrSetSkinIndex(int index) {
  (void)registered;
  if (index != 0 && index != 1) return false;
  bool changed = gSkinIndex.exchange(index) != index;
  gDarkSkin = index == 0;
  return changed;
}
