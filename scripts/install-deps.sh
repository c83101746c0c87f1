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
  fonts-urw-base35 fonts-liberation2 fonts-dejavu-core fontconfig libfontconfig-dev
  # The colour emoji face of the artwork's warning sign.
  fonts-noto-color-emoji
  xvfb xauth ghostscript poppler-utils librsvg2-bin xclip
  python3 python3-shapely python3-numpy python3-fonttools file pngcheck libxml2-utils w3c-sgml-lib locales zlib1g-dev
  # Exported TIFF and GIF files are read back by their own tools.
  libtiff-tools gifsicle
  # Network tests make their TLS certificates at test time.
  openssl
  # Live-preview discovery is tested against a private avahi-daemon in a
  # network namespace of its own (scripts/avahi-test.sh).
  avahi-daemon avahi-utils iproute2 dbus-daemon util-linux
  clang-16 libclang-rt-16-dev lld
  # llvm-symbolizer: names the functions of a crash report's addresses at
  # once where addr2line can take seconds on a debug build.
  llvm-16
  # The generated-code check: Objective-C output is compiled against GNUstep's
  # headers with clang (the gcc Objective-C runtime's flags).
  clang gnustep-make libgnustep-base-dev libgnustep-gui-dev
  # It also runs the macOS output on GNUstep's AppKit under Xvfb: the drawing
  # back-end with cairo.
  gnustep-back0.29 gnustep-back0.29-cairo gnustep-back-common
  qt6-image-formats-plugins libqt6gui6 libxcb-cursor0
  # The program's own menus are driven with real X input, and its quit runs
  # under valgrind's memcheck.
  xdotool valgrind
  # The cursor display test reads the cursor the X server shows (XFixes).
  libx11-dev libxfixes-dev
  # The tile cache's textures and the preview view: Qt's OpenGL modules, and
  # Mesa's software renderer (llvmpipe) for OpenGL under Xvfb.
  libqt6opengl6-dev libgl1-mesa-dri libglx-mesa0
  # An independent Photoshop file reader: the oracle of the PSD reader's tests
  # and the comparison beside its benchmark.
  python3-psd-tools
  # Deep Photoshop documents written by another program for that oracle;
  # scripts/screenshot.sh also grabs the README's picture of the editor with it.
  imagemagick
  # transicc: the oracle of imported CMYK colours (Ghostscript's CMYK
  # profile itself comes with ghostscript's libgs-common).
  liblcms2-utils libgs-common
  # A real-world set of SVG files the importer must take without a crash.
  adwaita-icon-theme
  # JPEG 2000 images inside PDF files.
  libopenjp2-7-dev
  # The generated-code check compiles the iOS C# output with the Mono
  # compiler (mcs; brings mono).
  mono-mcs
  # The rule modules write dates in a locale's medium style with ICU; the
  # generated Java is compiled by javac against stand-ins for Android.
  libicu-dev openjdk-17-jdk-headless
  # The HTML and CSS target's check: the page through tidy, and loaded,
  # measured and pictured in headless Chromium.
  tidy chromium
)

# The Swift half of the generated-code check parses with Node.js; the machine
# image brings node and npm of its own, Debian's come only where they are absent.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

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

# The Swift parser for the generated-code check, pinned by package-lock.json.
# Install scripts stay off: one downloads a prebuilt binary, and the packages'
# own linux-x64 prebuilds are enough.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund); then
  # Without the packages the Swift check skips, except under CI=true.
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  echo "install-deps: npm ci failed; the generated Swift check will skip" >&2
fi
