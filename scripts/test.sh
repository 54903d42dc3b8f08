#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once in a build
# with the address and undefined-behaviour sanitizers. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Wine tests run here too, so the Windows tools come along.
bash scripts/deps.sh test windows

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLG_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # A case that fails is run once more at once, since under Wine a busy
  # machine sometimes misses a box or a tip; one that fails twice fails the run.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
}

run_suite build
run_suite build-asan -DDLG_SANITIZE=ON -DDLG_BUILD_BENCH=OFF
