#include "headless_links.h"

#include <semaphore.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_jh_balance.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_systerm_config.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;
sem_t headlessSignalRaised;

void onSignal(int) {
  stopSignal = 1;
  sem_post(&headlessSignalRaised);  // async-signal-safe: wakes the watching thread
}

// Stops the main loop when SIGINT or SIGTERM arrives: a thread waits for the handler's
// semaphore, so nothing polls for the signal.
class HeadlessSignalWatch {
public:
  explicit HeadlessSignalWatch(sys::MainLoop& loop) {
    sem_init(&headlessSignalRaised, 0, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    thread_ = std::thread([&loop] {
      while (sem_wait(&headlessSignalRaised) != 0) {
      }
      if (stopSignal) loop.stop();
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
    if (state != lastState_) {
      lastState_ = state;
      say("[" + name_ + "] link " + (link ? link->hostname() + ":" + std::to_string(link->hostport()) : "-") +
          " state " + (link ? stateName(state) : "none"));
    }
    if (state == kQzrLinkOpen && sentAt_ == 0) {
      sys::Value request = request_.fields;
      request["Reqno"] = qzrMakeReqno(key_.qzrListenerKey(), 1);
      sentAt_ = sys::Clock::now();
      const uint64_t tag = comm_->onSendDataAction(request_.action, request);
      say("[" + name_ + "] sent action " + request_.action + " (send tag " + std::to_string(tag) + ")");
      if (tag == 0) sentAt_ = 0;  // not written; sent again once the link is open
    }
  }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (!answer || answered_ || !answer->IsIphoneKey(key_.qzrListenerKey(), 1)) return 0;
    answered_ = true;
    char line[200];
    std::snprintf(line, sizeof line, "[%s] answer to action %d: ErrorNo %d, %zu fields, round trip %.1f ms",
                  name_.c_str(), answer->GetAction(), answer->GetErrorNo(), answer->dictvalue().size(),
                  (sys::Clock::now() - sentAt_) * 1000);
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
  uint32_t lastState_ = ~0u;
  double sentAt_ = 0;
  bool answered_ = false;
};

// The balancing step of start-up: the configured balancing port, then the server list's
// balancing sequence.
void runBalancing() {
  auto list = QZRServerListDeal::getShareClass();
  auto config = QZRCSystermConfig::getShareClass();
  if (!config->bJHOpen()) {
    say("balancing: off in the configuration");
    return;
  }
  if (config->qzrJHPort() > 0) list->setNJHPort(config->qzrJHPort());
  say("balancing: " + list->GetJHAddress() + ":" + std::to_string(list->GetJHPort()));
  auto balancing = QZRServerListJH::create();
  balancing->onSendJHAction([&] {
    say("balancing done after " + std::to_string(balancing->nJHCount()) + " attempt(s): address list [" +
        [&] {
          std::string all;
          for (const std::string& a : list->ayAddList()) all += (all.empty() ? "" : ", ") + a;
          return all;
        }() +
        "], " + std::to_string(list->ayJHAddList().size()) + " balancing server(s), server date " +
        std::to_string(QZRServerListDeal::GetJHSysDate()));
  });
}

}  // namespace

int qzrRunHeadlessLinks(double seconds) {
  auto& loop = sys::MainLoop::shared();
  HeadlessSignalWatch signals(loop);

  QZRAppObj::setBKHOpen(true);
  QZRAppObj::getShareInstance();
  net::Reachability::makeShared();
  qzrCheckProxyMode();
  say(std::string("connection mode: ") + (qzrConnectionMode() == kQzrConnModeHttp ? "HTTP through the proxy" : "direct"));
  runBalancing();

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
  std::vector<std::shared_ptr<LinkProbe>> probes;
  for (const Role& role : roles) {
    auto comm = role.get();
    auto probe = std::make_shared<LinkProbe>(role.name, comm, role.request);
    comm->addObj(probe);
    comm->onInitGCDDataSocket();
    probe->poll();
    probes.push_back(probe);
  }

  if (seconds >= 0) loop.postAfter(seconds, [&] { loop.stop(); });
  loop.run();
  signals.finish();

  int answered = 0;
  for (auto& probe : probes) answered += probe->answered();
  say((stopSignal ? "stopping on a signal: " : "stopping: ") + std::to_string(answered) + " of " +
      std::to_string(probes.size()) + " links answered");
  for (const Role& role : roles) {
    if (auto comm = role.get()) {
      for (auto& probe : probes) comm->removeObj(probe.get());
    }
  }
  qzrMoblieStockComm::freeAllCommInstance();
  loop.runFor(0.05);
  return 0;
}
