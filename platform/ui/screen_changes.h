// ui::ScreenChanges: one process-wide "the screen may look different" signal for a host that
// presents frames (the desktop window). Display and layout requests of views in a window,
// window and key-window changes raise it; running animations and a settling scroll view
// hold it up while they last. The host reads and lowers it around each frame it presents.
#pragma once
#include <atomic>

namespace ui {

class ScreenChanges {
public:
  // Something on the screen changed (any thread may call it; it is an atomic flag).
  static void raise();
  // Raised since the last lower, or something is moving.
  static bool isUp();
  // Answers isUp() and lowers the raised part (motion keeps it up until it ends).
  static bool take();
  static void lower();
  // Number of motions alive.
  static int moving();

  // Holds the signal up while it lives: a running animation, a decelerating scroll view.
  class Motion {
  public:
    Motion();
    ~Motion();
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;
  };

private:
  static std::atomic<bool> raised_;
  static std::atomic<int> moving_;
};

}  // namespace ui
