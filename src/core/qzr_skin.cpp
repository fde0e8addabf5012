#include "core/qzr_skin.h"

#include <atomic>

#include "platform/sys/shared_reset.h"

namespace {
std::atomic<int32_t> g_skinIndex{0};
std::atomic<int32_t> g_darkSkin{1};

const bool g_registered = [] {
  sys::SharedReset::add([] {
    g_skinIndex = 0;
    g_darkSkin = 1;
  });
  return true;
}();
}  // namespace

int32_t qzrSkinIndex() { return g_skinIndex.load(); }
int32_t qzrDarkSkinFlag() { return g_darkSkin.load(); }

bool qzrSetSkinIndex(int32_t index) {
  if (index != 0 && index != 1) return false;
  g_skinIndex = index;
  g_darkSkin = index == 0 ? 1 : 0;
  return true;
}
