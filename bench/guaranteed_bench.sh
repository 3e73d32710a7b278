#!/usr/bin/env bash
# The guaranteed mode's cost: whole replays of tavorin with and without --guaranteed, side by
# side in one hyperfine run per mission, on the three example missions and a heavier simulated
# one (the pool with a window of 25 and budgets 150 / 40). With --baseline BIN, a tavorin built
# elsewhere (an earlier commit, say) is timed in the same run in both modes, for the default
# mode's speed and the guaranteed mode's cost before and after.
# Prints a markdown table of the median wall times and the ratios.
#
#   bash bench/guaranteed_bench.sh [--build DIR] [--baseline BIN] [--runs N]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVORIN_BUILD:-$repo/build/release}
baseline=""
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
  --build) build=$2; shift 2 ;;
  --baseline) baseline=$2; shift 2 ;;
  --runs) runs=$2; shift 2 ;;
  -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "guaranteed_bench.sh: unknown option $1 (see --help)" >&2; exit 1 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "guaranteed_bench.sh: hyperfine is missing" >&2; exit 1; }
tavorin=$build/app/tavorin
work=$build/guaranteed-bench
rm -rf "$work"
mkdir -p "$work"
for m in pool pillars lshape; do cp -r "$repo/examples/$m" "$work/$m"; done
"$build/tools/tavorin-simulate" --scenario pool --seed 1 --out "$work/big" --set window_size=25 \
  --set static_bisections=150 --set dynamic_bisections=40 >/dev/null

echo "| mission |${baseline:+ baseline | baseline guaranteed | baseline ratio |} default | guaranteed | guaranteed / default |${baseline:+ default / baseline |}"
echo "|---|${baseline:+---|---|---|}---|---|---|${baseline:+---|}"
for m in pool pillars lshape big; do
  commands=()
  [ -z "$baseline" ] || commands+=(-n baseline "$baseline -q --no-draw --threads 1 $work/$m -o $work/out-b"
    -n baseline-guaranteed "$baseline -q --no-draw --threads 1 --guaranteed $work/$m -o $work/out-bg")
  commands+=(-n default "$tavorin -q --no-draw --threads 1 $work/$m -o $work/out-d")
  commands+=(-n guaranteed "$tavorin -q --no-draw --threads 1 --guaranteed $work/$m -o $work/out-g")
  hyperfine -N --warmup 1 --runs "$runs" --style none --export-json "$work/$m.json" "${commands[@]}"
  /usr/bin/python3 - "$work/$m.json" "$m" <<'PYTHON'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
cells = [sys.argv[2]]
if "baseline" in results:
    cells += [f"{results['baseline']:.3f}", f"{results['baseline-guaranteed']:.3f}",
              f"{results['baseline-guaranteed'] / results['baseline']:.2f}"]
cells += [f"{results['default']:.3f}", f"{results['guaranteed']:.3f}",
          f"{results['guaranteed'] / results['default']:.2f}"]
if "baseline" in results:
    cells.append(f"{results['default'] / results['baseline']:.2f}")
print("| " + " | ".join(cells) + " |")
PYTHON
done
echo
echo "Median wall times in seconds, one thread, no drawing ($(hyperfine --version), $runs runs)."
