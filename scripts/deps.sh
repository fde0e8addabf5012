#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and the browser
# suite's npm package (tests/e2e: playwright-core as package-lock.json pins it, no browser
# download: the suite drives Debian's chromium).
# Idempotent: asks apt only when something is missing, and updates its lists once; runs
# "npm ci" only when the installed package is not the pinned one.
set -euo pipefail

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
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  if [[ $installed != *" $p "* ]]; then missing+=("$p"); fi
done

# Node and npm by their commands, not their package names: a Node installed from elsewhere
# carries its own npm, and Debian's npm package conflicts with it.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser suite's package, as the lock file pins it.
e2e=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
pinned=$(node -e 'const l=require(process.argv[1]);console.log(l.packages["node_modules/playwright-core"].version)' \
  "$e2e/package-lock.json")
installed=$(node -e 'try{console.log(require(process.argv[1]).version)}catch(e){}' \
  "$e2e/node_modules/playwright-core/package.json")
if [ "$installed" != "$pinned" ]; then
  echo "deps: npm ci in tests/e2e (playwright-core $pinned)"
  (cd "$e2e" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
