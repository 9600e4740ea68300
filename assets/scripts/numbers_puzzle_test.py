#!/usr/bin/env python3
"""Checks the committed dot-to-dot and jigsaw pictures against how the two games use them.

  python3 -m unittest assets/scripts/numbers_puzzle_test.py      (from the repository root)

Reads symbols/numbers.json, symbols/puzzle.json and the piece SVGs as committed, so a hand
edit or a stale generator run is caught too. Needs rsvg-convert and the Twemoji package.
"""

import json
import math
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import numbers_items as items  # noqa: E402
import numbers_gen  # noqa: E402
import puzzle_gen  # noqa: E402

STAGE_W, STAGE_H = 1280, 820
FAIRY_X = 1200
# the puzzle game's row and drag rules
ROW_Y, ROW_FIRST_X, ROW_GAP, SNAP, Y_LIMIT = 570, 100, 100, 25, 700
# room a small finger needs between two pieces waiting in the row
MIN_ROW_GAP = 12
# Every piece must show a part of the item, not bare board. At a tenth of its area the
# poorest pieces still show a whole feature (arrow feathers, the quiver's strap, a slice of
# a brush's head, the drop's tip); the bare pieces this rules out had 0-2 %.
MIN_ITEM_SHARE = 0.1
SPOKEN_NUMBERS = 14
# A line may cut a corner of the outline, but never run deeper into the picture than this:
# little more than a dot's radius in from the edge, it still reads as tracing the outline.
MAX_LINE_DEPTH = 40


def load(name):
    with open(items.ASSETS / "symbols" / name, encoding="utf-8") as f:
        return json.load(f)["symbols"]


def named(children):
    return {c["name"]: c for c in children if "name" in c}


class DotPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.symbols = load("numbers.json")
        cls.catalogue = items.load_catalogue()
        cls.frames = cls.symbols["numbersScreen"]["frames"]

    def dots(self, frame):
        kids = named(frame["children"])
        out, k = [], 1
        while f"number{k}" in kids:
            out.append((kids[f"number{k}"]["x"], kids[f"number{k}"]["y"]))
            k += 1
        return out

    def test_one_frame_per_catalogue_item_showing_that_item(self):
        self.assertEqual(len(self.frames), len(self.catalogue))
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"]).get("elem")
            self.assertIsNotNone(elem, f"frame {k}")
            self.assertEqual(elem["picture"], self.catalogue[k]["source"], f"frame {k}")

    def test_dots_are_numbered_without_gaps_and_can_all_be_spoken(self):
        for k, frame in enumerate(self.frames, 1):
            names = [c["name"] for c in frame["children"] if c["name"].startswith("number")]
            count = len(self.dots(frame))
            self.assertEqual(sorted(names), sorted(f"number{i}" for i in range(1, count + 1)),
                             f"frame {k}: numbered children with a gap")
            self.assertTrue(6 <= count <= SPOKEN_NUMBERS, f"frame {k}: {count} dots")

    def test_spoken_numbers_exist_for_every_dot(self):
        sounds_file = items.ASSETS / "symbols" / "sounds.json"
        if not sounds_file.exists():
            self.skipTest("no sound table yet")
        with open(sounds_file, encoding="utf-8") as f:
            sounds = json.load(f).get("sounds", {})
        most = max(len(self.dots(f)) for f in self.frames)
        missing = [f"_{n}" for n in range(1, most + 1) if f"_{n}" not in sounds]
        self.assertEqual(missing, [])

    def test_dots_sit_apart_on_the_stage_and_outline_never_crosses(self):
        for k, frame in enumerate(self.frames, 1):
            dots = self.dots(frame)
            for i, a in enumerate(dots):
                self.assertTrue(40 <= a[0] <= FAIRY_X - 120 and 150 <= a[1] <= STAGE_H - 40,
                                f"frame {k}: dot {i + 1} at {a}")
                for j in range(i + 1, len(dots)):
                    self.assertGreaterEqual(math.dist(a, dots[j]), numbers_gen.MIN_GAP - 1,
                                            f"frame {k}: dots {i + 1} and {j + 1} crowd")
            self.assertEqual(numbers_gen.crossings(dots), [], f"frame {k}")

    def test_lines_follow_the_outline_and_never_cross_the_inside(self):
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"])["elem"]
            w, h = elem["w"], elem["h"]
            pw, ph, rgba = items.rasterise(elem["picture"], w // 2, h // 2)
            # a free border, so a picture touching its box still has an outside there
            W, H = pw + 2, ph + 2
            mask = bytearray(W * H)
            for y in range(ph):
                for x in range(pw):
                    mask[(y + 1) * W + x + 1] = rgba[(y * pw + x) * 4 + 3] >= 96
            depth = numbers_gen.distance_to(mask, W, H, 0)
            dots = self.dots(frame)
            for i, a in enumerate(dots):
                b = dots[(i + 1) % len(dots)]
                steps = max(2, int(math.dist(a, b)))
                deepest = 0.0
                for s in range(steps + 1):
                    x = a[0] + (b[0] - a[0]) * s / steps - (elem["x"] - w / 2)
                    y = a[1] + (b[1] - a[1]) * s / steps - (elem["y"] - h / 2)
                    px, py = int(x / 2), int(y / 2)
                    if 0 <= px < pw and 0 <= py < ph:
                        deepest = max(deepest, depth[(py + 1) * W + px + 1] * 2)
                self.assertLessEqual(deepest, MAX_LINE_DEPTH,
                                     f"frame {k}: the line from dot {i + 1} runs through the picture")

    def test_dots_lie_on_the_pictures_outline(self):
        # every dot within a few units of the silhouette's edge, so the lines trace it
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"])["elem"]
            w, h = elem["w"], elem["h"]
            pw, ph, rgba = items.rasterise(elem["picture"], w // 2, h // 2)
            mask = [rgba[i * 4 + 3] >= 96 for i in range(pw * ph)]
            edge = [(x, y) for y in range(ph) for x in range(pw) if mask[y * pw + x] and (
                x in (0, pw - 1) or y in (0, ph - 1) or not mask[y * pw + x - 1]
                or not mask[y * pw + x + 1] or not mask[(y - 1) * pw + x]
                or not mask[(y + 1) * pw + x])]
            for i, (dx, dy) in enumerate(self.dots(frame), 1):
                px = (dx - (elem["x"] - w / 2)) / 2
                py = (dy - (elem["y"] - h / 2)) / 2
                nearest = min(math.hypot(px - x, py - y) for x, y in edge) * 2
                self.assertLess(nearest, 14, f"frame {k}: dot {i} is {nearest:.0f} off the outline")

    def test_dot_symbols_have_two_states_and_a_hint_on_each(self):
        for n in range(1, SPOKEN_NUMBERS + 1):
            sym = self.symbols[f"numberDot{n}"]
            self.assertFalse(sym.get("mouseChildren", True), "a tap must target the dot itself")
            self.assertEqual(len(sym["frames"]), 2)
            for frame in sym["frames"]:
                kids = named(frame["children"])
                self.assertEqual(kids["anim"]["symbol"], "numberDotHint")
                self.assertEqual(kids["label"]["text"]["string"], str(n))

    def test_hint_is_invisible_until_played_and_stops_at_its_end(self):
        frames = self.symbols["numberDotHint"]["frames"]
        self.assertEqual(frames[0]["children"], [])
        self.assertGreater(len(frames), 10)
        stops = [i for i, f in enumerate(frames, 1) if f.get("stop")]
        self.assertEqual(stops, [len(frames)], "plays from frame 2 once and stays put")
        self.assertEqual(frames[-1]["children"], [])


def svg_size(path):
    head = path.read_text(encoding="utf-8")[:600]
    w = float(re.search(r'\bwidth="([\d.]+)"', head).group(1))
    h = float(re.search(r'\bheight="([\d.]+)"', head).group(1))
    return w, h


class JigsawPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.catalogue = items.load_catalogue()
        cls.frames = load("puzzle.json")["puzzleGameScreen"]["frames"]

    def pieces(self, frame):
        kids = named(frame["children"])
        return [kids[f"piece{k}"] for k in range(1, 6)]

    @staticmethod
    def art(piece):
        (pic,) = piece["group"]
        return pic

    def test_five_draggable_pieces_and_a_guide_per_item(self):
        self.assertEqual(len(self.frames), len(self.catalogue))
        for k, frame in enumerate(self.frames, 1):
            names = sorted(c["name"] for c in frame["children"])
            self.assertEqual(names, ["elem"] + [f"piece{i}" for i in range(1, 6)], f"frame {k}")
            self.assertEqual(frame["children"][0]["name"], "elem", "the guide lies beneath")
            for p in self.pieces(frame):
                # a container, so that a press on the piece targets the piece
                self.assertIn("group", p, f"frame {k}")

    def test_declared_sizes_match_the_svgs(self):
        for k, frame in enumerate(self.frames, 1):
            pics = [named(frame["children"])["elem"]] + [self.art(p) for p in self.pieces(frame)]
            for pic in pics:
                w, h = svg_size(items.ASSETS / pic["picture"])
                self.assertEqual((pic["w"], pic["h"]), (w, h), f"frame {k}: {pic['picture']}")

    def test_row_of_pieces_fits_between_stage_edge_and_fairy_without_overlap(self):
        for k, frame in enumerate(self.frames, 1):
            widths = [self.art(p)["w"] for p in self.pieces(frame)]
            heights = [self.art(p)["h"] for p in self.pieces(frame)]
            xs = [ROW_FIRST_X]
            for w in widths[:-1]:
                xs.append(xs[-1] + w / 2 + ROW_GAP)
            self.assertGreaterEqual(xs[0] - widths[0] / 2, 0, f"frame {k}")
            self.assertLessEqual(xs[-1] + widths[-1] / 2, FAIRY_X - 150, f"frame {k}")
            for i in range(4):
                gap = (xs[i + 1] - widths[i + 1] / 2) - (xs[i] + widths[i] / 2)
                self.assertGreaterEqual(gap, MIN_ROW_GAP,
                                        f"frame {k}: pieces {i + 1} and {i + 2} crowd in the row")
            self.assertTrue(all(ROW_Y + h / 2 <= STAGE_H for h in heights), f"frame {k}")

    def test_guide_stays_clear_of_the_row_and_homes_are_reachable(self):
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"])["elem"]
            row_top = min(ROW_Y - self.art(p)["h"] / 2 for p in self.pieces(frame))
            self.assertLessEqual(elem["y"] + elem["h"] / 2, row_top, f"frame {k}")
            for p in self.pieces(frame):
                self.assertLess(p["y"], Y_LIMIT, "a home below the limit could never be reached")
                self.assertGreater(abs(p["y"] - ROW_Y), SNAP, "a piece must not start in place")

    def test_every_piece_holds_a_part_of_the_picture(self):
        # the item alone, as the guide shows it: the guide without its board, seams and rim
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"])["elem"]
            W, H = int(elem["w"]), int(elem["h"])
            ox, oy = elem["x"] - W / 2, elem["y"] - H / 2
            whole = (items.ASSETS / elem["picture"]).read_text(encoding="utf-8")
            # the seams and the rim are drawn after the board's group closes
            bare = whole[:whole.rindex("</g>") + 4] + "</svg>\n"
            bare = re.sub(r'<rect[^>]*url\(#glimmerBoard\)[^>]*/>', "", bare)
            self.assertNotIn("glimmerBoard)", bare, f"frame {k}: the board is still there")
            _, _, item = items.rasterise_svg_text(puzzle_gen.with_twemoji(bare), W, H)
            for n, p in enumerate(self.pieces(frame), 1):
                pic = self.art(p)
                pw, ph = int(pic["w"]), int(pic["h"])
                text = (items.ASSETS / pic["picture"]).read_text(encoding="utf-8")
                _, _, rgba = items.rasterise_svg_text(text, pw, ph)
                x0 = round(p["x"] - pic["w"] / 2 - ox)
                y0 = round(p["y"] - pic["h"] / 2 - oy)
                area = covered = 0
                for y in range(ph):
                    for x in range(pw):
                        if rgba[(y * pw + x) * 4 + 3] > 200:
                            area += 1
                            X, Y = x0 + x, y0 + y
                            if 0 <= X < W and 0 <= Y < H and item[(Y * W + X) * 4 + 3] > 128:
                                covered += 1
                self.assertGreaterEqual(covered / area, MIN_ITEM_SHARE,
                                        f"frame {k}: piece {n} carries almost none of the item")

    def test_pieces_at_home_cover_the_guide_once(self):
        # composite every piece at its home: the board is covered, seams overlap only thinly
        for k, frame in enumerate(self.frames, 1):
            elem = named(frame["children"])["elem"]
            W, H = int(elem["w"]), int(elem["h"])
            ox, oy = elem["x"] - W / 2, elem["y"] - H / 2
            cover = [0] * (W * H)
            for p in self.pieces(frame):
                pic = self.art(p)
                pw, ph = int(pic["w"]), int(pic["h"])
                _, _, rgba = items.rasterise(pic["picture"], pw, ph)
                x0 = round(p["x"] - pic["w"] / 2 - ox)
                y0 = round(p["y"] - pic["h"] / 2 - oy)
                for y in range(ph):
                    for x in range(pw):
                        if rgba[(y * pw + x) * 4 + 3] > 200:
                            X, Y = x0 + x, y0 + y
                            self.assertTrue(0 <= X < W and 0 <= Y < H,
                                            f"frame {k}: a piece reaches outside the board")
                            cover[Y * W + X] += 1
            _, _, whole = items.rasterise(elem["picture"], W, H)
            board = [i for i in range(W * H) if whole[i * 4 + 3] > 250]
            holes = sum(1 for i in board if cover[i] == 0) / len(board)
            doubled = sum(1 for i in board if cover[i] > 1) / len(board)
            self.assertLess(holes, 0.01, f"frame {k}: the pieces leave gaps")
            self.assertLess(doubled, 0.05, f"frame {k}: the pieces overlap")


if __name__ == "__main__":
    unittest.main()
