#!/usr/bin/env bash
# Stops the daemons that scripts/slurm-start.sh started, by the process ids it kept; the
# configuration and the state stay for the next start.
set -uo pipefail

dir=${TAVORIN_SLURM_DIR:-/var/lib/tavorin-slurm}
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=TAVORIN_SLURM_DIR bash "$0" "$@"
fi

for daemon in slurmd slurmctld munged; do
  pid_file=$dir/$daemon.pid
  [ -s "$pid_file" ] || continue
  pid=$(cat "$pid_file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pid_file"
done
