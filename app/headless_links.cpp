#include "headless_links.h"

#include <semaphore.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_systerm_config.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_update.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

sem_t headlessSignalRaised;

void onSignal(int signal) {
  stopSignal = signal;
  sem_post(&headlessSignalRaised);  // async-signal-safe: wakes the watching thread
}

// Hands SIGINT and SIGTERM to the main loop: a thread waits for the handler's semaphore and
// posts `raised` there, so nothing polls for the signal.
class HeadlessSignalWatch {
public:
  HeadlessSignalWatch(sys::MainLoop& loop, std::function<void()> raised) {
    sem_init(&headlessSignalRaised, 0, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    thread_ = std::thread([&loop, raised = std::move(raised)] {
      while (sem_wait(&headlessSignalRaised) != 0) {
      }
      if (stopSignal) loop.post(raised);
    });
  }
  HeadlessSignalWatch(const HeadlessSignalWatch&) = delete;
  HeadlessSignalWatch& operator=(const HeadlessSignalWatch&) = delete;
  ~HeadlessSignalWatch() { finish(); }

  // Ends the watching thread (a later signal only sets the flag).
  void finish() {
    if (!thread_.joinable()) return;
    sem_post(&headlessSignalRaised);
    thread_.join();
  }

private:
  std::thread thread_;
};

const char* stateName(uint32_t state) {
  switch (state & ~kQzrLinkReconnecting) {
    case kQzrLinkClosed: return "closed";
    case kQzrLinkNoServer: return "no server";
    case kQzrLinkConnecting: return "connecting";
    case kQzrLinkOpen: return "open";
    case kQzrLinkFailed: return "failed";
    default: return "?";
  }
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The intraday trend request the quotes link sends.
constexpr int kIntradayAction = 20109;

// The request each probe sends once its link is open.
struct ProbeRequest {
  const char* action;
  sys::Value fields;
};

// Watches one link: prints its state changes and failures, sends one request once it is
// open and prints the round trip of the answer that matches it. It looks at the link when it
// is made and whenever the link reports opening or failing.
class LinkProbe : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  LinkProbe(std::string name, std::shared_ptr<qzrMoblieStockComm> comm, ProbeRequest request)
      : name_(std::move(name)), comm_(std::move(comm)), request_(std::move(request)) {}

  void poll() {
    auto link = comm_->dataSocket();
    const uint32_t state = link ? link->sessionflag() : 0;
    // Printed when what it says changes: the reconnecting bit alone is no news.
    const std::string line = "[" + name_ + "] link " +
                             (link ? link->hostname() + ":" + std::to_string(link->hostport()) : "-") + " state " +
                             (link ? stateName(state) : "none");
    if (line != lastLine_) {
      lastLine_ = line;
      say(line);
    }
    if (state == kQzrLinkOpen && sentAt_ == 0) {
      sys::Value request = request_.fields;
      request["Reqno"] = qzrMakeReqno(key_.qzrListenerKey(), 1);
      sentAt_ = sys::Clock::now();
      const uint64_t tag = comm_->onSendDataAction(request_.action, request);
      // Not written (tag 0): sent again once the link is open.
      if (tag == 0) sentAt_ = 0;
      else say("[" + name_ + "] sent action " + request_.action);
    }
  }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (!answer || answered_ || !answer->IsIphoneKey(key_.qzrListenerKey(), 1)) return 0;
    answered_ = true;
    // ErrorNo is negative for a refusal (with its message); otherwise an intraday answer
    // carries its count of minutes in it and other answers carry nothing of note.
    const int errorNo = answer->GetErrorNo();
    std::string outcome;
    if (errorNo < 0) {
      outcome = "refused (" + std::to_string(errorNo) + ": " + answer->GetErrorMessage().value_or("no message") + ")";
    } else if (answer->GetAction() == kIntradayAction) {
      outcome = std::to_string(errorNo) + " minute(s) of intraday data";
    } else {
      outcome = "ok, " + std::to_string(answer->dictvalue().size()) + " field(s)";
    }
    char line[300];
    std::snprintf(line, sizeof line, "[%s] answer to action %d: %s; round trip %.1f ms", name_.c_str(),
                  answer->GetAction(), outcome.c_str(), (sys::Clock::now() - sentAt_) * 1000);
    say(line);
    return 0;
  }

  // The link opened: its state is looked at (and the request sent) at once.
  std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent*) override {
    if (eventType == kQzrEventOpen) poll();
    return 0;
  }

  std::optional<uint64_t> OnNotify(uint64_t, const qzrMessageEvent*) override {
    poll();
    say("[" + name_ + "] link failed and does not reconnect by itself");
    return 0;
  }

  bool answered() const { return answered_; }

private:
  std::string name_;
  std::shared_ptr<qzrMoblieStockComm> comm_;
  ProbeRequest request_;
  QzrListenerKey key_;
  std::string lastLine_;
  double sentAt_ = 0;
  bool answered_ = false;
};

// What balancing left in the server list and the update object, once start-up is over.
void sayBalancingOutcome() {
  auto list = QZRServerListDeal::getShareClass();
  std::string all;
  for (const std::string& a : list->ayAddList()) all += (all.empty() ? "" : ", ") + a;
  say("start-up: servers [" + all + "], " + std::to_string(list->ayJHAddList().size()) +
      " balancing server(s), server date " + std::to_string(QZRServerListDeal::GetJHSysDate()));
  if (auto update = qzrUpdate::existing(); update && update->nUpdateSin() > 0) {
    say("start-up: update offered, sign " + std::to_string(update->nUpdateSin()) + ", address " +
        update->nsUpdateURL() + (update->nsTips().empty() ? "" : ", tip \"" + update->nsTips() + "\""));
  }
}

// Prints each step of the start-up screen and each tip it shows, as they change.
class StartupPrinter {
public:
  explicit StartupPrinter(double started) : started_(started) {}
  void operator()(int32_t step, const std::string& tip) {
    if (step != step_) {
      step_ = step;
      char line[80];
      std::snprintf(line, sizeof line, "start-up step %d (%.1f s)", step, sys::Clock::now() - started_);
      say(line);
    }
    // The wait indicator's tip ends with its cancel line; the step's own text is printed.
    const std::string text = tip.substr(0, tip.find("\r\n"));
    if (text != tip_) {
      tip_ = text;
      say("start-up tip: " + text);
    }
  }

private:
  double started_;
  int32_t step_ = -1;
  std::string tip_;
};

}  // namespace

int qzrRunHeadlessLinks(double seconds, const std::string& pngPath) {
  const double started = sys::Clock::now();

  // A signal or the end of the run stops whatever is under way, start-up included: both
  // arrive as work on the main loop, which nothing here blocks.
  auto& loop = sys::MainLoop::shared();
  bool stopping = false;
  std::vector<std::shared_ptr<LinkProbe>> probes;
  const auto stop = [&] {
    if (stopping) return;
    stopping = true;
    loop.stop();
  };
  HeadlessSignalWatch signals(loop, stop);
  if (seconds >= 0) loop.postAfter(seconds, stop, &stopping);

  QZRAppObj::setBKHOpen(true);
  QZRAppObj::getShareInstance();
  net::Reachability::makeShared();
  qzrCheckProxyMode();
  say(std::string("connection mode: ") + (qzrConnectionMode() == kQzrConnModeHttp ? "HTTP through the proxy" : "direct"));

  struct Role {
    const char* name;
    std::shared_ptr<qzrMoblieStockComm> (*get)();
    ProbeRequest request;
  };
  const Role roles[] = {
      {"trade", &qzrMoblieStockComm::getShareInstance, {"41040", {{"Grid", "headless links run"}}}},
      {"quotes", &qzrMoblieStockComm::getSharehqInstance, {"20109", {{"StockCode", "600000"}, {"StartPos", "0"}}}},
      {"info", &qzrMoblieStockComm::getSharezxInstance, {"41040", {{"Grid", "headless links run"}}}},
      {"account-opening", &qzrMoblieStockComm::getSharekhInstance, {"41040", {{"Grid", "headless links run"}}}},
  };

  // The start-up screen is the window's root; where the real root would replace it, the
  // screen is written out and one request per link shows the links at work.
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  auto screen = QZRInitViewController::create();
  // The probes watch the links from the connections step on (the links are made there; the
  // account-opening link, which start-up leaves alone, is opened then as well), not from the
  // hand-over to the real root, which comes a fixed delay after the last step.
  const auto watchLinks = [&] {
    if (!probes.empty()) return;
    for (const Role& role : roles) {
      auto comm = role.get();
      auto probe = std::make_shared<LinkProbe>(role.name, comm, role.request);
      comm->addObj(probe);
      if (!comm->dataSocket()) comm->onInitGCDDataSocket();
      probe->poll();
      probes.push_back(probe);
    }
  };
  screen->setStepObserver([printer = StartupPrinter(started), &watchLinks, &stopping](int32_t step,
                                                                                       const std::string& tip) mutable {
    printer(step, tip);
    if (step > QZRInitViewController::kStepConnections && !stopping) watchLinks();
  });
  QZRAppObj::setRealRootBuilder([&] {
    if (stopping) return;
    say("start-up finished at step " + std::to_string(screen->nInitStep()));
    sayBalancingOutcome();
    window->layoutNow();
    if (ui::Renderer::writeScreenPng(pngPath)) {
      say("start-up screen written to " + pngPath);
    } else {
      say("start-up screen not written (" + pngPath + ")");
    }
    watchLinks();
  });
  window->setRootViewController(screen);
  window->layoutNow();
  {
    auto list = QZRServerListDeal::getShareClass();
    auto config = QZRCSystermConfig::getShareClass();
    if (config->bJHOpen()) {
      say("start-up: balancing at " + list->GetJHAddress() + ":" + std::to_string(config->qzrJHPort()));
    } else {
      say("start-up: balancing off in the configuration");
    }
  }
  screen->OpenInit(true);

  loop.run();
  loop.cancelDelayed(&stopping);
  signals.finish();
  QZRAppObj::setRealRootBuilder({});

  int answered = 0;
  for (auto& probe : probes) answered += probe->answered();
  char line[200];
  std::snprintf(line, sizeof line, "stopping after %.1f s (%s) at start-up step %d: %d of %zu links answered",
                sys::Clock::now() - started,
                stopSignal == SIGINT ? "SIGINT" : stopSignal == SIGTERM ? "SIGTERM" : "time is up",
                screen->nInitStep(), answered, std::size(roles));
  say(line);
  for (const Role& role : roles) {
    if (auto comm = role.get()) {
      for (auto& probe : probes) comm->removeObj(probe.get());
    }
  }
  window->setRootViewController(nullptr);
  screen.reset();
  qzrMoblieStockComm::freeAllCommInstance();
  loop.runFor(0.05);
  return 0;
}
