#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and the browser
# suite's npm package (tests/e2e: playwright-core as package-lock.json pins it, no browser
# download: the suite drives Debian's chromium).
# Idempotent: asks apt only when something is missing, and updates its lists once; runs
# "npm ci" only when the installed package is not the pinned one. Says what it installs (apt's
# own lines show the progress of a long first install), and stops with the list of what is
# missing when apt is not there or fails.
#
# Usage: scripts/deps.sh   (no arguments; as root, or with sudo)
set -euo pipefail
case ${1:-} in
  "") ;;
  -h|--help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "deps: unknown argument $1 (scripts/deps.sh --help)" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config ccache lld python3 openssl
  clang libclang-rt-dev
  zlib1g-dev libdeflate-dev libsqlite3-dev sqlite3 libboost-dev libcurl4-openssl-dev nlohmann-json3-dev
  libplist-dev nettle-dev libicu-dev libfmt-dev
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei fonts-dejavu-core libjpeg62-turbo-dev libgif-dev
  libpoppler-glib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
  libwebkit2gtk-4.1-dev xvfb
  chromium
)

# One dpkg-query for every package (a query each cost a second of every build and test run).
# It exits 1 when a name was never installed: that is an answer, not a failure.
installed=" $( { dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  if [[ $installed != *" $p "* ]]; then missing+=("$p"); fi
done

# Node and npm by their commands, not their package names: a Node installed from elsewhere
# carries its own npm, and Debian's npm package conflicts with it.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

cannot_install() {
  echo "deps: $1" >&2
  echo "deps: these Debian packages are still missing: ${missing[*]}" >&2
  exit 1
}
if [ ${#missing[@]} -ne 0 ]; then
  echo "deps: installing ${missing[*]}"
  command -v apt-get >/dev/null 2>&1 || cannot_install "apt-get is not available: install them by hand"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || cannot_install "not root and no sudo: run this as root"
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq || cannot_install "apt-get update failed (see above)"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    cannot_install "apt-get install failed (see above)"
  echo "deps: installed"
fi

# The browser suite's package, as the lock file pins it. Both versions are read with awk, so
# that the decision needs nothing but the lock file and the installed package's manifest.
e2e=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
pinned=$(awk '/"node_modules\/playwright-core"/ { inside = 1 }
  inside && /"version"/ { gsub(/[",]/, "", $2); print $2; exit }' "$e2e/package-lock.json")
installed=""
if [ -f "$e2e/node_modules/playwright-core/package.json" ]; then
  installed=$(awk '/^  "version"/ { gsub(/[",]/, "", $2); print $2; exit }' \
    "$e2e/node_modules/playwright-core/package.json")
fi
if [ "$installed" != "$pinned" ]; then
  echo "deps: npm ci in tests/e2e (playwright-core $pinned)"
  (cd "$e2e" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) ||
    { echo "deps: npm ci in tests/e2e failed (see above)" >&2; exit 1; }
fi
