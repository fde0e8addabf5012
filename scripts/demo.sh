#!/usr/bin/env bash
# Builds the programs and runs the client against the simulated back end: qzr-sim on its
# demo ports, then qzr-mobile --headless, whose start-up screen prints each step and tip
# (balancing, the links, the market menu) and is written as a PNG at step 8; then one link
# per server role is kept alive, printing its state changes and one request's round trip.
# Arguments go to qzr-mobile (--seconds N ends the run after N seconds; Ctrl-C ends it too;
# --png FILE names the picture). QZR_SIM_ARGS go to qzr-sim (e.g. "--update 1,http://...").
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

# shellcheck disable=SC2086
"$build/sim/qzr-sim" --demo-ports ${QZR_SIM_ARGS:-} >>"$sim_log" 2>&1 &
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
