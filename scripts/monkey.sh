#!/usr/bin/env bash
# Long monkey runs on demand: every seed in its own process, under AddressSanitizer and UBSan.
# Usage: scripts/monkey.sh [seeds, default 10] [events per seed, default 1000000]
# A failure prints its seed, event number, the last steps and the command that replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-10}
events=${2:-1000000}
build="$top/build-monkey"
"$top/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_TESTS=ON -DGLIMMER_SANITIZE=ON
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/monkey-runs"
pids=()
for s in $(seq 1 "$seeds"); do
  GLIMMER_MONKEY_SEEDS=$s GLIMMER_MONKEY_EVENTS=$events \
    "$build/monkey_tests" --gtest_filter='Seeds/*' > "$build/monkey-runs/seed$s.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    grep -h "monkey seed" "$build/monkey-runs/seed$((i + 1)).log" || true
  else
    failed=$((failed + 1))
    echo "seed $((i + 1)) failed:"; grep -h -A30 "seed $((i + 1)), event" "$build/monkey-runs/seed$((i + 1)).log" || tail -20 "$build/monkey-runs/seed$((i + 1)).log"
  fi
done
echo "$((seeds - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
