"""What every dress-up drawing shares: the stage, the princess template every item is drawn on,
the small motifs several categories use, and the writer of item pictures."""
import math
import os
import random

from svgkit import P, darken, lighten, mix, outline, poly, star_points

STAGE_W, STAGE_H = 1280, 820
# Sky and ground reach past the stage, so wide phones and tall tablets show no bare edge.
BLEED_X, BLEED_Y = 360, 90

# She stands right of the chooser, which takes the left 250 units of the stage.
CX = 700                      # her middle
HEAD = (700, 298, 62, 60)     # head centre and radii
SKIN = '#FBD9C0'
SKIN_LINE = outline(SKIN)
SHOULDER_Y = 398
WAIST_Y = 470
HAND_L = (652, 510)           # resting on her skirt (stage left)
HAND_R = (790, 466)           # the hand that holds the wand
ELBOW_L = (634, 468)
ELBOW_R = (772, 494)
FOOT_L = (682, 702)
FOOT_R = (718, 702)
FEET_Y = 708                  # where she stands
WAND_DIR = (math.sin(math.radians(18)), -math.cos(math.radians(18)))

# Pets and ponies stand on the same ground line as the princess.
PET_X, PONY_X = 930, 430

# Accents, bows, gems, clouds and twinkles recur across categories.
ACCENT = ['#FF6FAE', '#9B6BF2', '#4FC3E8', '#FFB84D', '#5FD39A', '#FF8A7A']


def bow(s, x, y, r, col):
    for side in (-1, 1):
        wing = P().M(x, y).C(x + side * r * 0.6, y - r * 1.1, x + side * r * 1.6, y - r * 0.7, x + side * r * 1.3,
                             y).C(x + side * r * 1.6, y + r * 0.7, x + side * r * 0.6, y + r * 1.1, x, y).Z()
        s.path(wing, col, 'auto', 2.2)
    for side in (-1, 1):
        tail = poly([(x, y), (x + side * r * 0.7, y + r * 1.3), (x + side * r * 0.25, y + r * 1.2)])
        s.path(tail, darken(col, 0.08), 'auto', 2.0)
    s.circle(x, y, r * 0.35, lighten(col, 0.25), 'auto', 2.0)


def gem(s, x, y, r, col):
    s.circle(x, y, r, col, 'auto', 2)
    s.circle(x - r * 0.35, y - r * 0.35, r * 0.32, '#FFFFFF', None, op=0.85)


def cloud(s, x, y, w, col='#FFFFFF', op=1.0, line=None):
    rnd = random.Random(int(x * 7 + y * 13 + w))
    puffs = [(x - w * 0.32, y + w * 0.02, w * 0.2), (x - w * 0.1, y - w * 0.1, w * 0.26),
             (x + w * 0.16, y - w * 0.06, w * 0.22), (x + w * 0.34, y + w * 0.04, w * 0.16)]
    puffs = [(px + rnd.uniform(-3, 3), py + rnd.uniform(-3, 3), r) for px, py, r in puffs]
    base = (x - w * 0.45, y, w * 0.9, w * 0.2)
    line = line or mix(col, '#B9A3E0', 0.5)
    s.begin('opacity="%.2f"' % op if op < 1 else '')
    for px, py, r in puffs:
        s.circle(px, py, r + 2.5, line, None)
    s.rect(base[0] - 2.5, base[1] - 2.5, base[2] + 5, base[3] + 5, line, base[3] / 2 + 2.5, None)
    for px, py, r in puffs:
        s.circle(px, py, r, col, None)
    s.rect(base[0], base[1], base[2], base[3], col, base[3] / 2, None)
    s.end()


def twinkle(s, x, y, r, col='#FFFFFF', op=1.0):
    s.path(poly(star_points(x, y, r, r * 0.28, 4, 0)), col, None, op=op)


RAINBOW = ['#FF7B9C', '#FFB36B', '#FFE66B', '#8EE07E', '#6EC6F5', '#A98CF0']


class Out:
    """Collects written pictures and the symbol table."""

    def __init__(self, art_dir):
        self.art_dir = art_dir
        self.symbols = {}
        self.placed = {}     # item name -> (cx, cy)

    def item(self, name, svg, box=None):
        x, y, w, h = svg.save(os.path.join(self.art_dir, name + '.svg'), box)
        self.symbols[name] = {'picture': 'art/dressup/%s.svg' % name, 'w': w, 'h': h}
        self.placed[name] = (x + w / 2.0, y + h / 2.0)
        return x, y, w, h
