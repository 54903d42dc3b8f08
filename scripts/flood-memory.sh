#!/usr/bin/env bash
# Measures what a burst of posted messages costs the calculator: starts it
# headless on a private desktop, has flood_probe post COUNT messages to it
# (default 1,000,000) in each way a peer can (through PostMessageA, and as
# frames written back to back), and prints the calculator's resident memory
# before the burst, at its peak and once it has dispatched what it queued.
#
# Usage: scripts/flood-memory.sh [COUNT]   (BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
count=${1:-1000000}
cmake --build "$build" -j "$(nproc)" --target tarvok kelvane flood_probe >/dev/null
bin=$(cd "$build/bin" && pwd)

for mode in raw post; do
  desktop=$(mktemp -d /tmp/dlgflood-XXXXXX)
  export DLG_DESKTOP=$desktop DLG_DISPLAY=headless
  "$bin/tarvok" 2>"$desktop.log" &
  calculator=$!
  "$bin/flood_probe" "Tarvok 2.1" "$count" "$mode" || echo "flood-memory: the $mode burst did not finish" >&2
  kill "$calculator" 2>/dev/null || true
  wait "$calculator" 2>/dev/null || true
  echo "calculator's log: $(wc -l <"$desktop.log") lines"
  rm -rf "$desktop" "$desktop.log"
done
