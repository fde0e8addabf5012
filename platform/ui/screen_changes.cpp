/*
 * Joins a raised flag and a count of live motions into one signal, up while either holds. The flag
 * starts raised, so a host asking at startup is told to draw.
 */
#include "platform/ui/screen_changes.h"

namespace ui {

std::atomic<bool> ScreenChanges::raised_{true};
std::atomic<int> ScreenChanges::moving_{0};

void ScreenChanges::raise() { raised_.store(true, std::memory_order_relaxed); }

bool ScreenChanges::isUp() {
  return raised_.load(std::memory_order_relaxed) || moving_.load(std::memory_order_relaxed) > 0;
}

bool ScreenChanges::take() {
  // Reads and clears in one step, so a raise from another thread cannot be lost in between.
  const bool wasRaised = raised_.exchange(false, std::memory_order_relaxed);
  return wasRaised || moving_.load(std::memory_order_relaxed) > 0;
}

void ScreenChanges::lower() { raised_.store(false, std::memory_order_relaxed); }

int ScreenChanges::moving() { return moving_.load(std::memory_order_relaxed); }

ScreenChanges::Motion::Motion() {
  moving_.fetch_add(1, std::memory_order_relaxed);
  raise();
}

ScreenChanges::Motion::~Motion() {
  moving_.fetch_sub(1, std::memory_order_relaxed);
  // The last frame of the motion shows where it ended.
  raise();
}

}  // namespace ui
