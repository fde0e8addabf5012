#!/usr/bin/env bash
# Configures and builds the programs (no test run).
#
# Usage: scripts/build.sh [TARGET...]   (no target: everything)
# Environment: QZR_JOBS (build jobs, default every core), QZR_BUILD_DIR (default build/).
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
# Arguments name targets to build; none builds everything.
cmake --build "$build" -j "${QZR_JOBS:-$(nproc)}" ${1:+--target "$@"}
