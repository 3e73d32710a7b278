#!/usr/bin/env bash
# Whole replays timed side by side: on one thread tavorin without drawing, drawing, with PNG
# copies, tavorin_replay_core and, when one is given, a peer (another program that replays a
# mission folder); tavorin's modes (the sound window, the guaranteed mode, smoothing) and the
# Python package's replay when the build has it; 1, 2, 4 and 8 threads and the default, on
# idle cores and with one of them kept busy; and the
# instructions of the one-thread runs, as callgrind counts them, when valgrind is there.
# Prints markdown tables of the medians and their ratios, and writes them to --out FILE too.
#
#   bash bench/replay_bench.sh [--build DIR] [--peer FILE] [--work DIR] [--out FILE] [--runs N]
#                              [--missions "pool big ..."] [--threads-on "big large"]
#                              [--count "pool big"] [--cores LIST] [--no-build]
#
# --build      the CMake build folder (default build/release, or $TAVORIN_BUILD); it is
#              configured and the three binaries built unless --no-build
# --peer       the C++ source of a peer to time beside ours (or $TAVORIN_PEER): one file that
#              g++ -std=c++20 -O2 compiles, whose program takes a mission folder and writes
#              its info.txt there; it is compiled into the build folder. Without one the peer
#              is left out, with a note, and our programs are timed alone
# --work       scratch folder for the missions and the runs (default BUILD/replay-bench)
# --runs       shuffled rounds of every table (default 10)
# --missions   the one-thread and modes tables, of pool pillars lshape big large (default all)
# --threads-on the threads table (default "big large"; "" for none)
# --count      the missions whose instructions callgrind counts (default "pool big", "" for
#              none; left out without valgrind)
# --cores      the cores the threads table is pinned to (default: the first 8 this process
#              may run on); a busy loop takes the first of them for the busy rounds
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVORIN_BUILD:-$repo/build/release}
peer_source=${TAVORIN_PEER:-}
work=""
out=""
runs=10
missions="pool pillars lshape big large"
threads_on="big large"
count="pool big"
cores=""
do_build=1

fail() {
  echo "replay_bench.sh: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
  --build | --peer | --work | --out | --runs | --missions | --threads-on | --count | --cores)
    [ $# -ge 2 ] || fail "$1 needs a value"
    case "$1" in
    --build) build=$2 ;;
    --peer) peer_source=$2 ;;
    --work) work=$2 ;;
    --out) out=$2 ;;
    --runs) runs=$2 ;;
    --missions) missions=$2 ;;
    --threads-on) threads_on=$2 ;;
    --count) count=$2 ;;
    --cores) cores=$2 ;;
    esac
    shift 2
    ;;
  --no-build)
    do_build=0
    shift
    ;;
  -h | --help)
    sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *) fail "unknown option $1 (see --help)" ;;
  esac
done

tools=(python3 taskset)
[ -z "$peer_source" ] || tools+=(g++)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "--runs expects a positive whole number"
for mission in $missions $threads_on $count; do
  case "$mission" in
  pool | pillars | lshape | big | large) ;;
  *) fail "unknown mission $mission (pool pillars lshape big large)" ;;
  esac
done
if [ -n "$count" ] && ! command -v valgrind >/dev/null; then
  echo "replay_bench.sh: valgrind is missing (apt-get install valgrind); no instructions counted" >&2
  count=""
fi
if [ -n "$peer_source" ]; then
  [ -f "$peer_source" ] || fail "the peer's source $peer_source is not a file"
  peer_source=$(cd "$(dirname "$peer_source")" && pwd)/$(basename "$peer_source")
else
  echo "replay_bench.sh: no peer given (--peer FILE or TAVORIN_PEER); timing our programs alone" >&2
fi
if [ -z "$cores" ]; then
  cores=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:8]))')
fi
build=$(mkdir -p "$build" && cd "$build" && pwd)
work=${work:-$build/replay-bench}
if [ -n "$out" ]; then
  mkdir -p "$(dirname "$out")"
  out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
fi

if [ "$do_build" = 1 ]; then
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  targets=(tavorin tavorin-simulate tavorin_replay_core)
  ! grep -q '^TAVORIN_BUILD_PYTHON:BOOL=ON' "$build/CMakeCache.txt" || targets+=(tavorin_python)
  if ! log=$(cmake --build "$build" --target "${targets[@]}" 2>&1)
  then
    tail -n 30 <<<"$log" >&2
    fail "the build in $build failed"
  fi
fi
tavorin=$build/app/tavorin
simulate=$build/tools/tavorin-simulate
core=$build/tools/tavorin_replay_core
for binary in "$tavorin" "$simulate" "$core"; do
  [ -x "$binary" ] || fail "$binary is missing (build it, or drop --no-build)"
done
# The Python package's replay, when the build has the package.
python_dir=""
if compgen -G "$build/python/tavorin/_core*.so" >/dev/null && [ -x /usr/bin/python3 ]; then
  python_dir=$build/python
else
  echo "replay_bench.sh: no Python package in $build; its replay left out" >&2
fi
peer=""
if [ -n "$peer_source" ]; then
  peer=$build/peer-$(basename "$peer_source" .cpp)
  if [ ! -x "$peer" ] || [ "$peer_source" -nt "$peer" ]; then
    g++ -std=c++20 -O2 -o "$peer" "$peer_source" || fail "the peer $peer_source does not compile"
  fi
fi

# The missions: the examples as they are, and the pool with a longer window and budgets.
rm -rf "$work/missions" "$work/runs"
mkdir -p "$work/missions" "$work/runs"
for mission in $(tr ' ' '\n' <<<"$missions $threads_on $count" | sort -u); do
  folder=$work/missions/$mission
  case "$mission" in
  pool | pillars | lshape) cp -r "$repo/examples/$mission" "$folder" ;;
  big)
    "$simulate" --scenario pool --seed 1 --out "$folder" --set window_size=25 \
      --set static_bisections=150 --set dynamic_bisections=40 >/dev/null
    ;;
  large)
    "$simulate" --scenario pool --seed 1 --out "$folder" --set window_size=30 \
      --set static_bisections=600 --set dynamic_bisections=300 >/dev/null
    ;;
  esac
done

tables=$(python3 "$repo/bench/replay_bench.py" --tavorin "$tavorin" --core "$core" \
  --peer "$peer" --peer-name "\`$(basename "$peer_source")\`" --work "$work" --runs "$runs" \
  --missions "$missions" --threads-on "$threads_on" --count "$count" --cores "$cores" --python "$python_dir") || status=$?
echo "$tables"
echo
echo "\`big\` is the pool with a window of 25 and budgets 150 / 40, \`large\` the pool with a"
echo "window of 30 and budgets 600 / 300; $(g++ --version | head -n 1), commit" \
  "$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)."
[ -z "$out" ] || echo "$tables" >"$out"
exit "${status:-0}"
