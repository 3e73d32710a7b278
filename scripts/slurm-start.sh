#!/usr/bin/env bash
# Starts a single-node Slurm cluster on this machine for the sweep tests: munged, slurmctld
# and slurmd of Debian's slurm-wlm and munge, one node (this host, with its CPUs and memory)
# in one partition, no accounting and no cgroups. Run as root (CI runs as root in a
# container); the daemons run as root too. Waits until sinfo shows the node idle.
#
# The configuration goes to /etc/slurm/slurm.conf, which the script writes only when it is
# missing or was written by this script; the daemons' state, logs and pid files go to
# $TAVORIN_SLURM_DIR (default /var/lib/tavorin-slurm). scripts/slurm-stop.sh stops them.
set -euo pipefail

dir=${TAVORIN_SLURM_DIR:-/var/lib/tavorin-slurm}
conf=/etc/slurm/slurm.conf
marker="# Written by Tavorin's scripts/slurm-start.sh"

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=TAVORIN_SLURM_DIR bash "$0" "$@"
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

if [ -e "$conf" ] && ! grep -qF "$marker" "$conf"; then
  echo "slurm-start: $conf was not written by this script; leaving the cluster it describes alone" >&2
  exit 1
fi

mkdir -p "$dir/state" "$dir/spool" /etc/slurm
host=$(hostname -s)
cpus=$(nproc)
memory=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.9) }' /proc/meminfo)
cat >"$conf.new" <<CONF
$marker: a single node, this host.
ClusterName=tavorin
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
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
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
mv "$conf.new" "$conf"

# munge: a key if the package left none, then the daemon as its own user.
if [ ! -s /etc/munge/munge.key ]; then
  dd if=/dev/urandom bs=1 count=1024 of=/etc/munge/munge.key status=none
  chown munge:munge /etc/munge/munge.key 2>/dev/null || true
  chmod 400 /etc/munge/munge.key
fi
if ! running "$dir/munged.pid"; then
  mkdir -p /run/munge /var/log/munge /var/lib/munge
  chown munge:munge /run/munge /var/log/munge /var/lib/munge /etc/munge 2>/dev/null || true
  rm -f /run/munge/munged.pid
  runuser -u munge -- munged --force
  for _ in $(seq 50); do [ -s /run/munge/munged.pid ] && break; sleep 0.1; done
  cp /run/munge/munged.pid "$dir/munged.pid"
fi

if ! running "$dir/slurmctld.pid"; then slurmctld -i; fi
if ! running "$dir/slurmd.pid"; then slurmd; fi

for _ in $(seq 120); do
  state=$(sinfo -h -N -n "$host" -o %T 2>/dev/null || true)
  case "$state" in
    idle | mixed | allocated) echo "slurm-start: node $host is $state ($cpus CPUs)"; exit 0 ;;
    down* | drain* | fail*) scontrol update nodename="$host" state=resume 2>/dev/null || true ;;
  esac
  sleep 0.5
done
echo "slurm-start: the node did not come up; see $dir/slurmctld.log and $dir/slurmd.log" >&2
[ -z "$cgroup_hint" ] || echo "slurm-start: $cgroup_hint" >&2
tail -n 20 "$dir/slurmctld.log" "$dir/slurmd.log" >&2 || true
exit 1
