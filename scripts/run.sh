#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvanta. Without a display it runs
# headless and prints the address to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/orvanta --headless "$@"
fi
exec ./build/orvanta "$@"
