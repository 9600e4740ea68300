#!/usr/bin/env python3
"""Writes symbols/catalogue.json, the seven forms of the thirty catalogue items, from catalogue.json,
with the "catalogue" table of each item's spoken name and praise that the games read.

Run from anywhere: python3 assets/scripts/catalogue_symbols.py [--check]. The output is committed;
--check writes nothing and fails if it is not what catalogue.json makes.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import committed  # noqa: E402

ASSETS = committed.ASSETS

# Stage units. Columns of the picture games are 231 apart, rows 226: a 200 card leaves a gap.
CARD = 200          # shapesElem card (elemBg)
ELEM = 150          # item picture on it, and its shadow
MEMORY_W = 152   # memory cards, 160 x 214 art: columns 171 apart, rows 250
MEMORY_ELEM = 124
LETTERS_CARD = 214  # letters game: three pictures 290 apart, the letter above them
LETTERS_ELEM = 172
SHADOW = "#6B5B95"

CARD_BG = "art/cards/card.svg"
CARD_SELECTED = "art/cards/card-selected.svg"
MEMORY_FACE = "art/cards/memory-face.svg"
MEMORY_BACK = "art/cards/memory-back.svg"

# A finger picks a picture up anywhere inside its outline: the invisible `hit` child of every
# picture is baked solid, its holes and bays filled (a ring's middle, a shoe's arch).

# Item numbers of the letters game words, in picture order (lettersElem1 … lettersElem21).
LETTERS_ITEMS = list(range(1, 21)) + [24]


def pic(src, size, **opts):
    ref = {"src": src, "w": size, "h": size}
    ref.update(opts)
    return ref


def difference_children(item):
    """The odd-one-out picture: a hue turn by default, or what the item's override asks for."""
    diff = item.get("difference", {"hue": 150})
    src = diff.get("source", item["source"])
    opts = {"hue": diff["hue"]} if diff.get("hue") else {}
    children = [{"name": "elem", "picture": pic(src, ELEM, **opts)}]
    for extra in diff.get("add", []):
        # a sticker on the picture, in the item's own 36-unit grid measured from its centre
        k = ELEM / 36.0
        children.append({"name": extra.get("name", "extra"),
                         "picture": pic(extra["source"], round(extra["size"] * k, 2)),
                         "x": round(extra["x"] * k, 2), "y": round(extra["y"] * k, 2)})
    children.append({"name": "hit", "picture": pic(src, ELEM, solid=True, **opts), "alpha": 0})
    return children


def main():
    catalogue = json.loads((ASSETS / "catalogue.json").read_text())
    items = {int(n): v for n, v in catalogue.items()}
    assert sorted(items) == list(range(1, 31)), "catalogue.json must hold items 1 to 30"
    symbols = {}
    for n in range(1, 31):
        item = items[n]
        src = item["source"]

        def elem_frame(card, label):
            return {"label": label, "children": [
                {"name": "elemBg", "picture": pic(card, CARD)},
                {"name": "elem", "picture": pic(src, ELEM)},
                {"name": "hit", "picture": pic(src, ELEM, solid=True), "alpha": 0}]}

        symbols[f"shapesElem{n}"] = {"mouseChildren": False, "frames": [
            elem_frame(CARD_BG, "normal"), elem_frame(CARD_SELECTED, "selected")]}
        silhouette = pic(src, ELEM, tint=SHADOW)
        symbols[f"shapesShadow{n}"] = {"mouseChildren": False, "children": [
            {"name": "shadow", "picture": silhouette},
            {"name": "hit", "picture": pic(src, ELEM, tint=SHADOW, solid=True), "alpha": 0}]}
        symbols[f"differenceElem{n}"] = {"mouseChildren": False, "children": difference_children(item)}
        symbols[f"memoryCard{n}"] = {"mouseChildren": False, "frames": [
            {"label": "up", "children": [
                {"name": "card", "picture": {"src": MEMORY_FACE, "w": MEMORY_W}},
                {"name": "elem", "picture": pic(src, MEMORY_ELEM)}]},
            {"label": "down", "children": [
                {"name": "back", "picture": {"src": MEMORY_BACK, "w": MEMORY_W}}]}]}
    for k, n in enumerate(LETTERS_ITEMS, start=1):
        src = items[n]["source"]
        symbols[f"lettersElem{k}"] = {"mouseChildren": False, "children": [
            {"name": "elemBg", "picture": pic(CARD_BG, LETTERS_CARD)},
            {"name": "elem", "picture": pic(src, LETTERS_ELEM)},
            {"name": "hit", "picture": pic(src, LETTERS_ELEM, solid=True), "alpha": 0}]}
    table = {str(n): {"sound": items[n]["sound"], "praise": items[n]["praise"]} for n in range(1, 31)}
    made = {"symbols/catalogue.json": json.dumps({"symbols": symbols, "tables": {"catalogue": table}}, indent=1) + "\n"}
    if "--check" in sys.argv[1:]:
        raise SystemExit(committed.check("catalogue symbols", made))
    committed.write(made)
    print(f"symbols/catalogue.json: {len(symbols)} symbols")


if __name__ == "__main__":
    main()
