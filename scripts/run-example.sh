#!/usr/bin/env bash
# Installs what is needed, builds the programs that the README's next steps use (not the
# tests) and replays the bundled example mission. The log, the nine bitmaps and their PNG
# copies land in out/example (or the folder given).
#
#   bash scripts/run-example.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# tavorin-plot and tavorin-sweep (launchers of the Python package's modules) are copied into
# build/release/tools when the build is configured, and the package's modules into
# build/release/python; the raster module is the Qt back end that tavorin loads for some
# pictures; tavorin_python is the compiled part of the Python package, beside its modules.
programs=(tavorin tavorin_raster_module tavorin-gui tavorin-evaluate tavorin-simulate
  tavorin-sweep-measure tavorin_python)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target "${programs[@]}"

output=${1:-out/example}
build/release/app/tavorin examples/pool --output "$output" --png
echo "Results in $output: info.txt, R*.bmp and R*.png. Next steps: README.md"
