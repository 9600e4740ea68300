"""Magic: sparkles round her."""
import math
import random

from svgkit import P, Svg
from dressup_art.common import CX, RAINBOW, cloud, twinkle


MAGIC = [  # motif, count, arrangement
    ('2728', 8, 'arc'), ('2b50', 7, 'ring'), ('1f496', 6, 'swirl'), ('1f4ab', 6, 'sides'), ('1fae7', 9, 'rise'),
    ('1f31f', 7, 'swirl'), ('1f495', 7, 'arc'), ('1f338', 9, 'rain'), ('rainbow', 1, 'bow'), ('2744', 8, 'rain'),
    ('1f319', 5, 'ring'), ('1f388', 5, 'sides'), ('1f3b6', 6, 'swirl'), ('1f98b', 6, 'ring'), ('mixed', 9, 'ring'),
]
MIXED = ['2728', '1f496', '2b50', '1f338']


def magic_spots(kind, n, rnd):
    if kind == 'arc':
        return [(CX + 230 * math.cos(math.radians(200 + 140 * k / (n - 1))),
                 420 + 250 * math.sin(math.radians(200 + 140 * k / (n - 1)))) for k in range(n)]
    if kind == 'ring':
        return [(CX + 205 * math.cos(math.radians(-90 + 360.0 * k / n + 20)),
                 440 + 250 * math.sin(math.radians(-90 + 360.0 * k / n + 20))) for k in range(n)]
    if kind == 'swirl':  # out of the wand and round over her head
        pts = []
        for k in range(n):
            t = 0.12 + 0.88 * k / (n - 1.0)
            a = math.radians(-10 - t * 300)
            r = 150 + 90 * t
            pts.append((715 + r * math.cos(a), 300 + 0.8 * r * math.sin(a)))
        return pts
    if kind == 'sides':
        pts = []
        for k in range(n):
            side = -1 if k % 2 == 0 else 1
            pts.append((CX + side * (185 + rnd.uniform(-20, 20)), 250 + (k // 2) * 130 + rnd.uniform(-20, 20)))
        return pts
    if kind == 'rise':
        return [(CX + rnd.uniform(-220, 220), 200 + k * 55 + rnd.uniform(-15, 15)) for k in range(n)
                if True]
    if kind == 'rain':
        return [(CX + (k - (n - 1) / 2.0) * 56 + rnd.uniform(-10, 10), 90 + (k % 3) * 34 + rnd.uniform(-8, 8))
                for k in range(n)]
    return [(CX, 230)]


def magic(i):
    cp, n, kind = MAGIC[i]
    s = Svg()
    rnd = random.Random(700 + i)
    if kind == 'bow':
        for k, c in enumerate(RAINBOW):
            r = 260 - k * 14
            s.stroke(P().M(CX - r, 340).C(CX - r, 340 - r * 1.33, CX + r, 340 - r * 1.33, CX + r, 340), c, 15,
                     op=0.9)
        for side in (-1, 1):
            cloud(s, CX + side * 236, 344, 130)
        for k in range(6):
            twinkle(s, CX + rnd.uniform(-250, 250), 180 + rnd.uniform(0, 200), rnd.uniform(8, 14), '#FFFFFF')
        return s
    for k, (x, y) in enumerate(magic_spots(kind, n, rnd)):
        # never on her face or body: motifs near her move out to her sides
        if abs(x - CX) < 95 and 200 < y < 380 or abs(x - CX) < 150 and y >= 380:
            x = CX + (1 if x >= CX else -1) * rnd.uniform(150, 190)
        if cp == 'mixed':
            cp_k = MIXED[k % len(MIXED)]
        else:
            cp_k = cp
        size = rnd.uniform(56, 84)
        rot = rnd.uniform(-25, 25) if cp != '1f388' else rnd.uniform(-8, 8)
        # Twemoji hearts are red; ours are princess pink
        tint = {'fill="#DD2E44"': 'fill="#FF5FA2"' if i != 6 else 'fill="#EE6BC4"'}
        s.glyph(cp_k, x, y, size, rot=rot, recolor=tint if cp_k in ('1f496', '1f495') else None)
    for k in range(n):  # a dusting of tiny sparkles between the motifs
        x, y = CX + rnd.uniform(-240, 240), rnd.uniform(170, 640)
        if abs(x - CX) > 90 or y < 200:
            twinkle(s, x, y, rnd.uniform(5, 9), '#FFF6B0', 0.95)
    return s
