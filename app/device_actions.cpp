#include "device_actions.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "framework/qzr_navigation.h"
#include "platform/gfx/recording_context.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/core_time.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/host_input.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/screen_host.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_pages_own_time.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

namespace {

// How long a walk's wait lasts without a time-out of its own, seconds.
constexpr double kActionDefaultWait = 10;
// A slow drag and a quick swipe, as a finger makes them.
constexpr double kActionDragSeconds = 0.8;
constexpr int kActionDragSteps = 16;

std::optional<double> actionNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "x,y" in screen points.
std::optional<gfx::Point> actionPoint(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto x = actionNumber(text.substr(0, comma));
  auto y = actionNumber(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return gfx::Point{*x, *y};
}

// A whole number written as digits (a view's tag).
std::optional<long> actionTag(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Where a text is drawn on the screen now (its rect in screen points), if anywhere: every
// visible window is painted into a recording, so texts views draw themselves count too.
std::optional<gfx::Rect> actionTextOnScreen(const std::string& text) {
  const gfx::Rect screen = ui::Device::current().screenBounds();
  std::optional<gfx::Rect> partial;
  for (const auto& w : ui::Application::shared().windows()) {
    gfx::RecordingContext recording;
    w->layoutNow();
    ui::Renderer::paintView(*w, recording);
    for (const auto& op : recording.ops(gfx::DrawOp::Kind::Text)) {
      if (!op.bounds.intersects(screen)) continue;
      if (op.text == text) return op.bounds;
      if (!partial && op.text.find(text) != std::string::npos) partial = op.bounds;
    }
  }
  return partial;
}

// The visible view with a tag, front-most window first.
ui::View* actionViewWithTag(long tag) {
  auto windows = ui::Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    ui::View* v = (*it)->viewWithTag(tag);
    if (!v) continue;
    bool shown = true;
    for (ui::View* up = v; up; up = up->superview()) shown = shown && !up->isHidden();
    if (shown) return v;
  }
  return nullptr;
}

// Calls `each` with every web view of the shown windows that is not hidden.
void actionEachShownWebView(const std::function<void(const ui::WebView&)>& each) {
  std::function<void(const ui::View&)> visit = [&](const ui::View& v) {
    if (v.isHidden()) return;
    if (const auto* web = dynamic_cast<const ui::WebView*>(&v)) each(*web);
    for (const auto& sub : v.subviews()) visit(*sub);
  };
  for (const auto& w : ui::Application::shared().windows())
    if (!w->isHidden()) visit(*w);
}

// Whether the web pages shown have loaded: at least one web view in a shown window has a page
// (or failed to load one) and none is loading or waiting for its picture.
bool actionWebPagesLoaded() {
  bool shown = false, loading = false;
  actionEachShownWebView([&](const ui::WebView& web) {
    // A page that failed is as done as one that loaded; a page is done once drawn.
    loading = loading || web.isLoading() || web.isDrawingPending();
    shown = shown || web.hasCommittedPage() || web.loadFailed();
  });
  return shown && !loading;
}

// The class of the page on top: what the current navigation controller shows, or what is
// presented over it.
std::string actionTopPageClass() {
  auto nav = qzrCurrentNavigationController();
  ui::ViewController* top = nav ? nav->topViewController() : nullptr;
  if (!top) {
    ui::Window* key = ui::Application::shared().keyWindow();
    top = key ? key->rootViewController() : nullptr;
  }
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top ? top->className() : std::string();
}

// What stands over a view's centre, for a tap that the view did not take: the window on top
// there and the view that window's hit test finds.
std::string actionWhatCovers(const ui::View& view) {
  ui::Window* own = view.window();
  if (!own) return " (it is in no window)";
  const gfx::Rect b = view.bounds();
  const gfx::Point inWindow = view.convertPointTo({b.midX(), b.midY()}, nullptr);
  const gfx::Point screen = own->convertToScreen(inWindow);
  ui::Window* top = ui::Application::shared().windowAt(screen);
  if (top && top != own) return " (covered by the window " + top->className() + ")";
  ui::View* hit = own->hitTest(inWindow, nullptr);
  if (!hit) return " (nothing in its window takes touches there)";
  std::string chain = hit->className();
  const gfx::Rect f = hit->frame();
  chain += " " + std::to_string(static_cast<int>(f.width())) + "x" + std::to_string(static_cast<int>(f.height()));
  int depth = 0;
  for (ui::View* up = hit->superview(); up && depth < 4; up = up->superview(), ++depth) chain += " in " + up->className();
  // The texts of the window's top-most view (a message on top names itself).
  if (!own->subviews().empty()) {
    gfx::RecordingContext recording;
    ui::Renderer::paintView(*own->subviews().back(), recording);
    for (const auto& op : recording.ops(gfx::DrawOp::Kind::Text)) chain += " \"" + op.text + "\"";
  }
  return " (covered by " + chain + ")";
}

// Pumps until `condition` holds or `limit` seconds have passed; answers whether it held. On
// the virtual clock the limit also counts the time the main thread runs meanwhile: work that
// keeps coming (each look at the screen making more) holds the clock still at one instant,
// and the wait still ends once it has worked for its limit.
bool actionWaitUntil(const std::function<bool()>& condition, double limit) {
  auto& loop = sys::MainLoop::shared();
  if (!sys::Clock::isVirtual()) return loop.runUntil(condition, limit);
  const auto started = sys::threadRunningTime();
  const std::chrono::duration<double> budget(limit);
  bool met = false;
  loop.runUntil(
      [&] {
        met = condition();
        return met || sys::threadRunningTime() - started >= budget;
      },
      limit);
  return met;
}

std::string needWords(const QzrActionCall& call, std::size_t least, std::string_view usage) {
  if (call.words.size() < least) return "expects " + std::string(usage);
  return {};
}

std::string runWait(QzrActionContext& context, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "root | page CLASS | text TEXT | tag N | web [SECONDS]"); !e.empty()) return e;
  const std::string& what = call.words[0];
  std::function<bool()> condition;
  std::size_t timeoutAt = 2;
  if (what == "root") {
    if (!context.rootBuilt) return "the real root cannot be watched here";
    condition = context.rootBuilt;
    timeoutAt = 1;
  } else if (what == "web") {
    condition = actionWebPagesLoaded;
    timeoutAt = 1;
  } else if (call.words.size() < 2) {
    return "wait " + what + " needs a value";
  } else if (what == "page") {
    condition = [name = call.words[1]] { return actionTopPageClass() == name; };
  } else if (what == "text") {
    condition = [text = call.words[1]] { return actionTextOnScreen(text).has_value(); };
  } else if (what == "tag") {
    auto tag = actionTag(call.words[1]);
    if (!tag) return "bad tag \"" + call.words[1] + "\"";
    condition = [t = *tag] { return actionViewWithTag(t) != nullptr; };
  } else {
    return "unknown condition \"" + what + "\"";
  }
  double timeout = kActionDefaultWait;
  if (call.words.size() > timeoutAt) {
    auto seconds = actionNumber(call.words[timeoutAt]);
    if (!seconds || *seconds < 0) return "bad time-out \"" + call.words[timeoutAt] + "\"";
    timeout = *seconds;
  }
  // The screen is drawn as it changes while the step waits, as a person's screen is: a view
  // that loads its page only once it is drawn (the side panel's) begins meanwhile.
  const auto seen = [&context, &condition] {
    if (context.host) context.host->presentIfChanged();
    return condition();
  };
  bool met = false;
  if (what == "web" && !sys::Clock::isVirtual()) {
    // The time-out counts the own time of the client and of the processes that bring the
    // pages: a loaded machine makes the pages come late, not the walk fail.
    auto& loop = sys::MainLoop::shared();
    ui::WebPagesOwnTime own(timeout);
    while (auto wait = own.nextWait()) {
      met = loop.runUntil(seen, *wait);
      if (met || loop.waitsInterrupted()) break;
    }
  } else {
    met = actionWaitUntil(seen, timeout);
  }
  if (!met) {
    std::string shown = what == "page" ? " (on top: " + actionTopPageClass() + ")" : "";
    return "timed out waiting for " + what + (call.words.size() > 1 && what != "root" ? " " + call.words[1] : "") + shown;
  }
  return {};
}

std::string runPause(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "SECONDS"); !e.empty()) return e;
  auto seconds = actionNumber(call.words[0]);
  if (!seconds || *seconds < 0 || *seconds > 600) return "bad pause \"" + call.words[0] + "\"";
  sys::MainLoop::shared().runFor(*seconds);
  return {};
}

// A tap on a tag or a text waits, as a person does, up to the usual wait for its target to be
// on the screen and free to touch (an answer still on its way, a notice over the screen); it
// fails when the target never comes.
std::string runTap(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "TAG | \"TEXT\" | X,Y"); !e.empty()) return e;
  const std::string& target = call.words[0];
  if (auto p = actionPoint(target)) {
    return ui::EventInjector::tapPoint(*p) ? "" : "nothing takes a tap at " + target;
  }
  if (auto tag = actionTag(target); tag && !call.quoted(0)) {
    actionWaitUntil(
        [t = *tag] {
          const ui::View* v = actionViewWithTag(t);
          return v && ui::EventInjector::viewTakesTap(*v);
        },
        kActionDefaultWait);
    ui::View* v = actionViewWithTag(*tag);
    if (!v) return "no visible view with tag " + target;
    return ui::EventInjector::tapView(*v) ? "" : "the view with tag " + target + " does not take the tap" + actionWhatCovers(*v);
  }
  actionWaitUntil([&target] { return actionTextOnScreen(target).has_value(); }, kActionDefaultWait);
  auto rect = actionTextOnScreen(target);
  if (!rect) return "no text \"" + target + "\" on the screen";
  return ui::EventInjector::tapPoint({rect->midX(), rect->midY()}) ? "" : "nothing takes a tap on \"" + target + "\"";
}

// A press held at a point, as a long press is made (1 second unless given).
std::string runHold(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "X,Y [SECONDS]"); !e.empty()) return e;
  auto at = actionPoint(call.words[0]);
  if (!at) return "expects X,Y";
  double seconds = 1;
  if (call.words.size() > 1) {
    auto given = actionNumber(call.words[1]);
    if (!given || *given <= 0 || *given > 60) return "bad hold \"" + call.words[1] + "\"";
    seconds = *given;
  }
  if (!ui::EventInjector::touchDown(*at)) return "nothing takes a touch at " + call.words[0];
  sys::MainLoop::shared().runFor(seconds);
  ui::EventInjector::touchUp(*at);
  return {};
}

std::string runType(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "TEXT"); !e.empty()) return e;
  std::string text;
  for (std::size_t i = 0; i < call.words.size(); ++i) text += (i ? " " : "") + call.words[i];
  return ui::EventInjector::typeText(text) ? "" : "no text field is being edited";
}

std::string runStroke(const QzrActionCall& call, int steps, double seconds) {
  if (auto e = needWords(call, 2, "X,Y X,Y"); !e.empty()) return e;
  auto from = actionPoint(call.words[0]);
  auto to = actionPoint(call.words[1]);
  if (!from || !to) return "expects two points X,Y";
  return ui::EventInjector::swipe(*from, *to, steps, seconds) ? "" : "nothing takes a touch at " + call.words[0];
}

std::string runSwipe(QzrActionContext&, const QzrActionCall& call) { return runStroke(call, 6, 0.15); }

std::string runDrag(QzrActionContext&, const QzrActionCall& call) {
  return runStroke(call, kActionDragSteps, kActionDragSeconds);
}

std::string runScroll(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 2, "X,Y DY"); !e.empty()) return e;
  auto at = actionPoint(call.words[0]);
  auto dy = actionNumber(call.words[1]);
  if (!at || !dy) return "expects X,Y and a distance";
  return ui::HostInput::wheel(*at, {0, *dy}) ? "" : "nothing scrolls at " + call.words[0];
}

std::string runAlert(QzrActionContext&, const QzrActionCall& call) {
  if (auto e = needWords(call, 1, "INDEX"); !e.empty()) return e;
  auto index = actionTag(call.words[0]);
  if (!index) return "bad button index \"" + call.words[0] + "\"";
  return ui::EventInjector::pressAlertButton(*index) ? "" : "no alert with button " + call.words[0];
}

struct NamedOrientation {
  std::string_view name;
  ui::InterfaceOrientation orientation;
};
constexpr std::array<NamedOrientation, 4> kActionOrientations = {{
    {"portrait", ui::InterfaceOrientation::Portrait},
    {"landscape-left", ui::InterfaceOrientation::LandscapeLeft},
    {"upside-down", ui::InterfaceOrientation::PortraitUpsideDown},
    {"landscape-right", ui::InterfaceOrientation::LandscapeRight},
}};

std::string runRotate(QzrActionContext& context, const QzrActionCall& call) {
  if (!call.words.empty()) {
    for (const auto& named : kActionOrientations) {
      if (named.name == call.words[0]) {
        if (ui::EventInjector::rotate(named.orientation)) return "";
        // A page may refuse the turn and close itself, asking for the turn once it is gone
        // (the landscape chart turned upright): the screen turns a moment later.
        sys::MainLoop::shared().drain();
        if (ui::Device::current().orientation() == named.orientation) return "";
        return "the page on top does not turn to " + call.words[0];
      }
    }
    return "unknown orientation \"" + call.words[0] + "\"";
  }
  // The next orientation round the circle that the page on top allows.
  const auto now = ui::Device::current().orientation();
  std::size_t at = 0;
  for (std::size_t i = 0; i < kActionOrientations.size(); ++i) {
    if (kActionOrientations[i].orientation == now) at = i;
  }
  const auto turned = [&](std::string_view name) {
    if (context.say) context.say("turned to " + std::string(name));
    return std::string();
  };
  for (std::size_t step = 1; step < kActionOrientations.size(); ++step) {
    const auto& next = kActionOrientations[(at + step) % kActionOrientations.size()];
    if (ui::EventInjector::rotate(next.orientation)) return turned(next.name);
    // As with a named turn, a page that refuses this one may close itself or open another and
    // ask for the turn it wants (the landscape chart turned upright asks for the upright
    // screen): the device has turned once that has run.
    sys::MainLoop::shared().drain();
    const auto after = ui::Device::current().orientation();
    if (after == now) continue;
    for (const auto& named : kActionOrientations) {
      if (named.orientation == after) return turned(named.name);
    }
  }
  return "the page on top does not turn";
}

std::string runNetwork(QzrActionContext& context, const QzrActionCall& call) {
  auto monitor = net::Reachability::makeShared();
  bool on = !monitor->isReachable();
  if (!call.fromKey) {
    if (auto e = needWords(call, 1, "on | off"); !e.empty()) return e;
    if (call.words[0] != "on" && call.words[0] != "off") return "expects on or off";
    on = call.words[0] == "on";
  }
  monitor->setStatus(on ? net::Reachability::Status::ReachableViaWiFi : net::Reachability::Status::NotReachable);
  if (context.say) context.say(on ? "network on" : "network off");
  return {};
}

std::string runBackground(QzrActionContext& context, const QzrActionCall& call) {
  auto& app = ui::Application::shared();
  // The key goes back and forth; the walk step only goes to the background.
  if (call.fromKey && app.applicationState() == ui::ApplicationState::Background) {
    app.enterForeground();
    if (context.say) context.say("foreground");
    return {};
  }
  app.enterBackground();
  if (context.say) context.say("background");
  return {};
}

std::string runForeground(QzrActionContext& context, const QzrActionCall&) {
  ui::Application::shared().enterForeground();
  if (context.say) context.say("foreground");
  return {};
}

// The sample the window's push key delivers.
constexpr const char* kActionPushSample = "stock-alert";

// A push payload: a file, or a bare name of the samples in the resources' "push" folder.
std::string actionLoadPush(const std::string& name, sys::Value* payload) {
  std::optional<std::filesystem::path> path;
  if (sys::exists(name)) {
    path = name;
  } else {
    const std::string file = name.ends_with(".json") ? name : name + ".json";
    path = sys::confinedPath(sys::Resources::root() / "push", file);
    if (!path || !sys::exists(*path)) return "no push file or sample \"" + name + "\"";
  }
  auto text = sys::readFile(*path);
  if (!text) return "cannot read " + path->string();
  *payload = sys::Value::parse(*text, nullptr, false);
  if (!payload->is_object()) return path->string() + " holds no JSON object";
  return {};
}

std::string runPush(QzrActionContext& context, const QzrActionCall& call) {
  if (!call.fromKey) {
    if (auto e = needWords(call, 1, "FILE [opened]"); !e.empty()) return e;
    if (call.words.size() > 1 && call.words[1] != "opened") return "expects FILE [opened]";
  }
  const std::string name = call.fromKey ? kActionPushSample : call.words[0];
  sys::Value payload;
  if (auto e = actionLoadPush(name, &payload); !e.empty()) return e;
  auto& app = ui::Application::shared();
  if (!call.fromKey && call.words.size() > 1) {
    // The user opens the application from the push.
    app.enterBackground();
    app.openFromRemoteNotification(payload);
    if (context.say) context.say("push opened: " + name);
    return {};
  }
  app.deliverRemoteNotification(payload);
  if (context.say) context.say("push: " + name);
  return {};
}

std::string runShot(QzrActionContext& context, const QzrActionCall& call) {
  if (call.fromKey) return qzrSaveShot(context, "window-" + std::to_string(++context.keyShots));
  if (auto e = needWords(call, 1, "NAME"); !e.empty()) return e;
  return qzrSaveShot(context, call.words[0]);
}

constexpr QzrDeviceAction kDeviceActions[] = {
    {"wait", "", "root | page CLASS | text TEXT | tag N | web [SECONDS]",
     "wait until the real root is built, a page class is on top, a text is on the screen, a\n"
     "view with a tag is shown or the web pages shown have loaded (10 seconds unless given;\n"
     "for the web pages, of the client's and web engine's own time); a wait that runs out\n"
     "stops the walk",
     runWait},
    {"pause", "", "SECONDS",
     "let the application run that long (up to 600 seconds) before the next step, as for the\n"
     "simulated back end to settle an order",
     runPause},
    {"tap", "", "TAG | \"TEXT\" | X,Y", "tap the view with a tag, a text on the screen, or a point", runTap},
    {"hold", "", "X,Y [SECONDS]", "press a point and hold it (a long press; 1 second unless given)", runHold},
    {"type", "", "TEXT", "type into the field being edited (\"\\n\" returns, \"\\b\" deletes)", runType},
    {"swipe", "", "X,Y X,Y", "a quick swipe from one point to another", runSwipe},
    {"drag", "", "X,Y X,Y", "a slow drag from one point to another", runDrag},
    {"scroll", "", "X,Y DY", "turn the wheel over a point: the content moves up by DY points", runScroll},
    {"alert", "", "INDEX", "press the alert's button", runAlert},
    {"rotate", "F2", "[portrait | landscape-left | landscape-right | upside-down]",
     "turn the device (to the next orientation the page on top allows)", runRotate,
     "turn the device to the next orientation the page on top allows"},
    {"network", "F3", "on | off", "switch the network (the key switches it over)", runNetwork,
     "switch the network off, or on again"},
    {"background", "F4", "", "send the application to the background (the key brings it back too)",
     runBackground, "send the application to the background, or bring it back"},
    {"foreground", "", "", "bring the application back to the foreground", runForeground},
    {"push", "F5", "FILE [opened]",
     "deliver a push (a JSON file, or a sample of resources/push: stock-alert, trade-notice,\n"
     "message) while in use; with \"opened\" the application goes to the background and is\n"
     "opened from it (the key delivers the stock alert)",
     runPush, "deliver the sample stock-alert push"},
    {"shot", "F12", "NAME", "save the screen as NAME.png in the pictures folder", runShot,
     "save the screen as window-N.png in the pictures folder"},
};

}  // namespace

bool QzrActionCall::quoted(std::size_t index) const { return index < quotedWords.size() && quotedWords[index]; }

std::span<const QzrDeviceAction> qzrDeviceActions() { return kDeviceActions; }

const QzrDeviceAction* qzrDeviceActionForStep(std::string_view step) {
  for (const auto& a : kDeviceActions) {
    if (a.step == step) return &a;
  }
  return nullptr;
}

const QzrDeviceAction* qzrDeviceActionForKey(std::string_view keyName) {
  if (keyName.empty()) return nullptr;
  for (const auto& a : kDeviceActions) {
    if (a.key == keyName) return &a;
  }
  return nullptr;
}

std::string qzrDeviceActionsHelp() {
  std::string text;
  for (const auto& a : kDeviceActions) {
    std::string line = "  " + std::string(a.step);
    if (!a.usage.empty()) line += " " + std::string(a.usage);
    if (!a.key.empty()) line += "   (key " + std::string(a.key) + ")";
    text += line + "\n";
    std::string_view help = a.help;
    while (!help.empty()) {
      const std::size_t end = help.find('\n');
      text += "      " + std::string(help.substr(0, end)) + "\n";
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

std::string qzrWindowKeysHelp() {
  std::string text =
      "  mouse   a finger; Alt + drag or the right button: a two-finger pinch\n"
      "  wheel   scrolls\n"
      "  typing  goes to the field being edited; Ctrl+V pastes, Escape ends editing\n";
  for (const auto& a : kDeviceActions) {
    if (a.key.empty()) continue;
    std::string head = "  " + std::string(a.key);
    head.resize(10, ' ');
    text += head + std::string(a.keyHelp) + "\n";
  }
  return text;
}

std::string qzrSaveShot(QzrActionContext& context, std::string_view name) {
  std::string file(name);
  if (!file.ends_with(".png")) file += ".png";
  auto path = sys::confinedPath(context.shots, file);
  if (!path) return "the picture name \"" + std::string(name) + "\" leaves the pictures folder";
  qzrMakePictureFolder(context.shots);
  const double scale = context.host ? context.host->frameScale() : 0;
  if (!ui::Renderer::writeScreenPng(*path, scale, qzrPictureMode(context.shots)))
    return "cannot write " + path->string();
  context.pictures.push_back(*path);
  if (context.say) context.say("picture " + path->string());
  return {};
}

namespace {

// Whether `path` is the home folder or lies below it (compared without following links, as
// written, and as the file system resolves both).
bool insideHome(const std::filesystem::path& path) {
  const std::filesystem::path home = sys::Home::root(false);
  auto below = [](const std::filesystem::path& inner, const std::filesystem::path& outer) {
    const auto rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != "..";
  };
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
  if (below(absolute, std::filesystem::absolute(home, ec).lexically_normal())) return true;
  const auto resolved = std::filesystem::weakly_canonical(path, ec);
  const auto resolvedHome = std::filesystem::weakly_canonical(home, ec);
  return !ec && below(resolved, resolvedHome);
}

// The process's umask, read without changing it (other threads may be making files).
unsigned processUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
  }
  return 022;
}

}  // namespace

unsigned qzrPictureMode(const std::filesystem::path& folder) {
  return insideHome(folder) ? 0600 : 0666 & ~processUmask();
}

bool qzrMakePictureFolder(const std::filesystem::path& folder) {
  if (insideHome(folder)) return sys::createDirectories(folder, 0700);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}
