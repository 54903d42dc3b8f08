#!/usr/bin/env bash
# Makes the README's pictures of both programs from the headless display, so
# they show what the programs really draw: the calculator after FF + 1 with
# its flags, and the viewer showing the result the calculator sent it over
# their link. Writes doc/pictures/tarvok.png and doc/pictures/pellix.png.
# Usage: scripts/pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -x "$build/bin/tarvok" ] || [ ! -x "$build/bin/pellix" ] || [ ! -x "$build/bin/dlgctl" ]; then
  bash scripts/deps.sh run
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target tarvok pellix dlgctl kelvane
fi
bin=$(realpath "$build/bin")
calculator="Tarvok 2.1"
viewer="Pellix by Kestrum"

work=$(mktemp -d "${TMPDIR:-/tmp}/dlg-pictures.XXXXXX")
# The calculator goes first: it tells the viewer, which ends the session
# quietly, whereas the viewer going first would leave the calculator a box.
finish() {
  "$bin/dlgctl" close "$calculator" >/dev/null 2>&1 || true
  "$bin/dlgctl" close "$viewer" >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
export DLG_DISPLAY=headless DLG_DESKTOP="$work/desktop" DLG_DPI=96
unset DLG_DRIVE_C
ctl() { "$bin/dlgctl" "$@"; }

"$bin/pellix" 2>/dev/null &
"$bin/tarvok" 2>/dev/null &
ctl wait "$viewer"
ctl wait "$calculator"

# Link the two: the calculator finds the viewer, then the viewer accepts.
ctl click "$calculator" 1086
ctl ok --of "$calculator"
ctl box --of "$calculator" >/dev/null
ctl ok --of "$calculator"

# FF + 1 in Eax and Ebx.
ctl set "$calculator" 1000 FF
ctl set "$calculator" 1002 1
ctl check "$calculator" 1001 1
ctl check "$calculator" 1003 1
ctl click "$calculator" 1030

# Send the result, Eax alone ticked, to the viewer, then tick Ebx again.
ctl check "$calculator" 1003 0
ctl click "$calculator" 1085
ctl check "$calculator" 1003 1
[ "$(ctl get "$viewer" 1032)" = 100 ] || { echo "pictures: the viewer did not receive the value" >&2; exit 1; }

mkdir -p doc/pictures
ctl shot "$calculator" doc/pictures/tarvok.png
ctl shot "$viewer" doc/pictures/pellix.png
echo "pictures: doc/pictures/tarvok.png doc/pictures/pellix.png"
