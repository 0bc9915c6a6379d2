#!/usr/bin/env bash
# Installs what building, running and testing Orvanta needs, and only what is missing.
# Debian packages through apt-get; the page's packages through npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config ccache
  libsqlite3-dev nlohmann-json3-dev libboost1.81-dev libcurl4-openssl-dev
  libtag1-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libebur128-dev
  libtbb-dev libre2-dev libicu-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libpulse-dev
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  googletest libgtest-dev libgmock-dev
  ffmpeg chromium xvfb xauth xdotool curl imagemagick pulseaudio sqlite3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Package output goes to a log; its tail is shown when something fails.
log=build/install-deps.log
mkdir -p build
: > "$log"
run_logged() {
  if ! "$@" >> "$log" 2>&1; then
    echo "install-deps: failed: $*" >&2
    echo "install-deps: the last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${#missing[@]} Debian packages (${missing[*]}); output in $log"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  run_logged $SUDO apt-get update -qq
  run_logged $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's tools (Vite and its React plug-in) need Node.js 20.19 or newer (on
# the 22 line, 22.12 or newer); Debian's own nodejs is older, so it is not installed here.
node_ok() {
  local v major minor
  v=$(node --version 2>/dev/null) || return 1
  v=${v#v}
  major=${v%%.*}
  minor=${v#*.}
  minor=${minor%%.*}
  case "$major" in
    20) [ "$minor" -ge 19 ] ;;
    21) return 1 ;;
    22) [ "$minor" -ge 12 ] ;;
    *) [ "$major" -gt 22 ] ;;
  esac
}

if [ -f ui/package-lock.json ]; then
  if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
    echo "install-deps: Node.js with npm is needed for the page (ui/): install Node.js 20.19 or newer (22.12 or newer on the 22 line)" >&2
    exit 1
  fi
  if ! node_ok; then
    echo "install-deps: Node.js $(node --version) is too old for the page's tools: install Node.js 20.19 or newer (22.12 or newer on the 22 line)" >&2
    exit 1
  fi
  if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
    echo "install-deps: installing the page's npm packages (npm ci in ui/); output in $log"
    run_logged bash -c 'cd ui && npm ci --no-audit --no-fund'
  fi
fi
