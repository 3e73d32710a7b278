#!/usr/bin/env bash
# Starts a single-node Slurm cluster of its own for the sweep tests: munged, slurmctld and
# slurmd of Debian's slurm-wlm and munge, one node (this host, with its CPUs and memory) in
# one partition, no accounting and no cgroups. Run as root (CI runs as root in a
# container); the daemons run as root too, munged as munge. Waits until sinfo shows the
# node idle.
#
# Everything goes to a folder of its own, $TAVORIN_SLURM_DIR (default build/slurm in this
# tree): the configuration slurm.conf, munge's key, socket and pid file, the daemons'
# state, logs and pid files. The daemons listen on ports of their own, free when the
# cluster starts, so that two clusters on one machine (two test runs, in two clones) never
# meet, and nothing under /etc, /run or /var is touched. Slurm's commands find the cluster
# through SLURM_CONF=$TAVORIN_SLURM_DIR/slurm.conf, which $TAVORIN_SLURM_DIR/env exports.
# scripts/slurm-stop.sh stops the daemons.
set -euo pipefail

dir=$(realpath -m "${TAVORIN_SLURM_DIR:-$(dirname "$0")/../build/slurm}")

if [ "$(id -u)" -ne 0 ]; then
  exec sudo TAVORIN_SLURM_DIR="$dir" bash "$0" "$@"
fi
for tool in munged slurmctld slurmd sinfo; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || {
    echo "slurm-start: $tool is missing; scripts/install-deps.sh installs slurm-wlm and munge" >&2
    exit 1
  }
done
export PATH=$PATH:/usr/sbin
# Debian's slurmd (22.05) loads a cgroup plugin even with proctrack/linuxproc and task/none,
# and stops when nothing is mounted at /sys/fs/cgroup (a bare chroot, for one).
cgroup_hint=""
if ! mountpoint -q /sys/fs/cgroup 2>/dev/null; then
  cgroup_hint="nothing is mounted at /sys/fs/cgroup, which slurmd needs (in a chroot: mount --rbind /sys/fs/cgroup into it)"
  echo "slurm-start: warning: $cgroup_hint" >&2
fi

running() { [ -s "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

conf=$dir/slurm.conf
export SLURM_CONF=$conf
mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
chmod 755 "$dir"
host=$(hostname -s)
# The node is named after the folder, so that the clusters of two folders have nodes of
# their own names.
node=tavorin-$(printf '%s' "$dir" | cksum | cut -d' ' -f1)
cpus=$(nproc)
memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.9) }' /proc/meminfo)

if ! running "$dir/slurmctld.pid"; then
  # Two free ports, the controller's and the node's.
  read -r ctld_port node_port < <(/usr/bin/python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
  cat >"$conf.new" <<CONF
# Written by Tavorin's scripts/slurm-start.sh: a single node, this host.
ClusterName=$node
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MaxArraySize=100001
MaxJobCount=200000
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
NodeName=$node NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  mv "$conf.new" "$conf"
fi
printf 'export SLURM_CONF=%q\n' "$conf" >"$dir/env"

# munge: a key of the cluster's own and the daemon, as its own user, on a socket in the
# folder.
munge_dir=$dir/munge
chown munge:munge "$munge_dir" 2>/dev/null || true
chmod 700 "$munge_dir"
if [ ! -s "$munge_dir/munge.key" ]; then
  dd if=/dev/urandom bs=1 count=1024 of="$munge_dir/munge.key" status=none
  chown munge:munge "$munge_dir/munge.key" 2>/dev/null || true
  chmod 400 "$munge_dir/munge.key"
fi
if ! running "$munge_dir/munged.pid"; then
  rm -f "$munge_dir/munged.pid"
  runuser -u munge -- munged --force --socket="$munge_dir/munge.socket" \
    --key-file="$munge_dir/munge.key" --pid-file="$munge_dir/munged.pid" \
    --log-file="$munge_dir/munged.log" --seed-file="$munge_dir/munged.seed"
  for _ in $(seq 50); do [ -s "$munge_dir/munged.pid" ] && break; sleep 0.1; done
fi

if ! running "$dir/slurmctld.pid"; then slurmctld -i -f "$conf"; fi
if ! running "$dir/slurmd.pid"; then slurmd -f "$conf" -N "$node"; fi

for _ in $(seq 120); do
  state=$(sinfo -h -N -n "$node" -o %T 2>/dev/null || true)
  case "$state" in
    idle | mixed | allocated) echo "slurm-start: node $node is $state ($cpus CPUs), SLURM_CONF=$conf"; exit 0 ;;
    down* | drain* | fail*) scontrol update nodename="$node" state=resume 2>/dev/null || true ;;
  esac
  sleep 0.5
done
echo "slurm-start: the node did not come up; see $dir/slurmctld.log and $dir/slurmd.log" >&2
[ -z "$cgroup_hint" ] || echo "slurm-start: $cgroup_hint" >&2
tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" "$munge_dir/munged.log" >&2 || true
exit 1
