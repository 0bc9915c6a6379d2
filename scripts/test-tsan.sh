#!/usr/bin/env bash
# Builds the C++ tests with ThreadSanitizer into build-tsan/ and runs them; a
# reported race fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TSAN=ON \
  -DORVANTA_BUILD_BENCH=OFF > /dev/null
cmake --build build-tsan --target orvanta_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
(cd build-tsan && ctest --output-on-failure -j "$(nproc)" --timeout 600)
