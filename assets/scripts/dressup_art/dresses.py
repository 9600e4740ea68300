"""Dresses: fifteen gowns from the shoulders to the hem."""
import random

from svgkit import P, Svg, darken, flower_petals, heart_path, lighten, outline, poly, smooth, star_points
from dressup_art.common import CX, bow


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
