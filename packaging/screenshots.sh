#!/usr/bin/env bash
# Makes the store screenshots of the metainfo with the headless driver, into packaging/screenshots/.
# Usage: packaging/screenshots.sh [build-dir]   (a built tree; default build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/docs" "$work/config"
(cd "$work" && XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$build/glimmerdell" --headless --seed 7 \
  --screen 1280x820 --data-dir "$work/data" --documents-dir "$work/docs" --script "$top/packaging/screenshots.script")
for f in intro selection game dressup; do
  cp "$work/$f.png" "$top/packaging/screenshots/$f.png"
done
echo "screenshots: packaging/screenshots/{intro,selection,game,dressup}.png"
