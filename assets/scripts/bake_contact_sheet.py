#!/usr/bin/env python3
"""Contact sheet of baked symbols, to look at the pack without running the game.

  python3 assets/scripts/bake_contact_sheet.py build/assets 'shapesElem\\d+' sheet.png [--2x]

Draws every frame of every symbol whose name matches the pattern: picture children at their
x/y (alpha 0 and hidden children left out), on a grey tile, through ImageMagick.
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile


def tiles_for(pack, name, symbol, scale, tmp):
    out = []
    for f, frame in enumerate(symbol["frames"], start=1):
        pics = []

        def walk(children, ox, oy):
            for c in children:
                if c.get("visible", True) is False or c.get("alpha", 1) == 0:
                    continue
                x, y = ox + c.get("x", 0), oy + c.get("y", 0)
                if "picture" in c:
                    p = c["picture"]
                    pics.append((pack / (p["png2x"] if scale == 2 else p["png"]), x, y, p["w"], p["h"]))
                elif "group" in c:
                    walk(c["group"], x, y)
        walk(frame["children"], 0, 0)
        if not pics:
            continue
        half_w = max(abs(x) + w / 2 for _, x, _, w, _ in pics)
        half_h = max(abs(y) + h / 2 for _, _, y, _, h in pics)
        cw, ch = int(2 * half_w * scale) + 8, int(2 * half_h * scale) + 8
        cmd = ["convert", "-size", f"{cw}x{ch}", "xc:#C8C8D0"]
        for path, x, y, w, h in pics:
            px = int(cw / 2 + (x - w / 2) * scale)
            py = int(ch / 2 + (y - h / 2) * scale)
            cmd += [str(path), "-geometry", f"+{px}+{py}", "-composite"]
        tile = pathlib.Path(tmp) / f"{len(out):04d}-{name}-{f}.png"
        cmd.append(str(tile))
        subprocess.run(cmd, check=True)
        label = name + (f" /{frame['label']}" if "label" in frame else (f" #{f}" if len(symbol["frames"]) > 1 else ""))
        out.append((tile, label))
    return out


def natural(s):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", s)]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    pack, pattern, sheet = pathlib.Path(sys.argv[1]), re.compile(sys.argv[2]), sys.argv[3]
    scale = 2 if "--2x" in sys.argv[4:] else 1
    manifest = json.loads((pack / "manifest.json").read_text())
    with tempfile.TemporaryDirectory() as tmp:
        tiles = []
        for name in sorted(manifest["symbols"], key=natural):
            if pattern.fullmatch(name):
                tiles += tiles_for(pack, name, manifest["symbols"][name], scale, tmp)
        if not tiles:
            sys.exit("no symbol matches")
        cmd = ["montage", "-background", "#FFFFFF", "-pointsize", "11", "-geometry", "+4+4", "-tile", "10x"]
        for tile, label in tiles:
            cmd += ["-label", label, str(tile)]
        subprocess.run(cmd + [sheet], check=True)
    print(f"{sheet}: {len(tiles)} tiles")


if __name__ == "__main__":
    main()
