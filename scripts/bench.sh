#!/usr/bin/env bash
# Builds and runs every benchmark program (build/bench/bench_*) warm and in fresh processes,
# and prints one table of the ratio lines they print: the project's figure beside its
# reference's, the ratio and whether the row's goal is met.
#
# Usage: scripts/bench.sh [PATTERN]   (only programs whose name contains PATTERN)
# Environment: QZR_BUILD_DIR (default build/), QZR_JOBS, QZR_BENCH_ARGS (extra flags for
# every warm run, e.g. --benchmark_min_time=0.2), QZR_BENCH_NO_TALIB=1 (skip TA-Lib).
#
# Ratio line, printed by a benchmark program on standard output (tab-separated; the format
# is described in bench/support/qzr_bench.h):
#   QZR_RATIO  row  mode  project  reference  unit  ratio  goal  note
# A program that accepts --qzr_fresh prints its fresh-process rows when run with it; one
# without a fresh mode exits with status 2 when given it.
#
# TA-Lib, the indicators' reference, is built from the npm package talib's bundled source
# (or taken from Debian) by the target qzr_bench_talib; when that fails the indicator rows
# are printed without a reference and the reason is shown.
set -uo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
jobs=${QZR_JOBS:-$(nproc)}
pattern=${1:-}
logs=$build/bench-logs
mkdir -p "$logs"

"$root/scripts/deps.sh" || exit 1
# The same configuration as scripts/test.sh, so both share one build, with the benchmarks.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQZR_BUILD_BENCH=ON >"$logs/configure.log" 2>&1 ||
  { cat "$logs/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" || exit 1

talib=0
if [ "${QZR_BENCH_NO_TALIB:-0}" != 1 ]; then
  if cmake --build "$build" -j "$jobs" --target qzr_bench_talib >"$logs/talib-build.log" 2>&1; then
    talib=1
  else
    echo "bench: TA-Lib could not be fetched or built (see $logs/talib-build.log); indicator rows have no reference"
    grep -E 'TA-Lib:|error' "$logs/talib-build.log" | head -5 | sed 's/^/  /'
  fi
fi

rows=$logs/rows.tsv
: >"$rows"
failed=0
echo "bench: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start; logs in $logs"
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  case $name in *_talib) continue ;; esac
  [ -n "$pattern" ] && [[ $name != *"$pattern"* ]] && continue
  # The TA-Lib build of a program stands in for the plain one when it was built just now.
  if [ $talib = 1 ] && [ -x "${program}_talib" ]; then program=${program}_talib; fi
  echo "bench: $(basename "$program") warm"
  # shellcheck disable=SC2086
  if ! timeout 3600 "$program" ${QZR_BENCH_ARGS:-} >"$logs/$name.warm.log" 2>&1; then
    echo "bench: $name failed (see $logs/$name.warm.log)"
    failed=1
  fi
  grep -a '^QZR_RATIO	' "$logs/$name.warm.log" >>"$rows"
  if grep -aq '^QZR_RATIO	' "$logs/$name.warm.log"; then
    echo "bench: $(basename "$program") fresh"
    # A program without a fresh mode refuses --qzr_fresh with status 2 (no rows); rows of the
    # warm mode from a fresh run would only repeat the warm run's, so they are never taken.
    timeout 3600 "$program" --qzr_fresh >"$logs/$name.fresh.log" 2>&1
    status=$?
    if [ $status = 0 ]; then
      grep -a '^QZR_RATIO	' "$logs/$name.fresh.log" | awk -F'\t' '$3 != "warm"' >>"$rows"
    elif [ $status = 2 ]; then
      echo "bench: $name has no fresh mode"
    else
      echo "bench: $name failed in its fresh mode (see $logs/$name.fresh.log)"
      failed=1
    fi
  fi
done
echo "bench: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo

# One table: row, mode, project, reference, unit, ratio, goal, met; the notes below it.
awk -F'\t' '
function value(name) { return name == "ratio" ? $7 : name == "project" ? $4 : $5 }
function judge(goal,    n, terms, i, v, ok, cond, name, rest, op, num) {
  if (goal == "-" || goal == "") return "-"
  n = split(goal, terms, ",")
  ok = "yes"
  for (i = 1; i <= n; i++) {
    cond = terms[i]
    gsub(/ /, "", cond)
    if (!match(cond, /^(ratio|project|reference)/)) return "bad goal"
    name = substr(cond, 1, RLENGTH); rest = substr(cond, RLENGTH + 1)
    if (!match(rest, /^(<=|>=|==|<|>)/)) return "bad goal"
    op = substr(rest, 1, RLENGTH); num = substr(rest, RLENGTH + 1)
    if (num !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) return "bad goal"
    num += 0
    v = value(name)
    if (v == "-" || v == "") return "no figure"
    v += 0
    if ((op == "<=" && !(v <= num)) || (op == ">=" && !(v >= num)) || (op == "<" && !(v < num)) ||
        (op == ">" && !(v > num)) || (op == "==" && !(v == num))) ok = "NO"
  }
  return ok
}
{
  met = judge($8)
  rows++
  if (met == "yes") good++
  if ($8 != "-" && met != "yes") missed++
  printf "%-62s %-5s %11s %11s %-11s %8s %-12s %s\n", $2, $3, $4, $5, $6, $7, $8, met
  notes[rows] = $2 " [" $3 "]: " $9
}
BEGIN {
  printf "%-62s %-5s %11s %11s %-11s %8s %-12s %s\n", "row", "mode", "project", "reference", "unit", "ratio", "goal", "met"
}
END {
  print ""
  for (i = 1; i <= rows; i++) print "  " notes[i]
  print ""
  printf "%d rows; %d goals met, %d not met\n", rows, good, missed
}' "$rows" | tee "$logs/table.txt"
exit $failed
