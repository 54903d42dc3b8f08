#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it for a while.
#
# Usage: scripts/fuzz.sh TARGET SECONDS [--keep] [libFuzzer options...]
#   TARGET   hex_text, frame, rc_script, bmp or ico (fuzz/<TARGET>_fuzz.cpp)
#   SECONDS  how long to search
#   --keep   afterwards, add to the repository's corpus fuzz/corpus/TARGET
#            the fewest new inputs that reach code it does not reach yet
#            (a merge by edges, which keeps the corpus small)
#
# The repository's corpus seeds the run; new inputs collect in
# build-fuzz/fuzz/work/TARGET/corpus, findings in .../findings. The ordinary
# test run replays fuzz/corpus/TARGET, so a finding copied there (after its
# fix) stays a test. Exit status 1 when the run found something.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh TARGET SECONDS [--keep] [libFuzzer options...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
target=$1 seconds=$2
shift 2
[ -f "fuzz/${target}_fuzz.cpp" ] || { echo "fuzz: no target '$target' (fuzz/${target}_fuzz.cpp)" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || usage
keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi

mapfile -t extra < <(grep -v '^#' fuzz/packages)
bash scripts/deps.sh "${extra[@]}"

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLG_FUZZ=ON -DDLG_WERROR=ON \
  -DDLG_BUILD_TESTS=OFF -DDLG_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 8 --target "fuzz_$target"

work=$build/fuzz/work/$target
mkdir -p "$work/corpus" "$work/findings"
options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$work/findings/")
[ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
status=0
"$build/fuzz/fuzz_$target" "${options[@]}" "$@" "$work/corpus" "fuzz/corpus/$target" || status=$?
if [ "$keep" = 1 ]; then
  "$build/fuzz/fuzz_$target" -merge=1 -use_counters=0 "fuzz/corpus/$target" "$work/corpus"
fi
[ "$status" = 0 ] || echo "fuzz: $target found something; see $work/findings" >&2
exit $((status == 0 ? 0 : 1))
