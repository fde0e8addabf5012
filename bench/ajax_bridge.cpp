// The ajax bridge end to end, beside the same request sent straight on the link, in one
// process with qzr-sim in-process.
//
// Project: keep-alive browser connections (1 and 8, each on its own thread) send
// "/reqxml?Action=65001&..." to the loopback server in a closed loop; the bridge builds the
// request, sends it on the trade link to qzr-sim's echo action and writes the answer back as
// JSON. Reference: a listener on the same link keeps as many requests of the same fields in
// flight itself (a new one as each answer arrives), so the difference is what the loopback
// server and the bridge add to a server round trip. Printed: round trips per second for
// both and the ratio lines (project / reference).
//
//   bench_ajax_bridge [--seconds S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "sim/engine/sim_documents.h"
#include "sim/engine/simulator.h"
#include "support/http_client.h"
#include "support/qzr_bench.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The fields of every request: a page's few parameters.
constexpr const char* kAjaxBenchQuery = "code=600000&name=bench&count=20";

// The reference: `inFlight` requests of the page's fields kept going on the link itself.
class DirectRequester : public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  explicit DirectRequester(std::shared_ptr<qzrMoblieStockComm> comm) : comm_(std::move(comm)) {}

  void send() {
    counter_ = qzrNextRequestCounter(counter_);
    sys::Value request = {{"Reqno", qzrMakeReqno(key_, counter_)}, {"code", "600000"}, {"name", "bench"},
                          {"count", "20"}};
    if (comm_->onSendDataAction(std::to_string(sim::kSimEchoAction), request) != 0) outstanding_.insert(counter_);
  }
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (!answer) return 0;
    for (auto it = outstanding_.begin(); it != outstanding_.end(); ++it) {
      if (!answer->IsIphoneKey(key_.qzrListenerKey(), *it)) continue;
      // What the bridge does with an answer: its JSON form.
      if (answer->GetJsonData()) ++answered;
      outstanding_.erase(it);
      if (running) send();
      break;
    }
    return 0;
  }
  bool idle() const { return outstanding_.empty(); }

  uint64_t answered = 0;
  bool running = true;

private:
  std::shared_ptr<qzrMoblieStockComm> comm_;
  QzrListenerKey key_;
  uint16_t counter_ = 0;
  std::set<int32_t> outstanding_;
};

double measureBridge(int port, const std::string& request, int clients, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> answered{0};
  std::atomic<int> running{clients};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      qzrbench::HttpClient client(port);
      std::string body;
      while (!stop) {
        if (client.exchange(request, &body) == 0) body.clear();
        if (body.find("\"ERRORNO\": \"0\"") == std::string::npos) break;
        ++answered;
      }
      --running;
    });
  }
  const auto start = SteadyClock::now();
  sys::MainLoop::shared().pumpUntil(
      [&] { return std::chrono::duration<double>(SteadyClock::now() - start).count() >= seconds || running == 0; },
      seconds + 5);
  const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
  const uint64_t done = answered;
  stop = true;
  sys::MainLoop::shared().pumpUntil([&] { return running == 0; }, 10);
  for (auto& thread : threads) thread.join();
  if (running != 0 || done == 0) return 0;
  return static_cast<double>(done) / elapsed;
}

double measureDirect(const std::shared_ptr<qzrMoblieStockComm>& comm, int inFlight, double seconds) {
  auto requester = std::make_shared<DirectRequester>(comm);
  comm->addObj(requester);
  for (int i = 0; i < inFlight; ++i) requester->send();
  const auto start = SteadyClock::now();
  sys::MainLoop::shared().pumpUntil(
      [&] { return std::chrono::duration<double>(SteadyClock::now() - start).count() >= seconds; }, seconds + 5);
  const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
  const uint64_t done = requester->answered;
  requester->running = false;
  sys::MainLoop::shared().pumpUntil([&] { return requester->idle(); }, 10);
  comm->removeObj(requester.get());
  return static_cast<double>(done) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = qzrbench::serverRateSeconds(argc, argv);

  const auto home = std::filesystem::temp_directory_path() / fmt::format("qzr-bench-ajax-{}", ::getpid());
  std::filesystem::remove_all(home);
  sys::Home::setRoot(home);
  qzrRegisterWebClasses();

  sim::Simulator simulator;
  std::string error;
  if (!simulator.start({{sim::Role::Trade, 0}, {sim::Role::Info, 0}}, &error)) {
    std::fprintf(stderr, "qzr-sim: %s\n", error.c_str());
    return 1;
  }
  auto list = QZRServerListDeal::getShareClass();
  list->SetAllAddress("127.0.0.1");
  list->SetJYPort(simulator.port(sim::Role::Trade));
  list->SetZXPort(simulator.port(sim::Role::Info));
  auto trade = qzrMoblieStockComm::getShareInstance();
  trade->onInitGCDDataSocket();
  const bool open = sys::MainLoop::shared().pumpUntil(
      [&] { return trade->dataSocket() && trade->dataSocket()->sessionflag() == kQzrLinkOpen; }, 10);
  if (!open) {
    std::fprintf(stderr, "the trade link did not open\n");
    return 1;
  }

  auto server = qzrlocalHTTPServer::getShareInstance();
  const int port = server->port();
  const std::string request =
      fmt::format("GET /reqxml?Action={}&{}&qzrsecret={} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nConnection: keep-alive\r\n\r\n",
                  sim::kSimEchoAction, kAjaxBenchQuery, qzrHTTPSecret(), port);

  std::printf("%-8s %16s %16s %8s\n", "clients", "bridge r/s", "link r/s", "bridge/link");
  for (int clients : {1, 8}) {
    const double bridge = measureBridge(port, request, clients, seconds);
    const double direct = measureDirect(trade, clients, seconds);
    std::printf("%-8d %16.0f %16.0f %8.2f\n", clients, bridge, direct, direct > 0 ? bridge / direct : 0);
    qzrbench::RatioLine line;
    line.row = fmt::format("ajax bridge /reqxml round trips to qzr-sim, {} browser connection{}", clients,
                           clients == 1 ? "" : "s");
    line.mode = "warm";
    line.project = bridge;
    line.reference = direct;
    line.unit = "round trips/s";
    line.note = fmt::format("reference: the same request straight on the link, {} in flight", clients);
    qzrbench::printRatioLine(line);
  }
  qzrlocalHTTPServer::freeShareInstance();
  qzrMoblieStockComm::freeAllCommInstance();
  sys::MainLoop::shared().pumpUntilQuiet();
  simulator.stop();
  std::filesystem::remove_all(home);
  return 0;
}
