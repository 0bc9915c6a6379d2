#!/usr/bin/env bash
# Installs what building and running needs and is missing, builds the program (not
# the tests or benchmarks), and starts Orvanta. Without a display it runs headless
# and prints the address to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/page-node.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target orvanta
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/orvanta --headless "$@"
fi
exec ./build/orvanta "$@"
