#!/usr/bin/env bash
# The page's tests: type check, lint, unit tests (Vitest) and browser tests (Playwright
# with Debian's chromium against `orvanta --headless`).
# Uses build/orvanta unless ORVANTA_BIN names another program.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund)
fi

export ORVANTA_BIN="${ORVANTA_BIN:-$PWD/build/orvanta}"
if [ ! -x "$ORVANTA_BIN" ]; then
  echo "test-ui: $ORVANTA_BIN not found; build first (scripts/build.sh) or set ORVANTA_BIN" >&2
  exit 1
fi
if [ ! -x "${CHROMIUM_BIN:-/usr/bin/chromium}" ]; then
  echo "test-ui: chromium not found; run scripts/install-deps.sh" >&2
  exit 1
fi

echo "== page: type check"
(cd ui && npx --no-install tsc --noEmit)

echo "== page: lint (typescript-eslint, hooks, import circles and folder order)"
(cd ui && npx --no-install eslint .)

echo "== page: unit tests"
(cd ui && npx --no-install vitest run)

echo "== page: browser tests"
(cd ui && node --test --test-reporter=spec ../tests/e2e/)
