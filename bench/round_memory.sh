#!/usr/bin/env bash
# Peak resident memory of glimmerdell through a whole round (tests/e2e/round_all_ten.script)
# in a real window under a virtual X server, as /usr/bin/time -v reports it.
#   bench/round_memory.sh BUILD_DIR [WxH]   (default 1920x1080)
set -euo pipefail
build=$(cd "$1" && pwd)
size=${2:-1920x1080}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 1 -screen 0 2560x1600x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display") SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/data" "$work/documents"
/usr/bin/time -v "$build/glimmerdell" --seed 7 --screen "$size" --script "$top/tests/e2e/round_all_ten.script" \
    --data-dir "$work/data" --documents-dir "$work/documents" 2>"$work/time" >/dev/null || { cat "$work/time"; exit 1; }
kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time")
echo "round_all_ten in a $size window: peak resident memory $((kb / 1024)) MB"
