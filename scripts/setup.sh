#!/usr/bin/env bash
# Installs what building and testing Tarn needs on Debian, skipping what is present.
# Usage: scripts/setup.sh [--tests]   (--tests adds the end-to-end browser tools)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libicu-dev libsqlite3-dev
          portaudio19-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(chromium nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
