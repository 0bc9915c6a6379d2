#!/usr/bin/env bash
# Installs what building and testing needs and is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The C++ tree in the style of .clang-format.
bash scripts/check-format.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300)
if [ -x scripts/test-ui.sh ]; then
  bash scripts/test-ui.sh
fi
# The desktop program under a virtual display (skips itself without Xvfb).
bash scripts/desktop-smoke.sh build/orvanta
