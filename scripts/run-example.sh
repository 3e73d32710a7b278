#!/usr/bin/env bash
# Installs what is needed, builds Tavorin and replays the bundled example mission.
# The log, the nine bitmaps and PNG copies land in out/example (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target tavorin tavorin-gui

output=${1:-out/example}
build/release/app/tavorin examples/pool --output "$output" --png
echo "Results in $output: info.txt, R*.bmp and R*.png"
