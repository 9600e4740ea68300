#!/usr/bin/env python3
"""Writes the dot-to-dot clip `numbersScreen` and its dot symbols into symbols/numbers.json.

Frame k is catalogue item k. The dots sit on the outer outline of the item's silhouette,
found from the same pixels the baker draws: rasterise, close small gaps, keep the largest
blob, trace its outer contour and pick the corners that matter most (a Douglas-Peucker
style greedy insertion) until the polygon follows the outline closely enough. Items whose
automatic outline reads badly get a hand-placed dot list instead (DOTS_BY_HAND).

Run from anywhere: python3 assets/scripts/numbers_gen.py [--preview out.png]
Needs rsvg-convert (librsvg2-bin) and the Twemoji package (npm ci --prefix assets).
"""

import argparse
import json
import math
import subprocess
import sys
import tempfile
from collections import deque
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import committed  # noqa: E402
import numbers_items as items  # noqa: E402

# Where the picture stands on the stage: left of the fairy, below the caption.
PIC_X, PIC_Y = 500, 452
PIC_SIZE = 460

MIN_DOTS, MAX_DOTS = 7, 14   # spoken numbers exist for 1..14
MIN_GAP = 74                 # centre distance between any two dots: keeps taps apart
OUTLINE_TOL = 0.035          # of PIC_SIZE: how far the outline may stray from the lines
CLOSE_GAPS = 6               # px: bridges small gaps between parts of one picture

DOT_R = 29                   # visible dot radius
HIT_R = 37                   # a larger, invisible disc is easier for small fingers
LINE_COLOUR = "#00CC99"      # the game's connecting lines: a connected dot matches them

# Hand-placed dots by item name, in the item's own 36 x 36 units, in tapping order.
# The traced outline of these reads badly: thin legs, a thin hooked handle, a sprayer
# on a tube, a drop floating over its puddle, lower wings the lines would cut across.
DOTS_BY_HAND = {
    "pony": [(3.8, 4.3), (10.5, 5.5), (20, 11.6), (31.8, 4.0), (33.6, 15.5), (30.4, 27.8),
             (23.3, 35.3), (20, 22.5), (15.6, 29.8), (8.6, 26.4), (10.5, 17.5), (6.5, 11.2),
             (0.6, 12.3)],
    "umbrella": [(19.3, 2.2), (27.5, 5.8), (35.6, 18.5), (28, 17.5), (20.8, 19.6), (20.3, 31.5),
                 (15.5, 35.6), (9.4, 28.3), (11, 17.5), (3.3, 18.5), (9, 5.8)],
    "perfume bottle": [(18, 5), (21.5, 10.5), (30.5, 4.4), (33, 15), (26.5, 15.2), (29.6, 24),
                       (26.5, 33.5), (18, 35.2), (9.5, 33.5), (6.6, 24), (9.5, 15.2), (15, 11.8)],
    "butterfly": [(21.5, 10.4), (35.9, 3.4), (33.1, 17.6), (26.2, 20.6), (32.8, 26.4),
                  (30.0, 32.8), (24, 34), (19.2, 27.5), (11.3, 34.0), (4.8, 31.5), (3.0, 25.5),
                  (9.8, 20.6), (2.4, 16.7), (2.1, 2.0)],
    "puddle": [(18.3, 2.8), (23.0, 12.3), (28, 20.5), (34.6, 24.5), (31.5, 30.5), (22, 32.6),
               (8, 32.6), (2, 28.5), (8, 22.3), (13.8, 12.3)],
}


# --- silhouette and contour -------------------------------------------------------------

def alpha_mask(rgba, w, h, threshold=96):
    return bytearray(1 if rgba[i * 4 + 3] >= threshold else 0 for i in range(w * h))


def distance_to(mask, w, h, value):
    """Chamfer (3-4) distance of every pixel to the nearest pixel equal to value, in px."""
    big = 1 << 28
    d = [0 if m == value else big for m in mask]
    for y in range(h):
        row = y * w
        for x in range(w):
            i = row + x
            v = d[i]
            if v == 0:
                continue
            if x > 0:
                v = min(v, d[i - 1] + 3)
            if y > 0:
                v = min(v, d[i - w] + 3)
                if x > 0:
                    v = min(v, d[i - w - 1] + 4)
                if x < w - 1:
                    v = min(v, d[i - w + 1] + 4)
            d[i] = v
    for y in range(h - 1, -1, -1):
        row = y * w
        for x in range(w - 1, -1, -1):
            i = row + x
            v = d[i]
            if v == 0:
                continue
            if x < w - 1:
                v = min(v, d[i + 1] + 3)
            if y < h - 1:
                v = min(v, d[i + w] + 3)
                if x < w - 1:
                    v = min(v, d[i + w + 1] + 4)
                if x > 0:
                    v = min(v, d[i + w - 1] + 4)
            d[i] = v
    return [v / 3.0 for v in d]


def close_gaps(mask, w, h, r):
    if r <= 0:
        return mask
    grown = bytearray(1 if v <= r else 0 for v in distance_to(mask, w, h, 1))
    back = distance_to(grown, w, h, 0)
    return bytearray(1 if v > r else 0 for v in back)


def largest_blob(mask, w, h):
    """The biggest 8-connected blob, with its holes filled."""
    seen = bytearray(w * h)
    best = []
    for start in range(w * h):
        if not mask[start] or seen[start]:
            continue
        blob, queue = [], deque([start])
        seen[start] = 1
        while queue:
            i = queue.popleft()
            blob.append(i)
            x, y = i % w, i // w
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < w and 0 <= ny < h:
                        j = ny * w + nx
                        if mask[j] and not seen[j]:
                            seen[j] = 1
                            queue.append(j)
        if len(blob) > len(best):
            best = blob
    out = bytearray(w * h)
    for i in best:
        out[i] = 1
    # holes: whatever the outside cannot reach through 4-connected background
    outside = bytearray(w * h)
    queue = deque(i for i in range(w * h)
                  if (i % w in (0, w - 1) or i // w in (0, h - 1)) and not out[i])
    for i in queue:
        outside[i] = 1
    while queue:
        i = queue.popleft()
        x, y = i % w, i // w
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if 0 <= nx < w and 0 <= ny < h:
                j = ny * w + nx
                if not out[j] and not outside[j]:
                    outside[j] = 1
                    queue.append(j)
    return bytearray(0 if outside[i] else 1 for i in range(w * h))


def trace_outline(mask, w, h):
    """Outer boundary pixels in order (Moore neighbour tracing).

    The walk is deterministic, so it has closed once a (pixel, backtrack) state repeats.
    """
    start = next(i for i in range(w * h) if mask[i])
    cx, cy = start % w, start // w
    ring = [(-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1)]
    index = {d: k for k, d in enumerate(ring)}

    def inside(x, y):
        return 0 <= x < w and 0 <= y < h and mask[y * w + x]

    back = 0                      # the raster scan came from the west: background
    seen, out = set(), []
    while (cx, cy, back) not in seen:
        seen.add((cx, cy, back))
        if not out or out[-1] != (cx, cy):
            out.append((cx, cy))
        for k in range(1, 9):
            d = (back + k) % 8
            nx, ny = cx + ring[d][0], cy + ring[d][1]
            if inside(nx, ny):
                px, py = cx + ring[(d - 1) % 8][0], cy + ring[(d - 1) % 8][1]
                cx, cy = nx, ny
                back = index[(px - cx, py - cy)]
                break
        else:
            break                  # a lone pixel
    # the closing lap can revisit the first pixels: cut at the first return to the start
    if out[0] in out[1:]:
        out = out[:out.index(out[0], 1)]
    return out


def seg_dist(p, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / L))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(p[0] - qx, p[1] - qy)


def pick_dots(contour, tol, min_gap, kmin, kmax):
    """Greedy insertion of the contour point farthest from the polygon so far.

    A point is skipped when it would sit too near another dot or make two lines cross.
    """
    n = len(contour)
    top = min(range(n), key=lambda i: (contour[i][1], contour[i][0]))
    far = max(range(n), key=lambda i: math.dist(contour[i], contour[top]))
    chosen = sorted({top, far})
    while len(chosen) < kmax:
        candidates = []
        for s in range(len(chosen)):
            a, b = chosen[s], chosen[(s + 1) % len(chosen)]
            for step in range(1, (b - a) % n):
                i = (a + step) % n
                candidates.append((seg_dist(contour[i], contour[a], contour[b]), i))
        candidates.sort(reverse=True)
        pick = None
        for d, i in candidates:
            if d < tol and len(chosen) >= kmin:
                break
            p = contour[i]
            if any(math.dist(p, contour[c]) < min_gap for c in chosen):
                continue
            trial = sorted(chosen + [i])
            if len(trial) >= 4 and crossings([contour[c] for c in trial]):
                continue
            pick = i
            break
        if pick is None:
            break
        chosen = sorted(chosen + [pick])
    return [contour[i] for i in chosen]


def start_at_top(points):
    """Dot 1 is the one nearest the top middle; numbering runs clockwise from there."""
    cx = sum(p[0] for p in points) / len(points)
    ymin = min(p[1] for p in points)
    first = min(range(len(points)),
                key=lambda i: (points[i][1] - ymin) + 0.5 * abs(points[i][0] - cx))
    return points[first:] + points[:first]


def polygon_area(points):
    s = 0.0
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        s += x1 * y2 - x2 * y1
    return s / 2


def auto_dots(source, size):
    """Dots and contour in picture units; traced at half size, which is precise enough."""
    px = size // 2
    k = size / px
    w, h, rgba = items.rasterise(source, px, px)
    mask = largest_blob(close_gaps(alpha_mask(rgba, w, h), w, h, CLOSE_GAPS / k), w, h)
    contour = trace_outline(mask, w, h)
    if polygon_area(contour) < 0:   # y points down: positive area is clockwise
        contour.reverse()
    contour = [((x + 0.5) * k, (y + 0.5) * k) for x, y in contour]
    pts = pick_dots(contour, OUTLINE_TOL * size, MIN_GAP, MIN_DOTS, MAX_DOTS)
    return start_at_top(pts), contour


def dots_for(number, item):
    """Dot centres in stage units for one frame, and the traced contour (for previews)."""
    box, _ = items.read_svg(item["source"])
    if item["name"] in DOTS_BY_HAND:
        s = PIC_SIZE / box[2]
        pts = [((x - box[0]) * s, (y - box[1]) * s) for x, y in DOTS_BY_HAND[item["name"]]]
        contour = []
    else:
        pts, contour = auto_dots(item["source"], PIC_SIZE)
    off_x, off_y = PIC_X - PIC_SIZE / 2, PIC_Y - PIC_SIZE / 2
    return ([(x + off_x, y + off_y) for x, y in pts],
            [(x + off_x, y + off_y) for x, y in contour])


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    return (orient(a, b, c) * orient(a, b, d) < 0) and (orient(c, d, a) * orient(c, d, b) < 0)


def crossings(dots):
    """Pairs of outline lines that cross: a child would see a knot, not a picture."""
    n = len(dots)
    lines = [(dots[i], dots[(i + 1) % n]) for i in range(n)]
    return [(i + 1, j + 1) for i in range(n) for j in range(i + 2, n)
            if not (i == 0 and j == n - 1) and segments_cross(*lines[i], *lines[j])]


def check_dots(number, dots):
    problems = []
    for i, j in crossings(dots):
        problems.append(f"line from dot {i} crosses line from dot {j}")
    if not 6 <= len(dots) <= MAX_DOTS:
        problems.append(f"{len(dots)} dots")
    for i, a in enumerate(dots):
        for b in dots[i + 1:]:
            if math.dist(a, b) < MIN_GAP - 1:
                problems.append(f"dots {a} and {b} too close")
        if not (HIT_R <= a[0] <= 1280 - HIT_R and HIT_R <= a[1] <= 820 - HIT_R):
            problems.append(f"dot {a} off the stage")
    if problems:
        raise SystemExit(f"frame {number}: " + "; ".join(problems))


# --- symbols ----------------------------------------------------------------------------

def circle(d, **style):
    return {"w": d, "h": d, "radius": d / 2, **style}


def dot_symbol(n, connected):
    ring = "#FF4FA3" if n == 1 else "#8E5BD6"   # dot 1 stands out as the start
    if connected:
        disc = circle(2 * DOT_R, fill=LINE_COLOUR, line=5, lineColor="#FFFFFF")
        label = {"string": str(n), "font": "letters", "size": 34, "color": "#FFFFFF",
                 "align": "center", "width": 2 * DOT_R, "outline": 2, "outlineColor": "#00996F"}
    else:
        disc = circle(2 * DOT_R, fill="#FFFFFF", line=6, lineColor=ring)
        label = {"string": str(n), "font": "letters", "size": 34, "color": "#3B2466",
                 "align": "center", "width": 2 * DOT_R}
    return {"children": [
        {"name": "hit", "rect": circle(2 * HIT_R, fill="#FFFFFF"), "alpha": 0},
        {"name": "anim", "symbol": "numberDotHint"},
        {"name": "shadow", "rect": circle(2 * DOT_R + 4, fill="#2B1A4A", fillAlpha=0.22), "y": 3},
        {"name": "disc", "rect": disc},
        {"name": "label", "text": label, "y": -1},
    ]}


def hint_symbol():
    """Two soft golden pulses, then still: played once from frame 2, invisible on frame 1."""
    frames = [{"children": []}]
    pulse = 18
    for f in range(2 * pulse):
        t = (f % pulse) / (pulse - 1)
        ease = 1 - (1 - t) ** 2
        d = round(2 * DOT_R + ease * 56)
        frames.append({"children": [
            {"rect": circle(d, fill="#FFE066", fillAlpha=0.35, line=6, lineColor="#FFC21A"),
             "alpha": round(1 - t, 3)},
        ]})
    frames.append({"children": [], "stop": True})
    return {"mouseChildren": False, "frames": frames}


def build(catalogue):
    symbols = {"numberDotHint": hint_symbol()}
    for n in range(1, MAX_DOTS + 1):
        symbols[f"numberDot{n}"] = {"mouseChildren": False,
                                    "frames": [dot_symbol(n, False), dot_symbol(n, True)]}
    frames, all_dots = [], {}
    for number, item in sorted(catalogue.items()):
        dots, contour = dots_for(number, item)
        check_dots(number, dots)
        all_dots[number] = (dots, contour)
        children = [{"name": "elem", "picture": item["source"], "w": PIC_SIZE, "h": PIC_SIZE,
                     "x": PIC_X, "y": PIC_Y}]
        for k, (x, y) in enumerate(dots, 1):
            children.append({"name": f"number{k}", "symbol": f"numberDot{k}",
                             "x": round(x), "y": round(y)})
        frames.append({"label": items.slug(item), "children": children})
    symbols["numbersScreen"] = {"frames": frames}
    return {"symbols": symbols}, all_dots


# --- preview ----------------------------------------------------------------------------

def preview(catalogue, all_dots, out_path):
    """A contact sheet: each frame's picture faint, its outline, lines and numbered dots."""
    cell, cols = 300, 6
    rows = math.ceil(len(catalogue) / cols)
    s = cell / PIC_SIZE * 0.82
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * cell}" '
             f'height="{rows * cell}"><rect width="100%" height="100%" fill="#F6F0FF"/>']
    for idx, (number, item) in enumerate(sorted(catalogue.items())):
        dots, contour = all_dots[number]
        ox, oy = (idx % cols) * cell, (idx // cols) * cell
        box, inner = items.read_svg(item["source"])

        def tx(p):
            return ((p[0] - PIC_X) * s + ox + cell / 2, (p[1] - PIC_Y) * s + oy + cell / 2)

        half = PIC_SIZE * s / 2
        parts.append(f'<svg x="{ox + cell / 2 - half}" y="{oy + cell / 2 - half}" '
                     f'width="{2 * half}" height="{2 * half}" viewBox="{" ".join(map(str, box))}" '
                     f'opacity="0.45">{inner}</svg>')
        if contour:
            pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in map(tx, contour[::3]))
            parts.append(f'<polygon points="{pts}" fill="none" stroke="#999" stroke-width="1"/>')
        pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in map(tx, dots))
        parts.append(f'<polygon points="{pts}" fill="none" stroke="{LINE_COLOUR}" '
                     f'stroke-width="3"/>')
        for k, p in enumerate(dots, 1):
            x, y = tx(p)
            parts.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{DOT_R * s:.1f}" fill="#fff" '
                         f'stroke="#8E5BD6" stroke-width="2"/><text x="{x:.1f}" y="{y + 5:.1f}" '
                         f'font-family="Andika" font-size="15" text-anchor="middle">{k}</text>')
        parts.append(f'<text x="{ox + 6}" y="{oy + 18}" font-family="Andika" font-size="16">'
                     f'{number} {item["name"]} ({len(dots)})</text>')
    parts.append("</svg>")
    w, h = cols * cell, rows * cell
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write("".join(parts))
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), f.name, "-o", str(out_path)],
                   check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--preview", help="also write a contact sheet PNG here")
    ap.add_argument("--check", action="store_true", help="write nothing; fail if the committed table is stale")
    args = ap.parse_args()
    catalogue = items.load_catalogue()
    table, all_dots = build(catalogue)
    made = {"symbols/numbers.json": json.dumps(table, indent=1) + "\n"}
    if args.check:
        raise SystemExit(committed.check("dot pictures", made))
    changed = committed.write(made)
    print(f"symbols/numbers.json: {'written' if changed else 'unchanged'}; "
          + ", ".join(f"{n}:{len(d[0])}" for n, d in sorted(all_dots.items())))
    if args.preview:
        preview(catalogue, all_dots, args.preview)


if __name__ == "__main__":
    main()
