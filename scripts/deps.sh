#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: asks apt only when something is missing, and updates its lists once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld python3 openssl
  clang libclang-rt-dev
  zlib1g-dev libsqlite3-dev sqlite3 libboost-dev libcurl4-openssl-dev nlohmann-json3-dev
  libplist-dev nettle-dev libicu-dev libfmt-dev
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei fonts-dejavu-core libjpeg62-turbo-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
