#include "headless_links.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_jh_balance.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "platform/net/reachability.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/timer.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onSignal(int) { stopSignal = 1; }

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

// Watches one link: prints its state changes, sends one request once it is open and prints
// the round trip of the answer.
class LinkProbe : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  LinkProbe(const char* name, std::shared_ptr<qzrMoblieStockComm> comm) : name_(name), comm_(std::move(comm)) {}

  void poll() {
    auto link = comm_->dataSocket();
    const uint32_t state = link ? link->sessionflag() : 0;
    if (state != lastState_) {
      lastState_ = state;
      std::printf("[%s] link %s:%d state %s\n", name_, link ? link->hostname().c_str() : "-",
                  link ? link->hostport() : 0, link ? stateName(state) : "none");
      std::fflush(stdout);
    }
    if (state == kQzrLinkOpen && sentAt_ == 0) {
      sys::Value request = {{"Reqno", qzrMakeReqno(key_.qzrListenerKey(), 1)}, {"Report", "links demo"}};
      sentAt_ = sys::Clock::now();
      const uint64_t tag = comm_->onSendDataAction("41040", request);
      std::printf("[%s] sent action 41040 (tag %llu)\n", name_, static_cast<unsigned long long>(tag));
      std::fflush(stdout);
    }
  }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (!answer || answered_ || !answer->IsIphoneKey(key_.qzrListenerKey(), 1)) return 0;
    answered_ = true;
    std::printf("[%s] answer to action %d: ErrorNo %d, round trip %.1f ms\n", name_, answer->GetAction(),
                answer->GetErrorNo(), (sys::Clock::now() - sentAt_) * 1000);
    std::fflush(stdout);
    return 0;
  }

  bool answered() const { return answered_; }

private:
  const char* name_;
  std::shared_ptr<qzrMoblieStockComm> comm_;
  QzrListenerKey key_;
  uint32_t lastState_ = ~0u;
  double sentAt_ = 0;
  bool answered_ = false;
};

}  // namespace

int qzrRunHeadlessLinks(double seconds) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  QZRAppObj::setBKHOpen(true);
  QZRAppObj::getShareInstance();
  net::Reachability::makeShared();
  qzrCheckProxyMode();
  auto list = QZRServerListDeal::getShareClass();

  std::printf("balancing: %s:%d\n", list->GetJHAddress().c_str(), list->GetJHPort());
  auto balancing = QZRServerListJH::create();
  balancing->onSendJHAction([&] {
    std::printf("balancing done after %d attempt(s): servers [%s], balancing servers %zu, date %lld\n",
                balancing->nJHCount(), list->GetHQAddress().c_str(), list->ayJHAddList().size(),
                static_cast<long long>(QZRServerListDeal::GetJHSysDate()));
  });

  struct Role {
    const char* name;
    std::shared_ptr<qzrMoblieStockComm> (*get)();
  };
  const Role roles[] = {{"trade", &qzrMoblieStockComm::getShareInstance},
                        {"quotes", &qzrMoblieStockComm::getSharehqInstance},
                        {"info", &qzrMoblieStockComm::getSharezxInstance},
                        {"account-opening", &qzrMoblieStockComm::getSharekhInstance}};
  std::vector<std::shared_ptr<LinkProbe>> probes;
  for (const Role& role : roles) {
    auto comm = role.get();
    auto probe = std::make_shared<LinkProbe>(role.name, comm);
    comm->addObj(probe);
    comm->onInitGCDDataSocket();
    probes.push_back(probe);
  }

  auto& loop = sys::MainLoop::shared();
  auto watch = sys::Timer::every(nullptr, 0.05, [&] {
    for (auto& probe : probes) probe->poll();
    if (stopSignal) loop.stop();
  });
  if (seconds >= 0) loop.postAfter(seconds, [&] { loop.stop(); });
  loop.run();
  watch->cancel();

  int answered = 0;
  for (auto& probe : probes) answered += probe->answered();
  std::printf("stopping: %d of %zu links answered\n", answered, probes.size());
  qzrMoblieStockComm::freeAllCommInstance();
  loop.runFor(0.05);
  return 0;
}
