#!/usr/bin/env bash
# Sets up, builds and runs every check: the debug build with g++ (warnings are errors) and its
# tests, the tests again in a clang build under AddressSanitizer and UBSan, clang-tidy over the
# sources, the threaded services (the mixer's callback, the baker's pool) under
# ThreadSanitizer, then a minute of fuzzing for each reader of outside input. GLIMMER_JOBS caps
# the parallel jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GLIMMER_JOBS:-$(nproc)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
debug=(-DCMAKE_BUILD_TYPE=Debug -DGLIMMER_TESTS=ON -DGLIMMER_WERROR=ON)
step() { echo "test.sh: $1 at $(date +%T)"; }
# A later build starts from the debug build's pack: its baker then checks the pictures instead
# of drawing all of them again (minutes under a sanitizer on two cores).
seed_pack() {
  if [ -f "$top/build-test/assets/bake-cache.json" ] && [ ! -d "$1/assets" ]; then
    mkdir -p "$1" && cp -a "$top/build-test/assets" "$1/assets"
  fi
}

step "debug build"
"$top/scripts/setup.sh" "$top/build-test" "${debug[@]}"
# One more than the cores: the window memory run (soak.window_memory) spends its two minutes
# mostly waiting on the clock, about a fifth of a core, and would hold a whole one.
ctest --test-dir "$top/build-test" --output-on-failure -j "$((jobs + 1))"

# Built with clang, so that one build checks both the sanitizers and the second compiler.
step "AddressSanitizer and UBSan build (clang)"
seed_pack "$top/build-asan"
CC=clang CXX=clang++ "$top/scripts/setup.sh" "$top/build-asan" "${debug[@]}" -DGLIMMER_SANITIZE=ON
# The art scripts' checks (assets.*) run Python only, nothing of the build: once, above, is enough.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" -E '^(soak|assets)\.'

# The game's and the tools' sources; the tests' own are checked on demand (scripts/tidy.sh), to
# keep the whole run within a 2-core machine's budget. It reads the clang build's commands, so
# the standard headers and json come from that build's precompiled headers: a fifth less time
# than parsing them again for every file.
step "clang-tidy"
"$top/scripts/tidy.sh" "$top/build-asan" 'src|tools'

# The baker runs under ThreadSanitizer while it builds the pack, so the suppressions are needed
# from the build on.
step "ThreadSanitizer build"
export TSAN_OPTIONS="suppressions=$top/scripts/tsan-suppressions.txt"
seed_pack "$top/build-tsan"
cmake -S "$top" -B "$top/build-tsan" -G Ninja "${debug[@]}" -DGLIMMER_TSAN=ON
cmake --build "$top/build-tsan" -j "$jobs" --target services_tests bake_tests
ctest --test-dir "$top/build-tsan" --output-on-failure -j "$jobs" -L '^(services|bake)$'
unset TSAN_OPTIONS

step "fuzzing"
# Every reader of outside input under libFuzzer for a minute each (scripts/fuzz.sh runs longer).
"$top/scripts/fuzz.sh" --time 60
step "done"
