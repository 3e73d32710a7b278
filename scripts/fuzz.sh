#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build/fuzz and runs each, one
# after the other, on a fresh copy of its seed corpus for SECONDS_PER_TARGET seconds
# (default 20). Prints per target the executions, the time and the corpus size, and exits
# non-zero when a target found a crash, a leak, a timeout or an out-of-memory: the input is
# kept as build/fuzz/artifacts/<target>-*, the fuzzer's output in build/fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=build/fuzz
targets=(observer_file data_file mission)
# The longest input of each target: the readers get room for lines longer than the
# 255-character pieces they read in and for every seed; a mission's cost grows with its map,
# so its files stay short.
declare -A max_len=([observer_file]=4096 [data_file]=4096 [mission]=1024)

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVORIN_LTO=OFF -DTAVORIN_FUZZ=ON -DTAVORIN_BUILD_GUI=OFF -DTAVORIN_BUILD_TESTS=OFF \
  -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_BUILD_PYTHON=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

# The targets write each input into a scratch folder of their own under TMPDIR; one that
# crashes leaves its folder behind, here.
export TMPDIR=$PWD/$build/tmp
# Undefined behaviour stops a target at once (the libraries are built not to recover from
# it); the stack says where it came from.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$TMPDIR" "$build/logs" "$build/artifacts"

status=0
summary=$(printf '%-14s %12s %8s %10s %20s  %s' target executions seconds exec/s \
  "corpus files/bytes" result)
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  log=$build/logs/$t.log
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp tests/fuzz/corpus/"$t"/* "$corpus"/
  echo "fuzzing $t for $seconds s"
  start=$(date +%s.%N)
  result=ok
  if ! "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
    -timeout=10 -rss_limit_mb=2048 -dict=tests/fuzz/mission_files.dict -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$log" 2>&1; then
    result="FOUND SOMETHING: see $log"
    status=1
    tail -n 60 "$log"
  fi
  end=$(date +%s.%N)
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }')
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  summary+=$'\n'$(printf '%-14s %12s %8s %10s %20s  %s' "$t" "${executions:-?}" "$elapsed" \
    "${rate:-?}" "$files/$bytes" "$result")
done
echo "$summary"
exit "$status"
