#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp) with clang, ASan and UBSan in a build folder of
# their own, and runs each on its seed corpus (fuzz/corpus/<target>/).
#
#   scripts/fuzz.sh                      every target for 5 s (what scripts/test.sh runs)
#   scripts/fuzz.sh --seconds 600 plist  one target for ten minutes
#   scripts/fuzz.sh --build-only
#
# A run fails when a target does not build, or crashes, leaks, hits undefined behaviour or
# takes longer than --timeout seconds on one input. The input that did it is kept under
# <fuzz build>/artifacts/ and its stack is printed; once the fault is mended, copy the input
# into fuzz/corpus/<target>/ so every later run tries it again. The inputs a run found are
# in <fuzz build>/found/<target>/; after a long run, fold the new coverage into the seeds:
#
#   build-fuzz/fuzz/fuzz_plist -merge=1 fuzz/corpus/plist build-fuzz/found/plist
#
# Environment: QZR_FUZZ_BUILD_DIR (default: the test build folder with "-fuzz" added),
# QZR_JOBS (parallel compiles and fuzzers), CC/CXX (default clang, clang++).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_FUZZ_BUILD_DIR:-${QZR_BUILD_DIR:-$root/build}-fuzz}
jobs=${QZR_JOBS:-$(nproc)}
seconds=5
timeout=10
build_only=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
for t in "${targets[@]}"; do
  [ -f "$root/fuzz/$t.cpp" ] || { echo "fuzz: no target \"$t\" (fuzz/$t.cpp)" >&2; exit 2; }
done

mkdir -p "$build"
# Only the fuzz targets and the libraries they link are built: no tests, no programs.
# Optimised a little and with line tables only, so sanitizer reports name the source line.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" \
  -DQZR_BUILD_FUZZ=ON -DQZR_BUILD_TESTS=OFF -DQZR_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; echo "fuzz: configuring the fuzz build failed"; exit 1; }
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")
[ "$build_only" -eq 1 ] && exit 0

# Each target runs on a fresh copy of what it finds (the first folder, which libFuzzer
# writes to) and its seeds (read only).
mkdir -p "$build/artifacts" "$build/logs"
run_one() {
  local t=$1 found=$build/found/$1 seeds=$root/fuzz/corpus/$1 rc=0
  rm -rf "$found" && mkdir -p "$found" "$seeds"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$found" "$seeds" \
    >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}
rm -f "$build"/logs/*.rc
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
  log=$build/logs/$t.log
  if [ "$(cat "$build/logs/$t.rc" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
    echo "fuzz: $t passed ($runs runs in $seconds s, $cov)"
  else
    failed+=("$t")
    echo "fuzz: $t FAILED; its log ($log) ends:"
    tail -n 60 "$log" | sed 's/^/    /'
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}"; exit 1; }
