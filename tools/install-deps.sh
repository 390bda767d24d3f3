#!/usr/bin/env bash
# Installs the Debian packages KORVE builds and tests with (skips what is already there).
set -euo pipefail
pkgs=(g++ clang cmake make python3 libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
      libsuitesparse-dev xvfb xfonts-100dpi)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
