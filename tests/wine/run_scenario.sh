#!/usr/bin/env bash
# Runs scenario.sh on one system and compares its transcript with
# scenario.expected: the Linux build through the Linux dlgctl, or a Windows
# build (64-bit or 32-bit) under Wine through its own Windows dlgctl. Every
# system's transcript must equal the same file, and so each other's. A step
# that fails fails the test even where it fails alike on every system.
#
# usage: run_scenario.sh linux LINUX_BIN WORK_DIR
#        run_scenario.sh win64|win32 WINDOWS_BIN WORK_DIR WINEPREFIX
# With SCENARIO_INSTALLED=1 the Windows programs are an installed copy,
# whose library the installer has put in place already.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
system=$1
bin=$2
work=$3
case $system in
  linux) ;;
  win64 | win32)
    source "$here/wine_env.sh"
    export WINEPREFIX=$4
    ;;
  *) echo "run_scenario: no system $system (linux, win64 or win32)" >&2; exit 2 ;;
esac

# Every wait of every step may take this long. A step that succeeds ends as
# soon as it can, so the limit costs nothing; it only keeps a machine that
# is busy with other builds, or a Wine that is still starting its services,
# from failing a step that would have succeeded a little later.
step_timeout=60

rm -rf "$work"
mkdir -p "$work"
failed_steps=0
started=()

finish() {
  # Everything this run started: the programs and, under Wine, the
  # prefix's own server, then the private X server and its window manager.
  [ "$system" = linux ] || wine_stop_server
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap finish EXIT

# Runs "$@" (a dlgctl command line) through the dlgctl of this run and
# writes the command, what it printed on standard output, and a failure's
# status. Standard error goes to the run's own log: each system words its
# own notices.
run_step() {
  local command
  command=$(printf '$ dlgctl'; printf ' %q' "$@")
  printf '%s\n' "$command"
  # The log also says when each step began, to show which one a busy
  # machine slowed down.
  printf '[%ss] %s\n' "$SECONDS" "$command" >>"$errors"
  # Through files, not a pipe: under Wine a command may be the one that
  # starts the prefix's services, which keep a pipe open long after it ends.
  local status=0 output
  "${dlgctl[@]}" -t "$step_timeout" "$@" >"$work/step.out" 2>>"$errors" || status=$?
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

# Rests the pointer on a control and reads the tip it brings, as the two
# steps "hover" and "tip". A tip goes by itself some seconds after it shows;
# a machine busy enough to starve the reader that long would miss it, and a
# user would then move the pointer off and back. So would this: the pair is
# tried again, a few times, and the transcript has the last try, which is
# the first one on a machine that keeps up.
step_hover_tip() {
  # A tip that is missed is gone for good, so each try waits less long.
  local try before step_timeout=20
  for try in 1 2 3; do
    # Off the control first (onto the Eax field, which shows no tip), so the
    # pointer moves onto it again.
    [ "$try" -gt 1 ] && run_step hover "$1" 1000 >/dev/null
    before=$failed_steps
    { run_step hover "$@"; run_step tip; } >"$work/pair.out"
    [ "$failed_steps" -eq "$before" ] && break
    if [ "$try" -lt 3 ]; then
      failed_steps=$before
      echo "run_scenario: no tip on try $try; again" >>"$errors"
    fi
  done
  cat "$work/pair.out" >>"$transcript"
}

# Waits until the given processes have ended, as long as a step may wait.
wait_for_exit() {
  local deadline=$((SECONDS + step_timeout))
  while [ "$SECONDS" -lt "$deadline" ]; do
    local alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" -eq 0 ] && return 0
    sleep 0.1
  done
  echo "run_scenario: a program did not end after its window was closed" >&2
  return 1
}

transcript="$work/transcript.txt"
errors="$work/stderr.log"
: >"$transcript"
if [ "$system" = linux ]; then
  # The headless display on a private desktop.
  export DLG_DISPLAY=headless
  export DLG_DESKTOP="$work/desktop"
  mkdir -m 700 "$DLG_DESKTOP"
  "$bin/tarvok" 2>"$work/tarvok.log" &
  calculator=$!
  "$bin/pellix" 2>"$work/pellix.log" &
  viewer=$!
  dlgctl=("$bin/dlgctl")
else
  # Wine on a private X server, with the build's library where the
  # calculator loads it from. The prefix holds both loaders' halves, so the
  # library of the other build must not be left there.
  wine=$WINE64
  if [ "$system" = win32 ]; then
    wine_need_32_bit
    wine=$WINE32
  fi
  wine_start_display "$work"
  started+=("${wine_display_pids[@]}")
  [ "${SCENARIO_INSTALLED:-0}" = 1 ] || cp "$bin/kelvane.dll" "$WINEPREFIX/drive_c/windows/kelvane.dll"
  "$wine" "$bin/tarvok.exe" >"$work/tarvok.log" 2>&1 &
  calculator=$!
  "$wine" "$bin/pellix.exe" >"$work/pellix.log" 2>&1 &
  viewer=$!
  dlgctl=("$wine" "$bin/dlgctl.exe")
fi
started+=("$calculator" "$viewer")
source "$here/scenario.sh"
status=0
wait_for_exit "$calculator" "$viewer" || status=1
[ "$system" = linux ] || [ "${SCENARIO_INSTALLED:-0}" = 1 ] || rm -f "$WINEPREFIX/drive_c/windows/kelvane.dll"

if ! diff -u "$here/scenario.expected" "$transcript" >"$work/transcript.diff"; then
  echo "run_scenario: the $system transcript differs from scenario.expected:" >&2
  cat "$work/transcript.diff" >&2
  status=1
fi
if [ "$failed_steps" -ne 0 ]; then
  echo "run_scenario: $failed_steps step(s) failed on $system; what dlgctl said:" >&2
  cat "$errors" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "run_scenario: the $system transcript equals scenario.expected ($(grep -c '^\$ ' "$transcript") steps)"
exit "$status"
