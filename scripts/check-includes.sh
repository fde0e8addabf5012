#!/usr/bin/env bash
# Checks that every source file compiles on its own: no unity batch and no precompiled
# header supplying what the file forgot to include. Syntax only; takes a few CPU-minutes.
# Usage: scripts/check-includes.sh [file-filter-regex]
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QZR_CHECK_DIR:-$root/build-includes}
filter=${1:-.}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZR_UNITY=OFF -DQZR_PCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER= >/dev/null
python3 - "$dir/compile_commands.json" "$filter" "${QZR_JOBS:-$(nproc)}" <<'PY'
import json, re, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
# The benchmark built against TA-Lib includes headers its build fetches first; the same file
# is checked without them.
entries = [e for e in json.load(open(sys.argv[1]))
           if re.search(sys.argv[2], e["file"]) and "QZR_BENCH_HAVE_TALIB" not in e["command"]]
def check(e):
    cmd = e["command"] + " -fsyntax-only"
    r = subprocess.run(cmd, shell=True, cwd=e["directory"], capture_output=True, text=True)
    return e["file"], r.returncode, r.stderr
bad = 0
with ThreadPoolExecutor(int(sys.argv[3])) as pool:
    for name, rc, err in pool.map(check, entries):
        if rc != 0:
            bad += 1
            print(err, end="")
print(f"{len(entries) - bad} of {len(entries)} files compile on their own")
sys.exit(1 if bad else 0)
PY
