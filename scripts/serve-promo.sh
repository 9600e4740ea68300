#!/usr/bin/env bash
# Serves the sample promotion configuration (tests/more_games/sample: made-up games of the same
# maker, our own pictures) on the loopback address and runs the game with its more-games panel
# fed from it: BACK on the title screen, or the more-games button before a round, opens it.
# Extra arguments go to the game (--window, --headless --script FILE, ...). PROMO_PORT chooses
# the port (8765), GLIMMER_BUILD the build folder (build, made by scripts/play.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GLIMMER_BUILD:-$top/build}
port=${PROMO_PORT:-8765}
sample=$top/tests/more_games/sample
[ -x "$build/glimmerdell" ] || "$top/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_TESTS=OFF

served=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$served"
}
trap cleanup EXIT
host=http://127.0.0.1:$port
mkdir -p "$served/moregames"
cp "$sample"/*.png "$served/"
sed "s|@HOST@|$host|g" "$sample/moregames_config_v2.xml" >"$served/moregames/moregames_config_v2.xml"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$served" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('$host/')" 2>/dev/null && break
    sleep 0.1
done

"$build/glimmerdell" --set "promo.configUrl=$host/moregames/moregames_config_v2.xml" --set "reachability.url=$host/" "$@"
