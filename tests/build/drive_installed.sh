#!/usr/bin/env bash
# Runs the installed calculator headless from BIN_DIR, driven by the dlgctl
# installed beside it, and checks what only a complete install gets right:
# the calculator finds its operations library (an Add gives the right
# result and flags), and its Tools > Pellix starts the viewer of the same
# install, not one found elsewhere.
# Usage: drive_installed.sh BIN_DIR
set -euo pipefail
bin=$(realpath "$1")
root=$(realpath "$bin/..")
calculator="Tarvok 2.1"
viewer="Pellix by Kestrum"

work=$(mktemp -d "${TMPDIR:-/tmp}/dlg-installed.XXXXXX")
calculator_pid=""
finish() {
  [ -n "$calculator_pid" ] && kill "$calculator_pid" 2>/dev/null || true
  # The viewer runs detached from the calculator: end it by its window.
  "$bin/dlgctl" close "$viewer" >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

fail() { echo "installed programs: $*" >&2; exit 1; }
expect() {  # expect WHAT WANTED GOT
  [ "$2" = "$3" ] || fail "$1 is \"$3\", not \"$2\""
}

# Only what the install holds: no build tree on PATH, no drive given.
unset DLG_DRIVE_C
export PATH=/usr/bin:/bin DLG_DISPLAY=headless DLG_DESKTOP="$work/desktop"
ctl() { "$bin/dlgctl" "$@"; }

"$bin/tarvok" 2>"$work/tarvok.log" &
calculator_pid=$!
ctl wait "$calculator" || fail "the calculator did not show its window ($(cat "$work/tarvok.log"))"

# FF + 1 = 100, leaving the parity and auxiliary carry flags set.
ctl set "$calculator" 1000 FF
ctl set "$calculator" 1002 1
ctl check "$calculator" 1001 1
ctl check "$calculator" 1003 1
ctl click "$calculator" 1030
expect "Eax after FF + 1" 100 "$(ctl get "$calculator" 1000)"
flags=""
for id in 1042 1043 1044 1045 1046 1047; do flags+="[$(ctl get "$calculator" "$id")]"; done
expect "the flags C P Z S O A" "[][X][][][][X]" "$flags"

# Tools > Pellix.
ctl command "$calculator" 40004
ctl wait "$viewer" || fail "Tools > Pellix started no viewer"
viewer_pid=$(ctl windows | awk -F '\t' -v caption="$viewer" '$4 == caption { print $2; exit }')
[ -n "$viewer_pid" ] || fail "the viewer's window has no process"
viewer_file=$(readlink "/proc/$viewer_pid/exe")
case "$viewer_file" in
  "$root"/*) ;;
  *) fail "Tools > Pellix started $viewer_file, not the viewer under $root" ;;
esac
echo "installed programs under $root: Add and Tools > Pellix work"
