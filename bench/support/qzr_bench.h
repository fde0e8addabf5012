// Comparisons for the benchmark programs: the project's code and a reference doing the same
// work run in one program, and each comparison prints one ratio line that scripts/bench.sh
// gathers into a table.
//
// Ratio line (one per comparison and mode, on standard output, fields separated by tabs):
//
//   QZR_RATIO  row  mode  project  reference  unit  ratio  goal  note
//
//   row        what is compared, e.g. "BOLL(20,2), 100,000 bars"
//   mode       "warm" (steady state after many calls) or "fresh" (the calls after the first in
//              a new process, where a warm heap cannot hide allocation churn); a program may
//              name other modes
//   project    the project's figure, a number in `unit`
//   reference  the reference's figure in the same unit, or "-" when there is none
//   unit       e.g. "us/call", "MB/s", "ms", "allocs/call"
//   ratio      project / reference (so for a time, below 1 means the project is faster), or "-"
//   goal       a comma-separated list of conditions that must all hold, each NAME OP NUMBER
//              with NAME one of ratio, project, reference and OP one of <=, <, >=, >, ==;
//              "-" when the row only informs
//   note       free text: the reference's name, first-call times, allocations, a skip reason
//
// Any program in bench/ may print such lines by itself (printRatioLine below writes one); a
// program built on this harness prints them for every comparison it registers. Programs that
// support the fresh mode accept --qzr_fresh and then print their fresh rows instead of
// running Google Benchmark.
#pragma once
#include <functional>
#include <string>

namespace qzrbench {

// The call one iteration makes, returned by a setup that prepares its inputs untimed.
using Operation = std::function<void()>;
using Setup = std::function<Operation()>;

struct Comparison {
  std::string row;
  std::string goal = "-";
  std::string freshGoal;  // the fresh row's goal; empty: the same as goal
  Setup project;
  std::string referenceName;  // e.g. "TA-Lib BBANDS"
  Setup reference;            // empty: no reference in this build
  std::string missingReason;  // why there is none, for the note
};

// Registers a comparison. Every comparison runs on one core, the one the program is on when
// they start (with the processes they fork), so both sides meet the same core. Warm: both
// sides set up in this process, warmed by a few calls, then timed in alternating samples
// (CPU time, each sample about 200 us of calls), so load from other programs slows both
// alike; the figure is each side's fastest sample per call and the note gives the median
// ratio. Fresh: each side runs in a process of its own, forked before its setup, and the
// mean CPU time of the calls after the first is compared; the two sides' processes
// alternate a few times and each side's fastest process counts.
void compare(Comparison comparison);

// Registers a fresh-mode check that allocation churn is gone: in one new process, the calls
// after the first against the same code once warm, and the allocations per call after the
// first (goal: none).
void churn(std::string row, Setup project);

struct RatioLine {
  std::string row;
  std::string mode;
  double project = 0;
  double reference = -1;  // negative: none
  std::string unit;
  std::string goal = "-";
  std::string note;
};

// Writes one ratio line to standard output.
void printRatioLine(const RatioLine& line);

// Allocations through operator new made so far by the calling thread.
unsigned long long allocationsOfThisThread();

// Runs the program with the client's allocator settings (sys::tuneAllocator): Google Benchmark's flags (for the program's own benchmarks, run first),
// plus --qzr_fresh (fresh mode), --qzr_calls=N (calls per fresh process, default 10),
// --qzr_fresh_rounds=N (fresh processes per side, alternating, default 3),
// --qzr_rounds=N (alternating warm samples per side, at least; default 15) and
// --qzr_filter=TEXT (only rows containing TEXT, both modes).
int runMain(int argc, char** argv);

// The options of a program whose rows are rates of a running server: --seconds S, how long
// each rate is measured (default 2). Such rates have no fresh-process form, so --qzr_fresh
// ends the program with status 2 and scripts/bench.sh takes no row from it.
double serverRateSeconds(int argc, char** argv);

}  // namespace qzrbench

#define QZR_BENCH_MAIN() \
  int main(int argc, char** argv) { return qzrbench::runMain(argc, argv); }
