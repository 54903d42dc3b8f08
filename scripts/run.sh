#!/usr/bin/env bash
# Builds the programs and starts the calculator on the user's display. Where
# there is no display, it says so and, when Xvfb is there, runs the calculator
# on a private virtual display, saves a screenshot, prints its path and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
# Tests and benchmarks stay out: this build only has to show the programs.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLG_BUILD_TESTS=OFF -DDLG_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tarvok pellix dlgctl

caption="Tarvok 2.1"
if [ -n "${DISPLAY:-}" ] && xprop -root -display "$DISPLAY" >/dev/null 2>&1; then
  exec build/bin/tarvok
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "run: cannot open the X display \"$DISPLAY\"; showing the calculator on a private virtual display instead"
else
  echo "run: no X display (DISPLAY is not set); showing the calculator on a private virtual display instead"
fi
if ! command -v Xvfb >/dev/null; then
  echo "run: Xvfb is not installed either (scripts/deps.sh installs it), so there is nothing to show it on" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvok-run.XXXXXX")
server=""
program=""
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# The server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "run: Xvfb did not start (see $work/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export DLG_DESKTOP="$work/desktop"
mkdir -m 700 "$DLG_DESKTOP"

build/bin/tarvok &
program=$!
if ! timeout 10 xdotool search --sync --onlyvisible --name "^$caption\$" >/dev/null; then
  echo "run: the calculator's window did not appear on the virtual display" >&2
  exit 1
fi
shot="$PWD/build/tarvok-screenshot.png"
build/bin/dlgctl shot "$caption" "$shot"
echo "run: screenshot saved to $shot"
# WM_CLOSE ends the calculator; dlgctl may see the window go before it answers.
build/bin/dlgctl close "$caption" >/dev/null 2>&1 || true
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.05
done
