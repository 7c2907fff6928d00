#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zelvane needs.
# Safe to run again: packages already present are left alone. Further package
# names given as arguments are installed too (scripts/package.sh does so).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl-dev qt6-translations-l10n
  qt6-serialport-dev libedf-dev
  libmosquitto-dev mosquitto mosquitto-clients openssl
  libboost1.81-dev libqrencode-dev chromium chromium-driver python3-selenium
  xvfb xauth imagemagick
  socat
  qt6-l10n-tools librsvg2-bin desktop-file-utils appstream man-db
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
