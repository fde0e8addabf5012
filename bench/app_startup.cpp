// Start-up of the client: from spawning `qzr-mobile --headless` to the three server links
// start-up makes (trade, quotes, information) open, beside a bare blocking client
// (bench/bare/startup_client.cpp) that does the same network work (one balancing request
// and answer, then three connections) and links nothing
// but the C and C++ run-time. Both run as new processes against one qzr-sim in this process
// on the demo ports; the two take turns, so load from other programs touches both alike.
//
// Rows (ratio lines for scripts/bench.sh; the figure, which the goal judges, is the median
// sample, the fastest is in the note):
//   spawn to three links open, new home   a first start (empty home folder each time)
//   spawn to three links open, kept home  later starts (the home folder of an earlier run)
//   --version, spawn to exit              loading and linking alone, against a bare spawn
//
// When it may (root, or unprivileged user namespaces), the program moves into a network
// namespace of its own first, so the demo ports cannot clash with another qzr-sim on the
// machine; otherwise it uses the shared loopback and says so when the ports are taken.
//
//   bench_app_startup [--rounds N] [--client PATH]   (PATH: another qzr-mobile to measure)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_frame.h"
#include "platform/sys/value.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/simulator.h"
#include "support/own_network.h"
#include "support/qzr_bench.h"

extern char** environ;

namespace {

using StartupClock = std::chrono::steady_clock;

std::string startupClient = QZR_BENCH_CLIENT;

double millisecondsSince(StartupClock::time_point start) {
  return std::chrono::duration<double, std::milli>(StartupClock::now() - start).count();
}

struct Spawned {
  pid_t pid = -1;
  int output = -1;  // the child's standard output, when piped
};

Spawned spawnProgram(const std::vector<std::string>& arguments, bool pipeOutput) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (pipeOutput && ::pipe2(pipeFds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Spawned spawned;
  if (::posix_spawn(&spawned.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) spawned.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  spawned.output = pipeFds[0];
  return spawned;
}

// The links start-up makes, as the client names them in its state lines.
const std::set<std::string> kStartupLinkNames = {"[trade", "[quotes", "[info"};

// Milliseconds from spawning the client until it has printed "state open" for the three
// start-up links; negative when it ended or fell silent first. The client is then stopped.
double clientToStartupLinksOpen(const std::filesystem::path& home) {
  const auto start = StartupClock::now();
  Spawned client = spawnProgram({startupClient, "--headless", "--seconds", "20", "--home", home.string()}, true);
  if (client.pid < 0) return -1;
  std::set<std::string> open;
  std::string pending;
  double elapsed = -1;
  char buffer[4096];
  while (open.size() < kStartupLinkNames.size()) {
    const ssize_t n = ::read(client.output, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string_view line(pending.data(), end);
      if (!line.starts_with("[") || !line.ends_with(" state open")) continue;
      const std::string name(line.substr(0, line.find(']')));
      if (kStartupLinkNames.count(name)) open.insert(name);
    }
  }
  if (open.size() == kStartupLinkNames.size()) elapsed = millisecondsSince(start);
  ::kill(client.pid, SIGTERM);
  while (::read(client.output, buffer, sizeof buffer) > 0) {
  }
  ::close(client.output);
  int status = 0;
  ::waitpid(client.pid, &status, 0);
  return elapsed;
}

// Milliseconds from spawning a program until it exits; negative when it fails.
double spawnToExit(const std::vector<std::string>& arguments) {
  const auto start = StartupClock::now();
  Spawned spawned = spawnProgram(arguments, false);
  if (spawned.pid < 0) return -1;
  int status = 0;
  ::waitpid(spawned.pid, &status, 0);
  const double elapsed = millisecondsSince(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

struct Samples {
  std::vector<double> values;
  int failed = 0;
  void add(double v) {
    if (v < 0) ++failed;
    else values.push_back(v);
  }
  double fastest() const { return values.empty() ? -1 : *std::min_element(values.begin(), values.end()); }
  double median() const {
    if (values.empty()) return -1;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

void printStartupRow(const std::string& row, const Samples& project, const Samples& reference,
                     const std::string& referenceName, const std::string& goal, const std::string& where) {
  char note[320];
  std::snprintf(note, sizeof note, "%s; medians; fastest %.1f / %.1f ms; %zu samples each%s; %s",
                referenceName.c_str(), project.fastest(), reference.fastest(), project.values.size(),
                project.failed + reference.failed ? ", some runs failed" : "", where.c_str());
  qzrbench::printRatioLine({row, "spawn", project.median(), reference.median(), "ms", goal, note});
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--qzr_fresh") {
      std::fprintf(stderr, "bench_app_startup: no fresh mode (every sample is a new process already)\n");
      return 2;
    }
    if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--client" && i + 1 < argc) {
      startupClient = argv[++i];
    } else if (option.starts_with("--benchmark_") || option.starts_with("--qzr_")) {
      // the other benchmarks' flags (scripts/bench.sh passes them to every program)
    } else {
      std::fprintf(stderr, "usage: bench_app_startup [--rounds N] [--client PATH]\n");
      return 2;
    }
  }
  const bool ownNetwork = qzrbench::enterOwnNetwork();
  const std::string where = ownNetwork ? "own network namespace" : "shared loopback";

  sim::Simulator simulator;
  std::vector<std::pair<sim::Role, int>> ports;
  for (const sim::RoleInfo& role : sim::roleTable()) {
    if (role.role != sim::Role::WebDownload) ports.emplace_back(role.role, role.demoPort);
  }
  std::string error;
  if (!simulator.start(ports, &error)) {
    qzrbench::printRatioLine({"qzr-mobile spawn to three links open", "spawn", -1, -1, "ms", "-",
                              "skipped: qzr-sim cannot listen on the demo ports (" + error + "; " + where + ")"});
    return 0;
  }
  sys::Value balancingRequest = {{"Action", "2"}, {"ReqNo", "1=1"}};
  const std::string request = qzrBuildRequestFrame(balancingRequest, "")->bytes;
  std::string requestHex;
  for (unsigned char c : request) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", c);
    requestHex += pair;
  }
  std::vector<std::string> bareClient = {QZR_BENCH_BARE_CLIENT,
                                         std::to_string(simulator.port(sim::Role::Balancing)), requestHex};
  for (sim::Role role : {sim::Role::Trade, sim::Role::Quotes, sim::Role::Info}) {
    bareClient.push_back(std::to_string(simulator.port(role)));
  }

  const std::filesystem::path homes = std::filesystem::temp_directory_path() /
                                      ("qzr-bench-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(homes);
  const std::filesystem::path keptHome = homes / "kept";
  clientToStartupLinksOpen(keptHome);  // the kept home's first start, and a warm-up
  spawnToExit(bareClient);

  Samples newHome, keptHomeRuns, bareRuns, version, bareSpawn;
  for (int round = 0; round < rounds; ++round) {
    newHome.add(clientToStartupLinksOpen(homes / ("new-" + std::to_string(round))));
    bareRuns.add(spawnToExit(bareClient));
    keptHomeRuns.add(clientToStartupLinksOpen(keptHome));
    version.add(spawnToExit({startupClient, "--version"}));
    bareSpawn.add(spawnToExit({QZR_BENCH_BARE_CLIENT}));
  }
  std::error_code ignored;
  std::filesystem::remove_all(homes, ignored);

  const std::string bareName = "bare blocking client (balancing request, three connections)";
  printStartupRow("qzr-mobile spawn to three links open, new home", newHome, bareRuns, bareName, "project<=40", where);
  printStartupRow("qzr-mobile spawn to three links open, kept home", keptHomeRuns, bareRuns, bareName, "project<=40",
                  where);
  printStartupRow("qzr-mobile --version, spawn to exit", version, bareSpawn, "bare program spawn", "-", where);
  return 0;
}
