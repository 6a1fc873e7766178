#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: when everything is present it changes nothing and returns at once.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang-format git
  # Qt 6 and QCoro
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-svg-dev qt6-qpa-plugins qcoro-qt6-dev
  # the local servers' database (qt6-base-dev brings the Qt SQL headers; this is the driver)
  libqt6sql6-sqlite
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
  # libraries
  nlohmann-json3-dev libspdlog-dev libfmt-dev libssl-dev openssl libcrypt-dev libvterm-dev
  libx11-dev libxtst-dev
  # real-time media
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-nice gstreamer1.0-x gstreamer1.0-pulseaudio
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-tools
  # tests
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool coturn
  # the Windows runner and input library: cross-built (64-bit Windows only, which is the part of
  # Debian's mingw-w64 that is used: a quarter of the whole set) and tested under wine
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
  # fonts: the interface text is Chinese
  fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
