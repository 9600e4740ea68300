"""Wands: in her raised hand."""
import math
import random

from svgkit import P, Svg, flower_petals, heart_path, moon_path, outline, poly, smooth, star_points
from dressup_art.common import ACCENT, HAND_R, RAINBOW, SKIN, SKIN_LINE, WAND_DIR, bow, twinkle


WANDS = [  # stick colours, ribbon, tip
    None,
    (('#FF8CC6', '#FFFFFF'), True, 'star'), (('#FFD04A', '#FFD04A'), False, '1f496'),
    (('#B89AF0', '#FFFFFF'), False, '1f319'), (('#6FD6B0', '#FFFFFF'), True, '1f338'),
    (('#7FC2F5', '#FFFFFF'), False, '2744'), (('#FFD04A', '#FFF1B0'), True, '1f451'),
    (('#FF6FAE', '#FFD6EC'), False, '1f48e'), (('#9B6BE8', '#FFD04A'), False, '1f31f'),
    (('#FFFFFF', '#FFD04A'), True, 'heart'), (('#6FA8F0', '#DDEBFF'), False, 'moon'),
    (('#FF9CCB', '#FFD04A'), True, 'flower'), (('#FFD04A', '#FF8CC6'), True, '2b50'),
    (('#7447C2', '#FFFFFF'), False, 'heart'), (('#FF7B9C', '#6EC6F5'), True, 'rstar'),
]


def fist(s):
    hx, hy = HAND_R
    s.circle(hx, hy, 11.5, SKIN, SKIN_LINE, 2.5)
    s.ellipse(hx - 9, hy - 3, 5, 4, SKIN, SKIN_LINE, 2.0, rot=-30)


def along(d):
    return (HAND_R[0] + WAND_DIR[0] * d, HAND_R[1] + WAND_DIR[1] * d)


def wand(i):
    s = Svg()
    rnd = random.Random(800 + i)
    if WANDS[i] is None:
        # the Twemoji wand, turned to lie along her grip
        s.glyph('1fa84', *along(12), 150, rot=-27)
        fist(s)
        return s
    (c1, c2), ribbon, tip = WANDS[i]
    a, b = along(-22), along(112)
    stick = P().M(*a).L(*b)
    s.stroke(stick, outline(c1), 11)
    s.stroke(stick, c1, 7)
    if c2 != c1:
        s.raw('<path d="%s" fill="none" stroke="%s" stroke-width="7" stroke-dasharray="7 7"/>' % (stick.d(), c2))
    tx, ty = along(136)
    if tip.startswith('1') or tip.startswith('2'):
        s.glyph(tip, tx, ty, 62, rot=18 if tip not in ('1f451', '1f48e') else 10)
    elif tip == 'star':
        s.path(poly(star_points(tx, ty, 32, 14, 5, -72)), '#FFD04A', 'auto', 3)
        s.path(poly(star_points(tx, ty, 14, 6, 5, -72)), '#FFF1B0', None)
    elif tip == 'rstar':
        for k, c in enumerate(RAINBOW[::-1][:4]):
            s.path(poly(star_points(tx, ty, 32 - k * 7, 14 - k * 3, 5, -72)), c, 'auto' if k == 0 else None, 3)
    elif tip == 'heart':
        col = '#FF5F9E' if i != 13 else '#FFD04A'
        s.path(heart_path(tx, ty, 26), col, 'auto', 3)
        s.path(heart_path(tx - 8, ty - 8, 7), '#FFFFFF', None, op=0.7)
    elif tip == 'moon':
        s.path(moon_path(tx, ty, 30), '#F5F0FF', '#9FA8D8', 3)
        s.circle(tx + 16, ty - 14, 5, '#FFD04A', 'auto', 1.8)
    elif tip == 'flower':
        for px, py in flower_petals(tx, ty, 17, 5, -90):
            s.circle(px, py, 13, '#FF9CCB', 'auto', 2.4)
        s.circle(tx, ty, 11, '#FFD95A', 'auto', 2.4)
    if ribbon:
        bx, by = along(92)
        rc = ACCENT[i % len(ACCENT)]
        for k, side in enumerate((-1, 1)):
            tail = smooth([(bx, by), (bx + side * 10, by + 22), (bx + side * 4, by + 42), (bx + side * 14, by + 58)],
                          False)
            s.stroke(tail, outline(rc), 7)
            s.stroke(tail, rc, 4)
        bow(s, bx, by, 9, rc)
    for k in range(4):
        ang = rnd.uniform(0, 6.28)
        twinkle(s, tx + math.cos(ang) * 48, ty + math.sin(ang) * 44, rnd.uniform(6, 10), '#FFF6B0')
    fist(s)
    return s
