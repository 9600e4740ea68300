#!/usr/bin/env python3
"""Checks the interface symbol table against what the game's code looks up.

  python3 assets/scripts/ui_check.py     (exit status 1 and one line per fault)

Every name, child, frame count and label the screens, the round, the fairy and the
cross-promotion panel use must be there; every picture must resolve to a file that parses;
buttons must take a tap as a whole and be big enough for a small finger; no name may also be
defined by another symbol table.
"""
import glob
import json
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TWEMOJI = os.path.join(ROOT, "node_modules", "@twemoji", "svg")
with open(os.path.join(ROOT, "games.json")) as f:
    GAMES = [g["name"] for g in json.load(f)]
LETTERS = ["m", "g", "s", "t", "c", "r", "p", "j", "d", "l", "f", "u", "h", "q"]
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


def child(syms, name, path, frame=1):
    """The child reached by a path of instance names, looked up on the given frame."""
    fr = frames(syms, name)
    if fr is None:
        fault(f"{name}: not defined")
        return None
    node = None
    kids = fr[frame - 1].get("children", []) if len(fr) >= frame else []
    for step in path:
        node = next((c for c in kids if c.get("name") == step), None)
        if node is None:
            fault(f"{name}: no child {'.'.join(path)} on frame {frame}")
            return None
        if "symbol" in node:
            sub = frames(syms, node["symbol"])
            kids = sub[0].get("children", []) if sub else []
        else:
            kids = node.get("group", [])
    return node


def expect_frames(syms, name, count, labels=None, at_least=False):
    fr = frames(syms, name)
    if fr is None:
        fault(f"{name}: not defined")
        return
    if (len(fr) < count) if at_least else (len(fr) != count):
        fault(f"{name}: {len(fr)} frames, expected {'at least ' if at_least else ''}{count}")
    if labels:
        got = [f.get("label") for f in fr]
        if got[:len(labels)] != labels:
            fault(f"{name}: labels {got}, expected {labels}")


def instance(syms, owner, path, frame=1, of=None, count=None, labels=None):
    node = child(syms, owner, path, frame)
    if node is None:
        return None
    if of and node.get("symbol") != of:
        fault(f"{owner}.{'.'.join(path)}: an instance of {node.get('symbol')}, expected {of}")
    if count is not None:
        if "symbol" not in node:
            fault(f"{owner}.{'.'.join(path)}: not a clip")
        else:
            expect_frames(syms, node["symbol"], count, labels)
    return node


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

    # the round frame
    instance(syms, "gameScreen", ["closeBtn"])
    instance(syms, "gameScreen", ["texts"], count=10)
    texts = child(syms, "gameScreen", ["texts"])
    if texts and "symbol" in texts:
        instance(syms, texts["symbol"], ["letters"], frame=7, count=14, labels=LETTERS)
        for k in range(1, 11):
            if k != 7 and any(c.get("name") == "letters" for c in frames(syms, texts["symbol"])[k - 1]["children"]):
                fault(f"texts frame {k}: shows the letter tile")
    expect_frames(syms, "mathSymbol", 14)
    for n, fr in enumerate(frames(syms, "mathSymbol") or [], start=1):
        strings = [c["text"]["string"] for c in fr["children"] if "text" in c]
        if strings != [str(n)]:
            fault(f"mathSymbol frame {n}: shows {strings}")
    for n in ("plusSymbol", "equalSymbol", "closeBtns", "savingPannel", "gotoMarketSymbol_315",
              "moreGamesBtnnnn", "myTutorial"):
        if n not in syms:
            fault(f"{n}: not defined")
    expect_frames(syms, "boxObject", 2, ["open", "close"])
    for i in range(1, 5):
        expect_frames(syms, f"bubbleParticle{i}", 1)

    # the fairy
    instance(syms, "zana", ["anim", "maini"], count=5)
    gura = instance(syms, "zana", ["anim", "gura"])
    if gura:
        expect_frames(syms, gura["symbol"], 3, at_least=True)
        if syms[gura["symbol"]].get("loopFrom") != 2:
            fault("gura: the talking loop must restart at frame 2")

    # reward
    for n in ("achiv", "greatTxt", "botTxt"):
        instance(syms, "achievementsScreen", [n])
    instance(syms, "achievementsScreen", ["closeBtn"], of="closeBtns")

    # menus
    instance(syms, "introScreenArt", ["choseGameBtn"])
    instance(syms, "introScreenArt", ["soundBtn"], count=2)
    instance(syms, "introScreenArt", ["raze"])
    for n in ("playBtn", "homeBtn"):
        instance(syms, "choseGameScreen", ["pannel", n])
    for g in GAMES:
        instance(syms, "choseGameScreen", ["pannel", g], count=2)
        instance(syms, "choseGameScreen", ["pannel", g + "Txt"], count=2)
    for n in ("playBtn", "closeBtn", "saveBtn", "iconBtn"):
        instance(syms, "preGameScreenArt", [n])
    instance(syms, "preGameScreenArt", ["soundBtn"], count=2)
    instance(syms, "preGameScreenArt", ["moreGamesBtn"], of="moreGamesBtnnnn")
    instance(syms, "preGameScreenArt", ["myTutorialScreen"], of="myTutorial")
    instance(syms, "preGameScreenArt", ["tutorialPannel", "closeBtnTut"])
    for n in ("yesBtn", "noBtn"):
        instance(syms, "quitConfirmScreen", [n])

    # cross-promotion pictures
    for n in ("precache_button_background", "precache_playbutton_background", "close_button", "new_ribbon",
              "default_img", "default_banner", "loader_class"):
        if n not in syms:
            fault(f"{n}: not defined")
    for n, (w, h) in (("default_img", (140, 140)), ("default_banner", (903, 192))):
        s = syms.get(n, {})
        if (s.get("w"), s.get("h")) != (w, h):
            fault(f"{n}: {s.get('w')} x {s.get('h')}, expected {w} x {h}")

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
