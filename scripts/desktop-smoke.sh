#!/usr/bin/env bash
# Desktop smoke test: starts `orvanta` under Xvfb with its own data and cache
# folders and a one-song library, waits for the main window and checks, by its
# geometry and by screenshots:
# - on a 1600 x 1000 screen the window is 1280 x 820 and shows the ink background
#   (#15110e) rather than nothing, a blank or a white window;
# - a select list of the page drops down dark, like the page (not a white GTK menu);
# - on a 1280 x 800 screen the window fits the screen (1280 x 800), so the player
#   bar at its foot is not cut off.
# Each time it then asks the program to stop (SIGTERM) and expects a clean exit.
# Skips, with a message, where Xvfb or the screenshot and input tools are absent.
# Usage: scripts/desktop-smoke.sh [path/to/orvanta]   (default build/orvanta)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${1:-build/orvanta}
for tool in xvfb-run Xvfb xauth import identify convert xdotool curl; do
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
mkdir -p "$work/home/Music" "$work/data" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp tests/fixtures/audio/tone.mp3 "$work/home/Music/"

own_folders=(env -u DISPLAY -u WAYLAND_DISPLAY -u ORVANTA_DIALOG_ANSWERS
  HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime")

# Runs a check until it holds, or until a safety net far above any real wait has
# run out: a loaded machine makes the smoke test slower, never failed.
wait_for() {
  local end=$((SECONDS + 180))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.3
  done
}

# The library, made once in headless mode, so the desktop page opens on Albums
# with its sort list.
"${own_folders[@]}" "$bin" --headless > "$work/headless.log" 2>&1 &
headless=$!
ready=""
ready_line() {
  ready=$(sed -n 's|^Orvanta is ready at \(http://127.0.0.1:[0-9]*\)/launch?key=\([0-9a-f]*\)$|\1 \2|p' "$work/headless.log")
  [ -n "$ready" ] || ! kill -0 "$headless" 2> /dev/null
}
wait_for ready_line || true
if [ -z "$ready" ]; then
  echo "desktop-smoke: headless set-up did not become ready" >&2
  kill -TERM "$headless" 2> /dev/null || true
  exit 1
fi
set -- $ready
origin=$1 key=$2
call() { curl -sf -H "Authorization: Bearer $key" -H "Content-Type: application/json" -d "${2:-{\}}" "$origin/invoke/$1"; }
call set_music_folder "{\"path\": \"$work/home/Music\"}" > /dev/null
scanned() { [ "$(call songs_count)" = "1" ]; }
if ! wait_for scanned; then
  echo "desktop-smoke: the headless program did not scan the one song" >&2
  kill -TERM "$headless" 2> /dev/null || true
  exit 1
fi
kill -TERM "$headless"
wait "$headless" || true

# The inner part runs inside the virtual display: $3 x $4 is the size the window
# must have; with $5 = select, it also opens the page's sort list.
# It waits the same way: wait_for is written at its top.
{
  declare -f wait_for
  cat <<'INNER'
set -uo pipefail
bin=$1 work=$2 want_w=$3 want_h=$4 check=${5:-}
ink="srgb(21,17,14)" panel="srgb(28,23,19)"
pixel() { identify -format "%[pixel:p{$1,$2}]" "$work/shot.png" 2> /dev/null; }
shoot() { import -window root "${1:-$work/shot.png}" 2> /dev/null; }

"$bin" > "$work/out.log" 2>&1 &
pid=$!

# Wait for the main window (at the top-left corner of a screen without a window manager).
shown=no
window_shown() {
  kill -0 "$pid" 2> /dev/null || return 0
  if shoot && [ "$(pixel 640 300)" = "$ink" ]; then shown=yes; fi
  [ "$shown" = yes ]
}
wait_for window_shown || true

status=0
if [ "$shown" != yes ]; then
  echo "desktop-smoke: the main window did not show the ink background (pixel (640, 300): $(pixel 640 300))"
  status=1
else
  window=$(xdotool search --onlyvisible --name '^Orvanta$' | head -1)
  geometry=$(xdotool getwindowgeometry "$window" 2> /dev/null | sed -n 's/.*Geometry: //p')
  if [ "$geometry" != "${want_w}x${want_h}" ]; then
    echo "desktop-smoke: the window is $geometry, expected ${want_w}x${want_h}"
    status=1
  fi
  # Wait for the page: the Albums page's sort list paints its panel colour.
  page_painted() { shoot && [ "$(pixel 300 198)" != "$ink" ]; }
  wait_for page_painted || true
  # The sidebar's panel colour, the page's ink in the middle and at the right edge.
  for point in "8 8 $panel" "640 300 $ink" "$((want_w - 10)) 20 $ink"; do
    set -- $point
    got=$(pixel "$1" "$2")
    if [ "$got" != "$3" ]; then
      echo "desktop-smoke: pixel ($1, $2) is $got, expected $3"
      status=1
    fi
  done
  if [ "$check" = select ]; then
    # Open the sort list (at its place on the Albums page) and measure what changed.
    shoot "$work/before.png"
    xdotool mousemove 340 198 click 1
    popup=""
    list_open() {
      shoot "$work/popup.png"
      popup=$(convert "$work/before.png" "$work/popup.png" -compose difference -composite \
        -colorspace gray -threshold 8% -trim -format "%wx%h%X%Y" info: 2> /dev/null)
      case "$popup" in 1x1*|"") return 1 ;; *) [ "${popup%%x*}" -ge 100 ] ;; esac
    }
    wait_for list_open || true
    case "$popup" in
      1x1*|"") echo "desktop-smoke: the sort list did not open"; status=1 ;;
      *)
        light=$(convert "$work/popup.png" -crop "$popup" -colorspace gray -format "%[fx:round(mean*100)]" info:)
        if [ "$light" -gt 35 ]; then
          echo "desktop-smoke: the open select list is light (mean lightness $light% over $popup), not dark like the page"
          cp "$work/popup.png" "$work/shot.png"
          status=1
        fi
        ;;
    esac
    [ -n "${ORVANTA_SMOKE_KEEP:-}" ] && cp "$work/popup.png" "$ORVANTA_SMOKE_KEEP"
    xdotool key Escape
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
  cp "$work/shot.png" "${TMPDIR:-/tmp}/orvanta-desktop-smoke-${want_w}x${want_h}.png" 2> /dev/null &&
    echo "desktop-smoke: screenshot kept at ${TMPDIR:-/tmp}/orvanta-desktop-smoke-${want_w}x${want_h}.png"
fi
exit "$status"
INNER
} > "$work/inner.sh"

# On a server number of our own, so parallel runs do not race for :99.
on_screen() {
  local screen=$1
  shift
  local server=$((100 + RANDOM % 800))
  "${own_folders[@]}" xvfb-run -a -n "$server" -s "-screen 0 ${screen}x24 -nolisten tcp" \
    bash "$work/inner.sh" "$bin" "$work" "$@"
}

failed=0
on_screen 1600x1000 1280 820 select || failed=1
on_screen 1280x800 1280 800 || failed=1
if [ "$failed" -eq 0 ]; then
  echo "desktop-smoke: passed"
else
  echo "desktop-smoke: FAILED" >&2
  exit 1
fi
