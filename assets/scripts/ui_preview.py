#!/usr/bin/env python3
"""Composes library symbols into one PNG, to judge art and layout before baking.

  ui_preview.py OUT.png LAYER [LAYER ...] [--set NAME=FRAME ...] [--size W H] [--scale S]
  ui_preview.py OUT.png --sheet SYMBOL [--cell W H]

A LAYER is SYMBOL[:FRAME][@X,Y][{NAME=FRAME,...}] placed on a stage of 1280 x 820 (default at 0,0: screen art).
--set shows frame FRAME of every instance named NAME (e.g. soundBtn=2, maini=3).
--sheet draws every frame of one symbol centred in its own cell.
Text is drawn with the system's copy of each family's font file, wrapped by an estimate, so
line breaks may differ slightly from the game's.
Needs rsvg-convert (librsvg2-bin).
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TWEMOJI = os.path.join(ROOT, "node_modules", "@twemoji", "svg")
FAMILY = {"display": "Cherry Bomb", "letters": "Andika"}
# average advance per character as a share of the size, for wrapping
ADVANCE = {"display": 0.56, "letters": 0.52}


def load_library():
    syms = {}
    for path in sorted(glob.glob(os.path.join(ROOT, "symbols", "*.json"))):
        with open(path) as f:
            syms.update(json.load(f).get("symbols", {}))
    return syms


class Composer:
    def __init__(self, syms, overrides):
        self.syms = syms
        self.overrides = overrides
        self.cache = {}
        self.defs = []
        self.n = 0

    def picture_file(self, src):
        if src.startswith("twemoji:"):
            return os.path.join(TWEMOJI, src[len("twemoji:"):] + ".svg")
        return os.path.join(ROOT, src)

    def load_svg(self, path):
        if path not in self.cache:
            with open(path) as f:
                text = f.read()
            root = re.search(r"<svg\b([^>]*)>", text)
            attrs = root.group(1)
            vb = re.search(r'viewBox="([^"]+)"', attrs)
            w = re.search(r'\bwidth="([\d.]+)', attrs)
            h = re.search(r'\bheight="([\d.]+)', attrs)
            view = [float(v) for v in vb.group(1).replace(",", " ").split()] if vb else [0, 0, float(w.group(1)), float(h.group(1))]
            size = (float(w.group(1)), float(h.group(1))) if w and h else (view[2], view[3])
            inner = text[root.end():text.rindex("</svg>")]
            self.cache[path] = (view, size, inner)
        return self.cache[path]

    def picture(self, ref, opts):
        if isinstance(ref, dict):
            opts = {**ref, **opts}
            ref = ref["src"]
        view, size, inner = self.load_svg(self.picture_file(ref))
        w, h = opts.get("w"), opts.get("h")
        if w is None and h is None:
            w, h = size
        elif w is None:
            w = h * size[0] / size[1]
        elif h is None:
            h = w * size[1] / size[0]
        self.n += 1
        pre = f"p{self.n}_"
        inner = re.sub(r'id="([^"]+)"', lambda m: f'id="{pre}{m.group(1)}"', inner)
        inner = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{pre}{m.group(1)})', inner)
        inner = re.sub(r'href="#([^"]+)"', lambda m: f'href="#{pre}{m.group(1)}"', inner)
        filt = ""
        if opts.get("tint"):
            fid = f"tint{self.n}"
            self.defs.append(f'<filter id="{fid}"><feFlood flood-color="{opts["tint"]}"/>'
                             f'<feComposite in2="SourceAlpha" operator="in"/></filter>')
            filt = f' filter="url(#{fid})"'
        return (f'<g{filt}><svg x="{-w / 2}" y="{-h / 2}" width="{w}" height="{h}" '
                f'viewBox="{" ".join(str(v) for v in view)}" preserveAspectRatio="none" overflow="visible">{inner}</svg></g>')

    def text(self, t):
        size = t.get("size", 24)
        fam = t.get("font", "display")
        width = t.get("width")
        words = t["string"].split()
        lines, cur = [], ""
        for wd in words:
            cand = (cur + " " + wd).strip()
            if width and len(cand) * size * ADVANCE.get(fam, 0.55) > width and cur:
                lines.append(cur)
                cur = wd
            else:
                cur = cand
        lines.append(cur)
        lh = size * 1.12 + t.get("leading", 0)
        anchor = {"left": "start", "right": "end"}.get(t.get("align", "center"), "middle")
        x = {"start": -(width or 0) / 2, "end": (width or 0) / 2}.get(anchor, 0)
        y0 = -lh * (len(lines) - 1) / 2 + size * 0.35
        out = []
        stroke = ""
        if t.get("outline"):
            stroke = (f' stroke="{t.get("outlineColor", "#000")}" stroke-width="{2 * t["outline"]}" '
                      f'stroke-linejoin="round" paint-order="stroke"')
        for i, line in enumerate(lines):
            esc = line.replace("&", "&amp;").replace("<", "&lt;")
            out.append(f'<text x="{x}" y="{y0 + i * lh}" font-family="{FAMILY.get(fam, fam)}" font-size="{size}" '
                       f'fill="{t.get("color", "#000")}" text-anchor="{anchor}"{stroke}>{esc}</text>')
        return "".join(out)

    def rect(self, r):
        w, h = r["w"], r["h"]
        s = (f'<rect x="{-w / 2}" y="{-h / 2}" width="{w}" height="{h}" rx="{r.get("radius", 0)}" '
             f'fill="{r.get("fill", "none")}" fill-opacity="{r.get("fillAlpha", 1)}"')
        if r.get("line"):
            s += f' stroke="{r.get("lineColor", "#000")}" stroke-width="{r["line"]}"'
        return s + "/>"

    def child(self, c):
        if c.get("visible", True) is False:
            return ""
        if "picture" in c:
            body = self.picture(c["picture"], {k: c[k] for k in ("w", "h", "tint") if k in c})
        elif "symbol" in c:
            frame = self.overrides.get(c.get("name"), 1)
            body = self.symbol(c["symbol"], frame)
        elif "text" in c:
            body = self.text(c["text"])
        elif "rect" in c:
            body = self.rect(c["rect"])
        elif "group" in c:
            body = "".join(self.child(k) for k in c["group"])
        else:
            body = ""
        sx = c.get("scaleX", c.get("scale", 1))
        sy = c.get("scaleY", c.get("scale", 1))
        tr = f'translate({c.get("x", 0)},{c.get("y", 0)}) rotate({c.get("rotation", 0)}) scale({sx},{sy})'
        return f'<g transform="{tr}" opacity="{c.get("alpha", 1)}">{body}</g>'

    def frames(self, name):
        s = self.syms.get(name)
        if s is None:
            print(f"missing symbol {name}", file=sys.stderr)
            return []
        if "frames" in s:
            return s["frames"]
        if "children" in s:
            return [{"children": s["children"]}]
        return [{"children": [{k: v for k, v in s.items() if k in ("picture", "w", "h", "tint", "hue", "trim")}]}]

    def symbol(self, name, frame=1):
        fr = self.frames(name)
        if not fr:
            return ""
        if isinstance(frame, str) and not frame.isdigit():
            match = [f for f in fr if f.get("label") == frame]
            f = match[0] if match else fr[0]
        else:
            f = fr[min(int(frame), len(fr)) - 1]
        return "".join(self.child(c) for c in f.get("children", []))


def render(svg_text, out, scale):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-z", str(scale), "-o", out, tmp], check=True)
    finally:
        os.unlink(tmp)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("layers", nargs="*")
    ap.add_argument("--set", action="append", default=[])
    ap.add_argument("--size", nargs=2, type=float, default=[1280, 820])
    ap.add_argument("--scale", type=float, default=0.6)
    ap.add_argument("--sheet")
    ap.add_argument("--cell", nargs=2, type=float, default=[300, 300])
    ap.add_argument("--bg", default="#808080")
    a = ap.parse_args()
    overrides = dict(s.split("=", 1) for s in a.set)
    overrides = {k: (int(v) if v.isdigit() else v) for k, v in overrides.items()}
    comp = Composer(load_library(), overrides)
    body = []
    if a.sheet:
        fr = comp.frames(a.sheet)
        cols = min(len(fr), 6)
        cw, ch = a.cell
        W, H = cols * cw, ((len(fr) + cols - 1) // cols) * ch
        for i in range(len(fr)):
            x, y = (i % cols) * cw + cw / 2, (i // cols) * ch + ch / 2
            body.append(f'<g transform="translate({x},{y})">{comp.symbol(a.sheet, i + 1)}</g>'
                        f'<text x="{x - cw / 2 + 6}" y="{y - ch / 2 + 18}" font-size="16" fill="#fff">{i + 1} {fr[i].get("label", "")}</text>')
    else:
        W, H = a.size
        for layer in a.layers:
            m = re.match(r"([^:@{]+)(?::([^@{]+))?(?:@(-?[\d.]+),(-?[\d.]+))?(?:\{(.*)\})?$", layer)
            name, frame, x, y = m.group(1), m.group(2) or 1, float(m.group(3) or 0), float(m.group(4) or 0)
            saved = dict(comp.overrides)
            for kv in filter(None, (m.group(5) or "").split(",")):
                k, v = kv.split("=", 1)
                comp.overrides[k] = int(v) if v.isdigit() else v
            body.append(f'<g transform="translate({x},{y})">{comp.symbol(name, frame)}</g>')
            comp.overrides = saved
    svg_text = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{W}" height="{H}" viewBox="0 0 {W} {H}"><defs>{"".join(comp.defs)}</defs>'
                f'<rect width="{W}" height="{H}" fill="{a.bg}"/>{"".join(body)}</svg>')
    render(svg_text, a.out, a.scale)


if __name__ == "__main__":
    main()
