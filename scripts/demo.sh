#!/usr/bin/env bash
# Builds the programs and runs the client against the simulated back end: qzr-sim on its
# demo ports, then qzr-mobile --headless once as a phone and once as a tablet, each in a
# fresh home of its own. Each run prints start-up's steps and tips, the links' states and
# the real root that replaces the start-up screen, and writes pictures of the start-up
# screen and of the first tab; their paths are listed at the end.
# Arguments go to each client run (e.g. --open-url "qzrmobile://3100?skinType=1",
# --push-json FILE). Each run lasts QZR_DEMO_SECONDS (default 8) unless --seconds is given;
# Ctrl-C ends the demo. QZR_SIM_ARGS go to qzr-sim (e.g. "--update 1,http://...").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" qzr-mobile qzr-sim

home=${QZR_HOME:-$(mktemp -d /tmp/qzr-demo-XXXXXX)}
shots=$home/shots
seconds=${QZR_DEMO_SECONDS:-8}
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
interrupted=0
trap 'interrupted=1' INT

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

# run_headless DEVICE [client arguments...]: one headless run in the device's own home.
run_headless() {
  local device=$1
  shift
  echo
  echo "demo: qzr-mobile --headless as a $device (home $home/$device)"
  "$build/app/qzr-mobile" --headless --device "$device" --home "$home/$device" --shots "$shots" \
    --seconds "$seconds" "$@"
}

status=0
for device in phone tablet; do
  [ "$interrupted" = 0 ] || break
  run_headless "$device" "$@" || status=$?
done

echo
echo "demo: pictures in $shots:"
find "$shots" -name '*.png' 2>/dev/null | sort | sed 's/^/  /'
exit $status
