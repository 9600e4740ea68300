#!/usr/bin/env bash
# Builds the Debian package and checks what it installs: a Release build for /usr (reusing the
# pictures already baked by an earlier build), `cpack -G DEB`, the package unpacked into a
# temporary root, desktop-file-validate and appstreamcli validate on the files it holds, and
# the installed program's --version. Usage: scripts/package.sh [build-dir] [baked-build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-pkg}")
baked=$(realpath -m "${2:-$top/build-test}")
jobs=${GLIMMER_JOBS:-$(nproc)}

# The pack of an earlier build: the baker only checks its pictures instead of drawing them again.
if [ -f "$baked/assets/bake-cache.json" ] && [ ! -d "$build/assets" ]; then
  mkdir -p "$build"
  cp -a "$baked/assets" "$build/assets"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGLIMMER_TESTS=OFF -DGLIMMER_SYSTEM_FONTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/glimmerdell_*.deb | head -n1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
id=$(sed -n 's/^set(GLIMMER_APP_ID \(.*\))$/\1/p' "$top/CMakeLists.txt")
desktop-file-validate --no-hints "$root/usr/share/applications/$id.desktop" "$root/etc/xdg/autostart/$id.reminders.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
for f in usr/bin/glimmerdell usr/share/glimmerdell/assets/manifest.json usr/share/glimmerdell/assets/fonts/OFL.txt \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/man/man6/glimmerdell.6.gz usr/share/doc/glimmerdell/copyright usr/share/doc/glimmerdell/NOTICE \
         usr/lib/systemd/user/glimmerdell-reminders.timer usr/lib/systemd/user/glimmerdell-reminders.service; do
  [ -e "$root/$f" ] || { echo "package: $f is missing" >&2; exit 1; }
done
"$root/usr/bin/glimmerdell" --version
echo "package: checked"
