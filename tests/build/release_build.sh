#!/usr/bin/env bash
# Builds the programs and tools from a clean build directory in a Release
# build with one compiler, warnings as errors, so that a warning only the
# optimiser raises, or one that only the other compiler raises, fails here
# rather than on a packager's machine. The tests and benchmarks are left out
# to keep this short; the built programs must answer --version.
# Usage: release_build.sh SOURCE_DIR BUILD_DIR C_COMPILER CXX_COMPILER JOBS
set -euo pipefail
source_dir=$1 build_dir=$2 c_compiler=$3 cxx_compiler=$4 jobs=$5

for compiler in "$c_compiler" "$cxx_compiler"; do
  if ! command -v "$compiler" >/dev/null; then
    echo "release build: $compiler is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done

rm -rf "$build_dir"
CC=$c_compiler CXX=$cxx_compiler cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
  -DDLG_WERROR=ON -DDLG_BUILD_TESTS=OFF -DDLG_BUILD_BENCH=OFF >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
grep -q "CMAKE_CXX_COMPILER:[A-Z]*=.*$cxx_compiler" "$build_dir/CMakeCache.txt" ||
  { echo "release build: the build did not pick $cxx_compiler"; exit 1; }
cmake --build "$build_dir" -j "$jobs" --target tarvok pellix dlgctl kelvane

for program in tarvok pellix; do
  "$build_dir/bin/$program" --version | grep -q "^$program (dlgtools) " ||
    { echo "release build: $program --version does not answer"; exit 1; }
done
rm -rf "$build_dir" "$build_dir.configure.log"
echo "release build with $cxx_compiler: clean"
