#!/usr/bin/env bash
# Installs the Debian packages a job needs, and only those that are missing,
# so a second run costs nothing.
#
# Usage: scripts/deps.sh [GROUP...] [PACKAGE...]
#   run      what building the programs and running them needs
#   test     run, and what the tests and benchmarks need
#   windows  the MinGW-w64 cross compilers, Wine (64- and 32-bit) and wixl, for
#            the Windows build and its installers
# Other words are package names, installed as well (scripts/fuzz.sh passes
# its own list). With no group named, every group is installed, as before
# there were groups.
#
# Each group is a plain array below: add a package where it belongs.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-dejavu-core
  xvfb xdotool x11-utils
  libwayland-dev wayland-protocols libxkbcommon-dev
  libatk1.0-dev libatk-bridge2.0-dev
)
test_packages=(
  "${run_packages[@]}"
  clang clang-format
  libxdamage-dev libxtst-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  openbox wmctrl xclip x11-apps x11-xserver-utils
  file lintian desktop-file-utils appstream zlib1g-dev
  sway weston grim wtype wl-clipboard wayland-utils adwaita-icon-theme
  debhelper dpkg-dev fakeroot
  at-spi2-core python3-pyatspi dbus-x11 orca
)
# The 32-bit Wine is an i386 package: the architecture is added when it is
# missing (below). wixl makes the installers; unzip reads the zips back.
windows_packages=(
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine64 zip unzip
  libz-mingw-w64-dev wixl wine32:i386
)

# How long an apt call waits for another apt or dpkg to let go of its lock.
lock_wait_seconds=300

packages=()
named_group=0
for word in "$@"; do
  case "$word" in
    run) packages+=("${run_packages[@]}"); named_group=1 ;;
    test) packages+=("${test_packages[@]}"); named_group=1 ;;
    windows) packages+=("${windows_packages[@]}"); named_group=1 ;;
    *) packages+=("$word") ;;
  esac
done
[ "$named_group" -eq 1 ] || packages+=("${test_packages[@]}" "${windows_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# A package named by two groups is installed once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (the 32-bit Wine) need that architecture
# added once; the update below then reads its package lists too.
for p in "${missing[@]}"; do
  case $p in
    *:*)
      arch=${p##*:}
      dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
      ;;
  esac
done
# Another apt (an update in the background, a second engineer's script) may
# hold the lock: wait for it instead of failing at once.
apt_wait=(-o "DPkg::Lock::Timeout=$lock_wait_seconds")
$sudo apt-get "${apt_wait[@]}" update -qq
$sudo apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
