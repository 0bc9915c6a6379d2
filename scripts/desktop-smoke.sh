#!/usr/bin/env bash
# Desktop smoke test: starts `orvanta` under Xvfb with its own data and cache
# folders, waits for the main window, takes a screenshot, and checks that the
# window shows the ink background (#15110e) at the main window's size rather
# than nothing, a blank or a white window. Then asks it to stop (SIGTERM) and
# expects a clean exit. Skips, with a message, where Xvfb or the screenshot tools are absent.
# Usage: scripts/desktop-smoke.sh [path/to/orvanta]   (default build/orvanta)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${1:-build/orvanta}
for tool in xvfb-run Xvfb xauth import identify; do
  if ! command -v "$tool" > /dev/null; then
    echo "desktop-smoke: skipped: $tool is not installed (scripts/install-deps.sh --tests installs it)"
    exit 0
  fi
done
if [ ! -x "$bin" ]; then
  echo "desktop-smoke: $bin is not built" >&2
  exit 1
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

# The inner part runs inside the virtual display.
cat > "$work/inner.sh" <<'INNER'
set -uo pipefail
bin=$1 work=$2
ink="srgb(21,17,14)"
pixel() { identify -format "%[pixel:p{$1,$2}]" "$work/shot.png" 2> /dev/null; }
shoot() { import -window root "$work/shot.png" 2> /dev/null; }

"$bin" > "$work/out.log" 2>&1 &
pid=$!

# Wait for the main window (1280 x 820 at the top-left corner of a screen without a window manager).
shown=no
for _ in $(seq 1 120); do
  sleep 0.5
  if ! kill -0 "$pid" 2> /dev/null; then break; fi
  if shoot && [ "$(pixel 640 410)" = "$ink" ]; then shown=yes; break; fi
done

status=0
if [ "$shown" != yes ]; then
  echo "desktop-smoke: the main window did not show the ink background (centre pixel: $(pixel 640 410))"
  status=1
else
  sleep 2  # let the page load and paint over the window's own background
  shoot
  for point in "8 8" "640 410" "1270 810" "20 800" "1270 20"; do
    set -- $point
    got=$(pixel "$1" "$2")
    if [ "$got" != "$ink" ]; then
      echo "desktop-smoke: pixel ($1, $2) is $got, expected the ink colour $ink"
      status=1
    fi
  done
  got=$(pixel 1400 900)
  if [ "$got" = "$ink" ]; then
    echo "desktop-smoke: the window is larger than 1280 x 820"
    status=1
  fi
fi

if kill -0 "$pid" 2> /dev/null; then
  kill -TERM "$pid"
  wait "$pid"
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "desktop-smoke: orvanta exited with status $code after SIGTERM"
    status=1
  fi
else
  wait "$pid"
  echo "desktop-smoke: orvanta ended early with status $?"
  status=1
fi
if grep -q "running headless" "$work/out.log"; then
  echo "desktop-smoke: orvanta fell back to headless mode"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "--- orvanta output ---"
  grep -v -e "WARNING" -e "^$" "$work/out.log" | tail -20
  cp "$work/shot.png" "${TMPDIR:-/tmp}/orvanta-desktop-smoke.png" 2> /dev/null &&
    echo "desktop-smoke: screenshot kept at ${TMPDIR:-/tmp}/orvanta-desktop-smoke.png"
fi
exit "$status"
INNER

# A server number of our own, so parallel runs do not race for :99.
server=$((100 + RANDOM % 800))
if env -u DISPLAY -u WAYLAND_DISPLAY -u ORVANTA_DIALOG_ANSWERS \
  HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  xvfb-run -a -n "$server" -s "-screen 0 1600x1000x24 -nolisten tcp" \
  bash "$work/inner.sh" "$bin" "$work"; then
  echo "desktop-smoke: passed"
else
  echo "desktop-smoke: FAILED" >&2
  exit 1
fi
