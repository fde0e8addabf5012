/*
 * Holds the skin index and the black-title flag as process-wide atomics.
 */
#include "core/qzr_skin.h"

#include <atomic>

#include "platform/sys/shared_instance.h"

namespace {
struct Skin {
  std::atomic<int32_t> index{0};
  std::atomic<bool> blackTitle{true};
};

Skin& skin() {
  static sys::SharedState<Skin> s("qzrSkin", [](Skin& start) {
    start.index = 0;
    start.blackTitle = true;
  });
  return s.get();
}
}  // namespace

int32_t qzrSkinIndex() { return skin().index.load(); }

bool qzrSetSkinIndex(int32_t index) {
  if (index != 0 && index != 1) return false;
  skin().index = index;
  // Index 0 turns the flag on, 1 turns it off. The two stores are separate, so another thread may
  // briefly see the new index with the old flag.
  skin().blackTitle = index == 0;
  return true;
}

bool qzrBlackTitle() { return skin().blackTitle.load(); }
void qzrSetBlackTitle(bool on) { skin().blackTitle = on; }
