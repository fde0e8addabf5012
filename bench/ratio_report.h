// Ratio lines for benchmark programs that run a reference beside the project's code.
//
// Warm: the benchmarks run as usual (Google Benchmark, many iterations in one process); a
// reporter keeps each one's CPU time (the fastest of its repetitions, when
// --benchmark_repetitions asks for several), and each pair of project and reference is
// printed as
//   RATIO <name> <project> <reference> <ratio>
// with times in microseconds per iteration and ratio = project time / reference time (so a
// ratio below 1 means the project is faster than its reference).
//
// Fresh: each operation of a pair also runs once in a new process of this program (its
// first call pays for the allocator and page faults a warm heap hides); the median of a few
// such runs of each side is printed the same way, with " fresh" added to the name.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qzrbench {

struct WarmPair {
  std::string name;
  std::string project;    // benchmark name, as Google Benchmark reports it
  std::string reference;  // benchmark name of the reference
};

// A one-off operation: set-up (untimed) returns the timed call.
using FreshSetup = std::function<std::function<void()>()>;

struct FreshPair {
  std::string name;
  FreshSetup project;
  FreshSetup reference;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // no colours: ratio lines follow plainly
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // With repetitions the fastest one counts: load from other work only ever adds time.
      const double micros = run.GetAdjustedCPUTime() * multiplier(run.time_unit) * 1e6;
      const auto [it, added] = cpuMicros_.emplace(run.run_name.str(), micros);
      if (!added) it->second = std::min(it->second, micros);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const std::map<std::string, double>& cpuMicros() const { return cpuMicros_; }

private:
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      case benchmark::kSecond: return 1;
    }
    return 1e-9;
  }
  std::map<std::string, double> cpuMicros_;
};

inline void printRatio(const std::string& name, double project, double reference) {
  std::printf("RATIO %s %.2f %.2f %.3f\n", name.c_str(), project, reference,
              reference > 0 ? project / reference : 0.0);
}

// Runs one side of a fresh pair in this process and prints its time in microseconds.
inline int runFreshSide(const std::vector<FreshPair>& pairs, const std::string& name, bool project) {
  for (const FreshPair& pair : pairs) {
    if (pair.name != name) continue;
    const std::function<void()> op = (project ? pair.project : pair.reference)();
    const auto start = std::chrono::steady_clock::now();
    op();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return 0;
  }
  return 2;
}

// Time of one side in a new process of this program (negative when it fails).
inline double freshRun(const std::string& name, bool project) {
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --fresh-side " +
                              (project ? "project" : "reference") + " '" + name + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double micros = -1;
  if (std::fscanf(pipe, "%lf", &micros) != 1) micros = -1;
  pclose(pipe);
  return micros;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The program's main: "--fresh-side project|reference NAME" runs one side once (used by the
// fresh runs); otherwise the benchmarks run, then the warm and the fresh ratios are printed
// ("--no-fresh" leaves the fresh runs out).
inline int runWithRatios(int argc, char** argv, const std::vector<WarmPair>& warm,
                         const std::vector<FreshPair>& fresh, int freshRuns = 5) {
  if (argc == 4 && std::strcmp(argv[1], "--fresh-side") == 0) {
    return runFreshSide(fresh, argv[3], std::strcmp(argv[2], "project") == 0);
  }
  bool withFresh = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-fresh") == 0) {
      withFresh = false;
      for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
      --argc;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  for (const WarmPair& pair : warm) {
    const auto project = reporter.cpuMicros().find(pair.project);
    const auto reference = reporter.cpuMicros().find(pair.reference);
    if (project == reporter.cpuMicros().end() || reference == reporter.cpuMicros().end()) continue;
    printRatio(pair.name, project->second, reference->second);
  }
  for (const FreshPair& pair : withFresh ? fresh : std::vector<FreshPair>{}) {
    std::vector<double> project, reference;
    for (int i = 0; i < freshRuns; ++i) {
      project.push_back(freshRun(pair.name, true));
      reference.push_back(freshRun(pair.name, false));
    }
    printRatio(pair.name + " fresh", median(project), median(reference));
  }
  return 0;
}

}  // namespace qzrbench
