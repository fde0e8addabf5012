#!/usr/bin/env bash
# Runs scripts/deps.sh against stand-in dpkg-query, apt-get, node and npm and checks what it
# asks of them: apt is asked for exactly the packages that are missing (never-installed names
# included, which make dpkg-query exit 1), through sudo when not root, not at all when nothing
# is missing; a failing or absent apt, or no sudo for a user who is not root, stops the script
# with the list of what is missing; an unknown argument stops it at once. The user is a
# stand-in too, so every case reads the same whoever runs the test.
# Usage: deps_test.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "${1:?usage: deps_test.sh SOURCE_ROOT}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the scripts folder and the browser suite's lock file, so the script's own paths hold.
mkdir -p "$work/repo/scripts" "$work/repo/tests/e2e"
cp "$root/scripts/deps.sh" "$work/repo/scripts/"
cp "$root/tests/e2e/package-lock.json" "$work/repo/tests/e2e/"
pinned=$(sed -n '/"node_modules\/playwright-core"/,/"version"/s/.*"version": "\(.*\)".*/\1/p' \
  "$root/tests/e2e/package-lock.json")
mapfile -t packages < <(sed -n '/^packages=(/,/^)/p' "$root/scripts/deps.sh" | sed '1d;$d' | tr ' ' '\n' | sed '/^$/d')

# The real tools the script uses, and nothing else of the machine (so "node" is absent unless
# a case puts its stand-in there).
mkdir -p "$work/real"
for tool in awk dirname sed cat; do ln -s "$(command -v $tool)" "$work/real/$tool"; done

stand_in() {  # stand_in NAME BODY
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" > "$work/bin/$1"
  chmod +x "$work/bin/$1"
}

failures=0
fail() { echo "FAILED: $case_name: $*"; failures=$((failures + 1)); }

# run_case NAME UNKNOWN NOT_INSTALLED TOOLS APT_RESULT PLAYWRIGHT
#   UNKNOWN, NOT_INSTALLED: packages dpkg never heard of / knows but has not installed
#   TOOLS: which of apt-get node npm sudo are on PATH; APT_RESULT: apt-get's exit status
#   PLAYWRIGHT: the version installed in tests/e2e/node_modules ("" for none)
# The user id the script sees is $uid (0 unless a case sets it); sudo logs itself and runs
# the rest of its line.
uid=0
run_case() {
  case_name=$1
  local unknown=" $2 " not_installed=" $3 " tools=" $4 " apt_result=$5 playwright=$6
  rm -rf "$work/bin" "$work/log" "$work/repo/tests/e2e/node_modules"
  mkdir -p "$work/bin"
  : > "$work/log"
  if [ -n "$playwright" ]; then
    mkdir -p "$work/repo/tests/e2e/node_modules/playwright-core"
    printf '{\n  "name": "playwright-core",\n  "version": "%s"\n}\n' "$playwright" \
      > "$work/repo/tests/e2e/node_modules/playwright-core/package.json"
  fi
  stand_in dpkg-query "rc=0
for name in \"\$@\"; do
  case \$name in -*) continue ;; esac
  case \"$unknown\" in *\" \$name \"*) echo \"dpkg-query: no packages found matching \$name\" >&2; rc=1; continue ;; esac
  case \"$not_installed\" in *\" \$name \"*) echo \"\$name unknown ok not-installed\"; continue ;; esac
  echo \"\$name install ok installed\"
done
exit \$rc"
  stand_in id "case \$1 in -u) echo $uid ;; *) exit 1 ;; esac"
  local t
  for t in apt-get node npm sudo; do
    [[ $tools == *" $t "* ]] || continue
    case $t in
      apt-get) stand_in apt-get "echo \"apt-get \$*\" >> '$work/log'; exit $apt_result" ;;
      sudo) stand_in sudo "echo \"sudo \$1\" >> '$work/log'; exec \"\$@\"" ;;
      *) stand_in "$t" "echo \"$t \$*\" >> '$work/log'" ;;
    esac
  done
  out=$(PATH="$work/bin:$work/real" "$(command -v bash)" "$work/repo/scripts/deps.sh" "${args[@]}" 2>&1)
  status=$?
}
args=()

expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1; it printed: $out"; }
expect_log() {  # the stand-ins' calls, in order
  local want
  want=$(printf '%s\n' "$@")
  [ "$(cat "$work/log")" = "$want" ] || fail "calls were:
$(cat "$work/log")
expected:
$want"
}
install_line() { echo "apt-get install -y -q --no-install-recommends $*"; }
npm_line="npm ci --no-audit --no-fund --loglevel=error"

last=${packages[${#packages[@]}-1]}

run_case "one package never installed, one not installed" "${packages[0]}" "$last" "apt-get node npm" 0 "$pinned"
expect_status 0
expect_log "apt-get update -qq" "$(install_line "${packages[0]}" "$last")"
[[ $out == *"deps: installing ${packages[0]} $last"* ]] || fail "it did not say what it installs: $out"

run_case "everything installed" "" "" "apt-get node npm" 0 "$pinned"
expect_status 0
expect_log
[ -z "$out" ] || fail "it printed: $out"

run_case "no node and no npm" "" "" "apt-get" 0 "$pinned"
expect_status 0
expect_log "apt-get update -qq" "$(install_line nodejs npm)"

run_case "browser package missing" "" "" "apt-get node npm" 0 ""
expect_status 0
expect_log "$npm_line"

run_case "browser package of another version" "" "" "apt-get node npm" 0 "0.0.1"
expect_status 0
expect_log "$npm_line"

run_case "apt fails" "${packages[1]}" "" "apt-get node npm" 100 "$pinned"
expect_status 1
[[ $out == *"apt-get"*"failed"* && $out == *"still missing: ${packages[1]}"* ]] || fail "no clear message: $out"

run_case "no apt" "${packages[1]}" "" "node npm" 0 "$pinned"
expect_status 1
[[ $out == *"apt-get is not available"* && $out == *"still missing: ${packages[1]}"* ]] || fail "no clear message: $out"

uid=1000
run_case "not root: apt through sudo" "${packages[0]}" "" "apt-get node npm sudo" 0 "$pinned"
expect_status 0
expect_log "sudo apt-get" "apt-get update -qq" "sudo apt-get" "$(install_line "${packages[0]}")"

run_case "not root and no sudo" "${packages[0]}" "" "apt-get node npm" 0 "$pinned"
expect_status 1
expect_log
[[ $out == *"not root and no sudo"* && $out == *"still missing: ${packages[0]}"* ]] || fail "no clear message: $out"

uid=0

args=(--help)
run_case "help changes nothing" "${packages[0]}" "" "apt-get node npm" 0 ""
args=()
expect_status 0
expect_log
[[ $out == *"Usage: scripts/deps.sh"* ]] || fail "no usage: $out"

args=(--yes)
run_case "an unknown argument installs nothing" "${packages[0]}" "" "apt-get node npm sudo" 0 ""
args=()
expect_status 2
expect_log
[[ $out == *"unknown argument --yes"* ]] || fail "no clear message: $out"

if [ "$failures" -ne 0 ]; then
  echo "deps_test: $failures checks failed"
  exit 1
fi
echo "deps_test: every case passed"
