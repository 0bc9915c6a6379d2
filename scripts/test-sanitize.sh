#!/usr/bin/env bash
# Builds the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs them; a report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=ON \
  -DORVANTA_BUILD_BENCH=OFF > /dev/null
cmake --build build-sanitize --target orvanta_tests
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The bridge's test under a descriptor limit of 256 uses up the descriptors the
# sanitizers' own checks need (they probe memory through a pipe), which they then
# report as an invalid vptr; it runs in the ordinary test run.
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)" --timeout 600 \
  -E 'IdleConnectionsUnderALowDescriptorLimitNeverStopTheBridge')
