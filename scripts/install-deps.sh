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
  ffmpeg chromium xvfb xauth curl imagemagick pulseaudio sqlite3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f ui/package-lock.json ]; then
  if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
    (cd ui && npm ci --no-audit --no-fund)
  fi
fi
