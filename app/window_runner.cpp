#include "window_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/gfx/cairo_context.h"
#include "platform/net/reachability.h"
#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_changes.h"
#include "sdl_calls.h"

namespace {

// One notch of the wheel moves the content this far, points.
constexpr double kWheelNotch = 40;
// Displays at or above this many dots per inch count as high-density (zoom 2).
constexpr float kHighDensityDpi = 144;
// Without an event source to block on, SDL's queue is looked at this often (ms) for the quit
// event a signal makes.
constexpr int kSignalLookMs = 250;
// The longest the window waits without looking at its clock and events, seconds.
constexpr double kLongestWait = 3600;

double windowSecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the status bar shows in the window: the time of day and the network.
ui::StatusBarContent windowStatusBar() {
  ui::StatusBarContent content;
  const auto now = static_cast<std::time_t>(sys::Clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char clock[8];
  std::strftime(clock, sizeof clock, "%H:%M", &local);
  content.time = clock;
  auto monitor = net::Reachability::shared();
  const auto status = monitor ? monitor->currentReachabilityStatus() : net::Reachability::Status::ReachableViaWiFi;
  switch (status) {
    case net::Reachability::Status::NotReachable: content.carrier = "No Service"; break;
    case net::Reachability::Status::ReachableViaWWAN: content.carrier = "qzr 4G"; break;
    case net::Reachability::Status::ReachableViaWiFi: content.carrier = "qzr WiFi"; break;
  }
  return content;
}

// Whether a window of SDL's video driver is seen. Without a display SDL falls back to its
// offscreen driver, where the client would run invisibly; that one and the dummy driver draw
// nowhere and are taken only when SDL_VIDEODRIVER names them (tests, benchmarks).
bool windowDriverShows(const std::string& driver) {
  if (driver != "offscreen" && driver != "dummy") return true;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  std::string_view names = requested ? requested : "";
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    if (std::equal(name.begin(), name.end(), driver.begin(), driver.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return true;
    }
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  return false;
}

std::string windowEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

struct QzrWindowRunner::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 wakeEvent = 0;
  bool videoOpen = false;
};

// The main loop's waiter: SDL's wait for events, woken by a user event another thread
// pushes (one wake event at a time is enough). SDL's dummy and offscreen drivers have no
// event source to block on (SDL looks every millisecond), and their events come only from
// this process: there the waiter sleeps on its own signal, which a wake also raises, and
// looks at SDL's queue four times a second.
class QzrWindowRunner::Waiter : public sys::MainLoopWaiter {
public:
  Waiter(QzrWindowRunner& runner, Uint32 wakeEvent, bool sdlBlocks)
      : runner_(runner), wakeEvent_(wakeEvent), sdlBlocks_(sdlBlocks) {}
  void wait(double seconds) override { runner_.waitForEvents(seconds); }
  void wake() override {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    cv_.notify_all();
    if (!sdlBlocks_ || pending_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }
  void woken() { pending_.store(false); }
  // Sleeps until woken or the time has passed; answers whether events may be waiting.
  bool sleep(int ms) {
    if (sdlBlocks_) return SDL_WaitEventTimeout(nullptr, ms) != 0;
    // SDL turns SIGINT and SIGTERM into a quit event when its queue is next looked at.
    std::unique_lock lock(mutex_);
    const bool signalled = cv_.wait_for(lock, std::chrono::milliseconds(std::min(ms, kSignalLookMs)),
                                        [this] { return signalled_; });
    signalled_ = false;
    return signalled;
  }

private:
  QzrWindowRunner& runner_;
  Uint32 wakeEvent_;
  bool sdlBlocks_;
  std::atomic<bool> pending_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

QzrWindowRunner::QzrWindowRunner(QzrWindowSettings settings)
    : settings_(std::move(settings)), sdl_(std::make_unique<Sdl>()) {
  actions_.shots = settings_.shots;
  actions_.host = this;
  actions_.say = settings_.say;
}

std::unique_ptr<QzrWindowRunner> QzrWindowRunner::open(QzrWindowSettings settings, std::string* error) {
  std::string why;
  if (!qzrsdl::calls(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  std::unique_ptr<QzrWindowRunner> runner(new QzrWindowRunner(std::move(settings)));
  if (!runner->openWindow(error)) return nullptr;
  return runner;
}

bool QzrWindowRunner::openWindow(std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return false;
  };
  // A pointer that leaves the window while the button is down is a finger leaving the glass.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Without a display named there is nothing to show the window on. Otherwise only the
  // drivers of the displays named are tried: SDL's Wayland driver, tried without a Wayland
  // display, prints a complaint of its own before failing.
  const std::string requested = windowEnv("SDL_VIDEODRIVER");
  const bool x11 = !windowEnv("DISPLAY").empty(), wayland = !windowEnv("WAYLAND_DISPLAY").empty();
  if (requested.empty() && !x11 && !wayland) {
    if (error) *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  if (requested.empty()) SDL_SetHint("SDL_VIDEODRIVER", wayland ? (x11 ? "wayland,x11" : "wayland") : "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
  sdl_->videoOpen = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!windowDriverShows(driver)) {
    if (error) *error = "no display: SDL found only its \"" + driver + "\" driver (set DISPLAY or WAYLAND_DISPLAY)";
    return false;
  }
  zoom_ = settings_.zoom;
  if (zoom_ != 1 && zoom_ != 2) {
    float dpi = 0;
    zoom_ = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi >= kHighDensityDpi ? 2 : 1;
  }
  const gfx::Rect screen = ui::Device::current().screenBounds();
  std::string title = sys::AppInfo::value("CFBundleDisplayName");
  if (title.empty()) title = "qzr-mobile";
  title += ui::Device::current().isPad() ? " (tablet)" : " (phone)";
  Uint32 flags = settings_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  sdl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(screen.size.width) * zoom_,
                                  static_cast<int>(screen.size.height) * zoom_, flags);
  if (!sdl_->window) return fail("cannot open a window");
  sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
  if (!sdl_->renderer) return fail("cannot draw into the window");
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(sdl_->window, &mode) == 0 && mode.refresh_rate > 0) {
    frameInterval_ = 1.0 / mode.refresh_rate;
  }
  sdl_->wakeEvent = SDL_RegisterEvents(1);
  if (sdl_->wakeEvent == static_cast<Uint32>(-1)) return fail("no event for waking");
  waiter_ = std::make_shared<Waiter>(*this, sdl_->wakeEvent, driver != "dummy" && driver != "offscreen");
  sys::MainLoop::shared().setWaiter(waiter_);
  ui::Renderer::setStatusBarProvider(windowStatusBar);
  observers_.push_back(sys::NotificationCenter::shared().addObserver(
      std::string(net::kReachabilityChangedNotification), [](const sys::Notification&) { ui::ScreenChanges::raise(); }));
  watchClock();
  ui::ScreenChanges::raise();
  return true;
}

QzrWindowRunner::~QzrWindowRunner() {
  sys::MainLoop::shared().setWaiter(nullptr);
  ui::Renderer::setStatusBarProvider(nullptr);
  observers_.clear();
  if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  if (sdl_->window) SDL_DestroyWindow(sdl_->window);
  if (sdl_->videoOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint32_t QzrWindowRunner::windowId() const { return SDL_GetWindowID(sdl_->window); }

void QzrWindowRunner::watchClock() {
  const double now = sys::Clock::now();
  nextMinute_ = (std::floor(now / 60) + 1) * 60;
}

int QzrWindowRunner::run() {
  handlePendingEvents();
  while (!closed_) {
    // The waiter handles the window's events while the loop sleeps; close() stops it.
    sys::MainLoop::shared().run();
  }
  return 0;
}

double QzrWindowRunner::untilNextFrame() const {
  if (lastFrameAt_ < 0) return 0;
  return std::max(0.0, lastFrameAt_ + frameInterval_ - windowSecondsNow());
}

void QzrWindowRunner::presentIfDue() {
  if (closed_ || !ui::ScreenChanges::isUp() || untilNextFrame() > 0) return;
  if (presentIfChanged()) lastFrameAt_ = windowSecondsNow();
}

void QzrWindowRunner::waitForEvents(double seconds) {
  if (sys::Clock::now() >= nextMinute_) {
    watchClock();
    ui::ScreenChanges::raise();
  }
  handlePendingEvents();
  double limit = std::min({seconds, kLongestWait, std::max(0.0, nextMinute_ - sys::Clock::now())});
  // A change waiting for the next refresh, or something moving, wakes the window for it.
  if (ui::ScreenChanges::isUp()) limit = std::min(limit, std::max(untilNextFrame(), frameInterval_ / 4));
  const int ms = static_cast<int>(std::ceil(limit * 1000));
  if (ms > 0) waiter_->sleep(ms);
  handlePendingEvents();
}

void QzrWindowRunner::handlePendingEvents() {
  SDL_Event e;
  while (!closed_ && SDL_PollEvent(&e)) handleEvent(e);
  followTextInput();
  presentIfDue();
}

void QzrWindowRunner::handleEvent(const SDL_Event& e) {
  if (e.type == sdl_->wakeEvent) {
    waiter_->woken();
    return;
  }
  switch (e.type) {
    case SDL_QUIT: close(); break;
    case SDL_WINDOWEVENT: handleWindowEvent(e); break;
    case SDL_MOUSEBUTTONDOWN: {
      pointer_ = screenPoint(e.button.x, e.button.y);
      const bool pinch = e.button.button == SDL_BUTTON_RIGHT ||
                         (e.button.button == SDL_BUTTON_LEFT && (SDL_GetModState() & KMOD_ALT));
      if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
        input_.pointerDown(pointer_, std::max<int>(1, e.button.clicks), pinch);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      pointer_ = screenPoint(e.motion.x, e.motion.y);
      if (!input_.isPointerDown()) break;
      const gfx::Rect screen = ui::Device::current().screenBounds();
      if (!screen.contains(pointer_)) input_.pointerCancel();
      else input_.pointerMove(pointer_);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      pointer_ = screenPoint(e.button.x, e.button.y);
      if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) input_.pointerUp(pointer_);
      break;
    case SDL_MOUSEWHEEL: {
      if (input_.isPointerDown()) break;
      const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      // The wheel turned away from the person (positive y) shows earlier content.
      const gfx::Point delta{e.wheel.preciseX * flip * kWheelNotch, -e.wheel.preciseY * flip * kWheelNotch};
      ui::HostInput::wheel(pointer_, delta);
      break;
    }
    case SDL_TEXTINPUT: ui::HostInput::commitText(e.text.text); break;
    case SDL_KEYDOWN: handleKey(e); break;
    default: break;
  }
}

void QzrWindowRunner::handleKey(const SDL_Event& e) {
  const SDL_Keycode key = e.key.keysym.sym;
  const bool control = (e.key.keysym.mod & KMOD_CTRL) != 0;
  if (control && key == SDLK_v) {
    char* text = SDL_GetClipboardText();
    if (text) {
      ui::HostInput::paste(text);
      SDL_free(text);
    }
    return;
  }
  switch (key) {
    case SDLK_BACKSPACE: ui::HostInput::deleteBackward(); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: ui::HostInput::pressReturn(); return;
    case SDLK_ESCAPE: ui::HostInput::resignFirstResponder(); return;
    default: break;
  }
  if (e.key.repeat) return;
  if (const QzrDeviceAction* action = qzrDeviceActionForKey(SDL_GetKeyName(key))) {
    QzrActionCall call;
    call.fromKey = true;
    const std::string failed = action->run(actions_, call);
    if (!failed.empty() && actions_.say) actions_.say(std::string(action->step) + ": " + failed);
  }
}

void QzrWindowRunner::handleWindowEvent(const SDL_Event& e) {
  auto& app = ui::Application::shared();
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: close(); break;
    case SDL_WINDOWEVENT_MINIMIZED: input_.pointerCancel(); app.enterBackground(); break;
    case SDL_WINDOWEVENT_RESTORED: app.enterForeground(); ui::ScreenChanges::raise(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: input_.pointerCancel(); app.resignActive(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: app.becomeActive(); break;
    case SDL_WINDOWEVENT_LEAVE: input_.pointerCancel(); break;
    case SDL_WINDOWEVENT_EXPOSED: copyToScreen(); break;
    default: break;
  }
}

void QzrWindowRunner::close() {
  if (closed_) return;
  closed_ = true;
  input_.pointerCancel();
  if (settings_.onClose) settings_.onClose();
  else ui::Application::shared().terminate();
  sys::MainLoop::shared().stop();
}

void QzrWindowRunner::followTextInput() {
  const bool want = ui::HostInput::isTextResponderFirst();
  if (want) {
    if (auto rect = ui::HostInput::textInputRect()) {
      SDL_Rect r{static_cast<int>(rect->origin.x * zoom_), static_cast<int>(rect->origin.y * zoom_),
                 static_cast<int>(rect->size.width * zoom_), static_cast<int>(rect->size.height * zoom_)};
      SDL_SetTextInputRect(&r);
    }
  }
  if (want == textInput_) return;
  textInput_ = want;
  if (want) SDL_StartTextInput();
  else SDL_StopTextInput();
}

void QzrWindowRunner::present(std::unique_ptr<gfx::CairoContext> frame) {
  const gfx::CairoContext::PixelRows rows = frame->pixelRows();
  if (!sdl_->texture || rows.width != textureWidth_ || rows.height != textureHeight_) {
    // First frame, or the screen turned: a texture (and window) of the new size.
    if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
    sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      rows.width, rows.height);
    textureWidth_ = rows.width;
    textureHeight_ = rows.height;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    if (w != rows.width || h != rows.height) SDL_SetWindowSize(sdl_->window, rows.width, rows.height);
  }
  if (!sdl_->texture) return;
  SDL_UpdateTexture(sdl_->texture, nullptr, rows.data, rows.stride);
  copyToScreen();
}

void QzrWindowRunner::copyToScreen() {
  if (!sdl_->texture) return;
  SDL_RenderClear(sdl_->renderer);
  SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  SDL_RenderPresent(sdl_->renderer);
}

std::vector<std::uint32_t> QzrWindowRunner::readBack(int* width, int* height) const {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(textureWidth_) * textureHeight_);
  if (width) *width = textureWidth_;
  if (height) *height = textureHeight_;
  if (pixels.empty()) return pixels;
  // The last frame again, then read (a presented buffer's contents are undefined after
  // presenting on some renderers).
  SDL_RenderClear(sdl_->renderer);
  SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  if (SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), textureWidth_ * 4) != 0) {
    return {};
  }
  SDL_RenderPresent(sdl_->renderer);
  return pixels;
}
