#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test suite (the fuzz targets
# among them, each replaying its seed inputs). With QZR_SANITIZERS=1 (or QZR_TSAN=1,
# QZR_FUZZ=1 one at a time) it also runs the server-link and communication tests (test_comm)
# under ThreadSanitizer, built in a tree of their own (build-tsan), so a data race between a
# link's queue, the network threads and the main loop fails the run, and builds the fuzz
# targets with clang, ASan and UBSan and runs each briefly (scripts/fuzz.sh). The two
# sanitizer builds double the cost of a clean run, so they are left out by default to keep
# a clean build and test within ten minutes on two cores; landings on main run them.
#
# The suites that mostly wait (the browser suite, the web engine's SIGTERM and life tests, the
# fresh-start runs: tests/suite_costs.cmake lists them) run beside the others: CTest gets two
# slots per job for the other suites (most of which wait part of their time too: on the
# simulator, on a child process, on a page) and one per job for those that mostly wait.
#
# Usage: scripts/test.sh   (no arguments)
# Environment: QZR_JOBS (build jobs and test slots, default every core), QZR_BUILD_DIR
# (default build/), QZR_BUILD_BENCH=ON (build the benchmarks too), QZR_SANITIZERS=1 (or
# QZR_TSAN=1, QZR_FUZZ=1), QZR_TSAN_BUILD_DIR (default the build folder with "-tsan" added).
set -euo pipefail
case ${1:-} in
  "") ;;
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "test: unknown argument $1" >&2; sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
tsan_build=${QZR_TSAN_BUILD_DIR:-$build-tsan}
jobs=${QZR_JOBS:-$(nproc)}
tsan=${QZR_TSAN:-${QZR_SANITIZERS:-0}}
fuzz=${QZR_FUZZ:-${QZR_SANITIZERS:-0}}

"$root/scripts/deps.sh"
# Optimised without debug information: a third faster to compile, and far smaller.
# The benchmarks are left out unless QZR_BUILD_BENCH=ON (scripts/bench.sh builds them, and
# landings on main build them so they keep compiling): no test needs them.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQZR_BUILD_BENCH="${QZR_BUILD_BENCH:-OFF}"
cmake --build "$build" -j "$jobs"
if [ "$tsan" != 0 ]; then
  # -O1 keeps the instrumented code quick to compile and still fast enough to run; -g1 gives
  # the race reports their lines. Only test_comm and the libraries it links are built.
  cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" \
    -DQZR_SANITIZE_THREAD=ON -DQZR_BUILD_BENCH=OFF -DQZR_TEST_TARGETS=test_comm >/dev/null
  cmake --build "$tsan_build" -j "$jobs" --target test_comm
fi

# Each CTest test is one GoogleTest suite or one program of its own (the layer check, the
# browser suite, a fuzz target's seeds...). The summary names every suite CTest counted as
# failed, with its reason and the GoogleTest cases inside it that failed.
failed_suites() { sed -n 's/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) (\(.*\))$/\1 \2/p' "$1" | sort -u; }
describe_failures() {
  local log=$1 suite reason cases
  failed_suites "$log" | while read -r suite reason; do
    cases=$(grep -E "^\[  FAILED  \] ${suite#*.}\.[^ ]+( |\$)" "$log" | awk '{print $4}' | sort -u | paste -sd ' ' - || true)
    printf '  %s (%s)%s\n' "$suite" "$reason" "${cases:+: $cases}"
  done
}

# run_suites TREE NAME [ctest options...]: runs the suites of a tree, then the failed ones
# once more; answers whether everything passed.
run_suites() {
  local tree=$1 name=$2
  shift 2
  local log=$tree/Testing/qzr-test-output.log retry_log=$tree/Testing/qzr-test-retry.log flaky
  local resources=$tree/Testing/qzr-test-resources.json
  mkdir -p "$tree/Testing"
  # "cpus": two slots per job, for the suites that compute; "waits": one per job, for those
  # that mostly wait. Every test takes one slot of one of them. One "cpus" slot per job left
  # the cores idle for two fifths of the run: the suites that compute wait part of the time
  # too (on two cores CTest took 324 s with one slot per job, 242 s with two).
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}], "waits": [{"id": "0", "slots": %d}]}]}\n' \
    "$((2 * jobs))" "$jobs" > "$resources"
  set -- --resource-spec-file "$resources" "$@"
  cd "$tree"
  if ctest --output-on-failure -j "$((3 * jobs))" "$@" 2>&1 | tee "$log"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
    return 0
  fi
  # A suite that fails once is run again: a timing fault under load must not fail the run, but
  # whatever passed only on the second try is named, so it gets fixed.
  echo
  echo "Running the failed suites of $name once more:"
  local again=0
  ctest --rerun-failed --output-on-failure -j "$((3 * jobs))" "$@" 2>&1 | tee "$retry_log" || again=$?
  flaky=$(comm -23 <(failed_suites "$log" | cut -d' ' -f1) <(failed_suites "$retry_log" | cut -d' ' -f1))
  if [ -n "$flaky" ]; then
    echo
    echo "FLAKY ($name): these suites failed, then passed on retry:"
    describe_failures "$log" | grep -F -f <(printf '  %s (\n' $flaky) || true
  fi
  [ "$again" -eq 0 ] && return 0
  echo
  echo "FAILED ($name): these suites failed twice:"
  describe_failures "$retry_log"
  return 1
}

status=0
run_suites "$build" "the test run" || status=1
if [ "$tsan" != 0 ]; then
  echo
  echo "test_comm under ThreadSanitizer:"
  # A race report fails the test program (exit code 66) even when every test passed.
  export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$root/tests/tsan_suppressions.txt ${TSAN_OPTIONS:-}"
  run_suites "$tsan_build" "test_comm under ThreadSanitizer" -R '^comm\.' || status=1
  # A race seen once is a race, even when the suite passes on its retry.
  if grep -q '^SUMMARY: ThreadSanitizer' "$tsan_build/Testing/qzr-test-output.log"; then
    echo
    echo "ThreadSanitizer reported:"
    grep '^SUMMARY: ThreadSanitizer' "$tsan_build/Testing/qzr-test-output.log" | sort | uniq -c
    status=1
  fi
fi
# The fuzz targets, built with clang, ASan and UBSan in a build folder of their own, each run
# briefly on its seeds: a parser that stops building or crashes fails the run.
if [ "$fuzz" != 0 ]; then
  echo
  echo "Fuzz targets (scripts/fuzz.sh):"
  "$root/scripts/fuzz.sh" || { echo "FAILED: fuzz targets"; status=1; }
fi
exit $status
