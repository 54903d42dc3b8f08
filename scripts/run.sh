#!/usr/bin/env bash
# Builds the programs and starts the calculator on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tarvok pellix dlgctl
exec build/bin/tarvok
