#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) over the sources of a configured build, one process
# a core. Usage: scripts/tidy.sh [build-dir] [folders]; folders is a regex alternation, every
# source folder by default. The build's compile_commands.json is read, so build it first
# (generated headers must exist).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-test}
folders=${2:-src|tests|tools|bench}
jobs=${GLIMMER_JOBS:-$(nproc)}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no compile_commands.json in $build" >&2; exit 1; }
# A test program compiled as one unit lists no test file of its own.
if [[ "$folders" == *tests* ]] && grep -q '_tests\.dir/Unity/' "$build/compile_commands.json"; then
  echo "tidy: $build compiles each test program as one unit; configure it with -DGLIMMER_TEST_UNITY=OFF to check the tests" >&2
  exit 1
fi
run-clang-tidy -p "$build" -j "$jobs" -quiet "$top/($folders)/"
