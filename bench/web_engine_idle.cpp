// The web engine at rest and with a page that moves: CPU time per second and proportional
// memory (PSS) of the client's whole process tree (qzr-mobile and, once a page is shown,
// qzr-webengine with its Xvfb and WebKit's processes), on the phone's home screen with no web
// page, and with one static page shown (the service tab's 关于我们, the brand's about page) twice:
// with the engine's watch over its pages and without it (QZR_WEBENGINE_WATCH=off), to give what
// the watch costs. Three more clients show, in place of that page, a page whose only motion is
// a 40-point box turning, one whose only motion is a CSS spinner, and the same page with its
// box standing still. The clients run side by side, headless with a walk against a qzr-sim in
// this process on the demo ports, each from a new home, so they meet the same load; their
// trees' threads are sampled (their CPU time in /proc) over the same seconds once they have
// settled (15 s after the start, and with a page 10 s after the engine's processes are up).
//
// Rows (ratio lines for scripts/bench.sh):
//   web engine at rest, no page: tree CPU      ms of CPU per second (goal: under 1)
//   web engine at rest, no page: tree PSS      MB
//   web engine at rest, one page: tree CPU     ms of CPU per second, against the same page with
//                                              the watch off (goal: a ratio of at most 1.1)
//   web engine at rest, one page: tree PSS     MB, against the page with the watch off
//   web page moving, turning box: tree CPU     ms of CPU per second, against the page with its
//                                              box standing still (goal: at most 60)
//   web page moving, CSS spinner: tree CPU     the same for the spinner
//
// When it may, the program moves into a network namespace of its own first (as
// bench_app_startup does), so the demo ports cannot clash with another qzr-sim.
//
//   bench_web_engine_idle [--client PATH] [--seconds N]
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/file.h"
#include "platform/sys/spawn.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/simulator.h"
#include "support/own_network.h"
#include "support/qzr_bench.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string client = QZR_BENCH_CLIENT;

struct Process {
  pid_t pid;
  pid_t parent;
  std::string name;
};

std::map<pid_t, Process> allProcesses() {
  std::map<pid_t, Process> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 2 || fields[0] == "Z") continue;
    found[std::stoi(id)] = Process{std::stoi(id), std::stoi(fields[1]), line.substr(open + 1, close - open - 1)};
  }
  return found;
}

// The process and all its descendants.
std::vector<Process> treeOf(pid_t root) {
  const auto all = allProcesses();
  std::vector<Process> tree;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    const pid_t p = todo.back();
    todo.pop_back();
    if (auto it = all.find(p); it != all.end()) tree.push_back(it->second);
    for (const auto& [id, process] : all)
      if (process.parent == p) todo.push_back(id);
  }
  return tree;
}

// CPU time of every thread of the processes so far, in nanoseconds, by thread.
std::map<std::string, unsigned long long> threadTimes(const std::vector<Process>& tree) {
  std::map<std::string, unsigned long long> times;
  std::error_code ec;
  for (const auto& p : tree) {
    const fs::path tasks = "/proc/" + std::to_string(p.pid) + "/task";
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
      std::ifstream schedstat(task.path() / "schedstat");
      unsigned long long ns = 0;
      if (schedstat >> ns) times[std::to_string(p.pid) + "/" + task.path().filename().string()] = ns;
    }
  }
  return times;
}

double pssMegabytes(const std::vector<Process>& tree) {
  double kilobytes = 0;
  for (const auto& p : tree) {
    std::ifstream rollup("/proc/" + std::to_string(p.pid) + "/smaps_rollup");
    for (std::string key; rollup >> key;) {
      if (key == "Pss:") {
        double value = 0;
        rollup >> value;
        kilobytes += value;
        break;
      }
      rollup.ignore(4096, '\n');
    }
  }
  return kilobytes / 1024;
}

struct AtRest {
  double cpuMsPerSecond = -1;
  double pssMegabytes = -1;
  std::string processes;
};

// A page shown as the about page: the shipped one's heading and texts around a 40-point box
// styled with `style`, and `shape` (a box or a spinner).
std::string aboutPageWith(const std::string& style, const std::string& shape) {
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>关于我们</title>"
         "<link rel=\"stylesheet\" href=\"/pub/skin/qzr.css\"><style>" + style + "</style></head><body>"
         "<h1>关于我们</h1><div class=\"box\"><p>qzr证券移动客户端</p></div>" + shape +
         "<p>提供沪深行情、K线与分时走势、自选股、资讯、证券交易、融资融券、基金与股转交易。</p>"
         "<p class=\"note\">行情及资讯仅供参考，不构成投资建议。投资有风险，入市需谨慎。</p></body></html>";
}

const std::string kTurningBox = aboutPageWith(
    "#turn{width:40px;height:40px;margin:20px;background:#c00000;animation:turn 2s linear infinite}"
    "@keyframes turn{to{transform:rotate(360deg)}}", "<div id=\"turn\"></div>");
const std::string kStillBox = aboutPageWith("#turn{width:40px;height:40px;margin:20px;background:#c00000}", "<div id=\"turn\"></div>");
const std::string kSpinner = aboutPageWith(
    "#spin{width:32px;height:32px;margin:20px;border:4px solid #ddd;border-top-color:#1a73e8;border-radius:50%;"
    "animation:spin .8s linear infinite}@keyframes spin{to{transform:rotate(360deg)}}", "<div id=\"spin\"></div>");

// Puts `page` in place of the about page in a new home: its web-file cache's folder "service"
// holds it alone, stored as the client stores it, so the first start copies no other.
void placeAboutPage(const fs::path& home, const std::string& page) {
  const fs::path file = home / "Library/Documents/HttpServer/qzrSite/service/about.htm.d";
  sys::createDirectories(file.parent_path());
  sys::writeFileAtomic(file, qzrPackWebFile(page, qzrhttpfileIsEnc("about.htm"), qzrDefaultWebDownloadKey()));
}

// A client running a walk, its tree sampled.
class IdleClient {
 public:
  IdleClient(const fs::path& home, const fs::path& walk, bool withPage, std::vector<std::string> extraEnvironment,
             const std::string& aboutPage = {})
      : withPage_(withPage) {
    if (!aboutPage.empty()) placeAboutPage(home, aboutPage);
    sys::SpawnOptions options;
    options.program = client;
    options.args = {"--headless", "--device", "phone", "--home", home.string(), "--walk", walk.string(),
                    "--out", (home / "walk").string()};
    if (!extraEnvironment.empty()) {
      std::vector<std::string> env;
      for (char** e = environ; *e; ++e) env.emplace_back(*e);
      env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
      options.environment = std::move(env);
    }
    started_ = Clock::now();
    if (auto pid = sys::spawnProcess(options)) pid_ = *pid;
  }
  ~IdleClient() {
    if (pid_ <= 0) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &status, 0);
    }
  }

  // When it has settled: 15 s after the start, and with a page, the engine's processes up
  // for 10 s.
  Clock::time_point settled() const {
    auto at = started_ + std::chrono::seconds(15);
    if (!withPage_ || pid_ <= 0) return at;
    while (Clock::now() - started_ < std::chrono::seconds(90)) {
      for (const auto& p : treeOf(pid_))
        if (p.name.rfind("qzr-webengine", 0) == 0) return std::max(at, Clock::now() + std::chrono::seconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return at;
  }

  void begin() {
    if (pid_ > 0) first_ = threadTimes(treeOf(pid_));
    t0_ = Clock::now();
  }

  AtRest end() {
    AtRest result;
    if (pid_ <= 0) {
      result.processes = "the client did not start";
      return result;
    }
    const auto tree = treeOf(pid_);
    const auto second = threadTimes(tree);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0_).count();
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != 0) {
      pid_ = 0;
      result.processes = "the client ended early (its walk failed)";
      return result;
    }
    unsigned long long ns = 0;
    std::map<pid_t, unsigned long long> byProcess;
    for (const auto& [thread, time] : second) {
      const auto before = first_.find(thread);
      const unsigned long long spent = time - (before == first_.end() ? 0 : std::min(before->second, time));
      ns += spent;
      byProcess[static_cast<pid_t>(std::stol(thread.substr(0, thread.find('/'))))] += spent;
    }
    char figure[32];
    for (const auto& p : tree) {
      std::snprintf(figure, sizeof figure, " %.2f", static_cast<double>(byProcess[p.pid]) / 1e6 / elapsed);
      result.processes += (result.processes.empty() ? "" : ", ") + p.name + figure;
    }
    result.cpuMsPerSecond = static_cast<double>(ns) / 1e6 / elapsed;
    result.pssMegabytes = pssMegabytes(tree);
    return result;
  }

 private:
  bool withPage_;
  pid_t pid_ = 0;
  Clock::time_point started_, t0_;
  std::map<std::string, unsigned long long> first_;
};

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

int main(int argc, char** argv) {
  double seconds = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--qzr_fresh") {
      std::fprintf(stderr, "bench_web_engine_idle: no fresh mode (the client is a new process already)\n");
      return 2;
    }
    if (option == "--client" && i + 1 < argc) {
      client = argv[++i];
    } else if (option == "--seconds" && i + 1 < argc) {
      seconds = std::max(1.0, std::atof(argv[++i]));
    } else if (option.starts_with("--benchmark_") || option.starts_with("--qzr_")) {
      // the other benchmarks' flags (scripts/bench.sh passes them to every program)
    } else {
      std::fprintf(stderr, "usage: bench_web_engine_idle [--client PATH] [--seconds N]\n");
      return 2;
    }
  }
  const bool ownNetwork = qzrbench::enterOwnNetwork();
  const std::string where = ownNetwork ? "own network namespace" : "shared loopback";
  sim::Simulator simulator;
  std::vector<std::pair<sim::Role, int>> ports;
  for (const sim::RoleInfo& role : sim::roleTable())
    if (role.role != sim::Role::WebDownload) ports.emplace_back(role.role, role.demoPort);
  std::string error;
  if (!simulator.start(ports, &error)) {
    qzrbench::printRatioLine({"web engine at rest", "spawn", -1, -1, "ms/s", "-",
                              "skipped: qzr-sim cannot listen on the demo ports (" + error + "; " + where + ")"});
    return 0;
  }
  const fs::path folder = fs::temp_directory_path() / ("qzr-bench-web-idle-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string start = "wait root 60\nwait page qzrHomePageViewController_iphone\nwait text \"免责条款\"\nalert 0\n";
  writeFile(folder / "idle.walk", start + "pause 300\n");
  writeFile(folder / "page.walk", start +
                                      "tap 288,548\nwait text \"服务器测速\"\nscroll 160,400 400\ntap \"关于我们\"\n"
                                      "wait web 60\npause 300\n");
  AtRest idle, page, unwatched, still, turning, spinning;
  {
    // Side by side, each from a new home (the walks start at the first start's disclaimer).
    IdleClient idleClient(folder / "idle-home", folder / "idle.walk", false, {});
    IdleClient pageClient(folder / "page-home", folder / "page.walk", true, {});
    IdleClient unwatchedClient(folder / "unwatched-home", folder / "page.walk", true, {"QZR_WEBENGINE_WATCH=off"});
    IdleClient stillClient(folder / "still-home", folder / "page.walk", true, {}, kStillBox);
    IdleClient turningClient(folder / "turning-home", folder / "page.walk", true, {}, kTurningBox);
    IdleClient spinningClient(folder / "spinning-home", folder / "page.walk", true, {}, kSpinner);
    const std::vector<IdleClient*> clients{&idleClient, &pageClient, &unwatchedClient, &stillClient, &turningClient, &spinningClient};
    auto settled = idleClient.settled();
    for (IdleClient* c : clients) settled = std::max(settled, c->settled());
    std::this_thread::sleep_until(settled);
    for (IdleClient* c : clients) c->begin();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    idle = idleClient.end();
    page = pageClient.end();
    unwatched = unwatchedClient.end();
    still = stillClient.end();
    turning = turningClient.end();
    spinning = spinningClient.end();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  const auto note = [&](const AtRest& r) {
    return std::to_string(static_cast<int>(seconds)) + " s sampled; tree (ms/s): " + r.processes + "; " + where;
  };
  qzrbench::printRatioLine({"web engine at rest, no page: tree CPU", "spawn", idle.cpuMsPerSecond, -1, "ms/s",
                            "project<=1", note(idle)});
  qzrbench::printRatioLine({"web engine at rest, no page: tree PSS", "spawn", idle.pssMegabytes, -1, "MB", "-", note(idle)});
  qzrbench::printRatioLine({"web engine at rest, one page: tree CPU", "spawn", page.cpuMsPerSecond, unwatched.cpuMsPerSecond,
                            "ms/s", "ratio<=1.1", note(page) + "; reference: the same page with the watch off, " + note(unwatched)});
  qzrbench::printRatioLine({"web engine at rest, one page: tree PSS", "spawn", page.pssMegabytes, unwatched.pssMegabytes, "MB",
                            "-", note(page) + "; reference: the same page with the watch off"});
  qzrbench::printRatioLine({"web page moving, turning box: tree CPU", "spawn", turning.cpuMsPerSecond, still.cpuMsPerSecond,
                            "ms/s", "project<=60", note(turning) + "; reference: its box standing still, " + note(still)});
  qzrbench::printRatioLine({"web page moving, CSS spinner: tree CPU", "spawn", spinning.cpuMsPerSecond, still.cpuMsPerSecond,
                            "ms/s", "project<=60", note(spinning) + "; reference: the box standing still"});
  return 0;
}
