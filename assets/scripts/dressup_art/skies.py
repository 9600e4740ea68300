"""Skies: the whole stage behind the scene."""
import random

from svgkit import P, Svg, smooth
from dressup_art.common import BLEED_X, BLEED_Y, STAGE_H, STAGE_W, cloud, twinkle


# The save, sound and close buttons stand along the top right and two more down the right edge:
# the sun and the moon shine at the top left of the scene, between the chooser and the princess.
SUN = (480, 110)

SKIES = [  # gradient stops, decor
    (['#6EC1F4', '#BFE6FF', '#E8F7FF'], 'day'),
    (['#F7B8D2', '#FFD9C9', '#FFF1CF'], 'dawn'),
    (['#FF8E7A', '#FFB37A', '#FFD98A', '#FFC4D4'], 'sunset'),
    (['#6A5CC9', '#B28CDB', '#F3A9C9'], 'dusk'),
    (['#15204F', '#2D3A7C', '#4D5BA6'], 'night'),
    (['#FFA8D6', '#E9B6FF', '#C9C4FF'], 'candy'),
    (['#B996EE', '#D8C3FA', '#F1E8FF'], 'lavender'),
    (['#FFC94D', '#FFE08A', '#FFF5CC'], 'golden'),
    (['#7FDCC4', '#BDF2E2', '#EDFFF8'], 'mint'),
    (['#FFB596', '#FFD4BE', '#FFF0E4'], 'peach'),
    (['#1D1442', '#3A2A74', '#6A4A9E'], 'starry'),
    (['#7CCBFA', '#B8E4FF', '#E6F6FF'], 'rainbow'),
    (['#A6D8FF', '#CFEAFF', '#F2FAFF'], 'cotton'),
    (['#3C2F7E', '#7A4FA6', '#D984BE'], 'twilight'),
    (['#AFC4E8', '#D3E0F5', '#F3F7FF'], 'snow'),
]


def sky(i):
    stops, kind = SKIES[i]
    s = Svg()
    rnd = random.Random(500 + i)
    g = s.linear([(k / (len(stops) - 1.0), c) for k, c in enumerate(stops)])
    s.rect(-BLEED_X, -BLEED_Y, STAGE_W + 2 * BLEED_X, STAGE_H + 2 * BLEED_Y, g, 0, None)
    if kind in ('day', 'golden', 'mint'):
        s.glyph('2600', SUN[0], SUN[1], 130 if kind != 'golden' else 160)
    if kind == 'dawn':
        s.circle(960, 560, 110, '#FFE9A8', None, op=0.9)
        s.circle(960, 560, 80, '#FFD36B', None)
    if kind == 'dusk':  # the sun going down behind the hills, the evening star above it
        s.circle(930, 575, 150, '#FFB3C9', None, op=0.45)
        s.circle(930, 575, 105, '#FF9DB0', None)
        twinkle(s, 1010, 250, 22, '#FFF6C8')
    if kind == 'sunset':
        s.circle(1000, 560, 120, '#FFE08A', None, op=0.6)
        s.circle(1000, 560, 90, '#FFC24D', None)
        for k in range(4):
            s.rect(820, 470 + k * 26, 360, 7, '#FFB0A0', 3.5, None, op=0.7)
    if kind == 'rainbow':
        cols = ['#FF7B9C', '#FFB36B', '#FFE66B', '#8EE07E', '#6EC6F5', '#A98CF0']
        for k, c in enumerate(cols):
            r = 520 - k * 30
            s.stroke(P().M(720 - r, 640).C(720 - r, 640 - r * 1.33, 720 + r, 640 - r * 1.33, 720 + r, 640), c, 30,
                     op=0.85)
    if kind in ('night', 'starry', 'twilight', 'dusk'):
        n = {'night': 60, 'starry': 110, 'twilight': 40, 'dusk': 18}[kind]
        for _ in range(n):
            x, y = rnd.uniform(0, STAGE_W), rnd.uniform(0, 560 if kind != 'dusk' else 300)
            twinkle(s, x, y, rnd.uniform(3, 8), '#FFF6C8', rnd.uniform(0.5, 1))
        if kind != 'dusk':
            s.glyph('1f319', SUN[0], SUN[1], 110)
        if kind == 'starry':
            for x, y, r in ((830, 160, 46), (330, 150, 40), (600, 70, 34), (1050, 360, 30)):
                s.glyph('2b50', x, y, r, rot=rnd.uniform(-20, 20))
            s.glyph('2728', 470, 260, 44)
    if kind == 'twilight':
        for k, (c, y) in enumerate((('#6FF2C8', 170), ('#9D7BFF', 230), ('#FF8FD0', 290))):
            band = smooth([(0, y), (320, y - 60), (640, y + 30), (960, y - 50), (1280, y + 10),
                           (1280, y + 50), (960, y - 10), (640, y + 70), (320, y - 20), (0, y + 40)], True)
            s.path(band, c, None, op=0.35)
    if kind == 'candy':
        for x, y, r in ((850, 180, 28), (1040, 260, 22), (420, 110, 20), (640, 70, 18)):
            s.glyph('1f496', x, y, r * 2, rot=rnd.uniform(-20, 20))
    if kind == 'peach':
        for x, y, sz, hue in ((990, 240, 90, None), (1080, 190, 80, {'#BB1A34': '#FF7FB8'}),
                              (900, 300, 70, {'#BB1A34': '#6FB0F2'}),
                              (420, 140, 64, {'#BB1A34': '#A98CF0'})):
            s.glyph('1f388', x, y, sz, recolor=hue, rot=rnd.uniform(-10, 10))
    if kind == 'lavender':
        for x, y in ((840, 170), (1030, 300), (620, 90)):
            for _ in range(5):
                twinkle(s, x + rnd.uniform(-60, 60), y + rnd.uniform(-40, 40), rnd.uniform(5, 10), '#FFFFFF', 0.9)
    if kind == 'snow':
        for _ in range(70):
            s.circle(rnd.uniform(0, STAGE_W), rnd.uniform(0, STAGE_H), rnd.uniform(3, 7), '#FFFFFF', None, op=0.9)
        for x, y, r in ((840, 170, 50), (1030, 300, 40), (620, 110, 36), (780, 300, 30)):
            s.glyph('2744', x, y, r, rot=rnd.uniform(0, 40))
    # clouds
    nc = {'day': 4, 'dawn': 3, 'sunset': 2, 'candy': 4, 'lavender': 4, 'golden': 2, 'mint': 4, 'peach': 2,
          'rainbow': 3, 'cotton': 9, 'snow': 3, 'dusk': 2}.get(kind, 0)
    ccol = {'dawn': '#FFE6EE', 'sunset': '#FFD9D0', 'candy': '#FFE3F2', 'lavender': '#F7F0FF', 'dusk': '#E9C9E9',
            'peach': '#FFF6EE'}.get(kind, '#FFFFFF')
    spots = [(380, 200), (860, 250), (620, 130), (1130, 480), (300, 420), (1040, 470), (540, 360), (800, 430),
             (180, 260)]
    for k in range(nc):
        x, y = spots[k]
        cloud(s, x + rnd.uniform(-40, 40), y + rnd.uniform(-30, 30), rnd.uniform(150, 230) *
              (1.2 if kind == 'cotton' else 1), ccol, 0.95)
    return s
