#!/usr/bin/env bash
# Installs every Debian package Drawlume needs to build, run and test.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcairo2-dev libpango1.0-dev liblcms2-dev
  libgif-dev libimagequant-dev libpolyclipping-dev
  libplist-dev libpugixml-dev libqpdf-dev libavahi-client-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-urw-base35 fonts-liberation2 fonts-dejavu-core fontconfig
  xvfb xauth ghostscript poppler-utils librsvg2-bin
  python3 python3-shapely python3-numpy python3-fonttools file pngcheck libxml2-utils locales zlib1g-dev
  clang-16 libclang-rt-16-dev lld
  qt6-image-formats-plugins libqt6gui6 libxcb-cursor0
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Tests check that a comma-decimal locale never leaks into output.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
