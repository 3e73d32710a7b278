#!/usr/bin/env bash
# Whole replays timed side by side with hyperfine: tavorin with and without drawing on one
# and four threads, tavorin_replay_core and, when one is given, a peer (another program that
# replays a mission folder), on the three example missions and two heavier simulated ones.
# Prints a markdown table of the median wall times and their ratios, and writes it to
# --out FILE as well.
#
#   bash bench/replay_bench.sh [--build DIR] [--peer FILE] [--work DIR] [--out FILE]
#                              [--runs N] [--missions "pool big ..."] [--no-build]
#
# --build   the CMake build folder (default build/release, or $TAVORIN_BUILD); it is
#           configured and the three binaries built unless --no-build
# --peer    the C++ source of a peer to time beside ours (or $TAVORIN_PEER): one file that
#           g++ -std=c++20 -O2 compiles, whose program takes a mission folder and writes
#           its info.txt there; it is compiled into the build folder. Without one the peer
#           is left out, with a note, and our programs are timed alone
# --work    scratch folder for the missions, their copies and hyperfine's JSON (default
#           BUILD/replay-bench)
# --runs    runs per command (default: hyperfine's own, at least ten)
# --missions which of pool pillars lshape big large to time (default: all five)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVORIN_BUILD:-$repo/build/release}
peer_source=${TAVORIN_PEER:-}
work=""
out=""
runs=""
missions="pool pillars lshape big large"
do_build=1

fail() {
  echo "replay_bench.sh: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case "$1" in
  --build | --peer | --work | --out | --runs | --missions)
    [ $# -ge 2 ] || fail "$1 needs a value"
    case "$1" in
    --build) build=$2 ;;
    --peer) peer_source=$2 ;;
    --work) work=$2 ;;
    --out) out=$2 ;;
    --runs) runs=$2 ;;
    --missions) missions=$2 ;;
    esac
    shift 2
    ;;
  --no-build)
    do_build=0
    shift
    ;;
  -h | --help)
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *) fail "unknown option $1 (see --help)" ;;
  esac
done

tools=(hyperfine python3)
[ -z "$peer_source" ] || tools+=(g++)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done
[ -z "$runs" ] || [[ $runs =~ ^[1-9][0-9]*$ ]] || fail "--runs expects a positive whole number"
if [ -n "$peer_source" ]; then
  [ -f "$peer_source" ] || fail "the peer's source $peer_source is not a file"
  peer_source=$(cd "$(dirname "$peer_source")" && pwd)/$(basename "$peer_source")
else
  echo "replay_bench.sh: no peer given (--peer FILE or TAVORIN_PEER); timing our programs alone" >&2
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
  if ! log=$(cmake --build "$build" --target tavorin tavorin-simulate tavorin_replay_core 2>&1)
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
peer=""
peer_name=""
if [ -n "$peer_source" ]; then
  peer_name=$(basename "$peer_source" .cpp)
  peer=$build/peer-$peer_name
  if [ ! -x "$peer" ] || [ "$peer_source" -nt "$peer" ]; then
    g++ -std=c++20 -O2 -o "$peer" "$peer_source" || fail "the peer $peer_source does not compile"
  fi
fi

# Flags the command line may not have yet are left out of the commands, with a note.
help=$("$tavorin" --help)
notes=()
[ -n "$peer" ] || notes+=("no peer was given (--peer FILE), so none is timed")
no_draw="--no-draw"
threads_1="--threads 1"
threads_4="--threads 4"
if ! grep -q -- "--no-draw" <<<"$help"; then
  no_draw=""
  notes+=("tavorin has no --no-draw yet: every tavorin run draws, and the ratio to the peer is taken with drawing")
fi
if ! grep -q -- "--threads" <<<"$help"; then
  threads_1=""
  threads_4=""
  notes+=("tavorin has no --threads yet: every tavorin run uses its default, and no 4-thread run is timed")
fi

# The programs in table order: key, label, command (the mission folder is appended, and the
# output folder for the core). A command that the missing flags make the same as an
# earlier one is not run again and has no column.
keys=(nodraw1 draw1 nodraw4 core)
[ -z "$peer" ] || keys=(peer "${keys[@]}")
declare -A label=(
  [peer]="peer ($peer_name)"
  [nodraw1]="tavorin -q $no_draw $threads_1"
  [draw1]="tavorin -q $threads_1"
  [nodraw4]="tavorin -q $no_draw $threads_4"
  [core]="tavorin_replay_core"
)
declare -A command_of=(
  [peer]="$(printf '%q' "$peer")"
  [nodraw1]="$(printf '%q' "$tavorin") -q $no_draw $threads_1"
  [draw1]="$(printf '%q' "$tavorin") -q $threads_1"
  [nodraw4]="$(printf '%q' "$tavorin") -q $no_draw $threads_4"
  [core]="$(printf '%q' "$core")"
)
declare -A seen=()
timed=()
for key in "${keys[@]}"; do
  label[$key]=$(tr -s ' ' <<<"${label[$key]}" | sed 's/ $//')
  normalised=$(tr -s ' ' <<<"${command_of[$key]}" | sed 's/ $//')
  if [ -z "${seen[$normalised]:-}" ]; then
    seen[$normalised]=1
    timed+=("$key")
  fi
done

# The missions: the examples as they are, and the pool with a longer window and budgets.
for mission in $missions; do
  case "$mission" in
  pool | pillars | lshape | big | large) ;;
  *) fail "unknown mission $mission (pool pillars lshape big large)" ;;
  esac
done
rm -rf "$work/missions" "$work/runs"
mkdir -p "$work/missions" "$work/runs"
for mission in $missions; do
  source_folder=$work/missions/$mission
  case "$mission" in
  pool | pillars | lshape) cp -r "$repo/examples/$mission" "$source_folder" ;;
  big)
    "$simulate" --scenario pool --seed 1 --out "$source_folder" --set window_size=25 \
      --set static_bisections=150 --set dynamic_bisections=40 >/dev/null
    ;;
  large)
    "$simulate" --scenario pool --seed 1 --out "$source_folder" --set window_size=30 \
      --set static_bisections=600 --set dynamic_bisections=300 >/dev/null
    ;;
  esac
done

hyperfine_options=(-N --warmup 1 --style basic)
[ -z "$runs" ] || hyperfine_options+=(--runs "$runs")
status=0
for mission in $missions; do
  commands=()
  mkdir -p "$work/runs/$mission"
  for key in "${timed[@]}"; do
    folder=$work/runs/$mission/$key
    cp -r "$work/missions/$mission" "$folder"
    quoted=$(printf '%q' "$folder")
    if [ "$key" = core ]; then
      commands+=(-n "${label[$key]}" "${command_of[$key]} $quoted $quoted")
    else
      commands+=(-n "${label[$key]}" "${command_of[$key]} $quoted")
    fi
  done
  echo "== $mission" >&2
  hyperfine "${hyperfine_options[@]}" --export-json "$work/$mission.json" "${commands[@]}" >&2

  # The timings only count if every run logged the same estimates and was not lost.
  summary=$("$core" "$work/runs/$mission/core" "$work/runs/$mission/core")
  [[ $summary == *"estimate kept"* ]] || {
    echo "replay_bench.sh: $mission: the estimate was lost ($summary)" >&2
    status=1
  }
  for key in "${timed[@]}"; do
    log=$work/runs/$mission/$key/info.txt
    if [ "$key" = peer ]; then
      [ "$(wc -l <"$log")" = "$(wc -l <"$work/runs/$mission/core/info.txt")" ] || {
        echo "replay_bench.sh: $mission: the peer logged another number of lines" >&2
        status=1
      }
    elif ! cmp -s "$log" "$work/runs/$mission/core/info.txt"; then
      echo "replay_bench.sh: $mission: ${label[$key]} logged other estimates than the core" >&2
      status=1
    fi
  done
done

table_args=("$work" "$(hyperfine --version)" "$(nproc)")
for key in "${timed[@]}"; do table_args+=("$key" "${label[$key]}"); done
table=$(
  MISSIONS="$missions" python3 - "${table_args[@]}" "${notes[@]/#/note:}" <<'PYTHON'
import json, os, sys

work, version, cores = sys.argv[1:4]
rest = sys.argv[4:]
notes = [a[5:] for a in rest if a.startswith("note:")]
rest = [a for a in rest if not a.startswith("note:")]
programs = [(rest[i], rest[i + 1]) for i in range(0, len(rest), 2)]
missions = os.environ["MISSIONS"].split()

# hyperfine keeps the order of the commands.
def medians(mission):
    with open(os.path.join(work, mission + ".json")) as f:
        results = json.load(f)["results"]
    return {key: r["median"] for (key, _), r in zip(programs, results)}

def ratio(t, a, b):
    return f"{t[a] / t[b]:.2f}" if a in t and b in t else "n/a"

# The ratio to the peer only when a peer was timed.
ratios = [("peer", "nodraw1", "peer / no-draw 1 thread")] if "peer" in dict(programs) else []
ratios += [("draw1", "nodraw1", "draw / no-draw"), ("nodraw1", "nodraw4", "1 thread / 4 threads")]
header = ["mission"] + [f"`{label}`" for _, label in programs] + [r[2] for r in ratios]
lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
for mission in missions:
    t = medians(mission)
    cells = [f"`{mission}`"] + [f"{t[key]:.3f}" for key, _ in programs]
    cells += [ratio(t, a, b) for a, b, _ in ratios]
    lines.append("| " + " | ".join(cells) + " |")
lines.append("")
lines.append(f"Median wall time in seconds of whole processes ({version}, `-N --warmup 1`, "
             f"{cores} cores); `big` is the pool with a window of 25 and budgets 150 / 40, "
             "`large` the pool with a window of 30 and budgets 600 / 300.")
for note in notes:
    lines.append("")
    lines.append(f"Note: {note}.")
print("\n".join(lines))
PYTHON
)
echo "$table"
[ -z "$out" ] || echo "$table" >"$out"
exit "$status"
