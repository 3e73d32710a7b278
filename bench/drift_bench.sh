#!/usr/bin/env bash
# What the sound window and smoothing cost: whole replays of tavorin with the plain window
# (the default), with --sound-window, and with --smooth (the default window smoothed), and
# --guaranteed (outward, with the sound window), side by side in one hyperfine run per
# mission, on the three example missions and a heavier simulated one (the pool with a window
# of 25 and budgets 150 / 40). Prints a markdown table of the median wall times and the ratios
# to the plain window.
#
#   bash bench/drift_bench.sh [--build DIR] [--runs N]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVORIN_BUILD:-$repo/build/release}
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
  --build) build=$2; shift 2 ;;
  --runs) runs=$2; shift 2 ;;
  -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "drift_bench.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "drift_bench.sh: hyperfine is missing" >&2; exit 1; }
tavorin=$build/app/tavorin
work=$build/drift-bench
rm -rf "$work"
mkdir -p "$work"
for m in pool pillars lshape; do cp -r "$repo/examples/$m" "$work/$m"; done
"$build/tools/tavorin-simulate" --scenario pool --seed 1 --out "$work/big" --set window_size=25 \
  --set static_bisections=150 --set dynamic_bisections=40 >/dev/null

echo "| mission | plain | sound | sound / plain | smoothed | smoothed / plain | guaranteed | guaranteed / plain |"
echo "|---|---|---|---|---|---|---|---|"
for m in pool pillars lshape big; do
  run="$tavorin -q --no-draw --threads 1 $work/$m"
  hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$work/$m.json" \
    -n plain "$run -o $work/out-plain" \
    -n sound "$run -o $work/out-sound --sound-window" \
    -n smoothed "$run -o $work/out-smoothed --smooth $work/out-smoothed/smoothed.csv" \
    -n guaranteed "$run -o $work/out-guaranteed --guaranteed"
  /usr/bin/python3 - "$work/$m.json" "$m" <<'PYTHON'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
cells = [sys.argv[2], f"{t['plain']:.3f}"]
for mode in ("sound", "smoothed", "guaranteed"):
    cells += [f"{t[mode]:.3f}", f"{t[mode] / t['plain']:.2f}"]
print("| " + " | ".join(cells) + " |")
PYTHON
done
echo
echo "Median wall times in seconds, one thread, no drawing ($(hyperfine --version), $runs runs)."
