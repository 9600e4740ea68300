#!/usr/bin/env bash
# Sets up, builds and runs the game. Extra arguments go to the game (see --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_TESTS=OFF
exec "$top/build/glimmerdell" "$@"
