#!/usr/bin/env bash
# Sets up, builds and runs every test: once as a debug build, once under AddressSanitizer
# and UBSan; then a minute of fuzzing for each reader of outside input.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

"$top/scripts/setup.sh" "$top/build-test" -DCMAKE_BUILD_TYPE=Debug -DGLIMMER_TESTS=ON
ctest --test-dir "$top/build-test" --output-on-failure -j "$jobs"

"$top/scripts/setup.sh" "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DGLIMMER_TESTS=ON -DGLIMMER_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"

# Every reader of outside input under libFuzzer for a minute each (scripts/fuzz.sh runs longer).
"$top/scripts/fuzz.sh" --time 60
