#!/usr/bin/env bash
# Runs one accessibility case: a private Xvfb, a private session bus with the
# accessibility bus on it (dbus-run-session), private XDG and desktop
# directories, and GSettings kept in memory so nothing reaches the user's
# dconf. Then the case's client, with /usr/bin/python3 (the only Python that
# has pyatspi), which starts the programs itself through atspi_case.py.
#
#   rig.sh BIN_DIR CASE.py [bus|nobus]
#
# Exits 77 (skipped) when a tool the rig needs is not installed.
set -euo pipefail
bin_dir=$1
case_file=$2
mode=${3:-bus}
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $1" >&2; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-x11)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
[ -e "$bin_dir/libdlgaccess.so" ] || skip "the accessibility module was not built"

work=$(mktemp -d /tmp/dlg-access-XXXXXX)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  cat "$work"/*.log >&2 2>/dev/null || true; rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and says which on the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }

mkdir -m 700 "$work/runtime" "$work/config" "$work/data" "$work/cache" "$work/desktop"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=${DLG_TEST_CACHE_HOME:-$work/cache} HOME=$work
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0 DLG_DESKTOP=$work/desktop DLG_DISPLAY=x11
export ACCESS_BIN_DIR=$bin_dir ACCESS_WORK=$work PYTHONPATH=$here
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DLG_ACCESSIBILITY SESSION_MANAGER
# The programs under the sanitizers: GLib and the bridge keep their caches
# until exit, which the leak checker would report as ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

status=0
if [ "$mode" = nobus ]; then
  /usr/bin/python3 "$case_file" || status=$?
else
  dbus-run-session -- /usr/bin/python3 "$case_file" || status=$?
fi
exit $status
