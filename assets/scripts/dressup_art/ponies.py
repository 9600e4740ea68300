"""Ponies: our own, facing her."""
import math

from svgkit import P, Svg, darken, flower_petals, heart_path, lighten, moon_path, outline, poly, smooth, star_points
from dressup_art.common import FEET_Y, PONY_X, RAINBOW


PONY_PALETTES = [  # body, mane, hooves
    ('#FFF3FA', '#FF8CC6', '#F2B6D4'),
    ('#DCCBFF', '#9A6BF0', '#B9A2EE'),
    ('#C4F2E0', '#FFD65C', '#8FD9BE'),
    ('#FFD9C2', '#FF8A7A', '#F2B79C'),
    ('#CDE8FF', 'rainbow', '#A9CDEE'),
]
PONY_MARKS = ['heart', 'star', 'flower', 'moon', 'drop']


def lock_shape(root, ang, length, width, curl):
    """A teardrop lock of hair from `root`, hanging at `ang` degrees, its tip curling aside."""
    d = (math.cos(math.radians(ang)), math.sin(math.radians(ang)))
    n = (-d[1], d[0])
    rx, ry = root

    def at(u, v):
        return (rx + d[0] * u + n[0] * v, ry + d[1] * u + n[1] * v)
    return smooth([at(0, width / 2), at(length * 0.45, width * 0.75), at(length * 0.85, width * 0.35 + curl * 0.5),
                   at(length, curl), at(length * 0.7, -width * 0.2 + curl * 0.3), at(length * 0.35, -width * 0.55),
                   at(0, -width / 2)], True)


def pony(i):
    body, mane, hoof = PONY_PALETTES[i % 5]
    extra = ['plain', 'horn', 'wings'][(i % 5 + i // 5) % 3]
    mark = PONY_MARKS[(i * 2 + i // 5) % 5]
    s = Svg()
    x0, g = PONY_X, FEET_Y
    line = outline(body)
    manes = RAINBOW if mane == 'rainbow' else [mane, lighten(mane, 0.3)]

    def mane_col(k):
        return manes[k % len(manes)]
    # tail
    for k in range(3):
        tail = lock_shape((x0 - 70, 592 + k * 4), 150 - k * 22, 92 - k * 10, 36 - k * 4, 18 - k * 8)
        s.path(tail, mane_col(k), outline(mane_col(k)), 2.6)
    # far legs
    for lx in (x0 - 46, x0 + 36):
        s.rect(lx - 10, 626, 20, g - 628, darken(body, 0.08), 9, line, 2.6)
        s.rect(lx - 11, g - 16, 22, 16, darken(hoof, 0.08), 5, outline(hoof), 2.4)
    # wings fold on the far side first, then near side
    if extra == 'wings':
        wing = smooth([(x0 - 6, 588), (x0 - 36, 534), (x0 - 70, 514), (x0 - 64, 540), (x0 - 84, 544),
                       (x0 - 66, 566), (x0 - 78, 580), (x0 - 34, 598)], True)
        s.path(wing, '#FFFFFF', '#C9B6EE', 2.6)
    s.ellipse(x0, 614, 80, 50, body, line, 3)
    # neck and head
    neck = smooth([(x0 + 30, 580), (x0 + 66, 530), (x0 + 100, 536), (x0 + 76, 614)], True)
    s.path(neck, body, line, 3)
    for lx in (x0 - 26, x0 + 54):
        s.rect(lx - 10, 628, 20, g - 630, body, 9, line, 2.6)
        s.rect(lx - 11, g - 16, 22, 16, hoof, 5, outline(hoof), 2.4)
    hx, hy = x0 + 94, 512
    s.path(poly([(hx - 20, hy - 28), (hx - 14, hy - 64), (hx + 2, hy - 34)]), body, line, 2.6)
    s.path(poly([(hx - 15, hy - 32), (hx - 12, hy - 54), (hx - 4, hy - 35)]), '#FFC2DA', None)
    s.ellipse(hx, hy, 42, 36, body, line, 3)
    s.ellipse(hx + 30, hy + 18, 24, 18, lighten(body, 0.4) if body != '#FFF3FA' else '#FFE4F1', line, 2.6)
    s.ellipse(hx + 40, hy + 14, 3.5, 2.6, line, None)
    s.stroke(P().M(hx + 22, hy + 26).Q(hx + 32, hy + 32, hx + 42, hy + 24), line, 2.4)
    s.ellipse(hx + 6, hy - 2, 9, 11.5, '#4B2C5A', None)
    s.circle(hx + 9, hy - 6, 3.6, '#FFFFFF', None)
    s.circle(hx + 4, hy + 3, 1.6, '#FFFFFF', None)
    s.stroke(P().M(hx + 13, hy - 10).Q(hx + 18, hy - 14, hx + 20, hy - 19), '#4B2C5A', 2.6)
    s.ellipse(hx + 10, hy + 16, 8, 5, '#FF8FB1', None, op=0.5)
    # mane down the back of her neck, and a forelock
    for k in range(5):
        t = k / 4.0
        root = (hx - 18 - t * 46, hy - 34 + t * 96)
        s.path(lock_shape(root, 150 - t * 40, 44 - t * 8, 26, -10), mane_col(k), outline(mane_col(k)), 2.6)
    s.path(lock_shape((hx - 14, hy - 34), 40, 34, 20, 8), mane_col(5), outline(mane_col(5)), 2.6)
    if extra == 'horn':
        horn = poly([(hx - 6, hy - 34), (hx + 14, hy - 86), (hx + 8, hy - 32)])
        s.path(horn, '#FFE27A', '#E0A92A', 2.6)
        for k in range(3):
            yy = hy - 44 - k * 13
            s.stroke(P().M(hx - 4 + k * 4, yy + 3).L(hx + 9 + k * 2, yy - 3), '#E0A92A', 2)
    if extra == 'wings':
        wing = smooth([(x0 - 10, 598), (x0 - 30, 544), (x0 - 58, 516), (x0 - 50, 544), (x0 - 72, 548),
                       (x0 - 52, 570), (x0 - 62, 586), (x0 - 26, 606)], True)
        s.path(wing, '#FFFFFF', '#C9B6EE', 2.6)
        s.stroke(P().M(x0 - 30, 594).Q(x0 - 40, 574, x0 - 50, 562), '#E2D6F7', 2.4)
    # the mark on her hip
    mx, my = x0 - 38, 620
    mc = RAINBOW[(i * 3) % 6]
    if mark == 'heart':
        s.path(heart_path(mx, my, 8), mc, 'auto', 2)
    elif mark == 'star':
        s.path(poly(star_points(mx, my, 10, 4.4)), mc, 'auto', 2)
    elif mark == 'flower':
        for px, py in flower_petals(mx, my, 6, 5, -90):
            s.circle(px, py, 4.2, mc, None)
        s.circle(mx, my, 3.4, '#FFE37A', None)
    elif mark == 'moon':
        s.path(moon_path(mx, my, 10), mc, 'auto', 2)
    else:
        s.path(P().M(mx, my - 11).Q(mx + 9, my + 2, mx, my + 8).Q(mx - 9, my + 2, mx, my - 11).Z(), mc, 'auto', 2)
    return s
