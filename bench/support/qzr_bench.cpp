#include "support/qzr_bench.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "platform/sys/allocator.h"

namespace {

thread_local unsigned long long tlsAllocations = 0;

}  // namespace

// Every allocation through operator new counts for the thread that makes it; the array and
// nothrow forms of the standard library call this one.
void* operator new(std::size_t size) {
  ++tlsAllocations;
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qzrbench {
namespace {

struct Registry {
  std::vector<Comparison> comparisons;
  std::vector<std::pair<std::string, Setup>> churns;
};

Registry& registry() {
  static Registry r;
  return r;
}

double threadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Keeps the comparisons (and the processes they fork) on the core the program runs on now. The cores of a
// shared machine are not equally fast from one minute to the next (a virtual processor whose
// host core is busy runs some code at two thirds of its speed and other code at nearly full
// speed), so two sides measured on different cores would compare the cores, not the code.
void stayOnThisCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// One side measured in a process of its own: the first call, then the mean of the later calls.
struct FreshFigures {
  double firstMicros = -1;
  double laterMicros = -1;
  double laterAllocations = -1;
  double warmMicros = -1;  // churn checks: the same calls once warm
  bool ok = false;
};

FreshFigures measureFresh(const Setup& setup, int calls, bool warmToo) {
  FreshFigures f;
  Operation op = setup();
  double t0 = threadCpuMicros();
  op();
  f.firstMicros = threadCpuMicros() - t0;
  const int later = calls > 1 ? calls - 1 : 1;
  const unsigned long long a0 = allocationsOfThisThread();
  t0 = threadCpuMicros();
  for (int i = 0; i < later; ++i) op();
  f.laterMicros = (threadCpuMicros() - t0) / later;
  f.laterAllocations = static_cast<double>(allocationsOfThisThread() - a0) / later;
  if (warmToo) {
    for (int i = 0; i < 5 * later; ++i) op();
    t0 = threadCpuMicros();
    for (int i = 0; i < later; ++i) op();
    f.warmMicros = (threadCpuMicros() - t0) / later;
  }
  f.ok = true;
  return f;
}

// Forks before the setup, so the side starts from this process's small heap.
FreshFigures inFreshProcess(const Setup& setup, int calls, bool warmToo) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    const FreshFigures f = measureFresh(setup, calls, warmToo);
    const ssize_t written = write(fds[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(fds[1]);
  FreshFigures f;
  const ssize_t got = read(fds[0], &f, sizeof f);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return f;
}

bool selected(const std::string& row, const std::string& filter) {
  return filter.empty() || row.find(filter) != std::string::npos;
}

// Of two measurements of one side, the one whose later calls were faster; a failed one
// makes the side failed.
FreshFigures faster(const FreshFigures& a, const FreshFigures& b) {
  if (!a.ok || !b.ok) return {};
  return b.laterMicros < a.laterMicros ? b : a;
}

int runFresh(int calls, int rounds, const std::string& filter) {
  stayOnThisCore();
  for (const Comparison& c : registry().comparisons) {
    if (!selected(c.row, filter)) continue;
    // The two sides' processes alternate, `rounds` of each; each side's figures are those of
    // its fastest process, so a busy moment during one process does not decide the row.
    FreshFigures p, r;
    for (int round = 0; round < rounds; ++round) {
      const FreshFigures pNow = inFreshProcess(c.project, calls, false);
      p = round == 0 ? pNow : faster(p, pNow);
      if (c.reference) {
        const FreshFigures rNow = inFreshProcess(c.reference, calls, false);
        r = round == 0 ? rNow : faster(r, rNow);
      }
    }
    RatioLine line{c.row, "fresh", p.laterMicros, r.ok ? r.laterMicros : -1, "us/call",
                   c.freshGoal.empty() ? c.goal : c.freshGoal, ""};
    if (!p.ok) {
      line.project = -1;
      line.note = "the project's side failed";
    } else if (!c.reference) {
      line.note = "no reference: " + c.missingReason + "; first call " + number(p.firstMicros) +
                  " us; allocs/call after the first " + number(p.laterAllocations);
    } else {
      line.note = c.referenceName + "; first call " + number(p.firstMicros) + " vs " + number(r.firstMicros) +
                  " us; allocs/call after the first " + number(p.laterAllocations) + " vs " +
                  number(r.laterAllocations);
    }
    printRatioLine(line);
  }
  for (const auto& [row, setup] : registry().churns) {
    if (!selected(row, filter)) continue;
    const FreshFigures f = inFreshProcess(setup, calls, true);
    printRatioLine({row + ": later calls in a new process vs warm", "fresh", f.ok ? f.laterMicros : -1,
                    f.ok ? f.warmMicros : -1, "us/call", "-",
                    "the same code once warm; first call " + number(f.firstMicros) + " us"});
    printRatioLine({row + ": allocations per call after the first", "fresh", f.ok ? f.laterAllocations : -1, -1,
                    "allocs/call", "project<=0", "calls 2 to " + std::to_string(calls) + " in a new process"});
  }
  return 0;
}

// One side of a warm comparison: its operation, the calls per timed sample, the samples'
// CPU times per call and the allocations of the timed calls.
struct WarmSide {
  Operation op;
  int batch = 1;
  std::vector<double> perCall;
  unsigned long long calls = 0;
  unsigned long long allocations = 0;

  explicit WarmSide(const Setup& setup) : op(setup()) {
    for (int i = 0; i < 3; ++i) op();
    const double t0 = threadCpuMicros();
    op();
    const double once = std::max(threadCpuMicros() - t0, 0.05);
    // Samples of about 200 us, so the clock's cost and resolution do not count.
    batch = static_cast<int>(std::clamp(200.0 / once, 1.0, 100000.0));
  }
  double sample() {
    const unsigned long long a0 = allocationsOfThisThread();
    const double t0 = threadCpuMicros();
    for (int i = 0; i < batch; ++i) op();
    const double micros = (threadCpuMicros() - t0) / batch;
    allocations += allocationsOfThisThread() - a0;
    calls += static_cast<unsigned long long>(batch);
    perCall.push_back(micros);
    return micros * batch;
  }
  double fastest() const { return *std::min_element(perCall.begin(), perCall.end()); }
  double median() const {
    std::vector<double> v = perCall;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  double allocationsPerCall() const { return calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0; }
};

// Warm comparisons: the two sides' samples alternate, so a busy machine slows both alike; the
// figure is the fastest sample of each side, the median ratio goes in the note.
void runWarmComparisons(const std::string& filter, int rounds) {
  stayOnThisCore();
  for (const Comparison& c : registry().comparisons) {
    if (!selected(c.row, filter)) continue;
    WarmSide project(c.project);
    std::optional<WarmSide> reference;
    if (c.reference) reference.emplace(c.reference);
    double spent = 0;
    for (int round = 0; round < rounds || (spent < 2e5 && round < 20 * rounds); ++round) {
      spent += project.sample();
      if (reference) spent += reference->sample();
    }
    RatioLine line{c.row, "warm", project.fastest(), -1, "us/call", c.goal, ""};
    if (!reference) {
      line.note = "no reference: " + c.missingReason + "; allocs/call " + number(project.allocationsPerCall());
    } else {
      line.reference = reference->fastest();
      line.note = c.referenceName + "; median ratio " + number(project.median() / reference->median()) +
                  "; allocs/call " + number(project.allocationsPerCall()) + " vs " +
                  number(reference->allocationsPerCall()) + "; fastest of " + std::to_string(project.perCall.size()) +
                  " alternating samples";
    }
    printRatioLine(line);
  }
}

int runWarm(int argc, char** argv, int rounds, const std::string& filter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The programs' own Google Benchmarks (figures for information), then the comparisons.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  runWarmComparisons(filter, rounds);
  return 0;
}

}  // namespace

unsigned long long allocationsOfThisThread() { return tlsAllocations; }

void compare(Comparison comparison) { registry().comparisons.push_back(std::move(comparison)); }

void churn(std::string row, Setup project) { registry().churns.emplace_back(std::move(row), std::move(project)); }

void printRatioLine(const RatioLine& line) {
  const bool haveReference = line.reference >= 0 && line.project >= 0;
  std::printf("QZR_RATIO\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", line.row.c_str(), line.mode.c_str(),
              line.project >= 0 ? number(line.project).c_str() : "-",
              line.reference >= 0 ? number(line.reference).c_str() : "-", line.unit.c_str(),
              haveReference && line.reference > 0 ? number(line.project / line.reference).c_str() : "-",
              line.goal.empty() ? "-" : line.goal.c_str(), line.note.c_str());
  std::fflush(stdout);
}

int runMain(int argc, char** argv) {
  // The client's own allocator settings, so that both modes measure what the client does.
  sys::tuneAllocator();
  bool fresh = false;
  int calls = 10;
  int freshRounds = 3;
  int rounds = 15;
  std::string filter;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--qzr_fresh") fresh = true;
    else if (arg.rfind("--qzr_calls=", 0) == 0) calls = std::max(2, std::atoi(arg.c_str() + 12));
    else if (arg.rfind("--qzr_rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 13));
    else if (arg.rfind("--qzr_fresh_rounds=", 0) == 0) freshRounds = std::max(1, std::atoi(arg.c_str() + 19));
    else if (arg.rfind("--qzr_filter=", 0) == 0) filter = arg.substr(13);
    else rest.push_back(argv[i]);
  }
  if (fresh) return runFresh(calls, freshRounds, filter);
  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  return runWarm(restCount, rest.data(), rounds, filter);
}

double serverRateSeconds(int argc, char** argv) {
  double seconds = 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--qzr_fresh") == 0) {
      std::fprintf(stderr, "%s: no fresh mode\n", argv[0]);
      std::exit(2);
    }
  }
  return seconds;
}

}  // namespace qzrbench
