#!/usr/bin/env bash
# Makes the Windows release: builds the 64-bit and the 32-bit programs from
# clean build directories with the MinGW-w64 toolchain files and packs each
# build into one zip under out/: the two programs, dlgctl.exe, kelvane.dll
# and a short text saying where each goes.
#
# usage: scripts/windows-release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
files="tarvok.exe pellix.exe dlgctl.exe kelvane.dll"
mkdir -p out

# Where each file goes, in the Windows line ends Notepad expects.
write_readme() {
  local target=$1 bits=$2
  sed 's/$/\r/' >"$target" <<EOF
Tarvok and Pellix for Windows, $bits-bit build

What goes where:

  tarvok.exe   The register calculator. Any folder, for example
               C:\\Program Files\\Tarvok\\.
  pellix.exe   The bit viewer. The same folder as tarvok.exe: the
               calculator's Tools menu starts it from there.
  kelvane.dll  The operations library: it must be C:\\Windows\\kelvane.dll,
               the fixed path the calculator loads it from (copying it there
               needs an administrator). Without it every operation button
               answers "Operazione non disponibile". Take the kelvane.dll of
               the same build as tarvok.exe: a $bits-bit calculator loads
               only a $bits-bit library.
  dlgctl.exe   The automation client, for scripts and tests: any folder.
               Run "dlgctl --help" in a command prompt.

The programs need nothing else: their runtime is built in.
EOF
}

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

  stage="$build/stage"
  mkdir -p "$stage"
  for file in $files; do
    cp "$build/bin/$file" "$stage/"
    "$arch-w64-mingw32-strip" "$stage/$file"
  done
  write_readme "$stage/README.txt" "$bits"
  zip_file="$PWD/out/dlgtools-windows-$arch.zip"
  rm -f "$zip_file"
  (cd "$stage" && zip -q -X "$zip_file" $files README.txt)
  echo "windows-release: $zip_file"
done
