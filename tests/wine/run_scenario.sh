#!/usr/bin/env bash
# Runs scenario.sh twice: against the Linux build through the Linux dlgctl,
# and against the 64-bit Windows build under Wine through the Windows dlgctl.
# Each run writes a transcript; both must equal scenario.expected, and so
# each other. A step that fails fails the test even where both fail alike.
#
# usage: run_scenario.sh LINUX_BIN WINDOWS_BIN WINEPREFIX WORK_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

linux_bin=$1
windows_bin=$2
export WINEPREFIX=$3
work=$4

rm -rf "$work"
mkdir -p "$work"
failed_steps=0
started=()

finish() {
  # Everything this run started: the programs and, under Wine, the
  # prefix's own server, then the private X server and its window manager.
  wine_stop_server
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap finish EXIT

# Runs "$@" (a dlgctl command line) through the dlgctl of the current run
# and writes the command, what it printed on standard output, and a
# failure's status. Standard error goes to the run's own log: each system
# words its own notices.
run_step() {
  local command
  command=$(printf '$ dlgctl'; printf ' %q' "$@")
  printf '%s\n' "$command"
  printf '%s\n' "$command" >>"$errors"
  # Through files, not a pipe: under Wine a command may be the one that
  # starts the prefix's services, which keep a pipe open long after it ends.
  local status=0 output
  "${dlgctl[@]}" "$@" >"$work/step.out" 2>>"$errors" || status=$?
  output=$(<"$work/step.out")
  # A Windows console program ends its lines with "\r\n".
  output=${output//$'\r'/}
  [ -n "$output" ] && printf '%s\n' "$output"
  if [ "$status" -ne 0 ]; then
    printf '(exit %d)\n' "$status"
    failed_steps=$((failed_steps + 1))
  fi
  return 0
}

step() { run_step "$@" >>"$transcript"; }

# Waits until the given processes have ended, at most a few seconds.
wait_for_exit() {
  for _ in $(seq 100); do
    local alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" -eq 0 ] && return 0
    sleep 0.1
  done
  echo "run_scenario: a program did not end after its window was closed" >&2
  return 1
}

# ---- Linux: the headless display on a private desktop.
linux_run() {
  export DLG_DISPLAY=headless
  export DLG_DESKTOP="$work/linux-desktop"
  mkdir -m 700 "$DLG_DESKTOP"
  "$linux_bin/tarvok" 2>"$work/linux-tarvok.log" &
  local calculator=$!
  "$linux_bin/pellix" 2>"$work/linux-pellix.log" &
  local viewer=$!
  started+=("$calculator" "$viewer")
  dlgctl=("$linux_bin/dlgctl")
  transcript="$work/linux.txt"
  errors="$work/linux-stderr.log"
  : >"$transcript"
  source "$here/scenario.sh"
  wait_for_exit "$calculator" "$viewer"
  unset DLG_DISPLAY DLG_DESKTOP
}

# ---- Windows: Wine on a private X server, the library where the
# calculator loads it from.
windows_run() {
  wine_start_display "$work"
  started+=("${wine_display_pids[@]}")
  cp "$windows_bin/kelvane.dll" "$WINEPREFIX/drive_c/windows/kelvane.dll"
  "$WINE64" "$windows_bin/tarvok.exe" >"$work/wine-tarvok.log" 2>&1 &
  local calculator=$!
  "$WINE64" "$windows_bin/pellix.exe" >"$work/wine-pellix.log" 2>&1 &
  local viewer=$!
  started+=("$calculator" "$viewer")
  dlgctl=("$WINE64" "$windows_bin/dlgctl.exe")
  transcript="$work/windows.txt"
  errors="$work/windows-stderr.log"
  : >"$transcript"
  source "$here/scenario.sh"
  wait_for_exit "$calculator" "$viewer"
}

linux_run
windows_run

status=0
for system in linux windows; do
  if ! diff -u "$here/scenario.expected" "$work/$system.txt" >"$work/$system.diff"; then
    echo "run_scenario: the $system transcript differs from scenario.expected:" >&2
    cat "$work/$system.diff" >&2
    status=1
  fi
done
if [ "$failed_steps" -ne 0 ]; then
  echo "run_scenario: $failed_steps step(s) failed; what dlgctl said on each system:" >&2
  cat "$work/linux-stderr.log" "$work/windows-stderr.log" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "run_scenario: both transcripts equal scenario.expected ($(grep -c '^\$ ' "$work/linux.txt") steps)"
exit "$status"
