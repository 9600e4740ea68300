#!/usr/bin/env bash
# Pictures of every screen a whole round passes through (tests/e2e/round_all_ten.script with a
# `shot` after each wait), and the dressed-up scene saved as a picture, headless. Two builds'
# pictures are compared with ImageMagick:
#   bench/shots.sh BUILD_DIR OUT_DIR [WxH]        (default 1920x1080)
#   bench/shots.sh --compare DIR_A DIR_B          (pixels that differ, per picture)
set -euo pipefail
if [ "${1:-}" = --compare ]; then
    status=0
    for a in "$2"/*.png; do
        b="$3/$(basename "$a")"
        if [ ! -f "$b" ]; then echo "$(basename "$a"): missing in $3"; status=1; continue; fi
        n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
        echo "$(basename "$a"): $n pixels differ"
        [ "$n" = 0 ] || status=1
    done
    exit $status
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
size=${3:-1920x1080}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=0
while IFS= read -r line; do
    printf '%s\n' "$line"
    case "$line" in
        wait\ *|frames\ *) n=$((n + 1)); printf 'shot %s/round-%02d.png\n' "$out" "$n" ;;
    esac
done <"$top/tests/e2e/round_all_ten.script" >"$work/round.script"
mkdir -p "$work/data" "$work/documents"
SDL_AUDIODRIVER=dummy "$build/glimmerdell" --headless --seed 7 --screen "$size" --script "$work/round.script" \
    --data-dir "$work/data" --documents-dir "$work/documents" >/dev/null
# The saved picture of the scene as the round left it.
printf 'frames 2\ntap choseGameBtn\ntap pannel.playBtn\nwait 1200\ntap saveBtn\nwait 3100\n' >"$work/save.script"
SDL_AUDIODRIVER=dummy "$build/glimmerdell" --headless --seed 7 --screen "$size" --script "$work/save.script" \
    --data-dir "$work/data" --documents-dir "$work/documents" >/dev/null
find "$work/documents" -name '*.png' -exec cp {} "$out/saved.png" \;
ls "$out" | wc -l | xargs echo "pictures in $out:"
