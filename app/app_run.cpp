#include "app_run.h"

#include <semaphore.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "app_options.h"
#include "device_actions.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_data_base.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_app_launch.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_update.h"
#include "web/qzr_http_server.h"

namespace {

const char* appRunLinkStateName(uint32_t state) {
  switch (state & ~kQzrLinkReconnecting) {
    case kQzrLinkClosed: return "closed";
    case kQzrLinkNoServer: return "no server";
    case kQzrLinkConnecting: return "connecting";
    case kQzrLinkOpen: return "open";
    case kQzrLinkFailed: return "failed";
    default: return "?";
  }
}

struct AppRunLinkRole {
  const char* name;
  std::shared_ptr<qzrMoblieStockComm> (*existing)();  // never makes the link
};
constexpr AppRunLinkRole kAppRunLinkRoles[] = {
    {"balancing", &qzrMoblieStockComm::getjhInstance},
    {"trade", &qzrMoblieStockComm::getInstance},
    {"quotes", &qzrMoblieStockComm::gethqInstance},
    {"info", &qzrMoblieStockComm::getzxInstance},
    {"account-opening", &qzrMoblieStockComm::getkhInstance},
};

// The class name of a controller, with the page on top of a navigation controller.
std::string appRunDescribe(const ui::ViewController* page) {
  if (!page) return "none";
  std::string text = page->className();
  if (auto* nav = dynamic_cast<const ui::NavigationController*>(page); nav && nav->topViewController()) {
    text += " showing " + nav->topViewController()->className();
  }
  return text;
}

}  // namespace

std::string qzrJoinAddresses(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& a : addresses) text += (text.empty() ? "" : ", ") + a;
  return text.empty() ? "no address" : text;
}

std::string qzrNoServerHint(const std::vector<std::string>& addresses) {
  const bool loopback = !addresses.empty() && std::all_of(addresses.begin(), addresses.end(), [](const std::string& a) {
    return a.starts_with("127.") || a.starts_with("localhost:");
  });
  // The sample configuration names qzr-sim on this machine.
  return loopback ? "is the back end running? (the demo's: build/sim/qzr-sim --demo-ports)"
                  : "is the network up, are the configured servers reachable?";
}

const std::string& qzrHomeWriteProblem() {
  static const std::string problem = [] {
    const auto found = sys::Home::writeProblem();
    if (!found) return std::string();
    std::fprintf(stderr,
                 "qzr-mobile: the home folder cannot be written (%s): running read-only, nothing is saved "
                 "(own stocks, accounts, settings); choose another with --home DIR\n",
                 found->c_str());
    return *found;
  }();
  return problem;
}

int qzrRunStatus(int status) { return status == 0 && !qzrHomeWriteProblem().empty() ? kQzrReadOnlyHomeStatus : status; }

std::optional<sys::Value> qzrReadPushJson(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the push file \"" + file.string() + "\"";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  sys::Value push = sys::Value::parse(text.str(), nullptr, false);
  if (push.is_discarded() || !push.is_object()) {
    if (error) *error = "the push file \"" + file.string() + "\" does not hold a JSON object";
    return std::nullopt;
  }
  return push;
}

std::optional<QzrAppRunSettings> qzrAppRunSettings(const QzrAppOptions& options, const std::filesystem::path& home,
                                                   std::string* error) {
  QzrAppRunSettings settings;
  settings.tablet = options.device == "tablet";
  settings.openURL = options.openURL;
  if (!options.pushJson.empty()) {
    settings.push = qzrReadPushJson(options.pushJson, error);
    if (!settings.push) return std::nullopt;
  }
  settings.shots = options.shots.empty() ? home : std::filesystem::path(options.shots);
  settings.prepareDrawing = true;
  // Checked (and said) once the command line has been found good, before the run starts.
  settings.homeProblem = qzrHomeWriteProblem();
  return settings;
}

QzrAppRun::QzrAppRun(QzrAppRunSettings settings, Say say) : settings_(std::move(settings)), say_(std::move(say)) {}

QzrAppRun::~QzrAppRun() { end(); }

std::filesystem::path QzrAppRun::startupPicture() const {
  return settings_.shots / ("startup-" + deviceName() + ".png");
}

std::filesystem::path QzrAppRun::firstTabPicture() const {
  return settings_.shots / ("first-tab-" + deviceName() + ".png");
}

void QzrAppRun::launch() {
  startedAt_ = sys::Clock::now();
  // Opening the libraries takes the loader's lock, which making a thread waits for: the run's
  // own threads are made before this (the signal watch; start-up's workers in main()).
  if (settings_.prepareDrawing) sys::Queue::global()->async([] { gfx::FontMetrics::prepareCurrent(); });
  ui::Device::current().setIdiom(settings_.tablet ? ui::Idiom::Pad : ui::Idiom::Phone);
  say_("device: " + deviceName() + " (" + ui::Device::current().model() + ")");

  // The start-up screen posts this as it finishes; its picture is taken on the next turn,
  // while the screen is still the root (the real root follows 0.3 s later).
  observers_.push_back(sys::NotificationCenter::shared().addObserver(kQzrOnSendDeviceToken, [this](const sys::Notification& n) {
    if (!n.object.isText() || n.object.asText() != "FinishInit") return;
    sys::MainLoop::shared().postAfter(0, [this] { onStartupFinished(); }, &alive_);
  }));

  std::optional<sys::Value> launchOptions;
  if (settings_.push || !settings_.openURL.empty()) {
    launchOptions = sys::Value::object();
    if (settings_.push) (*launchOptions)[kQzrLaunchOptionsRemoteNotificationKey] = *settings_.push;
    if (!settings_.openURL.empty()) (*launchOptions)[kQzrLaunchOptionsURLKey] = settings_.openURL;
  }
  if (settings_.push) say_("launched by a push: " + settings_.push->dump());
  if (!settings_.openURL.empty()) say_("launched by a URL: " + settings_.openURL);
  delegate_ = qzrLaunchApplication(launchOptions);
  window_ = delegate_->window();
  say_(std::string("connection mode: ") +
       (qzrConnectionMode() == kQzrConnModeHttp ? "HTTP through the proxy" : "direct"));
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    if (config->bJHOpen()) {
      say_("start-up: balancing at " + QZRServerListDeal::getShareClass()->GetJHAddress() + ":" +
           std::to_string(config->qzrJHPort()));
    } else {
      say_("start-up: balancing off in the configuration");
    }
  }
  watchStartupScreen();
  // The links and the window's root are looked at when they change: a link's news of a new
  // state is printed as it arrives on the main loop (a look prints only lines that changed),
  // the real root as the window takes it.
  observers_.push_back(sys::NotificationCenter::shared().addObserver(
      kQzrLinkStateChangedNotification, [this](const sys::Notification&) {
        sayLinks();
        // The loopback server starts in the step that makes the links.
        sayWebUrl();
      }));
  observers_.push_back(sys::NotificationCenter::shared().addObserver(
      ui::WindowRootViewControllerDidChangeNotification, [this](const sys::Notification& n) {
        if (window_ && n.object.asObject().get() == window_.get()) lookAtRoot();
      }));
  sayLinks();
  lookAtRoot();
}

void QzrAppRun::watchStartupScreen() {
  auto screen = std::dynamic_pointer_cast<QZRInitViewController>(window_->rootViewControllerShared());
  if (!screen) {
    say_("start-up: no start-up screen after the launch (root " + appRunDescribe(window_->rootViewController()) + ")");
    return;
  }
  screen_ = screen;
  // Each step and each tip, as they change; the wait indicator's tip ends with its cancel
  // line, which is left out.
  auto step = std::make_shared<int32_t>(-1);
  auto tip = std::make_shared<std::string>();
  const double started = startedAt_;
  auto printer = [say = say_, step, tip, started](int32_t now, const std::string& text) {
    if (now != *step) {
      *step = now;
      char line[80];
      std::snprintf(line, sizeof line, "start-up step %d (%.1f s)", now, sys::Clock::now() - started);
      say(line);
    }
    const std::string shown = text.substr(0, text.find("\r\n"));
    if (shown != *tip) {
      *tip = shown;
      say("start-up tip: " + shown);
    }
  };
  printer(screen->nInitStep(), "");
  screen->setStepObserver(printer);
}

void QzrAppRun::lookAtRoot() {
  sayWebUrl();
  if (rootBuilt_ || !window_) return;
  ui::ViewController* root = window_->rootViewController();
  if (root && !dynamic_cast<QZRInitViewController*>(root)) onRootBuilt();
}

void QzrAppRun::sayLinks() {
  linkLines_.resize(std::size(kAppRunLinkRoles));
  for (std::size_t i = 0; i < std::size(kAppRunLinkRoles); ++i) {
    auto comm = kAppRunLinkRoles[i].existing();
    if (!comm) continue;
    auto link = comm->dataSocket();
    if (link && !link->hostname().empty()) {
      const std::string address = link->hostname() + ":" + std::to_string(link->hostport());
      if (std::find(tried_.begin(), tried_.end(), address) == tried_.end()) tried_.push_back(address);
    }
    // A communication object that never had a link has nothing to tell.
    if (!link && linkLines_[i].empty()) continue;
    // Printed when what it says changes: the reconnecting bit alone is no news.
    const std::string line = std::string("[") + kAppRunLinkRoles[i].name + "] link " +
                             (link ? link->hostname() + ":" + std::to_string(link->hostport()) : "-") + " state " +
                             (link ? appRunLinkStateName(link->sessionflag()) : "none");
    if (line == linkLines_[i]) continue;
    linkLines_[i] = line;
    say_(line);
  }
}

// Once the loopback server runs, the address of the service tab's page (with the server's
// secret), so that a browser on this machine can open the web pages the client serves.
void QzrAppRun::sayWebUrl() {
  if (webUrlSaid_) return;
  auto server = qzrlocalHTTPServer::existingShareInstance();
  if (!server || !server->isRunning()) return;
  webUrlSaid_ = true;
  say_("QZR-WEB-URL " + qzrlocalHTTPServer::getLocalHttpUrl("service/index.htm"));
}

void QzrAppRun::onStartupFinished() {
  if (startupFinished_) return;
  startupFinished_ = true;
  sayWebUrl();
  auto screen = screen_.lock();
  say_("start-up finished at step " + std::to_string(screen ? screen->nInitStep() : -1));
  auto list = QZRServerListDeal::getShareClass();
  std::string all;
  for (const std::string& a : list->ayAddList()) all += (all.empty() ? "" : ", ") + a;
  say_("start-up: servers [" + all + "], " + std::to_string(list->ayJHAddList().size()) +
       " balancing server(s), server date " + std::to_string(QZRServerListDeal::GetJHSysDate()));
  if (auto update = qzrUpdate::existing(); update && update->nUpdateSin() > 0) {
    say_("start-up: update offered, sign " + std::to_string(update->nUpdateSin()) + ", address " +
         update->nsUpdateURL() + (update->nsTips().empty() ? "" : ", tip \"" + update->nsTips() + "\""));
  }
  if (screen && screen->noServerAnswered()) {
    noServer_ = true;
    say_("no server answered at " + qzrJoinAddresses(tried_) + ": " + qzrNoServerHint(tried_));
  }
  if (window_ && window_->rootViewController() == screen.get()) takePicture(startupPicture(), "start-up screen");
}

void QzrAppRun::onRootBuilt() {
  rootBuilt_ = true;
  auto nav = qzrCurrentNavigationController();
  say_("real root: " + appRunDescribe(window_->rootViewController()) +
       "; first tab: " + appRunDescribe(nav ? nav->topViewController() : nullptr));
  // The user is told in the window too, once the pages are up, that nothing will be kept
  // (the system's own words for why stay on standard error, said before the run).
  if (!settings_.homeProblem.empty()) qzrShowMessage("无法写入数据文件夹，本次运行不会保存自选股、账号和设置。");
  // The first tab's page asks for its data as it appears; its picture waits for the answers.
  sys::MainLoop::shared().postAfter(settings_.firstTabDelay, [this] {
    if (firstTabTaken_) return;
    firstTabTaken_ = true;
    takePicture(firstTabPicture(), "first tab");
  }, &alive_);
}

void QzrAppRun::takePicture(const std::filesystem::path& path, const std::string& what) {
  if (settings_.shots.empty() || !window_) return;
  qzrMakePictureFolder(path.parent_path());
  window_->layoutNow();
  if (ui::Renderer::writeScreenPng(path, 0, qzrPictureMode(path.parent_path()))) {
    pictures_.push_back(path);
    say_("picture: " + what + " written to " + path.string());
  } else {
    say_("picture: " + what + " not written (" + path.string() + ")");
  }
}

void QzrAppRun::end() {
  if (ended_ || !window_) return;
  ended_ = true;
  observers_.clear();
  sys::MainLoop::shared().cancelDelayed(&alive_);
  // What a short run did not reach is pictured as it stands.
  if (!startupFinished_ && !screen_.expired()) takePicture(startupPicture(), "start-up screen");
  if (rootBuilt_ && !firstTabTaken_) {
    firstTabTaken_ = true;
    takePicture(firstTabPicture(), "first tab");
  }
  ui::Application::shared().terminate();
  delegate_->releaseSharedObjects();
  ui::Application::shared().setDelegate({});
  window_->setRootViewController(nullptr);
  window_.reset();
  delegate_.reset();
}

namespace {

volatile std::sig_atomic_t appRunStopSignal = 0;
sem_t appRunSignalRaised;

void appRunOnSignal(int signal) {
  appRunStopSignal = signal;
  sem_post(&appRunSignalRaised);  // async-signal-safe: wakes the watching thread
}

}  // namespace

QzrSignalWatch::QzrSignalWatch(sys::MainLoop& loop, std::function<void()> raised) {
  sem_init(&appRunSignalRaised, 0, 0);
  std::signal(SIGINT, appRunOnSignal);
  std::signal(SIGTERM, appRunOnSignal);
  thread_ = std::thread([&loop, raised = std::move(raised)] {
    while (sem_wait(&appRunSignalRaised) != 0) {
    }
    if (appRunStopSignal) loop.post(raised);
  });
}

QzrSignalWatch::~QzrSignalWatch() { finish(); }

void QzrSignalWatch::finish() {
  if (!thread_.joinable()) return;
  sem_post(&appRunSignalRaised);
  thread_.join();
}

const char* QzrSignalWatch::signalName() {
  return appRunStopSignal == SIGINT ? "SIGINT" : appRunStopSignal == SIGTERM ? "SIGTERM" : nullptr;
}

namespace {

void appRunSay(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int qzrRunHeadless(const QzrAppOptions& options) {
  std::string error;
  const auto settings = qzrAppRunSettings(options, sys::Home::root(), &error);
  if (!settings) {
    std::fprintf(stderr, "qzr-mobile: %s\n", error.c_str());
    return 2;
  }
  const double started = sys::Clock::now();
  auto& loop = sys::MainLoop::shared();
  // A signal or the end of the run stops whatever is under way, start-up included: both
  // arrive as work on the main loop, which nothing here blocks.
  bool stopping = false;
  const auto stop = [&] {
    if (stopping) return;
    stopping = true;
    loop.stop();
  };
  QzrSignalWatch signals(loop, stop);
  if (options.seconds >= 0) loop.postAfter(options.seconds, stop, &stopping);

  QzrAppRun run(*settings, appRunSay);
  run.launch();
  loop.run();
  loop.cancelDelayed(&stopping);
  signals.finish();

  int open = 0, links = 0;
  for (const AppRunLinkRole& role : kAppRunLinkRoles) {
    auto comm = role.existing();
    auto link = comm && std::string_view(role.name) != "balancing" ? comm->dataSocket() : nullptr;
    if (!link) continue;
    ++links;
    if (link->sessionflag() == kQzrLinkOpen) ++open;
  }
  char line[240];
  std::snprintf(line, sizeof line, "stopping after %.1f s (%s): start-up %s, real root %s, %d of %d links open",
                sys::Clock::now() - started,
                QzrSignalWatch::signalName() ? QzrSignalWatch::signalName() : "time is up",
                run.startupFinished() ? "finished" : "not finished", run.rootBuilt() ? "built" : "not built", open,
                links);
  // A run in which no link opened names where it looked.
  appRunSay(std::string(line) + (open == 0 && links > 0 ? "; no server answered at " + qzrJoinAddresses(run.triedAddresses()) : ""));
  run.end();
  loop.runFor(0.05);
  // The application object's creation prepares the stock database and copies the web folders
  // on workers (a first start): they are whole before the run ends.
  qzrWaitForStockDataBase();
  QZRAppObj::qzrWaitForWebFolders();
  return qzrRunStatus(0);
}
