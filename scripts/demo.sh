#!/usr/bin/env bash
# Builds the programs (with the files they read at run time: the stock database and the
# packed web folders) and runs the client against the simulated back end: qzr-sim on its
# demo ports, then qzr-mobile --headless once as a phone and once as a tablet, each in a
# fresh home of its own. Each run prints start-up's steps and tips, the links' states and
# the real root that replaces the start-up screen, and writes pictures of the start-up
# screen and of the first tab; their paths are listed at the end.
# Then, when a display can be opened (DISPLAY or WAYLAND_DISPLAY set and SDL starts), the
# client runs in a desktop window (--tablet: as a tablet) until the window is closed;
# otherwise, or with --headless, the walks resources/walks/phone*.walk and tablet*.walk run
# headless, each from a start of its own, and write their pictures under demo-out/WALK (e.g.
# demo-out/phone-trade).
# Each run prints "QZR-WEB-URL <address>" once its loopback web server runs: the service
# tab's page of sample web pages, which a browser on this machine opens while the run lasts.
# Other arguments go to each client run (e.g. --open-url "qzrmobile://3100?skinType=1",
# --push-json FILE, --zoom 1). Each headless run lasts QZR_DEMO_SECONDS (default 8) unless
# --seconds is given; Ctrl-C ends the demo. QZR_SIM_ARGS go to qzr-sim (e.g.
# "--update 1,http://..."); QZR_DEMO_OUT names the walks' folder (default demo-out).
#
# Usage: scripts/demo.sh [--headless] [--tablet] [client options...]
# Environment: QZR_DEMO_SECONDS, QZR_SIM_ARGS, QZR_DEMO_OUT, QZR_HOME (the client's home,
# default a new folder under /tmp), QZR_JOBS (build jobs), QZR_BUILD_DIR (default build/).
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" qzr-mobile qzr-sim

headless_only=0
window_device=phone
client_args=()
for arg in "$@"; do
  case $arg in
    --headless) headless_only=1 ;;
    --tablet) window_device=tablet ;;
    *) client_args+=("$arg") ;;
  esac
done
out=${QZR_DEMO_OUT:-$root/demo-out}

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
# Fund orders settle 20 seconds after they are placed, so the walks' fund sessions show them
# confirmed and held.
"$build/sim/qzr-sim" --demo-ports --fund-settle-after 20 ${QZR_SIM_ARGS:-} >>"$sim_log" 2>&1 &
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
  echo "demo: open the QZR-WEB-URL address it prints in a browser on this machine while it runs" \
    "(QZR_DEMO_SECONDS=120 keeps it longer)"
  "$build/app/qzr-mobile" --headless --device "$device" --home "$home/$device" --shots "$shots" \
    --seconds "$seconds" "$@"
}

status=0
for device in phone tablet; do
  [ "$interrupted" = 0 ] || break
  run_headless "$device" ${client_args[@]+"${client_args[@]}"} || status=$?
done

echo
echo "demo: pictures in $shots:"
find "$shots" -name '*.png' 2>/dev/null | sort | sed 's/^/  /'

# The window when a display can be opened; qzr-mobile answers 3 when it cannot open one.
window_status=3
if [ "$interrupted" = 0 ] && [ "$headless_only" = 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo
  echo "demo: qzr-mobile in a window as a $window_device (home $home/window-$window_device); close it to end"
  window_status=0
  # Sample contacts for the friend recommendation's address book.
  mkdir -p "$home/window-$window_device"
  cp "$root/resources/sim/AddressBook.plist" "$home/window-$window_device/"
  "$build/app/qzr-mobile" --device "$window_device" --home "$home/window-$window_device" --shots "$shots" \
    ${client_args[@]+"${client_args[@]}"} || window_status=$?
  [ "$window_status" = 3 ] || { [ "$window_status" = 0 ] || status=$window_status; }
fi

# Without a window: the device walks, headless, each in a fresh home of its own.
if [ "$interrupted" = 0 ] && [ "$window_status" = 3 ]; then
  walks=()
  for device in phone tablet; do
    for walk in "$root/resources/walks/$device.walk" "$root/resources/walks/$device"-*.walk; do
      [ -f "$walk" ] && walks+=("$device:$(basename "$walk" .walk)")
    done
  done
  for entry in "${walks[@]}"; do
    [ "$interrupted" = 0 ] || break
    device=${entry%%:*} name=${entry#*:}
    echo
    echo "demo: the walk $name, headless (home $home/walk-$name)"
    rm -rf "${out:?}/$name"
    "$build/app/qzr-mobile" --headless --device "$device" --home "$home/walk-$name" \
      --walk "$root/resources/walks/$name.walk" --out "$out/$name" || status=$?
  done
  echo
  echo "demo: the walks' pictures:"
  for entry in "${walks[@]}"; do find "$out/${entry#*:}" -name '*.png' 2>/dev/null; done | sort | sed 's/^/  /'
fi
exit $status
