"""Grounds: the band she stands on."""
import math
import random

from svgkit import P, Svg, outline, poly, smooth
from dressup_art.common import ACCENT, BLEED_X, BLEED_Y, CX, STAGE_H, STAGE_W


GROUNDS = [  # back, middle, front, scatter, feature
    ('#A8DE7A', '#8CCF5E', '#74BF4C', ['1f337', '1f33c'], None),
    ('#C4EBA0', '#A6DE80', '#8ED06A', ['1f338', '1f33c'], None),
    ('#F2B55E', '#E49A45', '#D9843A', ['1f344'], 'leaves'),
    ('#F4F8FF', '#E4EEFC', '#D4E2F8', [], 'snow'),
    ('#FFE7B0', '#F9D995', '#F3CD80', ['1f41a'], 'sea'),
    ('#FFD0E6', '#FFB6D8', '#FF9FCB', [], 'candy'),
    ('#C9B4F0', '#B59BE8', '#A388E0', [], 'lavender'),
    ('#7DBE5E', '#66AD4C', '#55993F', ['1f344', '1f33c'], None),
    ('#F7D69A', '#F0C47E', '#E8B46A', ['1f33c'], 'dunes'),
    ('#DDF5FF', '#C6ECFF', '#AEE2FA', [], 'ice'),
    ('#FFFFFF', '#F4EEFF', '#E9E0FF', [], 'clouds'),
    ('#3F7A70', '#336A62', '#295A54', [], 'fireflies'),
    ('#A8DE7A', '#8CCF5E', '#74BF4C', ['1f33c'], 'rainbow'),
    ('#9FD67A', '#86C763', '#6DB54F', ['1f339', '1f339', '1f337'], 'hedge'),
    ('#B5E38A', '#9BD46F', '#82C45A', ['1f33c', '1f337'], 'pond'),
]
GROUND_TOP = 560


def hill(y0, amp, waves, phase, bottom=STAGE_H + BLEED_Y):
    pts = []
    left, span = -20 - BLEED_X, STAGE_W + 40 + 2 * BLEED_X
    for k in range(0, 21):
        x = left + k * span / 20.0
        pts.append((x, y0 + amp * math.sin(phase + x / STAGE_W * math.pi * 2 * waves)))
    p = smooth(pts, False)
    p.L(left + span, bottom).L(left, bottom).Z()
    return p


def ground(i):
    back, mid, front, scatter, feature = GROUNDS[i]
    s = Svg()
    rnd = random.Random(900 + i)
    ph = rnd.uniform(0, 6.28)
    s.path(hill(GROUND_TOP + 8, 12, 1.5, ph), back, outline(back), 3)
    if feature == 'sea':
        s.rect(-20 - BLEED_X, GROUND_TOP - 4, STAGE_W + 40 + 2 * BLEED_X, 40, '#7FD0F0', 0, None)
        for k in range(9):
            x = 60 + k * 150
            s.stroke(P().M(x, GROUND_TOP + 14).Q(x + 20, GROUND_TOP + 6, x + 40, GROUND_TOP + 14), '#FFFFFF', 3.5)
        s.path(hill(GROUND_TOP + 34, 8, 2.5, ph), back, outline(back), 3)
    if feature == 'clouds':
        for k in range(15):
            x = -40 + k * 96
            s.circle(x, GROUND_TOP + 40 + rnd.uniform(-10, 10), 60, '#FFFFFF', '#D8CCF5', 3)
    s.path(hill(GROUND_TOP + 60, 16, 1.1, ph + 1.7), mid, outline(mid), 3)
    s.path(hill(GROUND_TOP + 120, 14, 0.8, ph + 3.1), front, outline(front), 3)
    if feature == 'rainbow':
        cols = ['#FF8FA8', '#FFC27A', '#FFE87A', '#9EE58A', '#7FCCF7', '#B59BF0']
        w0, w1 = 40, 380
        for k, c in enumerate(cols):
            a0 = -w0 / 2 + k * w0 / 6.0
            a1 = -w1 / 2 + k * w1 / 6.0
            band = poly([(CX + a0, GROUND_TOP + 20), (CX + a0 + w0 / 6.0, GROUND_TOP + 20),
                         (CX + a1 + w1 / 6.0, STAGE_H), (CX + a1, STAGE_H)])
            s.path(band, c, None)
    if feature == 'pond':
        s.ellipse(985, 764, 130, 36, '#7FD0F0', '#4AA8D8', 3)
        s.ellipse(970, 758, 96, 20, '#A6E1F7', None)
        for x, y in ((930, 766), (1040, 760), (990, 778)):
            s.path(P().M(x, y).L(x + 20, y - 6).Q(x + 24, y + 8, x, y + 10).Q(x - 22, y + 6, x - 20, y - 2).Z(),
                   '#6BC25A', 'auto', 2)
        s.glyph('1f338', 1042, 754, 22)
    if feature == 'hedge':
        for k in range(14):
            x = -20 + k * 100
            s.circle(x, GROUND_TOP + 20, 42, '#5FA84A', '#3E7A36', 3)
        s.path(hill(GROUND_TOP + 60, 16, 1.1, ph + 1.7), mid, outline(mid), 3)
        s.path(hill(GROUND_TOP + 120, 14, 0.8, ph + 3.1), front, outline(front), 3)
    if feature == 'snow':
        for _ in range(40):
            s.circle(rnd.uniform(0, STAGE_W), rnd.uniform(GROUND_TOP + 30, STAGE_H), rnd.uniform(2, 5), '#FFFFFF',
                     None)
        for x in (180, 1000, 1180):
            s.ellipse(x, 690 + rnd.uniform(-20, 20), 60, 16, '#C2D6F2', None, op=0.7)
    if feature == 'ice':
        for _ in range(18):
            x, y = rnd.uniform(0, STAGE_W), rnd.uniform(GROUND_TOP + 40, STAGE_H - 20)
            s.path(poly([(x, y - 12), (x + 7, y), (x, y + 12), (x - 7, y)]), '#FFFFFF', '#8FCDEB', 2, op=0.9)
    if feature == 'candy':
        for k in range(10):
            x = 60 + k * 130 + rnd.uniform(-20, 20)
            y = GROUND_TOP + 110 + rnd.uniform(0, 120)
            s.stroke(P().M(x, y).L(x, y - 40), '#FFFFFF', 5)
            c = ACCENT[k % len(ACCENT)]
            s.circle(x, y - 50, 16, c, 'auto', 2.6)
            s.stroke(P().M(x - 8, y - 54).Q(x, y - 64, x + 9, y - 52).Q(x + 4, y - 40, x - 6, y - 48), '#FFFFFF', 3)
    if feature == 'lavender':
        for k in range(40):
            x = rnd.uniform(0, STAGE_W)
            y = rnd.uniform(GROUND_TOP + 60, STAGE_H)
            s.stroke(P().M(x, y).L(x, y - 30), '#6C9E5A', 2.5)
            for j in range(4):
                s.ellipse(x + (j % 2) * 3 - 1.5, y - 30 - j * 6, 3.5, 4.5, '#8A63D2', None)
    if feature == 'leaves':
        for _ in range(30):
            x, y = rnd.uniform(0, STAGE_W), rnd.uniform(GROUND_TOP + 40, STAGE_H)
            s.ellipse(x, y, 9, 5, rnd.choice(['#E05A2B', '#F2C14E', '#C9762E']), None, rot=rnd.uniform(0, 180))
    if feature == 'fireflies':
        for _ in range(30):
            x, y = rnd.uniform(0, STAGE_W), rnd.uniform(GROUND_TOP - 40, STAGE_H)
            s.circle(x, y, 7, '#FFF5A0', None, op=0.35)
            s.circle(x, y, 3, '#FFF9C8', None)
    if feature == 'dunes':
        for k in range(6):
            x = 100 + k * 220
            s.stroke(P().M(x, GROUND_TOP + 150).Q(x + 50, GROUND_TOP + 135, x + 100, GROUND_TOP + 150), '#D89E58', 3,
                     op=0.7)
    # flowers, kept off the princess's feet
    for k in range(16 if scatter else 0):
        while True:
            x = rnd.uniform(30, STAGE_W - 30)
            y = rnd.uniform(GROUND_TOP + 70, STAGE_H - 20)
            if abs(x - CX) > 90 and not (feature == 'pond' and abs(x - 985) < 150 and y > 700):
                break
        s.glyph(scatter[k % len(scatter)], x, y, rnd.uniform(26, 40), bottom=y)
    return s
