#!/usr/bin/env bash
# Installs what is missing (Debian packages, the pinned art package), then configures and
# builds. Usage: scripts/setup.sh [build-dir] [extra cmake options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install packages" >&2; exit 1; }
  sudo_cmd=(sudo)
fi

mapfile -t wanted < <(cat "$top"/packaging/apt-*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  # node may come from elsewhere; a working npm is all the art package needs
  if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$top/assets/node_modules/@twemoji/svg" ]; then
  echo "setup: installing the pinned Twemoji art package"
  (cd "$top/assets" && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake -S "$top" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${GLIMMER_JOBS:-$(nproc)}"
