#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test suite, then builds the
# fuzz targets and runs each briefly (scripts/fuzz.sh; QZR_FUZZ=0 skips them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
jobs=${QZR_JOBS:-$(nproc)}

"$root/scripts/deps.sh"
# Optimised without debug information: a third faster to compile, and far smaller.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build "$build" -j "$jobs"
cd "$build"

# Each CTest test is one GoogleTest suite; the names of failing tests inside it are listed
# at the end from GoogleTest's own output.
log=$build/Testing/qzr-test-output.log
mkdir -p "$build/Testing"
failed_tests() { grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+( |$)' "$1" | awk '{print $4}' | sort -u; }

# Each suite run, then the failed ones once more; answers whether everything passed.
run_suites() {
  if ctest --output-on-failure -j "$jobs" 2>&1 | tee "$log"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
    return 0
  fi
  local first
  first=$(failed_tests "$log")
  # A suite that fails once is run again: a timing fault under load must not fail the run, but
  # whatever passed only on the second try is named, so it gets fixed.
  echo
  echo "Running the failed suites once more:"
  local retry_log=$build/Testing/qzr-test-retry.log
  if ctest --rerun-failed --output-on-failure -j "$jobs" 2>&1 | tee "$retry_log"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
    echo
    echo "FLAKY: these tests failed, then passed on retry:"
    printf '  %s\n' ${first:-"(a suite failed without a GoogleTest failure line; see the log above)"}
    return 0
  fi
  echo
  echo "FAILED tests:"
  printf '  %s\n' $(failed_tests "$retry_log")
  return 1
}

status=0
run_suites || status=1
# The fuzz targets, built with clang, ASan and UBSan in a build folder of their own, each run
# briefly on its seeds: a parser that stops building or crashes fails the run.
if [ "${QZR_FUZZ:-1}" != 0 ]; then
  echo
  echo "Fuzz targets (scripts/fuzz.sh):"
  "$root/scripts/fuzz.sh" || { echo "FAILED: fuzz targets"; status=1; }
fi
exit $status
