#!/usr/bin/env bash
# Installs what is needed, checks the formatting of the tracked sources and, with clang, the
# declarations of the estimator's template specialisations, builds, and runs every test three
# times: in a release build, under AddressSanitizer and UndefinedBehaviorSanitizer, and in a
# build without the window (Qt-free core, tools and benchmarks only).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The sweep tests submit job arrays to a single-node Slurm of this tree's own (its folder
# and its ports), so that test runs of two clones on one machine never meet. The trap
# comes first, so that a start that fails half-way leaves no daemon behind.
export TAVORIN_SLURM_DIR=$PWD/build/slurm
trap 'bash scripts/slurm-stop.sh' EXIT
bash scripts/slurm-start.sh
source "$TAVORIN_SLURM_DIR/env"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Clang checks that every call of the estimator's steps, explicit specialisations defined in
# the sources compiled twice, sees their declarations (TAVORIN_TEMPLATE_CHECK). The core's
# libraries and their headers, unoptimised, are all it needs to compile.
cmake -S . -B build/template-check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVORIN_BUILD_GUI=OFF -DTAVORIN_BUILD_TESTS=OFF -DTAVORIN_BUILD_BENCH=OFF \
  -DTAVORIN_BUILD_PYTHON=OFF -DTAVORIN_TEMPLATE_CHECK=ON
cmake --build build/template-check -j "$jobs" --target tavorin_interval tavorin_sets \
  tavorin_observer tavorin_observer_headers

# The release build alone also runs the newcomer test: a fresh copy of the tree built and
# run as the README says.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVORIN_NEWCOMER_TEST=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
# The Python package's types, as built beside its compiled module (its stubs included).
(cd build/release/python && /usr/bin/python3 -m mypy --config-file ../../../python/mypy.ini \
  -p tavorin)

# The Python package is left out: its module would be loaded by an interpreter that is not
# built with the sanitizers.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_SANITIZE=ON \
  -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_BUILD_PYTHON=OFF
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

cmake -S . -B build/no-gui -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVORIN_BUILD_GUI=OFF
cmake --build build/no-gui -j "$jobs"
ctest --test-dir build/no-gui --output-on-failure -j "$jobs"

# About a minute of fuzzing of the file readers and of a short mission (clang, libFuzzer).
bash scripts/fuzz.sh 20
