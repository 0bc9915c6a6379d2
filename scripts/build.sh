#!/usr/bin/env bash
# Installs what building and testing needs and is missing, and builds Orvanta and
# its tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
source scripts/page-node.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_BUILD_TESTS=ON > /dev/null
cmake --build build
