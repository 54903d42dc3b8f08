#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only
# those that are missing, so a second run costs nothing. Packages named as
# arguments are installed too (scripts/fuzz.sh passes its own list).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool openbox wmctrl xclip x11-utils x11-apps x11-xserver-utils
  file lintian desktop-file-utils appstream
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine64 zip
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
