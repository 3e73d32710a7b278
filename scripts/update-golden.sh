#!/usr/bin/env bash
# Rewrites the kept outputs under tests/data/golden with the tavorin built in build/release:
# for each mission its info.txt, the SHA-256 of its nine bitmaps and PNG copies of them, and
# the listing of what the panes are asked to draw (pane-drawing.txt).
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

# The listing of what the panes are asked to draw, printed by a program of the same build;
# the kept file is replaced only once the whole listing is written.
"$(dirname "$tavorin")/../tests/plot/pane-drawing-listing" >"$scratch/pane-drawing.txt"
mv "$scratch/pane-drawing.txt" "$golden/pane-drawing.txt"
echo "Rewrote $golden/pane-drawing.txt"
