#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it is missing; the
# arguments name further packages (the fuzz build's clang).
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libsdl2-dev libsndfile1-dev
          libgtest-dev googletest fonts-dejavu-core python3 "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
