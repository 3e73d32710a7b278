#!/usr/bin/env bash
# Stops the daemons that scripts/slurm-start.sh started in $TAVORIN_SLURM_DIR (default
# build/slurm in this tree), by the process ids it kept; the configuration and the state
# stay for the next start.
set -uo pipefail

dir=$(realpath -m "${TAVORIN_SLURM_DIR:-$(dirname "$0")/../build/slurm}")
if [ "$(id -u)" -ne 0 ]; then
  exec sudo TAVORIN_SLURM_DIR="$dir" bash "$0" "$@"
fi

for pid_file in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munge/munged.pid"; do
  [ -s "$pid_file" ] || continue
  pid=$(cat "$pid_file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pid_file"
done
