// ui::Window: the root of a view tree on the screen, with a level (normal, status bar,
// alert), a root view controller, key status, touch delivery to views and gesture
// recognisers, and the layout pass that runs after the current main-loop turn.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ViewController;

// Posted by a window (the notification's object) once its root view controller was swapped.
inline constexpr const char* WindowRootViewControllerDidChangeNotification =
    "UIWindowRootViewControllerDidChangeNotification";

using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
// The keyboard window: over the application's windows, under the status bar and alerts.
inline constexpr WindowLevel WindowLevelKeyboard = 10;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

class Window : public View {
public:
  Window();
  explicit Window(gfx::Rect frame);
  ~Window() override;
  std::string className() const override { return "UIWindow"; }

  Window* window() const override { return const_cast<Window*>(this); }

  WindowLevel windowLevel() const { return level_; }
  void setWindowLevel(WindowLevel level) { level_ = level; }

  ViewController* rootViewController() const { return root_.get(); }
  std::shared_ptr<ViewController> rootViewControllerShared() const { return root_; }
  // Swaps the root: the old controller's view leaves, the new one's view fills the window;
  // then WindowRootViewControllerDidChangeNotification is posted.
  void setRootViewController(const std::shared_ptr<ViewController>& controller);

  void makeKeyWindow();
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;
  void setFrame(gfx::Rect frame) override;

  // Screen point (in the screen's coordinates) to window coordinates and back.
  gfx::Point convertFromScreen(gfx::Point p) const { return pointFromSuperview(p); }
  gfx::Point convertToScreen(gfx::Point p) const { return pointToSuperview(p); }

  // ---- touch delivery; locations are in window coordinates
  void sendTouches(TouchPhase phase, const TouchSet& touches, const Event& event);
  // Number of touch sequences in progress.
  bool isTracking() const { return !tracks_.empty(); }

  // ---- layout pass: runs layoutIfNeeded over the tree once, after the current turn
  void scheduleLayout();
  void layoutNow() { layoutScheduled_ = false; layoutIfNeeded(); }

private:
  struct Track {
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool viewCancelled = false;
  };
  void beginTrack(const std::shared_ptr<Touch>& touch);
  bool mayBegin(GestureRecognizer& g, const Touch& touch);
  void endSequenceIfDone(const Event& event);

  WindowLevel level_ = WindowLevelNormal;
  std::shared_ptr<ViewController> root_;
  std::map<const Touch*, Track> tracks_;
  std::vector<std::shared_ptr<GestureRecognizer>> sequenceRecognizers_;
  bool layoutScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
