#!/usr/bin/env python3
"""Draws the princess dress-up scene and writes its symbol table.

Writes assets/art/dressup/*.svg (the princess, 166 items, the chooser's buttons and panels) and
assets/symbols/dressup.json. Every item is drawn on the princess template in stage units, so an
item framed by its own bounds and put back at its centre lands where it belongs in the scene.
Deterministic: the same tables and seeds give the same files. Needs the Twemoji package in
assets/node_modules (npm ci --prefix assets).

    python3 assets/scripts/dressup.py
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dressup_draw import (ASSETS, P, Svg, darken, flower_petals, heart_path, lighten, mix,  # noqa: E402
                          moon_path, outline, poly, rotate_pt, smooth, star_points)

ART_DIR = os.path.join(ASSETS, 'art', 'dressup')
SYMBOLS = os.path.join(ASSETS, 'symbols', 'dressup.json')
STAGE_W, STAGE_H = 1280, 820
# Sky and ground reach past the stage, so wide phones and tall tablets show no bare edge.
BLEED_X, BLEED_Y = 260, 80

# ---------------------------------------------------------------- the princess template
# She stands right of the chooser, which takes the left 250 units of the stage.
CX = 700                      # her middle
HEAD = (700, 298, 62, 60)     # head centre and radii
SKIN = '#FBD9C0'
SKIN_LINE = outline(SKIN)
SHOULDER_Y = 398
WAIST_Y = 470
HAND_L = (614, 388)           # waving hand (stage left)
HAND_R = (794, 414)           # the hand that holds the wand
ELBOW_L = (632, 446)
ELBOW_R = (772, 452)
FOOT_L = (682, 702)
FOOT_R = (718, 702)
FEET_Y = 708                  # where she stands
WAND_DIR = (math.sin(math.radians(18)), -math.cos(math.radians(18)))

# Pets and ponies stand on the same ground line as the princess.
PET_X, PONY_X = 930, 430


def princess():
    s = Svg()
    hx, hy, rx, ry = HEAD
    # arms first: the bodice covers where they join
    for sh, el, ha in (((668, 410), ELBOW_L, HAND_L), ((732, 410), ELBOW_R, HAND_R)):
        arm = P().M(*sh).Q(el[0], el[1] + 6, el[0], el[1]).Q(el[0] + (ha[0] - el[0]) * 0.2, el[1] - 10, *ha)
        s.stroke(arm, SKIN_LINE, 21)
        s.stroke(arm, SKIN, 16)
    for ha, th in ((HAND_L, -1), (HAND_R, 1)):
        s.circle(ha[0], ha[1], 11.5, SKIN, SKIN_LINE, 2.5)
        s.ellipse(ha[0] - th * 9, ha[1] - 3, 5, 4, SKIN, SKIN_LINE, 2.0, rot=-th * 30)
    # legs and feet (shoes cover the feet, dresses the legs)
    for fx, sgn in ((FOOT_L[0], -1), (FOOT_R[0], 1)):
        leg = P().M(fx + 4 * sgn * -1, 520).L(fx, FEET_Y - 8)
        s.stroke(leg, SKIN_LINE, 19)
        s.stroke(leg, SKIN, 14.5)
        s.ellipse(fx + 6 * sgn, FEET_Y - 4, 13, 7, SKIN, SKIN_LINE, 2.5)
    # neck and torso
    s.rect(687, 344, 26, 64, SKIN, 9, SKIN_LINE, 2.5)
    s.ellipse(700, 368, 12, 4, mix(SKIN, '#C98A7A', 0.35), None, op=0.6)
    torso = (P().M(664, SHOULDER_Y).Q(700, SHOULDER_Y - 8, 736, SHOULDER_Y)
             .Q(746, SHOULDER_Y + 8, 740, 420).Q(728, 444, 726, WAIST_Y + 8)
             .L(674, WAIST_Y + 8).Q(672, 444, 660, 420).Q(654, SHOULDER_Y + 8, 664, SHOULDER_Y).Z())
    s.path(torso, SKIN, SKIN_LINE, 2.5)
    # ears, head, face
    for ex in (hx - rx + 2, hx + rx - 2):
        s.ellipse(ex, hy + 10, 10, 13, SKIN, SKIN_LINE, 2.5)
        s.ellipse(ex, hy + 10, 5, 7, mix(SKIN, '#F08A9C', 0.35), None)
    k, chin = 0.5523, ry + 7   # a fuller cheek and chin: a shorter neck, a younger face
    head = (P().M(hx - rx, hy).C(hx - rx, hy - k * ry, hx - k * rx, hy - ry, hx, hy - ry)
            .C(hx + k * rx, hy - ry, hx + rx, hy - k * ry, hx + rx, hy)
            .C(hx + rx, hy + k * chin, hx + k * rx, hy + chin, hx, hy + chin)
            .C(hx - k * rx, hy + chin, hx - rx, hy + k * chin, hx - rx, hy).Z())
    s.path(head, SKIN, SKIN_LINE, 3)
    face(s)
    return s


def face(s):
    hx, hy = HEAD[0], HEAD[1]
    eye_y = hy + 12
    for ex, sgn in ((hx - 23, -1), (hx + 23, 1)):
        s.ellipse(ex, eye_y, 10.5, 13.5, '#4B2C5A', None)
        s.ellipse(ex, eye_y + 5, 7.5, 6, '#7A4A9A', None)
        s.circle(ex + 3.5 * -sgn + 1, eye_y - 5, 4.2, '#FFFFFF', None)
        s.circle(ex - 3 * -sgn, eye_y + 5, 1.9, '#FFFFFF', None)
        lash = P().M(ex + 8 * sgn, eye_y - 10).Q(ex + 13 * sgn, eye_y - 13, ex + 15 * sgn, eye_y - 17)
        s.stroke(lash, '#4B2C5A', 3)
        brow = P().M(ex - 8, eye_y - 22).Q(ex, eye_y - 27, ex + 8, eye_y - 22)
        s.stroke(brow, '#A0675A', 2.6)
    for cx in (hx - 38, hx + 38):
        s.ellipse(cx, hy + 32, 11, 7, '#FF8FB1', None, op=0.55)
    s.stroke(P().M(hx - 2.5, hy + 27).Q(hx, hy + 30, hx + 2.5, hy + 27), '#D98A7A', 2.4)
    mouth = P().M(hx - 11, hy + 38).Q(hx, hy + 41, hx + 11, hy + 38).Q(hx, hy + 54, hx - 11, hy + 38).Z()
    s.path(mouth, '#E2506F', '#B93A5A', 2.0)
    s.path(P().M(hx - 5, hy + 46).Q(hx, hy + 43, hx + 5, hy + 46).Q(hx, hy + 50, hx - 5, hy + 46).Z(),
           '#FF9DB0', None)


# ---------------------------------------------------------------- writing

class Out:
    """Collects written pictures and the symbol table."""

    def __init__(self):
        self.symbols = {}
        self.placed = {}     # item name -> (cx, cy)

    def item(self, name, svg, box=None):
        x, y, w, h = svg.save(os.path.join(ART_DIR, name + '.svg'), box)
        self.symbols[name] = {'picture': 'art/dressup/%s.svg' % name, 'w': w, 'h': h}
        self.placed[name] = (x + w / 2.0, y + h / 2.0)
        return x, y, w, h


# ---------------------------------------------------------------- hair
# The crown covers the top of the head; the fringe stays above her brows and every lock falls
# outside her cheeks, so the face always shows. Long locks lie over the shoulders.

CROWN = [(628, 300), (638, 252), (667, 224), (700, 216), (733, 224), (762, 252), (772, 300)]
FRINGES = {
    'straight': [(757, 300), (744, 270), (722, 262), (700, 268), (678, 262), (656, 270), (643, 300)],
    'side': [(757, 300), (748, 272), (730, 258), (706, 264), (676, 276), (652, 284), (643, 304)],
    'centre': [(757, 300), (742, 266), (718, 256), (700, 246), (682, 256), (658, 266), (643, 300)],
}

HAIR = [  # style, colour, fringe, accessory
    ('long', '#F6C95C', 'straight', 'flower'),
    ('wavy', '#A8643C', 'centre', None),
    ('curly', '#4E3752', 'straight', 'bow'),
    ('braid', '#E9793F', 'side', 'bow'),
    ('buns', '#F79AC6', 'straight', None),
    ('long', '#B89AF0', 'centre', 'band'),
    ('wavy', '#F3E2A6', 'side', 'flower'),
    ('curly', '#D9573D', 'centre', None),
    ('braid', '#6E4130', 'straight', 'flower'),
    ('topbun', '#7DB7F2', 'centre', 'bow'),
    ('long', '#3F2E43', 'side', 'flower'),
    ('wavy', '#F28DB2', 'straight', 'band'),
    ('curly', '#8FD6C2', 'side', 'flower'),
    ('braid', '#F3CF6A', 'centre', 'bow'),
    ('buns', '#8E5738', 'centre', 'band'),
]


def lock(side, top, bottom, outer, inner, wave=0.0, phase=0.0):
    """Points down the outer edge and back up the inner edge of one lock (side -1 left, +1 right)."""
    out, inn = [], []
    n = 6
    for i in range(n + 1):
        t = i / n
        y = top + (bottom - top) * t
        w = wave * math.sin(phase + t * math.pi * 2.2) if wave else 0.0
        out.append((CX + side * (outer(t)) + w, y))
        inn.append((CX + side * (inner(t)) + w, y))
    return out, inn


def hair(i):
    style, col, fringe, acc = HAIR[i]
    s = Svg()
    light, dark = lighten(col, 0.38), darken(col, 0.22)
    fr = FRINGES[fringe]
    wave = 7.0 if style == 'wavy' else 0.0
    if style in ('long', 'wavy'):
        bottom = 500 if style == 'long' else 520
        outer = lambda t: 74 + 16 * t - 9 * t * t
        inner = lambda t: 53 - 7 * t
        lo, li = lock(-1, 330, bottom, outer, inner, wave, 0.0)
        ro, ri = lock(1, 330, bottom, outer, inner, wave, 1.3)
        tip = 12 if style == 'long' else 16
        pts = (list(reversed(lo)) + CROWN[1:-1] + ro
               + [((ro[-1][0] + ri[-1][0]) / 2, bottom + tip)] + list(reversed(ri))
               + fr + li + [((lo[-1][0] + li[-1][0]) / 2, bottom + tip)])
        shape = smooth(pts, True)
        s.path(shape, col, outline(col), 3)
        for side in (-1, 1):  # strands
            for k, off in enumerate((58, 66)):
                st = smooth([(CX + side * (off + 2), 320), (CX + side * (off + 4 + wave * 0.8), 380),
                             (CX + side * (off + 2 - wave), 440), (CX + side * (off + 6), bottom - 10)], False)
                s.stroke(st, dark, 2.2, op=0.6)
    elif style == 'curly':
        curls = []
        for k in range(13):  # a ring of curls round the crown and down the sides
            a = math.radians(160 + k * (220.0 / 12))
            curls.append((CX + 70 * math.cos(a), 292 + 70 * math.sin(a), 24))
        for side in (-1, 1):
            for y, r in ((340, 24), (378, 23), (414, 21), (446, 18)):
                curls.append((CX + side * (72 + (y - 340) * 0.05), y, r))
        back = smooth(CROWN + [(770, 330), (720, 300), (680, 300), (630, 330)], True)
        s.path(back, col, None)
        for x, y, r in sorted(curls, key=lambda c: c[1]):
            s.circle(x, y, r, col, outline(col), 2.6)
            s.stroke(P().M(x - r * 0.45, y + r * 0.1).Q(x, y - r * 0.55, x + r * 0.45, y + r * 0.1), dark, 2.2,
                     op=0.7)
        fr_pts = fr
        for k in range(len(fr_pts) - 1):
            (x0, y0), (x1, y1) = fr_pts[k], fr_pts[k + 1]
            s.circle((x0 + x1) / 2, (y0 + y1) / 2 - 6, 13, col, outline(col), 2.4)
    else:
        # a cap that ends at the jaw; braids and buns are added on
        cap = (list(reversed([(CX - 70, 300), (CX - 68, 336), (CX - 58, 352)]))
               + CROWN[1:-1] + [(CX + 70, 300), (CX + 68, 336), (CX + 58, 352), (CX + 55, 330)] + fr
               + [(CX - 55, 330)])
        if style == 'braid':
            # the braid crosses her left shoulder
            for k in range(7):
                y = 344 + k * 27
                x = CX - 70 + k * 2.0
                w = 17 - k * 0.9
                s.ellipse(x, y, w, 16, col, outline(col), 2.6, rot=(-18 if k % 2 else 18))
            s.circle(CX - 57, 538, 7, ACCENT[i % len(ACCENT)], 'auto', 2.2)
            tuft = smooth([(CX - 64, 540), (CX - 72, 566), (CX - 56, 574), (CX - 50, 548)], True)
            s.path(tuft, col, outline(col), 2.6)
        s.path(smooth(cap, True), col, outline(col), 3)
        if style == 'buns':
            for side in (-1, 1):
                bx, by = CX + side * 58, 232
                s.circle(bx, by, 27, col, outline(col), 3)
                s.stroke(P().M(bx - 12, by + 6).Q(bx - 4, by - 16, bx + 12, by - 4).Q(bx + 6, by + 12, bx - 4, by + 4),
                         dark, 2.4, op=0.7)
                s.rect(bx - side * 20 - 9, by + 10, 18, 10, ACCENT[i % len(ACCENT)], 5, 'auto', 2,
                       extra='transform="rotate(%d %.1f %.1f)"' % (side * -40, bx - side * 20, by + 15))
        if style == 'topbun':
            s.circle(CX, 192, 28, col, outline(col), 3)
            s.stroke(P().M(CX - 14, 196).Q(CX, 174, CX + 14, 192), dark, 2.4, op=0.7)
            s.path(smooth([(CX - 62, 340), (CX - 80, 380), (CX - 70, 420), (CX - 52, 400), (CX - 56, 360)], True),
                   col, outline(col), 2.8)
            s.path(smooth([(CX + 62, 340), (CX + 80, 380), (CX + 70, 420), (CX + 52, 400), (CX + 56, 360)], True),
                   col, outline(col), 2.8)
    # shine on the crown
    shine = P().M(664, 252).Q(690, 232, 722, 236).Q(694, 242, 670, 262).Z()
    s.path(shine, light, None, op=0.8)
    if acc == 'flower':
        fx, fy = CX + 66, 270
        for px, py in flower_petals(fx, fy, 9, 5, -90):
            s.circle(px, py, 7.5, '#FF9CC8', 'auto', 1.8)
        s.circle(fx, fy, 6, '#FFD95A', 'auto', 1.8)
    elif acc == 'bow':
        bow(s, CX - 62, 268, 15, ACCENT[(i + 2) % len(ACCENT)])
    elif acc == 'band':
        band = P().M(640, 274).Q(700, 214, 760, 274)
        s.stroke(band, outline(ACCENT[i % len(ACCENT)]), 11)
        s.stroke(band, ACCENT[i % len(ACCENT)], 7)
    return s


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


# ---------------------------------------------------------------- dresses
# The bodice covers the torso and the joins of the arms; the skirt starts at the waist.

PALETTES = {  # main, accent, trim
    'pink': ('#FF9CCB', '#FF5FA2', '#FFD86B'),
    'lilac': ('#C7A6F5', '#9B6BE8', '#FFFFFF'),
    'sky': ('#9ED4FA', '#5AA9EC', '#FFFFFF'),
    'mint': ('#8EE3C4', '#3FBF97', '#FFE58A'),
    'peach': ('#FFB89A', '#FF8263', '#FFF1B8'),
    'gold': ('#FFD65C', '#F2A81D', '#FFF4C2'),
    'rose': ('#F2577E', '#C9305B', '#FFD86B'),
    'lavender': ('#DCCBFF', '#A98CF0', '#FF9CCB'),
    'purple': ('#A77BE6', '#7447C2', '#FFD86B'),
    'turquoise': ('#6FD6DF', '#2FA9B8', '#FFFFFF'),
    'blush': ('#FFC6DC', '#F28DB2', '#FFFFFF'),
    'coral': ('#FF8C8C', '#E65C6E', '#FFE3A0'),
}

DRESS = [  # skirt, palette, sleeves, neckline, pattern
    ('ball', 'pink', 'puff', 'sweet', 'sparkle'),
    ('aline', 'lilac', 'cap', 'scoop', 'dots'),
    ('tiered', 'sky', 'puff', 'round', None),
    ('mermaid', 'turquoise', 'straps', 'sweet', 'stars'),
    ('tutu', 'coral', 'straps', 'straight', 'hearts'),
    ('ball', 'gold', 'off', 'straight', 'stars'),
    ('aline', 'rose', 'puff', 'sweet', 'hearts'),
    ('tiered', 'lavender', 'cap', 'round', 'dots'),
    ('mermaid', 'purple', 'off', 'sweet', 'sparkle'),
    ('tutu', 'mint', 'puff', 'round', None),
    ('ball', 'sky', 'puff', 'sweet', 'stars'),
    ('aline', 'mint', 'straps', 'scoop', 'flowers'),
    ('tiered', 'peach', 'puff', 'sweet', 'hearts'),
    ('mermaid', 'blush', 'cap', 'scoop', 'dots'),
    ('tutu', 'lilac', 'off', 'straight', 'stars'),
]

SKIRTS = {  # left profile from the waist to the hem corner, hem sag, scallops
    'ball': ([(674, 466), (656, 500), (612, 560), (580, 640)], 18, 9),
    'aline': ([(674, 466), (660, 520), (640, 580), (618, 636)], 12, 0),
    'mermaid': ([(676, 466), (672, 520), (676, 580), (664, 622), (628, 664)], 10, 7),
    'tutu': ([(676, 466), (640, 490), (606, 528), (600, 556)], 8, 11),
}


def skirt_path(profile, sag, scallops):
    left = profile
    right = [(2 * CX - x, y) for x, y in reversed(profile)]
    p = smooth(left, False)
    x0, y0 = left[-1]
    x1 = 2 * CX - x0
    span = x1 - x0
    n = max(1, scallops)
    for k in range(n):
        xa = x0 + span * k / n
        xb = x0 + span * (k + 1) / n
        ya = y0 + sag * (1 - ((xa - CX) / (span / 2)) ** 2)
        yb = y0 + sag * (1 - ((xb - CX) / (span / 2)) ** 2)
        if scallops:
            p.Q((xa + xb) / 2, max(ya, yb) + 16, xb, yb)
        else:
            p.Q((xa + xb) / 2, (ya + yb) / 2 + 2, xb, yb)
    r = smooth(right, False)
    p.cmds.extend(r.cmds[1:])
    return p.Z()


def pattern(s, kind, clip, box, col, seed):
    if not kind:
        return
    rnd = random.Random(seed)
    x0, y0, x1, y1 = box
    s.begin(clip)
    step = 30
    row = 0
    y = y0 + 14
    while y < y1:
        x = x0 + (step / 2 if row % 2 else 0) + 6
        while x < x1:
            jx, jy = x + rnd.uniform(-4, 4), y + rnd.uniform(-4, 4)
            if kind == 'dots':
                s.circle(jx, jy, 5, col, None)
            elif kind == 'stars':
                s.path(poly(star_points(jx, jy, 8, 3.6, 5, -90 + rnd.uniform(-20, 20))), col, None)
            elif kind == 'hearts':
                s.path(heart_path(jx, jy, 6), col, None)
            elif kind == 'sparkle':
                s.path(poly(star_points(jx, jy, 7, 1.8, 4, 0)), col, None, op=0.9)
            elif kind == 'flowers':
                for px, py in flower_petals(jx, jy, 5, 5, rnd.uniform(0, 72)):
                    s.circle(px, py, 3.6, col, None)
                s.circle(jx, jy, 2.8, '#FFE37A', None)
            x += step
        y += step * 0.85
        row += 1
    s.end()


def dress(i):
    shape, pal, sleeves, neck, pat = DRESS[i]
    main, acc, trim = PALETTES[pal]
    s = Svg()
    light = lighten(main, 0.45)
    # skirt first, the bodice laps over its waist
    if shape == 'tiered':
        tiers = [([(674, 466), (664, 500), (648, 536)], 6, 7),
                 ([(664, 520), (644, 560), (626, 592)], 8, 8),
                 ([(648, 572), (622, 612), (600, 646)], 12, 9)]
        for k, (prof, sag, sc) in enumerate(reversed(tiers)):
            tone = [main, lighten(main, 0.2), lighten(main, 0.38)][k]
            p = skirt_path(prof, sag, sc)
            s.path(p, tone, outline(main), 3)
            pattern(s, pat, s.clip(p), (560, prof[0][1], 840, prof[-1][1] + 30), acc, 100 + i * 7 + k)
            # lace along each hem
            x0, y0 = prof[-1]
            for j in range(sc):
                xa = x0 + (2 * (CX - x0)) * (j + 0.5) / sc
                ya = y0 + sag * (1 - ((xa - CX) / (CX - x0)) ** 2) + 9
                s.circle(xa, ya, 3.2, trim, None)
    else:
        prof, sag, sc = SKIRTS[shape]
        if shape == 'tutu':
            under = skirt_path([(x - (x - CX) * -0.12, y + 10) for x, y in prof], sag, sc + 2)
            s.path(under, lighten(main, 0.35), outline(main), 2.6)
        p = skirt_path(prof, sag, sc)
        s.path(p, main, outline(main), 3)
        box = (560, 466, 840, 690)
        pattern(s, pat, s.clip(p), box, lighten(acc, 0.15) if pat != 'sparkle' else '#FFFFFF', 100 + i * 7)
        # a soft fold down each side of the skirt
        for side in (-1, 1):
            x0, y0 = prof[-1]
            fold = P().M(CX + side * 16, 480).Q(CX + side * 30, 560, CX + side * (CX - x0) * 0.45, y0 + sag * 0.6)
            s.stroke(fold, darken(main, 0.1), 3, op=0.5)
        # trim along the hem
        x0, y0 = prof[-1]
        if shape in ('ball', 'aline'):
            hem = P().M(x0 + 6, y0 - 2)
            hem.Q(CX, y0 + sag * 2 + 2, 2 * CX - x0 - 6, y0 - 2)
            s.stroke(hem, trim, 5, op=0.95)
        if shape == 'mermaid':
            for side in (-1, 1):
                fr = P().M(CX + side * 24, 594).Q(CX + side * 50, 630, CX + side * 60, 660)
                s.stroke(fr, lighten(main, 0.35), 3)
    # bodice
    ny = {'sweet': 408, 'scoop': 426, 'round': 414, 'straight': 402}[neck]
    bod = P().M(662, 404)
    if neck == 'sweet':
        bod.Q(680, 396, 700, ny + 8).Q(720, 396, 738, 404)
    else:
        bod.Q(700, ny + (8 if neck != 'straight' else 0), 738, 404)
    bod.Q(746, 414, 740, 426).Q(730, 446, 728, 474).L(672, 474).Q(670, 446, 660, 426).Q(654, 414, 662, 404).Z()
    if sleeves == 'off':
        bod = P().M(660, 414).Q(700, 424 if neck != 'sweet' else 430, 740, 414).Q(744, 424, 740, 430).Q(730, 448, 728, 474) \
            .L(672, 474).Q(670, 448, 660, 430).Q(656, 424, 660, 414).Z()
    s.path(bod, main, outline(main), 3)
    # lacing or a shine on the bodice
    s.path(P().M(686, 432).Q(700, 428, 714, 432).L(712, 460).Q(700, 463, 688, 460).Z(), lighten(main, 0.3), None,
           op=0.8)
    # sleeves
    for side in (-1, 1):
        sx = CX + side * 38
        if sleeves == 'puff':
            s.ellipse(sx + side * 2, 412, 18, 16, lighten(main, 0.15), outline(main), 3)
            s.stroke(P().M(sx + side * 2 - 6, 402).Q(sx + side * 2, 412, sx + side * 2 - 4, 424), darken(main, 0.1),
                     2.2, op=0.6)
        elif sleeves == 'cap':
            cap = P().M(sx - side * 10, 402).Q(sx + side * 16, 396, sx + side * 18, 420).Q(sx + side * 4, 418,
                                                                                             sx - side * 8, 414).Z()
            s.path(cap, main, outline(main), 2.6)
        elif sleeves == 'straps':
            s.stroke(P().M(CX + side * 22, ny + 4).Q(CX + side * 30, 392, CX + side * 36, 402), outline(main), 7)
            s.stroke(P().M(CX + side * 22, ny + 4).Q(CX + side * 30, 392, CX + side * 36, 402), main, 4)
        elif sleeves == 'off':
            ruff = P().M(sx - side * 26, 414).Q(sx + side * 6, 408, sx + side * 22, 420).Q(sx + side * 8, 430,
                                                                                            sx - side * 24, 424).Z()
            s.path(ruff, lighten(main, 0.25), outline(main), 2.6)
    # waist sash with a bow or a gem
    s.rect(672, 464, 56, 12, acc, 6, 'auto', 2.4)
    if i % 3 == 0:
        bow(s, CX + 22, 470, 11, trim if trim != '#FFFFFF' else acc)
    else:
        s.path(heart_path(CX, 469, 7) if i % 3 == 1 else poly(star_points(CX, 470, 9, 4.2)), trim, 'auto', 2)
    if neck in ('sweet', 'scoop', 'round'):
        s.circle(CX, ny + 16, 4.5, trim if trim != '#FFFFFF' else '#FFE37A', 'auto', 1.8)
    return s


# ---------------------------------------------------------------- tiaras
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


def gem(s, x, y, r, col):
    s.circle(x, y, r, col, 'auto', 2)
    s.circle(x - r * 0.35, y - r * 0.35, r * 0.32, '#FFFFFF', None, op=0.85)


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


# ---------------------------------------------------------------- skies (the whole stage)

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
        s.glyph('2600', 880, 96, 130 if kind != 'golden' else 170)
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
            s.glyph('1f319', 900, 110, 110)
        if kind == 'starry':
            for x, y, r in ((880, 90, 46), (330, 150, 40), (560, 70, 34), (1230, 330, 30)):
                s.glyph('2b50', x, y, r, rot=rnd.uniform(-20, 20))
            s.glyph('2728', 470, 260, 44)
    if kind == 'twilight':
        for k, (c, y) in enumerate((('#6FF2C8', 170), ('#9D7BFF', 230), ('#FF8FD0', 290))):
            band = smooth([(0, y), (320, y - 60), (640, y + 30), (960, y - 50), (1280, y + 10),
                           (1280, y + 50), (960, y - 10), (640, y + 70), (320, y - 20), (0, y + 40)], True)
            s.path(band, c, None, op=0.35)
    if kind == 'candy':
        for x, y, r in ((980, 130, 28), (1160, 240, 22), (420, 110, 20), (760, 70, 18)):
            s.glyph('1f496', x, y, r * 2, rot=rnd.uniform(-20, 20))
    if kind == 'peach':
        for x, y, sz, hue in ((990, 240, 90, None), (1080, 190, 80, {'#BB1A34': '#FF7FB8'}),
                              (900, 300, 70, {'#BB1A34': '#6FB0F2'}),
                              (420, 140, 64, {'#BB1A34': '#A98CF0'})):
            s.glyph('1f388', x, y, sz, recolor=hue, rot=rnd.uniform(-10, 10))
    if kind == 'lavender':
        for x, y in ((960, 120), (1180, 240), (480, 90)):
            for _ in range(5):
                twinkle(s, x + rnd.uniform(-60, 60), y + rnd.uniform(-40, 40), rnd.uniform(5, 10), '#FFFFFF', 0.9)
    if kind == 'snow':
        for _ in range(70):
            s.circle(rnd.uniform(0, STAGE_W), rnd.uniform(0, STAGE_H), rnd.uniform(3, 7), '#FFFFFF', None, op=0.9)
        for x, y, r in ((960, 110, 50), (1180, 260, 40), (420, 160, 36), (780, 300, 30)):
            s.glyph('2744', x, y, r, rot=rnd.uniform(0, 40))
    # clouds
    nc = {'day': 4, 'dawn': 3, 'sunset': 2, 'candy': 4, 'lavender': 4, 'golden': 2, 'mint': 4, 'peach': 2,
          'rainbow': 3, 'cotton': 9, 'snow': 3, 'dusk': 2}.get(kind, 0)
    ccol = {'dawn': '#FFE6EE', 'sunset': '#FFD9D0', 'candy': '#FFE3F2', 'lavender': '#F7F0FF', 'dusk': '#E9C9E9',
            'peach': '#FFF6EE'}.get(kind, '#FFFFFF')
    spots = [(380, 200), (880, 240), (620, 130), (1180, 380), (300, 420), (1040, 470), (540, 360), (800, 430),
             (180, 260)]
    for k in range(nc):
        x, y = spots[k]
        cloud(s, x + rnd.uniform(-40, 40), y + rnd.uniform(-30, 30), rnd.uniform(150, 230) *
              (1.2 if kind == 'cotton' else 1), ccol, 0.95)
    return s


# ---------------------------------------------------------------- grounds (a band y 560-820)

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


# ---------------------------------------------------------------- shoes (a pair, toes pointing out)

SHOES = [  # style, colour, decoration
    ('heel', '#FF6FAE', 'bow'), ('flat', '#C7A6F5', 'bow'), ('boot', '#B98AF0', 'heart'),
    ('sandal', '#FFC94D', 'gem'), ('glass', '#CFF1FF', 'gem'), ('heel', '#E8385E', 'heart'),
    ('flat', '#6FD6B0', 'bow'), ('boot', '#8FCBF5', 'pompom'), ('sandal', '#FF9CCB', 'flower'),
    ('glass', '#FFD6EC', 'bow'), ('heel', '#FFC94D', 'gem'), ('flat', '#7FC2F5', 'heart'),
    ('boot', '#F2577E', 'gem'), ('sandal', '#B89AF0', 'heart'), ('heel', '#DDE3EE', 'star'),
]


def shoe(i):
    style, col, deco = SHOES[i]
    s = Svg()
    for fx, sg in ((FOOT_L[0], -1), (FOOT_R[0], 1)):
        def q(u, y):
            return (fx + sg * u, y)

        def path(pts):
            return smooth([q(u, y) for u, y in pts], True)
        line = outline(col) if style != 'glass' else '#7FB6E0'
        if style == 'boot':
            body = path([(-11, 674), (7, 674), (9, 690), (28, 698), (30, 708), (22, 713), (-10, 713), (-13, 700)])
            s.path(body, col, line, 2.6)
            s.path(path([(-13, 668), (10, 668), (11, 678), (-13, 678)]), '#FFFFFF', '#D6C8E8', 2.2)
        elif style == 'sandal':
            s.path(path([(-12, 708), (28, 706), (31, 712), (-12, 714)]), darken(col, 0.1), line, 2.4)
            for u in (-4, 10, 22):
                s.stroke(P().M(*q(u - 5, 708)).Q(*q(u, 696), *q(u + 5, 708)), line, 6)
                s.stroke(P().M(*q(u - 5, 708)).Q(*q(u, 696), *q(u + 5, 708)), col, 3.5)
            s.stroke(P().M(*q(-10, 696)).L(*q(6, 696)), col, 4)
        else:
            top = 696 if style != 'flat' else 699
            pts = [(-11, top - 2), (-13, 708), (-8, 713), (22, 713), (30, 710), (28, 702), (18, top + 1), (4, top + 3)]
            body = path(pts)
            if style == 'glass':
                s.path(body, col, line, 2.4, op=0.85)
                s.stroke(P().M(*q(2, 704)).Q(*q(12, 700), *q(22, 706)), '#FFFFFF', 3, op=0.9)
            else:
                s.path(body, col, line, 2.6)
                s.stroke(P().M(*q(-6, 710)).L(*q(24, 710)), darken(col, 0.15), 2.4, op=0.7)
            if style in ('heel', 'glass'):
                heel = poly([q(-12, 708), q(-4, 708), q(-7, 719), q(-11, 719)])
                s.path(heel, darken(col, 0.1) if style != 'glass' else col, line, 2.2)
            if style == 'flat':
                s.stroke(P().M(*q(-6, 697)).Q(*q(2, 688), *q(4, 699)), line, 5)
                s.stroke(P().M(*q(-6, 697)).Q(*q(2, 688), *q(4, 699)), col, 3)
        dx, dy = q(17, 701)
        if style == 'boot':
            dx, dy = q(0, 688)
        if deco == 'bow':
            bow(s, dx, dy, 6, '#FFFFFF' if col not in ('#CFF1FF', '#DDE3EE') else '#FF6FAE')
        elif deco == 'gem':
            gem(s, dx, dy, 4.5, '#4FC3E8' if col != '#CFF1FF' else '#FF6FAE')
        elif deco == 'heart':
            s.path(heart_path(dx, dy, 5), '#FFFFFF' if col != '#FFFFFF' else '#FF6FAE', 'auto', 1.6)
        elif deco == 'pompom':
            s.circle(dx, dy - 12, 6, '#FFFFFF', '#D6C8E8', 2)
        elif deco == 'flower':
            for px, py in flower_petals(dx, dy, 4, 5, -90):
                s.circle(px, py, 3.2, '#FFFFFF', None)
            s.circle(dx, dy, 2.6, '#FFD95A', None)
        elif deco == 'star':
            s.path(poly(star_points(dx, dy, 6, 2.6)), '#FFD04A', 'auto', 1.6)
    return s


# ---------------------------------------------------------------- pets (beside her, facing her)

PETS = [  # Twemoji animal, size
    ('1f429', 120), ('1f408', 120), ('1f415', 130), ('1f407', 110), ('1f43f', 100), ('1f994', 95),
    ('1f422', 118), ('1f99c', 110), ('1f9a2', 130), ('1f9a9', 150), ('1f99a', 140), ('1f986', 110),
    ('1f425', 80), ('1f401', 92), ('1f40c', 96), ('1f41e', 70),
]


def pet(i):
    cp, size = PETS[i]
    s = Svg()
    s.ellipse(PET_X, FEET_Y + 2, size * 0.42, 8, '#3C6E2E', None, op=0.18)
    s.glyph(cp, PET_X, 0, size, bottom=FEET_Y + 4)
    return s


# ---------------------------------------------------------------- ponies (our own, facing her)

PONY_PALETTES = [  # body, mane, hooves
    ('#FFF3FA', '#FF8CC6', '#F2B6D4'),
    ('#DCCBFF', '#9A6BF0', '#B9A2EE'),
    ('#C4F2E0', '#FFD65C', '#8FD9BE'),
    ('#FFD9C2', '#FF8A7A', '#F2B79C'),
    ('#CDE8FF', 'rainbow', '#A9CDEE'),
]
PONY_MARKS = ['heart', 'star', 'flower', 'moon', 'drop']
RAINBOW = ['#FF7B9C', '#FFB36B', '#FFE66B', '#8EE07E', '#6EC6F5', '#A98CF0']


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


# ---------------------------------------------------------------- castles (behind, at the right)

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


# ---------------------------------------------------------------- magic (sparkles round her)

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


# ---------------------------------------------------------------- wands (in her raised hand)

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


# ---------------------------------------------------------------- the chooser
# Folded, the main panel and the item panel lie on each other at y -70 and only the panel's
# foot shows at the top left, carrying the fold button; open, the main panel runs down the left
# edge under the category list, and the item panel stands beside it at (187, 421).

MAIN_X, MAIN_HOME_Y = 78, 610
MAIN_TOP, MAIN_BOTTOM = -600, 218         # the main panel's extent about its origin
ITEM_PANEL = (187, 421, 120, 430)
LIST_TOP = 231
BTN, BTN_GAP = 64, 10
CATEGORY_ORDER = ['hair', 'dress', 'shoe', 'pet', 'ponie', 'magic', 'wand', 'castle', 'ground', 'skie', 'tiara']
PANEL_FILL, PANEL_LINE = '#FFF4FB', '#C39BEA'


def panel(w, h, top_col, name):
    s = Svg()
    g = s.linear([(0, top_col), (1, '#FFFFFF')])
    s.rect(3, 3, w - 6, h - 6, g, 26, PANEL_LINE, 5)
    s.rect(12, 12, w - 24, h - 24, 'none', 19, '#F2C6E4', 2.5, extra='stroke-dasharray="7 7"')
    return s.save(os.path.join(ART_DIR, name + '.svg'), (0, 0, w, h))


def fold_button():
    s = Svg()
    g = s.linear([(0, '#FF9CCB'), (1, '#E0609F')])
    s.circle(40, 40, 35, g, '#FFFFFF', 5)
    s.circle(40, 40, 38.5, 'none', PANEL_LINE, 2.5)
    for dy, sg in ((-11, -1), (11, 1)):
        s.stroke(P().M(27, 40 + dy - sg * 7).L(40, 40 + dy + sg * 3).L(53, 40 + dy - sg * 7), '#FFFFFF', 6)
    return s.save(os.path.join(ART_DIR, 'sliderFoldButton.svg'), (0, 0, 80, 80))


def merged(parts, box, name):
    """One picture of several drawings (each keeps its own gradients and clips)."""
    s = Svg()
    for k, p in enumerate(parts):
        tag = 'm%d' % k
        s.defs.extend(d.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for d in p.defs)
        s.body.extend(b.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for b in p.body)
    return s.save(os.path.join(ART_DIR, name + '.svg'), box)


def fit(ref, w, h, size):
    """A picture child whose longer side is `size` (one side given keeps the aspect)."""
    return {'picture': ref, 'w': size} if w >= h else {'picture': ref, 'h': size}


def chooser(out, drawn):
    sym = out.symbols
    x, y, w, h = ITEM_PANEL
    panel(w, h, '#FFE3F1', 'sliderItemPanel')
    panel(140, MAIN_BOTTOM - MAIN_TOP, '#F1E4FF', 'sliderMainPanel')
    fold_button()
    sym['decorationItemPanel'] = {'picture': 'art/dressup/sliderItemPanel.svg', 'w': w, 'h': h}
    sym['decorationMainPanel'] = {'children': [
        {'picture': 'art/dressup/sliderMainPanel.svg', 'w': 140, 'h': MAIN_BOTTOM - MAIN_TOP,
         'y': (MAIN_TOP + MAIN_BOTTOM) / 2.0},
        {'picture': 'twemoji:1f451', 'w': 54, 'h': 54, 'y': 172 - MAIN_HOME_Y}]}
    sym['decorationSliderBtn'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'picture': 'art/dressup/sliderFoldButton.svg', 'w': 80, 'h': 80}]}
    # category icons: her own items where they read well small, Twemoji for the wide scenery
    merged([drawn['princessBody'], drawn['hair1']], (624, 206, 152, 160), 'iconHair')
    icons = {'hair': ('art/dressup/iconHair.svg', 152, 160)}
    for cat, item in (('dress', 'dress1'), ('shoe', 'shoe1'), ('pet', 'pet1'), ('ponie', 'ponie2'),
                      ('wand', 'wand2'), ('castle', 'castle2'), ('tiara', 'tiara1')):
        icons[cat] = (sym[item]['picture'], sym[item]['w'], sym[item]['h'])
    for cat, cp in (('magic', '2728'), ('ground', '1f337'), ('skie', '26c5')):
        icons[cat] = ('twemoji:' + cp, 36, 36)
    buttons = []
    for k, cat in enumerate(CATEGORY_ORDER):
        ref, iw, ih = icons[cat]
        frames = []
        for chosen in (False, True):
            bg = {'name': 'bg', 'rect': {'w': BTN, 'h': BTN, 'radius': 16,
                                         'fill': '#FFD6EC' if chosen else '#FFFFFF',
                                         'line': 5 if chosen else 3,
                                         'lineColor': '#F4A720' if chosen else PANEL_LINE}}
            icon = dict(fit(ref, iw, ih, 50 if chosen else 44), name='icon')
            frames.append({'children': [bg, icon]})
        frames[1]['label'] = 'chosen'
        name = 'decorationCategory_%s' % cat
        sym[name] = {'mouseChildren': False, 'frames': frames}
        buttons.append({'name': cat + 'Btn', 'symbol': name, 'x': 0, 'y': k * (BTN + BTN_GAP) + BTN / 2.0})
    sym['decorationSliderArt'] = {'children': [
        {'name': 'subCategorySliderPannel', 'symbol': 'decorationItemPanel', 'x': x, 'y': y},
        {'name': 'mainSlider', 'symbol': 'decorationMainPanel', 'x': MAIN_X, 'y': MAIN_HOME_Y},
        {'name': 'categoriesSlider', 'group': buttons, 'x': MAIN_X, 'y': LIST_TOP},
        {'name': 'subCategorySlider', 'group': [], 'x': x, 'y': LIST_TOP},
        {'name': 'sliderBtn', 'symbol': 'decorationSliderBtn', 'x': MAIN_X, 'y': 74},
    ]}
    # under the item list: invisible but touchable, 100 x 100 hanging from its origin, so that
    # scaling it by (list width / 100, list height / 100) covers the list from its top
    sym['sliderFill'] = {'children': [
        {'name': 'fill', 'rect': {'w': 100, 'h': 100, 'fill': '#FFFFFF', 'fillAlpha': 0.01}, 'y': 50}]}
    sym['clearCategory'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'rect': {'w': 60, 'h': 60, 'radius': 14, 'fill': '#FFFFFF', 'line': 3,
                                'lineColor': PANEL_LINE}},
        {'name': 'icon', 'picture': 'twemoji:1f6ab', 'w': 40, 'h': 40}]}
    sym['lockMc'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'rect': {'w': 32, 'h': 32, 'radius': 16, 'fill': '#FFFFFF', 'fillAlpha': 0.85,
                                'line': 2, 'lineColor': PANEL_LINE}},
        {'name': 'icon', 'picture': 'twemoji:1f512', 'w': 22, 'h': 22}]}


# ---------------------------------------------------------------- the table

CATEGORIES = [  # name, count, drawer (layering in the holder is LAYERS below)
    ('hair', 15, hair), ('dress', 15, dress), ('shoe', 15, shoe), ('pet', 16, pet), ('ponie', 15, pony),
    ('magic', 15, magic), ('wand', 15, wand), ('castle', 15, castle), ('ground', 15, ground), ('skie', 15, sky),
    ('tiara', 15, tiara),
]
# back to front
LAYERS = ['skie', 'castle', 'ground', 'ponie', 'pet', 'princessBody', 'dress', 'shoe', 'hair', 'tiara', 'wand',
          'magic']


def frame_box(s, name):
    if name.startswith('skie'):
        return (-BLEED_X, -BLEED_Y, STAGE_W + 2 * BLEED_X, STAGE_H + 2 * BLEED_Y)
    if name.startswith('ground'):
        x, y, w, h = s.box()
        return (-BLEED_X, y, STAGE_W + 2 * BLEED_X, STAGE_H + BLEED_Y - y)
    return None


def category_of(name):
    """The scene's rule: drop the last character, then every digit 1-9."""
    return ''.join(ch for ch in name[:-1] if ch not in '123456789')


def check(symbols):
    """What the scene and the chooser rely on; a broken rule stops the run."""
    counts = {c: n for c, n, _ in CATEGORIES}
    holder = symbols['decorationHolder']['children']
    problems = []
    for child in holder:
        cat = category_of(child['name'])
        if child['name'] == 'princessBody':
            if cat in counts:
                problems.append('princessBody reads as category ' + cat)
            continue
        if cat not in counts:
            problems.append('holder child %s has no category' % child['name'])
        sym = symbols[child['symbol']]
        x0, y0 = child['x'] - sym['w'] / 2.0, child['y'] - sym['h'] / 2.0
        if cat in ('skie', 'ground'):
            continue  # these reach past the stage on purpose
        if x0 < -0.5 or y0 < -0.5 or x0 + sym['w'] > STAGE_W + 0.5 or y0 + sym['h'] > STAGE_H + 0.5:
            problems.append('%s leaves the stage' % child['name'])
    for cat, n in counts.items():
        have = [k for k in range(1, n + 2) if '%s%d' % (cat, k) in symbols]
        if have != list(range(1, n + 1)):
            problems.append('%s items are %s, not 1..%d' % (cat, have, n))
    art = {c['name']: c for c in symbols['decorationSliderArt']['children']}
    for need in ('categoriesSlider', 'subCategorySlider', 'subCategorySliderPannel', 'mainSlider', 'sliderBtn'):
        if need not in art:
            problems.append('chooser art lacks ' + need)
    buttons = {b['name']: b for b in art['categoriesSlider']['group']}
    for cat in counts:
        b = buttons.get(cat + 'Btn')
        if not b or len(symbols[b['symbol']]['frames']) != 2:
            problems.append('%sBtn is missing or has not two frames' % cat)
    for need in ('clearCategory', 'lockMc', 'sliderFill'):
        if need not in symbols:
            problems.append('missing ' + need)
    if problems:
        raise SystemExit('\n'.join(problems))


def build(art_dir, symbols_path):
    global ART_DIR
    ART_DIR = art_dir
    os.makedirs(ART_DIR, exist_ok=True)
    out = Out()
    drawn = {'princessBody': princess()}
    out.item('princessBody', drawn['princessBody'])
    for cat, n, fn in CATEGORIES:
        for k in range(n):
            name = '%s%d' % (cat, k + 1)
            drawn[name] = fn(k)
            out.item(name, drawn[name], frame_box(drawn[name], name))
    children = []
    counts = {c: n for c, n, _ in CATEGORIES}
    for layer in LAYERS:
        names = [layer] if layer == 'princessBody' else ['%s%d' % (layer, k + 1) for k in range(counts.get(layer, 0))]
        for name in names:
            cx, cy = out.placed[name]
            children.append({'name': name, 'symbol': name, 'x': round(cx, 1), 'y': round(cy, 1)})
    # laid out in stage units: the scene adds the holder at (0, 0)
    out.symbols['decorationHolder'] = {'children': children}
    chooser(out, drawn)
    check(out.symbols)
    with open(symbols_path, 'w', encoding='utf-8') as f:
        json.dump({'symbols': out.symbols}, f, indent=1, sort_keys=True)
        f.write('\n')


def main(argv):
    if '--check' in argv:
        # the committed files must be exactly what the tables make
        import filecmp
        import tempfile
        tmp = tempfile.mkdtemp()
        build(os.path.join(tmp, 'art'), os.path.join(tmp, 'dressup.json'))
        made = sorted(os.listdir(os.path.join(tmp, 'art')))
        kept = sorted(f for f in os.listdir(os.path.join(ASSETS, 'art', 'dressup')) if f.endswith('.svg'))
        stale = [f for f in made if not filecmp.cmp(os.path.join(tmp, 'art', f),
                                                     os.path.join(ASSETS, 'art', 'dressup', f), shallow=False)
                 ] if made == kept else ['file list differs']
        if not filecmp.cmp(os.path.join(tmp, 'dressup.json'), SYMBOLS, shallow=False):
            stale.append('dressup.json')
        if stale:
            raise SystemExit('out of date: ' + ', '.join(stale[:10]))
        print('dress-up art is up to date (%d pictures)' % len(made))
        return
    build(ART_DIR, SYMBOLS)


if __name__ == '__main__':
    main(sys.argv[1:])
