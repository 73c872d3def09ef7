#!/usr/bin/env bash
# Builds Settings and starts it. Without a display it runs on a virtual X
# server, saves a screenshot once the main window has painted, and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target dpx508-settings -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/app/dpx508-settings
fi

shot="$PWD/build/screenshot.png"
rm -f "$shot"
SETTINGS_SCREENSHOT="$shot" xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash -c 'openbox >/dev/null 2>&1 & sleep 0.5; ./build/app/dpx508-settings'
if [ -f "$shot" ]; then
  echo "No display here: ran Settings on a virtual screen; screenshot saved to $shot"
else
  echo "Settings ran, but no screenshot was written" >&2
  exit 1
fi
