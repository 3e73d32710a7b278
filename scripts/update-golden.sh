#!/usr/bin/env bash
# Rewrites the kept outputs under tests/data/golden with the tavorin built in build/release:
# for each mission its info.txt, the SHA-256 of its nine bitmaps and PNG copies of them.
# Run it only when a change of the pictures or the log is meant, and say so in the commit.
set -euo pipefail
cd "$(dirname "$0")/.."

tavorin=${TAVORIN:-build/release/app/tavorin}
golden=tests/data/golden
missions=(
  "pool examples/pool"
  "pillars examples/pillars"
  "lshape examples/lshape"
  "pool-1 tests/data/reference/pool-1"
  "tiny-1 tests/data/reference/tiny-1"
  "lshape-no-outliers tests/data/missions/lshape-no-outliers"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for entry in "${missions[@]}"; do
  read -r name input <<<"$entry"
  "$tavorin" "$input" --output "$scratch/$name" --png --quiet
  rm -rf "${golden:?}/$name"
  mkdir -p "$golden/$name"
  cp "$scratch/$name/info.txt" "$scratch/$name"/R*.png "$golden/$name/"
  (cd "$scratch/$name" && sha256sum R*.bmp) >"$golden/$name/bitmaps.sha256"
done
echo "Rewrote ${#missions[@]} missions under $golden"

# The listing of what the panes are asked to draw, from the plot tests of the same build.
TAVORIN_REWRITE_LISTINGS=1 "$(dirname "$tavorin")/../tests/plot/plot_tests" \
  --gtest_filter='PaneDrawing.*' >/dev/null
echo "Rewrote $golden/pane-drawing.txt"
