#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a while, as many at once as
# there are cores. A finding is copied into the target's corpus of regressions (which the
# ordinary tests replay) and the run fails.
#
#   scripts/fuzz.sh                    # every target for an hour
#   scripts/fuzz.sh --time 60          # CI: a minute each
#   scripts/fuzz.sh --time 600 xml     # some targets only
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
secs=3600
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) secs=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(store_file settings manifest xml promo_document script)
build="$top/build-fuzz"
jobs=$(nproc)

CC=clang CXX=clang++ "$top/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DGLIMMER_FUZZ=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_one() {
  local t=$1 out="$build/fuzz-out/$1"
  rm -rf "$out" && mkdir -p "$out/corpus" "$out/findings"
  # New inputs go to the run's own folder; the committed corpus is only read.
  "$build/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$out/findings/" "$out/corpus" \
    "$top/tests/fuzz/corpus/$t/seeds" "$top/tests/fuzz/corpus/$t/regressions" >"$out/log" 2>&1 || true
  local found=0
  for f in "$out/findings"/*; do
    [ -e "$f" ] || continue
    found=1
    cp "$f" "$top/tests/fuzz/corpus/$t/regressions/"
    echo "fuzz $t: finding kept as tests/fuzz/corpus/$t/regressions/$(basename "$f")"
  done
  local last execs cov
  last=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$out/log" | tail -1 || true)
  execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$out/log" | awk '{print $2}' || true)
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+' | awk '{print $2}' || true)
  echo "fuzz $t: ${execs:-?} executions, cov ${cov:-?}, $(echo "$last" | grep -oE 'exec/s: [0-9]+' || echo 'exec/s: ?'), ${secs}s"
  [ $found -eq 0 ] || { tail -40 "$out/log"; return 1; }
}
export -f run_one
export build top secs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
