// qzr-sim's serving path beside a bare single-threaded epoll server, in one process.
//
// Both servers answer heartbeats with the same answer frame: the bare one cuts frames by
// their length and writes a prepared answer (no checks, no log, nothing allocated per
// request), which is the floor. One client thread keeps a heartbeat in flight on each of
// 200 connections (a closed loop) and measures each answer's latency. Printed per server:
//   CPU per answer    process CPU less the client thread's, over the answers
//   p50/p99.9         answer latency seen by the client
//   RSS per request   resident-memory growth over the measured runs, per answer
//   RSS per idle conn resident-memory growth for connections that send nothing, per connection
// and the ratio qzr-sim / bare with the goal beside it. The servers take turns in rounds and
// the medians are printed, since a shared machine's load moves both figures.
//
// The rows are also printed as ratio lines for scripts/bench.sh. With --qzr_fresh there is no
// warm-up and at most three rounds, the first seconds of a new process.
//
//   bench_sim_serving [--connections N] [--seconds S] [--rounds N] [--idle N] [--qzr_fresh]
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "comm/qzr_frame.h"
#include "platform/sys/value.h"
#include "support/qzr_bench.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/simulator.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

void raiseFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A connected non-blocking socket to 127.0.0.1:port; -1 on failure.
int connectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// The length of the whole frame at the start of bytes, once its head is there.
std::optional<std::size_t> frameLength(std::string_view bytes) {
  if (bytes.size() < kQzrFrameHeadLength) return std::nullopt;
  return kQzrFrameHeadLength + qzrReadU32(bytes.data() + 2);
}

// The reference: one thread, level-triggered epoll, frames cut by length, a prepared answer.
class BareEpollServer {
public:
  explicit BareEpollServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, SOMAXCONN);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watch(listener_, -1);
    watch(stop_, -2);
    thread_ = std::thread([this] { run(); });
  }
  ~BareEpollServer() {
    const std::uint64_t one = 1;
    if (::write(stop_, &one, sizeof one) < 0) std::perror("eventfd");
    thread_.join();
    for (Connection& connection : connections_) {
      if (connection.fd >= 0) ::close(connection.fd);
    }
    ::close(listener_);
    ::close(stop_);
    ::close(epoll_);
  }
  int port() const { return port_; }
  std::size_t connectionCount() const { return open_.load(); }

private:
  struct Connection {
    int fd = -1;
    std::string partial;  // the start of a frame whose end has not arrived
  };

  void watch(int fd, std::int64_t key) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = static_cast<std::uint64_t>(key);
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  void run() {
    epoll_event events[128];
    char buffer[16 * 1024];
    std::string out;
    for (;;) {
      const int n = ::epoll_wait(epoll_, events, 128, -1);
      for (int i = 0; i < n; ++i) {
        const auto key = static_cast<std::int64_t>(events[i].data.u64);
        if (key == -2) return;
        if (key == -1) {
          for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connections_.push_back({fd, {}});
            watch(fd, static_cast<std::int64_t>(connections_.size() - 1));
            ++open_;
          }
          continue;
        }
        Connection& connection = connections_[static_cast<std::size_t>(key)];
        const ssize_t got = ::read(connection.fd, buffer, sizeof buffer);
        if (got <= 0) {
          ::close(connection.fd);
          connection.fd = -1;
          --open_;
          continue;
        }
        std::string_view bytes(buffer, static_cast<std::size_t>(got));
        if (!connection.partial.empty()) {
          connection.partial.append(bytes);
          bytes = connection.partial;
        }
        out.clear();
        std::size_t used = 0;
        for (std::optional<std::size_t> length; (length = frameLength(bytes.substr(used))) && used + *length <= bytes.size();) {
          used += *length;
          out += answer_;
        }
        std::string rest(bytes.substr(used));
        connection.partial = std::move(rest);
        if (!out.empty() && ::send(connection.fd, out.data(), out.size(), MSG_NOSIGNAL) < 0) {
          std::perror("send");
        }
      }
    }
  }

  const std::string answer_;
  int listener_ = -1;
  int epoll_ = -1;
  int stop_ = -1;
  int port_ = 0;
  std::vector<Connection> connections_;  // only on the server's thread
  std::atomic<std::size_t> open_{0};
  std::thread thread_;
};

// Answer latencies in 10 us steps up to 2 s (the last step holds everything longer). Its
// memory is touched before a run, so the client adds nothing to the resident size during it.
class LatencyHistogram {
public:
  static constexpr double kStep = 10e-6;
  LatencyHistogram() : counts_(200'000, 0) {}
  void add(double seconds) {
    const auto at = static_cast<std::size_t>(seconds / kStep);
    ++counts_[std::min(at, counts_.size() - 1)];
    ++total_;
  }
  // The latency below which the fraction p of the answers lie, in seconds.
  double percentile(double p) const {
    const auto wanted = static_cast<std::uint64_t>(p * static_cast<double>(total_));
    std::uint64_t seen = 0;
    for (std::size_t at = 0; at < counts_.size(); ++at) {
      seen += counts_[at];
      if (seen > wanted) return static_cast<double>(at + 1) * kStep;
    }
    return static_cast<double>(counts_.size()) * kStep;
  }

private:
  std::vector<std::uint32_t> counts_;
  std::uint64_t total_ = 0;
};

struct LoadResult {
  std::uint64_t answers = 0;
  double seconds = 0;
  double serverCpu = 0;  // process CPU less the client thread's
  LatencyHistogram latencies;
};

// A heartbeat in flight on each connection: each answer sends the next. Runs on the calling
// thread for the given seconds; result is made beforehand so that its memory is in place.
void closedLoop(int port, int connectionCount, double seconds, const std::string& request, LoadResult& result) {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<int> fds;
  std::vector<std::string> partial(static_cast<std::size_t>(connectionCount));
  std::vector<SteadyClock::time_point> sent(static_cast<std::size_t>(connectionCount));
  for (int i = 0; i < connectionCount; ++i) {
    const int fd = connectLoopback(port);
    if (fd < 0) {
      std::perror("connect");
      std::exit(1);
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = static_cast<std::uint64_t>(i);
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    fds.push_back(fd);
  }
  const double cpu0 = processCpuSeconds();
  const double clientCpu0 = threadCpuSeconds();
  const auto start = SteadyClock::now();
  const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  for (int i = 0; i < connectionCount; ++i) {
    sent[static_cast<std::size_t>(i)] = SteadyClock::now();
    if (::send(fds[static_cast<std::size_t>(i)], request.data(), request.size(), MSG_NOSIGNAL) < 0) std::perror("send");
  }
  epoll_event events[256];
  char buffer[16 * 1024];
  auto now = start;
  while (now < end) {
    const int n = ::epoll_wait(epoll, events, 256, 100);
    now = SteadyClock::now();
    for (int e = 0; e < n; ++e) {
      const auto i = static_cast<std::size_t>(events[e].data.u64);
      const ssize_t got = ::read(fds[i], buffer, sizeof buffer);
      if (got <= 0) {
        std::fprintf(stderr, "bench_sim_serving: a connection was closed by the server\n");
        std::exit(1);
      }
      std::string& bytes = partial[i];
      bytes.append(buffer, static_cast<std::size_t>(got));
      std::size_t used = 0;
      int answers = 0;
      for (std::optional<std::size_t> length; (length = frameLength(std::string_view(bytes).substr(used))) && used + *length <= bytes.size();) {
        used += *length;
        ++answers;
      }
      bytes.erase(0, used);
      for (int a = 0; a < answers; ++a) {
        result.latencies.add(std::chrono::duration<double>(now - sent[i]).count());
        ++result.answers;
      }
      if (answers > 0 && now < end) {
        sent[i] = now;
        if (::send(fds[i], request.data(), request.size(), MSG_NOSIGNAL) < 0) std::perror("send");
      }
    }
  }
  result.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  result.serverCpu = (processCpuSeconds() - cpu0) - (threadCpuSeconds() - clientCpu0);
  for (int fd : fds) ::close(fd);
  ::close(epoll);
}

struct Settings {
  int connections = 200;
  double seconds = 1.5;  // per round
  int rounds = 5;
  int idle = 1000;
};

// One server under test: its port and a wait until it holds a number of connections.
struct Served {
  int port = 0;
  std::function<bool(std::size_t)> waitForConnections;
};

// Resident-memory growth per connection while connections that send nothing are open.
double idleConnectionBytes(const Settings& settings, const Served& server) {
  const long before = residentBytes();
  std::vector<int> idle;
  for (int i = 0; i < settings.idle; ++i) {
    const int fd = connectLoopback(server.port);
    if (fd < 0) {
      std::perror("connect");
      std::exit(1);
    }
    idle.push_back(fd);
  }
  if (!server.waitForConnections(idle.size())) {
    std::fprintf(stderr, "bench_sim_serving: the server did not take %zu connections\n", idle.size());
    std::exit(1);
  }
  const double perConnection = static_cast<double>(residentBytes() - before) / static_cast<double>(idle.size());
  for (int fd : idle) ::close(fd);
  server.waitForConnections(0);
  return perConnection;
}

// The figures of one server over its rounds.
struct Rounds {
  std::vector<double> cpuPerAnswerUs, answersPerSecond, p50Ms, p999Ms;
  std::uint64_t answers = 0;
  long rssGrowth = 0;  // over the measured runs

  void run(const Settings& settings, const Served& server, const std::string& request) {
    LoadResult result;
    const long before = residentBytes();
    closedLoop(server.port, settings.connections, settings.seconds, request, result);
    server.waitForConnections(0);
    rssGrowth += residentBytes() - before;
    answers += result.answers;
    cpuPerAnswerUs.push_back(result.serverCpu / static_cast<double>(result.answers) * 1e6);
    answersPerSecond.push_back(static_cast<double>(result.answers) / result.seconds);
    p50Ms.push_back(result.latencies.percentile(0.5) * 1e3);
    p999Ms.push_back(result.latencies.percentile(0.999) * 1e3);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
  const auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  while (!done()) {
    if (SteadyClock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  bool fresh = false;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--qzr_fresh") {
      fresh = true;
      --i;
      continue;
    }
    if (option.starts_with("--benchmark_") || option.starts_with("--qzr_")) {
      --i;  // the other benchmarks' flags (scripts/bench.sh passes them to every program)
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "bench_sim_serving: %s needs a value\n", argv[i]);
      return 2;
    }
    if (option == "--connections") settings.connections = std::atoi(argv[i + 1]);
    else if (option == "--seconds") settings.seconds = std::atof(argv[i + 1]);
    else if (option == "--rounds") settings.rounds = std::atoi(argv[i + 1]);
    else if (option == "--idle") settings.idle = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: bench_sim_serving [--connections N] [--seconds S] [--rounds N] [--idle N]\n");
      return 2;
    }
  }
  if (settings.connections < 1 || settings.seconds <= 0 || settings.rounds < 1 || settings.idle < 1) {
    std::fprintf(stderr, "bench_sim_serving: counts and seconds must be positive\n");
    return 2;
  }
  if (fresh) {
    settings.rounds = std::min(settings.rounds, 3);
  }
  raiseFileLimit();

  sys::Value heartbeat = {{"Action", "46"}, {"ReqNo", "1=1"}};
  const std::string request = qzrBuildRequestFrame(heartbeat, "")->bytes;
  const std::string answer = *sim::buildAnswerFrame(kQzrHeartbeatAction, "1=1", "", sim::SimAnswer(), sim::Fault::None);

  sim::SimLimits limits;
  limits.maxConnectionsPerRole = static_cast<std::size_t>(std::max(settings.connections, settings.idle)) + 16;
  sim::Simulator simulator(limits);
  std::string error;
  if (!simulator.start({{sim::Role::Quotes, 0}}, &error)) {
    std::fprintf(stderr, "bench_sim_serving: qzr-sim cannot listen: %s\n", error.c_str());
    return 1;
  }
  const Served simServed{simulator.port(sim::Role::Quotes), [&](std::size_t count) {
                           return simulator.waitForConnectionCount(sim::Role::Quotes, count);
                         }};
  BareEpollServer bare(answer);
  const Served bareServed{bare.port(), [&](std::size_t count) {
                            return waitUntil([&] { return bare.connectionCount() == count; });
                          }};

  // Idle connections on fresh servers (qzr-sim first, so its figure is that of a fresh heap),
  // a warm-up run each, then rounds that take turns, so a change in the machine's load
  // touches both alike; the medians are printed.
  const double simIdle = idleConnectionBytes(settings, simServed);
  const double bareIdle = idleConnectionBytes(settings, bareServed);
  for (const Served* server : {&simServed, &bareServed}) {
    if (fresh) break;
    LoadResult warm;
    closedLoop(server->port, settings.connections, 0.5, request, warm);
    server->waitForConnections(0);
  }
  Rounds simRounds, bareRounds;
  for (int round = 0; round < settings.rounds; ++round) {
    simRounds.run(settings, simServed, request);
    bareRounds.run(settings, bareServed, request);
  }

  std::printf("qzr-sim serving: %d connections, heartbeats, closed loop, %d rounds of %.1f s (medians); %d idle "
              "connections; %u cores, load %.1f\n",
              settings.connections, settings.rounds, settings.seconds, settings.idle, std::thread::hardware_concurrency(),
              [] {
                double load[1] = {0};
                return ::getloadavg(load, 1) == 1 ? load[0] : 0.0;
              }());
  std::printf("%-28s %14s %14s %9s  %s\n", "figure", "qzr-sim", "bare epoll", "ratio", "goal");
  auto row = [](const char* name, double mine, double reference, const char* unit, const char* goal, bool ratio) {
    char a[32], b[32], r[16];
    std::snprintf(a, sizeof a, "%.2f %s", mine, unit);
    std::snprintf(b, sizeof b, "%.2f %s", reference, unit);
    if (ratio && reference > 0) std::snprintf(r, sizeof r, "%.2fx", mine / reference);
    else std::snprintf(r, sizeof r, "-");
    std::printf("%-28s %14s %14s %9s  %s\n", name, a, b, r, goal);
  };
  row("CPU per answer", median(simRounds.cpuPerAnswerUs), median(bareRounds.cpuPerAnswerUs), "us", "<= 2x", true);
  row("answers per second", median(simRounds.answersPerSecond) / 1e3, median(bareRounds.answersPerSecond) / 1e3, "k",
      "", true);
  row("latency p50", median(simRounds.p50Ms), median(bareRounds.p50Ms), "ms", "", true);
  row("latency p99.9", median(simRounds.p999Ms), median(bareRounds.p999Ms), "ms", "< 20 ms", true);
  row("RSS per request", static_cast<double>(simRounds.rssGrowth) / static_cast<double>(simRounds.answers),
      static_cast<double>(bareRounds.rssGrowth) / static_cast<double>(bareRounds.answers), "B", "flat (about 0)", false);
  row("RSS per idle connection", simIdle / 1024, bareIdle / 1024, "KB", "<= 8 KB", true);

  const char* mode = fresh ? "fresh" : "warm";
  const std::string rowStart = "qzr-sim, " + std::to_string(settings.connections) + " connections, heartbeats";
  const std::string rounds = std::to_string(settings.rounds) + " round(s) of " + std::to_string(settings.seconds).substr(0, 3) + " s";
  qzrbench::printRatioLine({rowStart + ", CPU per answer", mode, median(simRounds.cpuPerAnswerUs),
                            median(bareRounds.cpuPerAnswerUs), "us/answer", "ratio<=2",
                            "bare single-threaded epoll server; process CPU less the client's; median of " + rounds});
  qzrbench::printRatioLine({rowStart + ", latency p99.9", mode, median(simRounds.p999Ms), median(bareRounds.p999Ms), "ms",
                            "project<20", "closed loop; median of " + rounds});
  const double simPerRequest = static_cast<double>(simRounds.rssGrowth) / static_cast<double>(simRounds.answers);
  const double barePerRequest = static_cast<double>(bareRounds.rssGrowth) / static_cast<double>(bareRounds.answers);
  qzrbench::printRatioLine({rowStart + ", RSS growth per request", mode, simPerRequest, -1, "B/request",
                            // A fresh process's first answers fill the request ring and the buffers; only
                            // growth after that is growth for ever.
                            fresh ? "-" : "project<1",
                            "resident-memory growth over " + std::to_string(simRounds.answers) + " answers" +
                                (fresh ? " (the request ring filling)" : "") + "; bare server " +
                                std::to_string(barePerRequest).substr(0, 4) + " B/request"});
  qzrbench::printRatioLine({"qzr-sim, idle connection", mode, simIdle / 1024, -1, "KB RSS", "project<=8",
                            std::to_string(settings.idle) + " connections that send nothing; bare server " +
                                std::to_string(bareIdle / 1024).substr(0, 4) + " KB each"});
  return 0;
}
