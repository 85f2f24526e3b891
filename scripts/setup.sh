#!/usr/bin/env bash
# Installs what building and testing Tarn needs on Debian, skipping what is present.
# Usage: scripts/setup.sh [--tests | --fuzz]   (--tests adds the end-to-end browser tools and the
# sound server the real-time metronome test starts for itself; --fuzz clang and its libFuzzer and
# sanitizer runtimes)
#
# Besides Debian's packages: the page's icon set (npm package @mdi/svg, compiled into the program)
# goes into node_modules/ by the lock file in the repository's root, and with --tests the browser
# driver (playwright-core) into tests/browser/node_modules/. Playwright downloads no browser: the
# tests drive Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libicu-dev libsqlite3-dev
          libpulse-dev portaudio19-dev libdbus-1-dev libboost-dev libgtest-dev libgmock-dev
          libbenchmark-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(chromium pulseaudio pulseaudio-utils)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
# node and npm by command: a machine may have them from another Debian source, whose nodejs
# package carries npm and conflicts with Debian's own npm package.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci in DIR when its installed packages are missing or older than its lock file.
install_npm_packages() {
  local dir=$1 marker=$2
  if [[ ! -e "$dir/node_modules/$marker" || "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
    echo "Installing npm packages in ${dir}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
install_npm_packages . @mdi/svg
if [[ "${1:-}" == "--tests" ]]; then
  install_npm_packages tests/browser playwright-core
fi
