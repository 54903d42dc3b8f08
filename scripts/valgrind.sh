#!/usr/bin/env bash
# Runs the end-to-end link and calculator cases with every program they start
# (the calculator, the viewer, the link peer) under valgrind's memcheck, and
# fails when memcheck reports anything: an invalid read or write, a jump on
# an uninitialised value, a bad free, or memory that nothing points to any
# more when a program ends.
#
# The cases start bin/NAME beside the running test, so the test binaries are
# copied into a directory of their own where NAME is a small script that runs
# the real program under memcheck. Programs that a case kills at its end write
# no leak summary, but every error memcheck found until then is in their log.
# A process forked only to start another program (the calculator's launcher)
# is left silent: it ends in exec or _exit and never frees anything.
# One case copies the calculator's own binary to another directory, which a
# script standing in for it cannot serve; it is left out here.
#
# Usage: scripts/valgrind.sh [GTEST_FILTER]   (BUILD_DIR picks the build, default build-valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh valgrind

build=${BUILD_DIR:-build-valgrind}
filter=${1:-*}
skipped=ProcessTest.LauncherNeverLooksInTheCurrentDirectory
programs=(tarvok pellix link_peer tarvok_no_picture)
suites=(link_tests tarvok_process_tests)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLG_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" "${suites[@]}" kelvane dlgctl >/dev/null

bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d /tmp/dlgvalgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/logs"
for program in "${programs[@]}"; do
  cat >"$work/bin/$program" <<EOF
#!/bin/sh
exec valgrind --tool=memcheck --quiet --child-silent-after-fork=yes --error-markers=VGERROR-BEGIN,VGERROR-END \\
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \\
  --track-origins=yes --log-file="$work/logs/$program.%p.log" "$bin/$program" "\$@"
EOF
  chmod +x "$work/bin/$program"
done
for suite in "${suites[@]}"; do cp "$bin/$suite" "$work/bin/"; done
# The automation client runs as it is; only the programs are under test.
ln -s "$bin/dlgctl" "$work/bin/dlgctl"

failed=0
for suite in "${suites[@]}"; do
  echo "valgrind: $suite"
  "$work/bin/$suite" --gtest_filter="$filter-$skipped" --gtest_brief=1 || failed=1
done

runs=$(find "$work/logs" -name '*.log' | wc -l)
errors=$(cat "$work"/logs/*.log 2>/dev/null | grep -c 'VGERROR-BEGIN' || true)
if [ "$errors" -ne 0 ]; then
  for log in "$work"/logs/*.log; do
    grep -q 'VGERROR-BEGIN' "$log" && { echo "== $(basename "$log")"; cat "$log"; }
  done
fi
echo "valgrind: $runs program runs under memcheck, $errors errors reported"
[ "$failed" -eq 0 ] || { echo "valgrind: some cases failed under memcheck" >&2; exit 1; }
[ "$errors" -eq 0 ] || exit 1
