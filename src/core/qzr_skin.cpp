#include "core/qzr_skin.h"

#include <atomic>

#include "platform/sys/shared_instance.h"

namespace {
struct Skin {
  std::atomic<int32_t> index{0};
  std::atomic<int32_t> dark{1};
};

Skin& skin() {
  static sys::SharedState<Skin> s("qzrSkin", [](Skin& start) {
    start.index = 0;
    start.dark = 1;
  });
  return s.get();
}
}  // namespace

int32_t qzrSkinIndex() { return skin().index.load(); }
int32_t qzrDarkSkinFlag() { return skin().dark.load(); }

bool qzrSetSkinIndex(int32_t index) {
  if (index != 0 && index != 1) return false;
  skin().index = index;
  skin().dark = index == 0 ? 1 : 0;
  return true;
}
