#!/usr/bin/env bash
# Makes the Windows release: builds the 64-bit and the 32-bit programs from
# clean build directories with the MinGW-w64 toolchain files and packs each
# build (dist/windows/pack.sh) into an installer and a zip under out/:
# dlgtools-windows-x86_64.msi and .zip, dlgtools-windows-i686.msi and .zip.
#
# usage: scripts/windows-release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh windows

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
version=$(sed -n 's/^project(dlgtools VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p out

for arch in x86_64 i686; do
  case $arch in
    x86_64) bits=64 ;;
    i686) bits=32 ;;
  esac
  build="build-release-win$bits"
  rm -rf "$build"
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DDLG_WERROR=ON >/dev/null
  cmake --build "$build" -j "$jobs"

  bash dist/windows/pack.sh "$build/bin" "$arch" "$version" out | sed 's/^/windows-release: /'
done
