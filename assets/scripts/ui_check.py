#!/usr/bin/env python3
"""Checks the interface symbol table against the rules of drawing it.

  python3 assets/scripts/ui_check.py     (exit status 1 and one line per fault)

Buttons must take a tap as a whole and be big enough for a small finger; every child has one
kind of content, every picture resolves to a file that parses, every text names a font of the
pack and says something; no name may also be defined by another symbol table. What the game
looks up in the library (names, children, frames, labels) is the library test's to hold:
tests/app/library_test.cpp asks the baked pack as the game asks.
"""
import glob
import json
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TWEMOJI = os.path.join(ROOT, "node_modules", "@twemoji", "svg")
FONTS = {"display", "letters"}
MIN_BUTTON = 90

faults = []


def fault(msg):
    faults.append(msg)


def frames(syms, name):
    s = syms.get(name)
    if s is None:
        return None
    if "frames" in s:
        return s["frames"]
    if "children" in s:
        return [{"children": s["children"]}]
    return [{"children": [{"picture": s.get("picture"), "w": s.get("w"), "h": s.get("h")}]}]


def picture_file(ref):
    src = ref["src"] if isinstance(ref, dict) else ref
    if src.startswith("twemoji:"):
        return os.path.join(TWEMOJI, src[len("twemoji:"):] + ".svg")
    return os.path.join(ROOT, src)


def walk(syms, name, kids, scale, seen_files, where):
    for c in kids:
        s = scale * c.get("scale", 1) * max(abs(c.get("scaleX", 1)), abs(c.get("scaleY", 1)))
        kinds = [k for k in ("picture", "symbol", "text", "rect", "group") if k in c]
        if len(kinds) != 1:
            fault(f"{where}: child {c.get('name')} has {kinds or 'no content'}")
            continue
        if "picture" in c:
            path = picture_file(c["picture"])
            if not os.path.exists(path):
                # the Twemoji package is installed by the setup step; only our own art must be here
                if not (str(c["picture"]).startswith("twemoji:") and not os.path.isdir(TWEMOJI)):
                    fault(f"{where}: picture {c['picture']} not found")
            else:
                seen_files.add(path)
        elif "text" in c:
            t = c["text"]
            if t.get("font") not in FONTS:
                fault(f"{where}: text {c.get('name')} names font {t.get('font')}")
            if not t.get("string"):
                fault(f"{where}: text {c.get('name')} is empty")
        elif "group" in c:
            walk(syms, name, c["group"], s, seen_files, where)
        elif "symbol" in c:
            sub = syms.get(c["symbol"])
            if sub is None:
                fault(f"{where}: instance of undefined {c['symbol']}")
            elif sub.get("mouseChildren") is False and c.get("name", "").endswith(("Btn", "Btns", "BtnTut")):
                size = symbol_size(syms, c["symbol"]) * s
                if size < MIN_BUTTON:
                    fault(f"{where}: button {c['name']} is {size:.0f} units, under {MIN_BUTTON}")


def symbol_size(syms, name):
    """The largest picture side of a symbol's first frame (a button's face)."""
    fr = frames(syms, name) or [{}]
    best = 0
    for c in fr[0].get("children", []):
        if "picture" in c:
            best = max(best, c.get("w", 0) * c.get("scale", 1), c.get("h", 0) * c.get("scale", 1))
    return best


def main():
    with open(os.path.join(ROOT, "symbols", "ui.json")) as f:
        syms = json.load(f)["symbols"]
    for other in glob.glob(os.path.join(ROOT, "symbols", "*.json")):
        if os.path.basename(other) == "ui.json":
            continue
        with open(other) as f:
            theirs = json.load(f).get("symbols", {})
        for n in sorted(set(theirs) & set(syms)):
            fault(f"{n}: also defined in {os.path.basename(other)}")

    # buttons take a tap as one piece
    for n, s in syms.items():
        if (n.endswith(("Btn", "Btns", "Btnnnn")) or n.startswith("uiToggle_") or n == "gotoMarketSymbol_315") \
                and s.get("mouseChildren") is not False:
            fault(f"{n}: a button must have mouseChildren false")

    # every picture resolves and every SVG of ours parses
    seen = set()
    for n in syms:
        for k, fr in enumerate(frames(syms, n), start=1):
            walk(syms, n, fr.get("children", []), 1.0, seen, f"{n} frame {k}")
    for path in sorted(seen):
        try:
            ET.parse(path)
        except ET.ParseError as e:
            fault(f"{os.path.relpath(path, ROOT)}: {e}")

    for line in faults:
        print(line)
    print(f"{len(syms)} symbols, {len(seen)} picture files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
