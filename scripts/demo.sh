#!/usr/bin/env bash
# Builds the programs and runs the client against the simulated back end: qzr-sim on its
# demo ports, then qzr-mobile --headless, which balances, opens one link per server role,
# keeps them alive and prints their state changes and one request's round trip per link.
# Arguments go to qzr-mobile (--seconds N ends the run after N seconds; Ctrl-C ends it too).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" qzr-mobile qzr-sim

home=${QZR_HOME:-$(mktemp -d /tmp/qzr-demo-XXXXXX)}
sim_log=$(mktemp /tmp/qzr-sim-XXXXXX.log)
sim_pid=
shown=0
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  tail -n +"$((shown + 1))" "$sim_log" | sed 's/^qzr-sim: //; s/^/qzr-sim: /'
  rm -f "$sim_log"
}
trap cleanup EXIT

"$build/sim/qzr-sim" --demo-ports >>"$sim_log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^ready' "$sim_log" && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$sim_log"; echo "demo: qzr-sim did not start"; exit 1; }
  sleep 0.05
done
shown=$(wc -l <"$sim_log")
sed 's/^/qzr-sim: /' "$sim_log"

status=0
"$build/app/qzr-mobile" --headless --home "$home" "$@" || status=$?
exit $status
