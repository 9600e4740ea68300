"""Castles: behind her, at the right."""
import random

from svgkit import P, Svg, heart_path, lighten, mix, outline
from dressup_art.common import ACCENT


CASTLE_PALETTES = {  # wall, roof, trim, window
    'pink': ('#FFD6E8', '#FF7FB5', '#FFFFFF', '#B07AE0'),
    'lavender': ('#E4D7FF', '#9D7BEA', '#FFFFFF', '#FF8CC6'),
    'ice': ('#DDF2FF', '#6FB8F0', '#FFFFFF', '#8E7CF0'),
    'mint': ('#D5F7EA', '#43BF98', '#FFFFFF', '#FF9CCB'),
    'gold': ('#FFEFC2', '#F2A81D', '#FFFFFF', '#E8568E'),
    'white': ('#FBFBFF', '#F29CC8', '#FFD65C', '#9D7BEA'),
}
CASTLE_X, CASTLE_BASE = 1000, 612
CASTLES = [  # palette, wall width, wall height, towers, windows, keep
    None,
    ('pink', 200, 120, 2, 'heart', True), ('lavender', 230, 110, 3, 'arch', False),
    ('ice', 180, 140, 2, 'arch', True), ('mint', 240, 100, 4, 'heart', False),
    ('gold', 210, 130, 3, 'round', True), ('white', 190, 120, 2, 'arch', False),
    ('pink', 250, 100, 4, 'arch', True), ('lavender', 200, 140, 2, 'round', True),
    ('ice', 230, 120, 3, 'heart', False), ('mint', 190, 130, 2, 'round', True),
    ('gold', 240, 110, 4, 'arch', False), ('white', 220, 130, 3, 'heart', True),
    ('lavender', 180, 110, 2, 'heart', False), ('pink', 230, 140, 3, 'round', True),
]


def battlement(s, x0, x1, y, col, line, size=12):
    n = max(2, int((x1 - x0) / (size * 1.8)))
    step = (x1 - x0) / n
    for k in range(n):
        s.rect(x0 + k * step + step * 0.2, y - size, step * 0.6, size + 2, col, 2, line, 2.4)


def window(s, x, y, w, kind, col, trim):
    if kind == 'heart':
        s.path(heart_path(x, y, w * 0.55), col, 'auto', 2.4)
    elif kind == 'round':
        s.circle(x, y, w * 0.5, col, 'auto', 2.4)
        s.stroke(P().M(x - w * 0.5, y).L(x + w * 0.5, y), trim, 2)
    else:
        s.path(P().M(x - w / 2, y + w * 0.7).L(x - w / 2, y).C(x - w / 2, y - w * 0.7, x + w / 2, y - w * 0.7,
                                                              x + w / 2, y).L(x + w / 2, y + w * 0.7).Z(),
               col, 'auto', 2.4)


def tower(s, x, w, top, pal, rnd, flag=True):
    wall, roof, trim, win = pal
    line = outline(wall)
    s.rect(x - w / 2, top, w, CASTLE_BASE - top, wall, 0, line, 3)
    rh = w * rnd.uniform(1.1, 1.5)
    cone = P().M(x - w / 2 - 7, top + 4).Q(x - w * 0.2, top - rh * 0.5, x, top - rh).Q(x + w * 0.2, top - rh * 0.5,
                                                                                       x + w / 2 + 7, top + 4).Z()
    s.path(cone, roof, outline(roof), 3)
    s.stroke(P().M(x - w / 2 - 5, top + 4).Q(x, top + 10, x + w / 2 + 5, top + 4), trim, 4)
    if flag:
        s.stroke(P().M(x, top - rh).L(x, top - rh - 26), '#A07850', 2.6)
        s.path(P().M(x, top - rh - 26).Q(x + 14, top - rh - 26, x + 22, top - rh - 20).Q(x + 12, top - rh - 16, x,
                                                                                        top - rh - 16).Z(),
               rnd.choice(ACCENT), 'auto', 2)
    window(s, x, top + 28, w * 0.36, 'arch', win, trim)


def castle(i):
    s = Svg()
    if CASTLES[i] is None:
        recol = {'#269': '#FF7FB5', '#66757F': '#B98AD8', '#8899A6': '#D7A8E8', '#AAB8C2': '#F0C6F0',
                 '#CCD6DD': '#FFD9EC', '#F2F9FF': '#FFFFFF'}
        s.glyph('1f3f0', CASTLE_X, 0, 300, recolor={'"' + k + '"': '"' + v + '"' for k, v in recol.items()},
                bottom=CASTLE_BASE)
        return s
    pname, W, H, n, win, keep = CASTLES[i]
    pal = CASTLE_PALETTES[pname]
    wall, roof, trim, wcol = pal
    rnd = random.Random(300 + i)
    line = outline(wall)
    top = CASTLE_BASE - H
    if keep:
        kw = 70
        tower(s, CASTLE_X, kw, top - rnd.uniform(90, 130), pal, rnd)
    xs = [CASTLE_X - W / 2, CASTLE_X + W / 2]
    if n >= 3:
        xs.append(CASTLE_X - W * 0.18 if keep else CASTLE_X)
    if n >= 4:
        xs.append(CASTLE_X + W * 0.18)
    # inner towers stand behind the wall, the corner ones in front
    inner = xs[2:]
    for x in inner:
        tower(s, x, 46, top - rnd.uniform(50, 80), pal, rnd)
    s.rect(CASTLE_X - W / 2, top, W, H, wall, 0, line, 3)
    battlement(s, CASTLE_X - W / 2, CASTLE_X + W / 2, top, wall, line)
    gate = P().M(CASTLE_X - 28, CASTLE_BASE).L(CASTLE_X - 28, CASTLE_BASE - 40).C(
        CASTLE_X - 28, CASTLE_BASE - 78, CASTLE_X + 28, CASTLE_BASE - 78, CASTLE_X + 28, CASTLE_BASE - 40).L(
        CASTLE_X + 28, CASTLE_BASE).Z()
    s.path(gate, mix(roof, '#6E2E5E', 0.25), 'auto', 3)
    s.stroke(P().M(CASTLE_X, CASTLE_BASE - 64).L(CASTLE_X, CASTLE_BASE), lighten(roof, 0.3), 2.4)
    for k in (-1, 1):
        window(s, CASTLE_X + k * W * 0.3, top + H * 0.38, 22, win, wcol, trim)
    for x in xs[:2]:
        tower(s, x, 58, top - rnd.uniform(40, 70), pal, rnd)
    # a garland of hearts or dots along the wall
    for k in range(7):
        x = CASTLE_X - W / 2 + W * (k + 0.5) / 7
        s.circle(x, top + 12, 3.6, roof, None)
    return s
