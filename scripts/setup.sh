#!/usr/bin/env bash
# Installs what is missing (Debian packages, the pinned art package), then configures and
# builds. Usage: scripts/setup.sh [build-dir] [extra cmake options...]
# Root (or sudo) is needed only when a Debian package is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true

mapfile -t wanted < <(cat "$top"/packaging/apt-*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  # node may come from elsewhere; a working npm is all the art package needs
  if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: missing ${missing[*]}; install them as root or with sudo" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

if [ ! -d "$top/assets/node_modules/@twemoji/svg" ]; then
  echo "setup: fetching the pinned Twemoji art package from the npm registry"
  log=$(mktemp)
  # No retries: without a network this fails at once (at worst after one 30 s wait), not minutes.
  if ! (cd "$top/assets" && npm ci --no-audit --no-fund --loglevel=error --fetch-retries=0 \
          --fetch-timeout=30000) >"$log" 2>&1; then
    echo "setup: cannot fetch @twemoji/svg from the npm registry (network?); run 'npm ci --prefix assets' once it is reachable (npm: $(grep -m1 -iE 'npm (err|error) (code|network)' "$log" || tail -n1 "$log"))" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi

# About a gigabyte a compiler at most: fewer jobs where memory is short.
jobs=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  by_memory=$(( avail_kb / (1024 * 1024) ))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
[ -n "${GLIMMER_JOBS:-}" ] && jobs=$GLIMMER_JOBS

cmake -S "$top" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "$jobs"
