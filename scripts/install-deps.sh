#!/usr/bin/env bash
# Installs the Debian packages Tavorin builds, tests and benchmarks with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the PNG copies of the pictures, written without Qt
  libpng-dev
  libboost-dev libmpfi-dev libmpfr-dev libgmp-dev
  libcli11-dev
  # run.json: JSON, and the SHA-256 of the mission's files
  nlohmann-json3-dev nettle-dev
  # the maps of GIS and CAD files (tavorin-map, tavorin-simulate --map)
  libgdal-dev
  imagemagick python3-pil xvfb xauth hyperfine
  # scripts/gui-end-to-end.sh: keys and clicks on the virtual screen
  xdotool
  # scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # tavorin-plot and tavorin-sweep (the package's tavorin.plot and tavorin.sweep): the plots,
  # and a single-node Slurm for the sweep's tests (scripts/slurm-start.sh)
  python3-matplotlib slurm-wlm munge
  # a locale with a decimal comma, for the test that numbers read alike in every locale
  locales
  # the Python package: its compiled module, arrays and tables, its tests, type checks and
  # the tutorial notebook
  python3-dev pybind11-dev python3-numpy python3-pandas python3-pytest python3-mypy
  python3-nbclient python3-nbformat python3-ipykernel
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen
fi
