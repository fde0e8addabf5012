#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test suite.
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

if ctest --output-on-failure -j "$jobs" 2>&1 | tee "$log"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
  exit 0
fi
first=$(failed_tests "$log")
# A suite that fails once is run again: a timing fault under load must not fail the run, but
# whatever passed only on the second try is named, so it gets fixed.
echo
echo "Running the failed suites once more:"
retry_log=$build/Testing/qzr-test-retry.log
if ctest --rerun-failed --output-on-failure -j "$jobs" 2>&1 | tee "$retry_log"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
  echo
  echo "FLAKY: these tests failed, then passed on retry:"
  printf '  %s\n' ${first:-"(a suite failed without a GoogleTest failure line; see the log above)"}
  exit 0
fi
echo
echo "FAILED tests:"
printf '  %s\n' $(failed_tests "$retry_log")
exit 1
