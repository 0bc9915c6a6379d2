#!/usr/bin/env bash
# Builds the C++ tests with ThreadSanitizer into build-tsan/ and runs them; a
# reported race fails the test that caused it.
exec bash "$(dirname "$0")/test-sanitize.sh" thread
