// The desktop window: one SDL window the size of the device's screen times a zoom, showing
// the frames of ui::Renderer::renderScreen (only when the screen changed, at most once per
// display refresh) and turning the mouse, wheel and keys into the platform's input
// (ui::HostInput), the window's own events into the application's states, and the device
// keys into the actions of app/device_actions.h. It installs itself as the main loop's
// waiter, so the client's nested waits keep the window painting and answering.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device_actions.h"
#include "platform/sys/notification_center.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/host_input.h"
#include "platform/ui/screen_host.h"

union SDL_Event;

struct QzrWindowSettings {
  int zoom = 0;                    // 1 or 2; 0: 2 on a high-density display, else 1
  std::filesystem::path shots;     // where F12 saves pictures
  bool hidden = false;             // no window on the screen (tests, benchmarks)
  // Ends the application when the window closes (default: ui::Application::terminate()).
  std::function<void()> onClose;
  // Lines for the person at the terminal (a picture saved, a device change).
  std::function<void(const std::string&)> say;
};

class QzrWindowRunner : public ui::ScreenHost {
public:
  // Opens SDL's video and the window and installs the waiter and the status bar's provider;
  // nullptr (and *error) when SDL cannot be opened or no display is there.
  static std::unique_ptr<QzrWindowRunner> open(QzrWindowSettings settings, std::string* error);
  ~QzrWindowRunner() override;
  QzrWindowRunner(const QzrWindowRunner&) = delete;
  QzrWindowRunner& operator=(const QzrWindowRunner&) = delete;

  // Runs the main loop until the window is closed (the application terminated). Answers 0.
  int run();

  // Handles every event waiting in SDL's queue, then presents a frame when one is due.
  // run() and the main loop's waits do this themselves; tests and benchmarks call it.
  void handlePendingEvents();
  void handleEvent(const SDL_Event& event);

  int zoom() const { return zoom_; }
  double frameScale() const override { return zoom_; }
  bool isClosed() const { return closed_; }
  // A window point (SDL's coordinates) in screen points.
  gfx::Point screenPoint(int x, int y) const { return {x / static_cast<double>(zoom_), y / static_cast<double>(zoom_)}; }
  // The window's pixels as last presented, read back from SDL's renderer: ARGB32 words,
  // row after row; empty when reading back fails.
  std::vector<std::uint32_t> readBack(int* width, int* height) const;
  // Whether SDL takes text input now (a text responder is first).
  bool isTextInputOn() const { return textInput_; }
  // The device actions' state (pictures saved by F12).
  QzrActionContext& actions() { return actions_; }
  // The SDL window's id (tests address their events to it).
  std::uint32_t windowId() const;

protected:
  void present(std::unique_ptr<gfx::CairoContext> frame) override;

private:
  struct Sdl;
  class Waiter;
  explicit QzrWindowRunner(QzrWindowSettings settings);
  bool openWindow(std::string* error);
  void presentIfDue();
  void copyToScreen();
  void followTextInput();
  void handleKey(const SDL_Event& event);
  void handleWindowEvent(const SDL_Event& event);
  void close();
  // Seconds until the next frame may be presented (0: now).
  double untilNextFrame() const;
  // Waits for SDL events at most `seconds` (the main loop's waiter), handles them.
  void waitForEvents(double seconds);
  // The status bar's clock turns at each minute.
  void watchClock();

  QzrWindowSettings settings_;
  std::unique_ptr<Sdl> sdl_;
  std::shared_ptr<Waiter> waiter_;
  ui::HostInput input_;
  QzrActionContext actions_;
  gfx::Point pointer_;
  int zoom_ = 1;
  double frameInterval_ = 1.0 / 60;
  double lastFrameAt_ = -1;
  bool closed_ = false;
  bool textInput_ = false;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<sys::ObserverToken> observers_;
  double nextMinute_ = 0;
};
