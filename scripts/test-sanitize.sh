#!/usr/bin/env bash
# Builds the C++ tests with sanitizers and runs them; a report fails the test that
# caused it. With no argument: AddressSanitizer and UndefinedBehaviorSanitizer,
# into build-sanitize/. With "thread": ThreadSanitizer, into build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-address}"
bash scripts/install-deps.sh --tests
source scripts/page-node.sh
exclude=()
if [ "$kind" = thread ]; then
  dir=build-tsan
  option=-DORVANTA_TSAN=ON
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}"
else
  dir=build-sanitize
  option=-DORVANTA_SANITIZE=ON
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # The bridge's test under a descriptor limit of 256 uses up the descriptors the
  # sanitizers' own checks need (they probe memory through a pipe), which they then
  # report as an invalid vptr; it runs in the ordinary test run.
  exclude=(-E 'IdleConnectionsUnderALowDescriptorLimitNeverStopTheBridge')
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" -DORVANTA_BUILD_TESTS=ON -DORVANTA_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" --target orvanta_tests
(cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "${exclude[@]}")
