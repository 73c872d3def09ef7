#!/usr/bin/env bash
# Installs what building, running and testing Settings needs on Debian 12.
# Safe to run again: only missing packages are fetched.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev libjpeg-dev libdeflate-dev libxcb1-dev libutfcpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox icewm wmctrl x11-apps x11-utils imagemagick poppler-utils
  weston xwayland qt6-wayland
  fonts-wine fonts-dejavu-core
  librsvg2-bin dpkg-dev file desktop-file-utils appstream lintian
  at-spi2-core python3-pyatspi dbus dbus-x11 clang libclang-rt-14-dev
  cups-daemon cups-client
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
