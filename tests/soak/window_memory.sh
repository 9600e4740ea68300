#!/usr/bin/env bash
# A window run of screen changes under a virtual X server: after the first minute, resident
# memory stays within 10 % of what it was then. GLIMMER_SOAK_MINUTES sets the length (default 2;
# 10 for the long run). Exit 77 (skipped) where Xvfb is not installed.
#   window_memory.sh GLIMMERDELL WORKDIR
set -euo pipefail
exe=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
minutes=${GLIMMER_SOAK_MINUTES:-2}
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed (package xvfb): window memory run skipped"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/data" "$work/documents"

Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display") SDL_VIDEODRIVER=x11

# One turn takes about nine seconds; enough turns for the time asked, one more for the margin.
turns=$(( minutes * 60 / 9 + 1 ))
{ cat "$here/warmup.script"; for _ in $(seq "$turns"); do cat "$here/cycle.script"; done; } >"$work/run.script"

# In a sanitizer build the X, GL and D-Bus libraries keep memory until exit, which is theirs to
# keep; the game's own leaks are checked by the headless tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$exe" --screen 1920x1080 --script "$work/run.script" \
    --data-dir "$work/data" --documents-dir "$work/documents" --trace "$work/trace.jsonl" &
app=$!
start=$SECONDS
: >"$work/rss"
while kill -0 "$app" 2>/dev/null; do
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$app/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(( SECONDS - start )) $rss" >>"$work/rss"
    sleep 2
done
set +e
wait "$app"
rc=$?
set -e
app=
if [ "$rc" -ne 0 ]; then
    echo "the run failed ($rc):"
    tail -n 5 "$work/trace.jsonl"
    exit 1
fi
# Memory rises and falls with each turn (a game's pictures come and go): the level at one minute
# is the highest of the half minute before it, and no later moment may pass it by 10 %.
awk '
    { t[NR] = $1; kb[NR] = $2 }
    END {
        if (NR == 0 || t[NR] < 90) { print "the run ended before a minute and a half"; exit 1 }
        for (i = 1; i <= NR; i++) {
            if (t[i] >= 30 && t[i] <= 60 && kb[i] > base) base = kb[i]
            if (t[i] > 60 && kb[i] > top) top = kb[i]
        }
        printf "resident memory over %d s: at most %.1f MB in the half minute to one minute, at most %.1f MB after, %.1f MB at the end\n",
               t[NR], base / 1024, top / 1024, kb[NR] / 1024
        if (top > base * 1.10) { print "grew more than 10 % after the first minute"; exit 1 }
    }' "$work/rss"
