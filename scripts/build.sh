#!/usr/bin/env bash
# Configures and builds the programs (no test run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
# Arguments name targets to build; none builds everything.
cmake --build "$build" -j "${QZR_JOBS:-$(nproc)}" ${1:+--target "$@"}
