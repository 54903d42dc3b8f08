#!/usr/bin/env bash
# Makes a fresh Wine prefix for this test run, once: booting one takes a few
# seconds, so the Wine cases share it. Its server is stopped afterwards, so
# each case starts Wine on its own private display. A win64 prefix is a
# 64-bit Windows, which runs 32-bit programs too; a win32 prefix is a 32-bit
# Windows, the one the 32-bit installer is for.
#
# usage: make_prefix.sh WINEPREFIX [win64|win32]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

export WINEPREFIX=$1
arch=${2:-win64}
wine=$WINE64
if [ "$arch" = win32 ]; then
  wine_need_32_bit
  wine=$WINE32
fi
export WINEARCH=$arch
work="$WINEPREFIX.boot"
wine_stop_server
rm -rf "$WINEPREFIX" "$work"
mkdir -p "$work"
trap 'wine_stop_server; kill "${wine_display_pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
wine_start_display "$work"
if ! "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  echo "make_prefix: wineboot failed:" >&2
  cat "$work/wineboot.log" >&2
  exit 1
fi
"$WINESERVER" -w
[ -d "$WINEPREFIX/drive_c/windows" ] || { echo "make_prefix: the prefix has no c:\\windows" >&2; exit 1; }
echo "make_prefix: made $WINEPREFIX"
