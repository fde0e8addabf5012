#!/usr/bin/env bash
# Builds the programs and runs the client against the simulated back end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" qzr-mobile $( [ -f "$root/sim/main.cpp" ] && echo qzr-sim )

home=${QZR_HOME:-$(mktemp -d /tmp/qzr-demo-XXXXXX)}
sim_pid=
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -x "$build/sim/qzr-sim" ]; then
  "$build/sim/qzr-sim" --demo-ports &
  sim_pid=$!
  sleep 0.5
else
  echo "demo: qzr-sim is not built yet; the client runs alone."
fi
"$build/app/qzr-mobile" --home "$home" "$@"
