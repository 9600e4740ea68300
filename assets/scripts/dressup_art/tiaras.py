"""Tiaras: bands with peaks resting on the hair."""

from svgkit import P, Svg, heart_path, lighten, poly, smooth, star_points
from dressup_art.common import CX, gem


# The band rests on top of the hair; the peaks rise above it, tallest in the middle.

TIARA = [  # metal, gem colours, peaks, peak shape
    ('gold', ['#FF5FA2', '#4FC3E8'], 5, 'point'),
    ('silver', ['#9B6BE8', '#FF9CCB'], 3, 'heart'),
    ('rose', ['#FFFFFF', '#FF5FA2'], 7, 'round'),
    ('gold', ['#5FD39A', '#FF5FA2'], 5, 'star'),
    ('silver', ['#4FC3E8', '#FFFFFF'], 7, 'point'),
    ('rose', ['#9B6BE8', '#FFD65C'], 5, 'heart'),
    ('gold', ['#E0245E', '#FFFFFF'], 3, 'round'),
    ('silver', ['#FFD65C', '#FF5FA2'], 5, 'star'),
    ('gold', ['#9B6BE8', '#4FC3E8'], 7, 'heart'),
    ('rose', ['#4FC3E8', '#FFFFFF'], 3, 'point'),
    ('silver', ['#5FD39A', '#9B6BE8'], 5, 'round'),
    ('gold', ['#FF9CCB', '#FFFFFF'], 7, 'star'),
    ('rose', ['#E0245E', '#FFD65C'], 5, 'point'),
    ('silver', ['#FF5FA2', '#4FC3E8'], 3, 'star'),
    ('gold', ['#4FC3E8', '#FF5FA2'], 5, 'round'),
]
METALS = {'gold': ('#FFD04A', '#F4A720'), 'silver': ('#E4E9F2', '#AEB8CC'), 'rose': ('#F8BFAE', '#E58E7C')}
TIARA_X0, TIARA_X1 = 650, 750


def band_y(x, top=True):
    t = (x - CX) / ((TIARA_X1 - TIARA_X0) / 2.0)
    return (236 if top else 248) + 10 * (1 - t * t)


def tiara(i):
    metal, gems, n, kind = TIARA[i]
    m, md = METALS[metal]
    s = Svg()
    xs = [TIARA_X0 + 12 + (TIARA_X1 - TIARA_X0 - 24) * k / (n - 1) for k in range(n)]
    tall = 46 if n == 3 else 42 if n == 5 else 36
    for k, x in enumerate(xs):
        t = abs(k - (n - 1) / 2.0) / ((n - 1) / 2.0)
        h = tall * (1 - 0.45 * t)
        base = band_y(x)
        w = 26 if n == 3 else 19 if n == 5 else 14
        if kind == 'point':
            p = P().M(x - w / 2, base + 2).Q(x - w * 0.2, base - h * 0.55, x, base - h).Q(x + w * 0.2, base - h * 0.55,
                                                                                          x + w / 2, base + 2).Z()
            s.path(p, m, md, 2.6)
            gem(s, x, base - h - 3, 4.5, gems[k % 2])
        elif kind == 'round':
            p = P().M(x - w / 2, base + 2).C(x - w * 0.7, base - h, x + w * 0.7, base - h, x + w / 2, base + 2).Z()
            s.path(p, m, md, 2.6)
            s.path(P().M(x - w * 0.22, base).C(x - w * 0.3, base - h * 0.55, x + w * 0.3, base - h * 0.55, x + w * 0.22,
                                                 base).Z(), lighten(m, 0.5), None)
            gem(s, x, base - h * 0.8, 4.8, gems[k % 2])
        elif kind == 'heart':
            s.stroke(P().M(x, base).L(x, base - h * 0.55), md, 5)
            s.path(heart_path(x, base - h * 0.7, 0.55 * w + 3), m, md, 2.6)
            s.path(heart_path(x, base - h * 0.7, 0.3 * w + 1), gems[k % 2], 'auto', 1.6)
        elif kind == 'star':
            s.stroke(P().M(x, base).L(x, base - h * 0.55), md, 5)
            s.path(poly(star_points(x, base - h * 0.72, 0.5 * w + 5, 0.22 * w + 2.5)), m, md, 2.6)
            s.circle(x, base - h * 0.72, 3.2, gems[k % 2], None)
    # the band
    top = [(x, band_y(x)) for x in range(TIARA_X0, TIARA_X1 + 1, 10)]
    bot = [(x, band_y(x, False)) for x in range(TIARA_X1, TIARA_X0 - 1, -10)]
    band = smooth(top, False).L(*bot[0])
    band.cmds.extend(smooth(bot, False).cmds[1:])
    s.path(band.Z(), m, md, 2.8)
    for k, x in enumerate(range(TIARA_X0 + 16, TIARA_X1 - 8, 17)):
        yb = (band_y(x) + band_y(x, False)) / 2
        gem(s, x, yb, 3.6 if k % 2 else 4.4, gems[(k + 1) % 2])
    return s
