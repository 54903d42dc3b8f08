#!/usr/bin/env bash
# Configures and builds the Windows programs from a clean build directory
# with one of the MinGW-w64 toolchain files, then checks that nothing they
# load at start is a compiler runtime DLL (a clean Windows has only its
# own), and that each file carries a version resource naming it and the
# project's version, which the file's properties on Windows show.
#
# usage: cross_build.sh SOURCE_DIR BUILD_DIR TOOLCHAIN_FILE OBJDUMP
set -euo pipefail
source_dir=$1
build_dir=$2
toolchain=$3
objdump=$4

# What a clean Windows has: its own libraries and the C runtime it ships.
system_dlls="kernel32.dll user32.dll gdi32.dll msvcrt.dll"
wanted="tarvok.exe pellix.exe dlgctl.exe kelvane.dll"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DDLG_WERROR=ON >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log" >&2; exit 1; }
cmake --build "$build_dir" -j "$jobs"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
status=0
for file in $wanted; do
  path="$build_dir/bin/$file"
  if [ ! -f "$path" ]; then
    echo "cross_build: $file was not built" >&2
    status=1
    continue
  fi
  # The resource's texts are UTF-16, which strings reads with -e l.
  texts=$(strings -e l "$path")
  for text in OriginalFilename "$file" FileVersion "$version"; do
    grep -qxF "$text" <<<"$texts" || { echo "cross_build: $file has no version resource with \"$text\"" >&2; status=1; }
  done
  for dll in $("$objdump" -p "$path" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " $system_dlls " in
      *" $dll "*) ;;
      *) echo "cross_build: $file needs $dll, which a clean Windows does not have" >&2; status=1 ;;
    esac
  done
done
[ "$status" -eq 0 ] && echo "cross_build: $wanted built in $build_dir, needing only $system_dlls"
exit "$status"
