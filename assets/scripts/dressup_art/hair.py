"""Hair: fifteen styles on the princess's head."""
import math

from svgkit import P, Svg, darken, flower_petals, lighten, outline, smooth
from dressup_art.common import ACCENT, CX, bow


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


