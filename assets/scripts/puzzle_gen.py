#!/usr/bin/env python3
"""Writes the jigsaw clip `puzzleGameScreen`: art/puzzle/NN-item/*.svg and symbols/puzzle.json.

Frame k is catalogue item k on a soft square board, cut into five pieces: a band of two
and a band of three, either way up, as rows or columns, with round knobs on the longer inner edges. The split
lines are chosen per item so that every piece holds a part of the picture (the cut whose
poorest piece is richest). Every piece is its own SVG (the board and the item clipped to the
piece's outline, with a white rim) and stands in the frame at its solved place; `elem` is
the whole board with the seams drawn faintly, which the game shows at half opacity as the
guide.

The game lays the pieces out in a row at y 570: piece 1 at x 100, each next one half the
previous piece's width plus 100 further right. The gap before a piece is therefore 100 less
half its own width: no piece is wider than 176, so neighbours stay 12 apart.

Run from anywhere: python3 assets/scripts/puzzle_gen.py [--preview out.png] [--check]
Needs rsvg-convert and the Twemoji package (npm ci --prefix assets).
"""

import argparse
import json
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import committed  # noqa: E402
import numbers_items as items  # noqa: E402
from numbers_items import fmt  # noqa: E402

BOARD = 282                 # board side in stage units; small enough for a roomy row
BOARD_X, BOARD_Y = 490, 306  # board centre: above the row, left of the fairy
CORNER = 20                 # rounded outer corners of the board
ITEM_FILL = 0.92            # the item's share of the board side: clear of the round corners
KNOB = 28                   # how far a knob stands out of its edge
KNOB_HEAD = 15              # half width of the knob's round head
KNOB_NECK = 8.5              # half width of its neck
MIN_KNOB_EDGE = 64          # a shorter shared edge stays flat: no room for a knob
MARGIN = 3                  # room around a piece for its rim
ROW_Y, ROW_FIRST_X, ROW_GAP = 570, 100, 100
MIN_ROW_GAP = 12            # free space between neighbours in the row
ROW_RIGHT_LIMIT = 1040      # the fairy stands at x 1200
MAX_PIECE_H = 204           # taller, a piece in the row would reach up into the guide
MIN_ITEM_SHARE = 0.12       # of a piece's area covered by the item: less, and it carries nothing
CUT_TRIES = 1500
KNOB_CHECKS = 60

# A cut is two bands of pieces, one of two pieces and one of three, either way up, as rows
# or as columns. The split lines move per item so that every piece takes a part of the
# picture, not just board.
H_SPLIT = (0.36, 0.64)      # the line between the bands, as a share of the board side
PAIR_SPLIT = (0.36, 0.64)   # the line inside the band of two
TRIO_SPLITS = ((0.22, 0.46), (0.54, 0.78))
MIN_TRIO_W = 0.2
ENOUGH_SHARE = 0.25         # past this, an even cut counts for more than a richer piece

# Items whose outline leaves a corner of the board bare whatever the cut: the board shows
# them turned (degrees clockwise) and a little smaller, so that every piece gets a part.
TURNED = {"shoe": (-40, 0.8)}

# Soft board colours (centre, edge); each item takes the one farthest from its own colours.
BOARDS = [("#FFFFFF", "#FFD9EC"), ("#FFFFFF", "#E6DAFF"), ("#FFFFFF", "#D5F5EA"),
          ("#FFFFFF", "#D6ECFF"), ("#FFFFFF", "#FFF1C9"), ("#FFFFFF", "#FFE1D2")]


def cut_slots(two_on_top, y, pair, trio):
    """Piece rectangles (x0, y0, x1, y1) on the board, by slot name."""
    y = round(y)
    top, bottom = (0, y), (y, BOARD)
    pair_band, trio_band = (top, bottom) if two_on_top else (bottom, top)
    pair_row = "top" if two_on_top else "bottom"
    trio_row = "bottom" if two_on_top else "top"
    p = round(pair)
    a, b = round(trio[0]), round(trio[1])
    return {
        f"{pair_row}-left": (0, pair_band[0], p, pair_band[1]),
        f"{pair_row}-right": (p, pair_band[0], BOARD, pair_band[1]),
        f"{trio_row}-left": (0, trio_band[0], a, trio_band[1]),
        f"{trio_row}-middle": (a, trio_band[0], b, trio_band[1]),
        f"{trio_row}-right": (b, trio_band[0], BOARD, trio_band[1]),
    }


def transposed(slots):
    """The same cut turned on its side: bands become columns."""
    turn = {"top": "left", "bottom": "right", "left": "top", "right": "bottom",
            "middle": "middle"}
    out = {}
    for name, (x0, y0, x1, y1) in slots.items():
        band, place = name.split("-")
        out[f"{turn[band]}-{turn[place]}"] = (y0, x0, y1, x1)
    return out


def shared_edges(slots):
    """Every stretch of board two pieces share: (piece a, piece b, (p, q))."""
    out = []
    for a, r1 in sorted(slots.items()):
        for b, r2 in sorted(slots.items()):
            if r1[2] == r2[0]:       # b right of a
                lo, hi = max(r1[1], r2[1]), min(r1[3], r2[3])
                if hi > lo:
                    out.append((a, b, ((r1[2], lo), (r1[2], hi))))
            if r1[3] == r2[1]:       # b below a
                lo, hi = max(r1[0], r2[0]), min(r1[2], r2[2])
                if hi > lo:
                    out.append((a, b, ((lo, r1[3]), (hi, r1[3]))))
    return out


def knobs_for(slots, rng):
    """Each long shared edge: which piece the knob belongs to, and where along the edge."""
    table = {}
    for a, b, (p, q) in shared_edges(slots):
        if abs(q[0] - p[0]) + abs(q[1] - p[1]) >= MIN_KNOB_EDGE:
            table[(p, q)] = (rng.choice((a, b)), rng.uniform(0.42, 0.58))
    return table


def side_segments(slots, p, q):
    """Split a piece side at the corners of its neighbours, so every part has one neighbour."""
    cuts = {p, q}
    horizontal = p[1] == q[1]
    for other in slots.values():
        for c in ((other[0], other[1]), (other[2], other[1]), (other[0], other[3]),
                  (other[2], other[3])):
            if horizontal and c[1] == p[1] and min(p[0], q[0]) < c[0] < max(p[0], q[0]):
                cuts.add(c)
            if not horizontal and c[0] == p[0] and min(p[1], q[1]) < c[1] < max(p[1], q[1]):
                cuts.add(c)
    key = (lambda c: c[0]) if horizontal else (lambda c: c[1])
    pts = sorted(cuts, key=key, reverse=key(p) > key(q))
    return list(zip(pts, pts[1:]))


def knob_curve(p, q, t, out):
    """Path commands along p->q with a knob at t, standing out (out=1) or in (out=-1).

    Walking a piece clockwise (y down), the piece's outside is on the left of the walk.
    """
    (px, py), (qx, qy) = p, q
    length = abs(qx - px) + abs(qy - py)
    dx, dy = (qx - px) / length, (qy - py) / length
    nx, ny = dy * out, -dx * out

    def at(u, v):
        return f"{fmt(px + dx * u + nx * v)} {fmt(py + dy * u + ny * v)}"

    c, hw, nw, k = t * length, KNOB_HEAD, KNOB_NECK, KNOB
    return [f"L{at(c - nw, 0)}",
            f"C{at(c - nw + 2, 0.25 * k)} {at(c - hw - 1, 0.3 * k)} {at(c - hw, 0.62 * k)}",
            f"C{at(c - hw, 0.86 * k)} {at(c - 0.55 * hw, k)} {at(c, k)}",
            f"C{at(c + 0.55 * hw, k)} {at(c + hw, 0.86 * k)} {at(c + hw, 0.62 * k)}",
            f"C{at(c + hw + 1, 0.3 * k)} {at(c + nw - 2, 0.25 * k)} {at(c + nw, 0)}",
            f"L{at(length, 0)}"]


def board_corner(c):
    return c[0] in (0, BOARD) and c[1] in (0, BOARD)


def piece_path(slots, slot, knobs):
    """The outline of one piece, clockwise, and its bounding box on the board."""
    x0, y0, x1, y1 = slots[slot]
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    bbox = [x0, y0, x1, y1]
    cmds = []
    for i in range(4):
        a, b = corners[i], corners[(i + 1) % 4]
        dx, dy = (b[0] - a[0]), (b[1] - a[1])
        ux, uy = (dx > 0) - (dx < 0), (dy > 0) - (dy < 0)
        start = (a[0] + ux * CORNER, a[1] + uy * CORNER) if board_corner(a) else a
        if i == 0:
            cmds.append(f"M{fmt(start[0])} {fmt(start[1])}")
        for p, q in side_segments(slots, a, b):
            canon = tuple(sorted((p, q)))
            if canon in knobs:
                owner, t = knobs[canon]
                if canon != (p, q):
                    t = 1 - t
                out = 1 if owner == slot else -1
                cmds.extend(knob_curve(p, q, t, out))
                if out == 1:   # a knob out of this piece widens its box on that side
                    if uy == 0:
                        bbox[1 if ux > 0 else 3] += -KNOB if ux > 0 else KNOB
                    else:
                        bbox[2 if uy > 0 else 0] += KNOB if uy > 0 else -KNOB
            else:
                cmds.append(f"L{fmt(q[0])} {fmt(q[1])}")
        if board_corner(b):
            end = (b[0] - ux * CORNER, b[1] - uy * CORNER)
            cmds[-1] = f"L{fmt(end[0])} {fmt(end[1])}"
            nxt = corners[(i + 2) % 4]
            vx, vy = (nxt[0] > b[0]) - (nxt[0] < b[0]), (nxt[1] > b[1]) - (nxt[1] < b[1])
            cmds.append(f"A{CORNER} {CORNER} 0 0 1 {fmt(b[0] + vx * CORNER)} "
                        f"{fmt(b[1] + vy * CORNER)}")
    cmds.append("Z")
    return " ".join(cmds), bbox


class Coverage:
    """How much of a piece of the board the item covers: a summed-area table of its pixels
    as the board shows them (two board units a cell) for the piece's rectangle, with the
    round heads of its own knobs added and those of its neighbours' knobs taken out."""

    CELL = 2

    def __init__(self, item):
        n = BOARD // self.CELL
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n}" height="{n}" '
               f'viewBox="0 0 {BOARD} {BOARD}">{item_markup(item)}</svg>')
        w, h, rgba = items.rasterise_svg_text(with_twemoji(svg), n, n)
        self.n = n
        self.mask = [[rgba[(y * w + x) * 4 + 3] > 128 for x in range(n)] for y in range(n)]
        table = [[0] * (n + 1) for _ in range(n + 1)]
        for y in range(n):
            run = 0
            for x in range(n):
                run += self.mask[y][x]
                table[y + 1][x + 1] = table[y][x + 1] + run
        self.table = table

    def rect(self, rect):
        """(item cells, cells) in a rectangle of board units."""
        x0, y0, x1, y1 = (min(self.n, max(0, round(v / self.CELL))) for v in rect)
        t = self.table
        return t[y1][x1] - t[y0][x1] - t[y1][x0] + t[y0][x0], (x1 - x0) * (y1 - y0)

    def disc(self, cx, cy, r):
        """(item cells, cells) in a disc of board units."""
        c, cells, hits = self.CELL, 0, 0
        for y in range(max(0, int((cy - r) / c)), min(self.n, int((cy + r) / c) + 1)):
            for x in range(max(0, int((cx - r) / c)), min(self.n, int((cx + r) / c) + 1)):
                if ((x + 0.5) * c - cx) ** 2 + ((y + 0.5) * c - cy) ** 2 <= r * r:
                    cells += 1
                    hits += self.mask[y][x]
        return hits, cells

    def share(self, slots, slot, knobs=None):
        hits, cells = self.rect(slots[slot])
        for ((px, py), (qx, qy)), (owner, t) in (knobs or {}).items():
            a, b = [name for name, r in slots.items() if touches(r, (px, py), (qx, qy))]
            if slot not in (a, b):
                continue
            other = b if owner == a else a
            ox, oy = centre(slots[other])
            ex, ey = px + (qx - px) * t, py + (qy - py) * t
            # the head stands about 0.7 of the knob's reach out of the owner's side
            nx, ny = (1 if ox > ex else -1, 0) if px == qx else (0, 1 if oy > ey else -1)
            h, c = self.disc(ex + nx * 0.7 * KNOB, ey + ny * 0.7 * KNOB, KNOB_HEAD)
            sign = 1 if owner == slot else -1
            hits, cells = hits + sign * h, cells + sign * c
        return hits / max(1, cells)


def centre(rect):
    return (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2


def touches(rect, p, q):
    """Whether the edge p-q lies on the border of the rectangle."""
    x0, y0, x1, y1 = rect
    if p[0] == q[0]:
        return p[0] in (x0, x1) and y0 <= min(p[1], q[1]) and max(p[1], q[1]) <= y1
    return p[1] in (y0, y1) and x0 <= min(p[0], q[0]) and max(p[0], q[0]) <= x1


def piece_boxes(slots, knobs):
    """Each piece's box on the board, as piece_path finds it: its rectangle, widened on
    every side that sends a knob out."""
    boxes = {}
    for slot, (x0, y0, x1, y1) in slots.items():
        box = [x0, y0, x1, y1]
        for (p, q), (owner, _) in knobs.items():
            if owner != slot:
                continue
            if p[0] == q[0]:
                box[0 if p[0] == x0 else 2] += -KNOB if p[0] == x0 else KNOB
            else:
                box[1 if p[1] == y0 else 3] += -KNOB if p[1] == y0 else KNOB
        boxes[slot] = tuple(box)
    return boxes


def cut_fits(boxes):
    for x0, y0, x1, y1 in boxes.values():
        w, h = x1 - x0 + 2 * MARGIN, y1 - y0 + 2 * MARGIN
        if ROW_GAP - w / 2 < MIN_ROW_GAP or h > MAX_PIECE_H:
            return False
    return True


def choose_cut(number, coverage):
    """The cut whose poorest piece holds the most picture, among seeded tries that fit the
    row; a near-even cut wins a close call, and once every piece holds enough, so pieces
    stay alike in size."""
    rng = random.Random(7919 * number)
    tries = []
    for _ in range(CUT_TRIES):
        two_on_top = rng.random() < 0.5
        columns = rng.random() < 0.5
        y = rng.uniform(*H_SPLIT) * BOARD
        pair = rng.uniform(*PAIR_SPLIT) * BOARD
        a = rng.uniform(*TRIO_SPLITS[0]) * BOARD
        b = rng.uniform(*TRIO_SPLITS[1]) * BOARD
        if b - a < MIN_TRIO_W * BOARD:
            continue
        slots = cut_slots(two_on_top, y, pair, (a, b))
        if columns:
            slots = transposed(slots)
        knobs = knobs_for(slots, rng)
        if not cut_fits(piece_boxes(slots, knobs)):
            continue
        poorest = min(coverage.share(slots, s) for s in slots)
        unevenness = (abs(y - BOARD / 2) + abs(pair - BOARD / 2) + abs(a - BOARD / 3)
                      + abs(b - 2 * BOARD / 3)) / BOARD
        tries.append((min(poorest, ENOUGH_SHARE) - 0.05 * unevenness, unevenness, slots, knobs))
    # the knobs move picture between neighbours: weigh them in for the likeliest cuts only
    best = None
    for _, unevenness, slots, knobs in sorted(tries, key=lambda t: -t[0])[:KNOB_CHECKS]:
        poorest = min(coverage.share(slots, s, knobs) for s in slots)
        score = min(poorest, ENOUGH_SHARE) - 0.05 * unevenness
        if best is None or score > best[0]:
            best = (score, poorest, slots, knobs)
    if best is None or best[1] < MIN_ITEM_SHARE:
        raise SystemExit(f"frame {number}: no cut gives every piece a part of the picture")
    return best[2], best[3]


def mean_colour(source):
    w, h, rgba = items.rasterise(source, 48, 48)
    tot = [0.0, 0.0, 0.0]
    n = 0
    for i in range(0, len(rgba), 4):
        a = rgba[i + 3]
        if a > 128:
            for c in range(3):
                tot[c] += rgba[i + c]
            n += 1
    return [v / max(n, 1) for v in tot]


def pick_board(source):
    mean = mean_colour(source)

    def dist(pair):
        edge = pair[1]
        rgb = [int(edge[i:i + 2], 16) for i in (1, 3, 5)]
        return sum((a - b) ** 2 for a, b in zip(rgb, mean))

    return max(BOARDS, key=dist)


def item_markup(item):
    """The item on the board, in board units: centred, or turned where TURNED says."""
    box, inner = items.read_svg(item["source"])
    turn, fill = TURNED.get(item["name"], (0, ITEM_FILL))
    side = BOARD * fill
    off = (BOARD - side) / 2
    art = (f'<svg x="{fmt(off)}" y="{fmt(off)}" width="{fmt(side)}" height="{fmt(side)}" '
           f'viewBox="{" ".join(fmt(v) for v in box)}">{inner}</svg>')
    if turn:
        art = f'<g transform="rotate({turn} {BOARD / 2} {BOARD / 2})">{art}</g>'
    return art


def board_markup(item):
    """The board's fill and the item on it, in board units."""
    return (f'<rect width="{BOARD}" height="{BOARD}" fill="url(#glimmerBoard)"/>'
            + item_markup(item))


def credit(item):
    src = item["source"]
    if src.startswith("twemoji:"):
        return (f"<!-- Picture: Twemoji {src.split(':', 1)[1]}, by Twitter, Inc and other "
                f"contributors, CC-BY 4.0; placed on a board and cut into pieces. -->")
    return f"<!-- Picture: {src}, placed on a board and cut into pieces. -->"


def gradient(colours):
    centre, edge = colours
    return (f'<radialGradient id="glimmerBoard" cx="{BOARD / 2}" cy="{BOARD * 0.4}" '
            f'r="{BOARD * 0.75}" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="{centre}"/><stop offset="1" stop-color="{edge}"/>'
            f'</radialGradient>')


def rim(d, soft=True):
    out = []
    if soft:
        out.append(f'<path d="{d}" fill="none" stroke="#5B3F8C" stroke-opacity="0.35" '
                   f'stroke-width="4.5" stroke-linejoin="round"/>')
    out.append(f'<path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="2.5" '
               f'stroke-linejoin="round"/>')
    return "".join(out)


def svg_doc(box, body, head):
    x, y, w, h = box
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{fmt(w)}" height="{fmt(h)}" viewBox="{fmt(x)} {fmt(y)} {fmt(w)} {fmt(h)}">\n'
            f'{head}\n{body}\n</svg>\n')


def build_item(number, item):
    slots, knobs = choose_cut(number, Coverage(item))
    colours = pick_board(item["source"])
    board = board_markup(item)
    folder = f"art/puzzle/{number:02d}-{items.slug(item)}"
    files, pieces = {}, {}
    paths = {}
    for slot in slots:
        d, (bx0, by0, bx1, by1) = piece_path(slots, slot, knobs)
        paths[slot] = d
        box = (bx0 - MARGIN, by0 - MARGIN, bx1 - bx0 + 2 * MARGIN, by1 - by0 + 2 * MARGIN)
        body = (f'<defs><clipPath id="glimmerPiece"><path d="{d}"/></clipPath>'
                f'{gradient(colours)}</defs>\n'
                f'<g clip-path="url(#glimmerPiece)">{board}</g>\n{rim(d)}')
        files[f"{folder}/{slot}.svg"] = svg_doc(box, body, credit(item))
        pieces[slot] = {"src": f"{folder}/{slot}.svg", "w": box[2], "h": box[3],
                        "x": BOARD_X - BOARD / 2 + box[0] + box[2] / 2,
                        "y": BOARD_Y - BOARD / 2 + box[1] + box[3] / 2}
    outline = (f"M{CORNER} 0H{BOARD - CORNER}A{CORNER} {CORNER} 0 0 1 {BOARD} {CORNER}"
               f"V{BOARD - CORNER}A{CORNER} {CORNER} 0 0 1 {BOARD - CORNER} {BOARD}"
               f"H{CORNER}A{CORNER} {CORNER} 0 0 1 0 {BOARD - CORNER}V{CORNER}"
               f"A{CORNER} {CORNER} 0 0 1 {CORNER} 0Z")
    seams = "".join(f'<path d="{paths[s]}" fill="none" stroke="#FFFFFF" stroke-width="2" '
                    f'stroke-opacity="0.9" stroke-linejoin="round"/>' for s in slots)
    whole_box = (-MARGIN, -MARGIN, BOARD + 2 * MARGIN, BOARD + 2 * MARGIN)
    body = (f'<defs><clipPath id="glimmerBoardClip"><path d="{outline}"/></clipPath>'
            f'{gradient(colours)}</defs>\n'
            f'<g clip-path="url(#glimmerBoardClip)">{board}</g>\n{seams}\n{rim(outline)}')
    files[f"{folder}/whole.svg"] = svg_doc(whole_box, body, credit(item))
    whole = {"src": f"{folder}/whole.svg", "w": whole_box[2], "h": whole_box[3],
             "x": BOARD_X, "y": BOARD_Y}
    return files, pieces, whole


def piece_order(number, pieces):
    """Row order: shuffled, never the order of the board, checked against the row."""
    rng = random.Random(104729 * number)
    solved = sorted(pieces)
    for _ in range(200):
        order = list(solved)
        rng.shuffle(order)
        if order != solved and row_fits([pieces[s] for s in order]):
            return order
    raise SystemExit(f"frame {number}: no row order fits the stage")


def row_layout(pieces):
    xs = [ROW_FIRST_X]
    for prev in pieces[:-1]:
        xs.append(xs[-1] + prev["w"] / 2 + ROW_GAP)
    return xs


def row_fits(pieces):
    xs = row_layout(pieces)
    gaps = [xs[i + 1] - pieces[i + 1]["w"] / 2 - (xs[i] + pieces[i]["w"] / 2)
            for i in range(len(pieces) - 1)]
    return (all(g >= MIN_ROW_GAP for g in gaps)
            and xs[0] - pieces[0]["w"] / 2 >= 10
            and xs[-1] + pieces[-1]["w"] / 2 <= ROW_RIGHT_LIMIT
            and all(ROW_Y + p["h"] / 2 <= 800 for p in pieces))


def build(catalogue):
    frames, all_files, layout = [], {}, {}
    for number, item in sorted(catalogue.items()):
        files, pieces, whole = build_item(number, item)
        all_files.update(files)
        order = piece_order(number, pieces)
        layout[number] = (order, pieces, whole)
        children = [{"name": "elem", "picture": whole["src"], "w": whole["w"], "h": whole["h"],
                     "x": whole["x"], "y": whole["y"]}]
        for k, slot in enumerate(order, 1):
            p = pieces[slot]
            children.append({"name": f"piece{k}", "mouseChildren": False,
                             "x": round(p["x"], 2), "y": round(p["y"], 2),
                             "group": [{"name": "art", "picture": p["src"],
                                        "w": p["w"], "h": p["h"]}]})
        frames.append({"label": items.slug(item), "children": children})
    return {"symbols": {"puzzleGameScreen": {"frames": frames}}}, all_files, layout


def with_twemoji(svg):
    """A piece's SVG with the Twemoji art put in where the baker puts it, for rsvg-convert."""
    def art(m):
        text = items.source_path("twemoji:" + m.group(1)).read_text(encoding="utf-8")
        return re.search(r"<svg\b[^>]*>(.*)</svg>", text, flags=re.S).group(1)
    return re.sub(r'<g data-twemoji="([0-9a-f-]+)"/>', art, svg)


def preview(catalogue, layout, out_path):
    """Contact sheet: each frame as the game starts it, with two pieces also shown at home."""
    cols, cw, ch = 3, 1280 * 0.5, 820 * 0.5
    rows = (len(catalogue) + cols - 1) // cols
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * cw}" height="{rows * ch}">'
             f'<rect width="100%" height="100%" fill="#EDE4FA"/>']
    with tempfile.TemporaryDirectory() as tmp:
        for idx, (number, item) in enumerate(sorted(catalogue.items())):
            order, pieces, whole = layout[number]
            ox, oy = (idx % cols) * cw, (idx // cols) * ch
            parts.append(f'<g transform="translate({ox} {oy}) scale(0.5)">'
                         f'<rect x="4" y="4" width="1272" height="812" fill="#FBF7FF" '
                         f'stroke="#C9B6EA" stroke-width="4"/>')
            for i, src in enumerate([whole["src"]] + [pieces[s]["src"] for s in order]):
                png = Path(tmp) / f"{number}-{i}.png"
                drawn = Path(tmp) / f"{number}-{i}.svg"
                drawn.write_text(with_twemoji((items.ASSETS / src).read_text(encoding="utf-8")),
                                 encoding="utf-8")
                subprocess.run(["rsvg-convert", str(drawn), "-o", str(png)], check=True)
            xs = row_layout([pieces[s] for s in order])
            parts.append(f'<image x="{whole["x"] - whole["w"] / 2}" y="{whole["y"] - whole["h"] / 2}" '
                         f'width="{whole["w"]}" height="{whole["h"]}" opacity="0.5" '
                         f'href="{tmp}/{number}-0.png"/>')
            for i, slot in enumerate(order):
                p = pieces[slot]
                parts.append(f'<image x="{xs[i] - p["w"] / 2}" y="{ROW_Y - p["h"] / 2}" '
                             f'width="{p["w"]}" height="{p["h"]}" href="{tmp}/{number}-{i + 1}.png"/>'
                             f'<text x="{xs[i]}" y="{ROW_Y + 125}" font-size="28" '
                             f'text-anchor="middle" font-family="Andika">{i + 1}</text>')
            # the first two pieces also drawn at home, to show they fit the guide
            for i, slot in enumerate(order[:2]):
                p = pieces[slot]
                parts.append(f'<image x="{p["x"] - p["w"] / 2}" y="{p["y"] - p["h"] / 2}" '
                             f'width="{p["w"]}" height="{p["h"]}" href="{tmp}/{number}-{i + 1}.png"/>')
            parts.append(f'<text x="20" y="50" font-size="36" font-family="Andika">'
                         f'{number} {item["name"]}</text></g>')
        parts.append("</svg>")
        sheet = Path(tmp) / "sheet.svg"
        sheet.write_text("".join(parts), encoding="utf-8")
        subprocess.run(["rsvg-convert", str(sheet), "-o", str(out_path)], check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--preview", help="also write a contact sheet PNG here")
    ap.add_argument("--check", action="store_true", help="write nothing; fail if the committed files are stale")
    args = ap.parse_args()
    catalogue = items.load_catalogue()
    table, files, layout = build(catalogue)
    made = dict(files)
    made["symbols/puzzle.json"] = json.dumps(table, indent=1) + "\n"
    # pieces of an item that left the catalogue would linger
    owned = ["art/puzzle/*/*"]
    if args.check:
        raise SystemExit(committed.check("puzzle pieces", made, owned))
    changed = committed.write(made)
    for old in committed.stale(made, owned):
        path = items.ASSETS / old.split(" ")[0]
        path.unlink()
        if not any(path.parent.iterdir()):
            path.parent.rmdir()
    print(f"puzzle: {len(files)} pictures, {changed} files changed")
    if args.preview:
        preview(catalogue, layout, args.preview)


if __name__ == "__main__":
    main()
