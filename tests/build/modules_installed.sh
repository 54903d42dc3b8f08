#!/usr/bin/env bash
# The modules that the programs open at run time, as an install without them
# and one with them meets them: the Wayland display (asked for by name with
# DLG_DISPLAY=wayland) and the accessibility module (DLG_ACCESSIBILITY=1).
# "absent": each is reported missing in plain words, the Wayland request
# ends with status 1 and the calculator without the accessibility module
# still answers. "present": each is loaded, so what stops them is what lies
# beyond the module (no compositor, no accessibility bus), not the module.
# Usage: modules_installed.sh BIN_DIR absent|present
set -euo pipefail
bin=$(realpath "$1")
mode=$2
private=$(dirname "$(realpath "$bin/tarvok")")
calculator="Tarvok 2.1"
deadline_seconds=30

work=$(mktemp -d "${TMPDIR:-/tmp}/dlg-modules.XXXXXX")
calculator_pid=""
finish() {
  [ -n "$calculator_pid" ] && kill "$calculator_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "modules ($mode): $*" >&2; exit 1; }

# Nothing of the caller's session: no compositor, no X server, no bus.
run() { env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" DLG_DESKTOP="$work/desktop" "$@"; }

case $mode in
  absent)
    wayland_says="tarvok: cannot open display: the Wayland display is not installed (no $private/dlg-wayland.so)"
    access_says="tarvok: accessibility: the module is not installed (no $private/libdlgaccess.so)" ;;
  present)
    wayland_says='tarvok: cannot open display: no Wayland compositor answers on "dlg-nobody"'
    access_says="tarvok: accessibility: no accessibility bus to speak to" ;;
  *) fail "the mode is absent or present, not $mode" ;;
esac

status=0
run DLG_DISPLAY=wayland WAYLAND_DISPLAY=dlg-nobody "$bin/tarvok" >"$work/wayland.out" 2>"$work/wayland.err" || status=$?
[ "$status" -eq 1 ] || fail "DLG_DISPLAY=wayland ended with status $status, not 1"
[ "$(cat "$work/wayland.err")" = "$wayland_says" ] ||
  fail "DLG_DISPLAY=wayland said \"$(cat "$work/wayland.err")\", not \"$wayland_says\""

run DLG_DISPLAY=headless DLG_ACCESSIBILITY=1 "$bin/tarvok" 2>"$work/access.err" &
calculator_pid=$!
ctl() { run "$bin/dlgctl" "$@"; }
ctl wait "$calculator" || fail "the calculator did not show its window ($(cat "$work/access.err"))"
# The module is asked for once the window has shown and the program is idle.
for ((waited = 0; waited < deadline_seconds * 10; waited++)); do
  grep -q accessibility "$work/access.err" && break
  kill -0 "$calculator_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(cat "$work/access.err")" = "$access_says" ] ||
  fail "DLG_ACCESSIBILITY=1 said \"$(cat "$work/access.err")\", not \"$access_says\""
ctl set "$calculator" 1000 FF
[ "$(ctl get "$calculator" 1000)" = FF ] || fail "the calculator does not answer after the accessibility module"
ctl close "$calculator"
wait "$calculator_pid" || fail "the calculator ended with status $?"
calculator_pid=""
echo "modules ($mode): the Wayland display and the accessibility module are met as they should be"
