"""The SVG drawing kit every art script shares: colours, paths (stars, hearts, moons, smooth
curves), and a document with a running bounding box.

The dress-up art draws each item where it stands on the 1280 x 820 stage; the written file's
viewBox is the item's bounding box, so the picture's centre is the place the holder puts the item
at. The interface art writes SVG text directly and takes its path strings from here.
"""
import math
import os

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TWEMOJI = os.path.join(ASSETS, 'node_modules', '@twemoji', 'svg')

# Visible extent (x, y, w, h) of each Twemoji glyph we use, in its 36-unit box, so a glyph can be
# placed by its visual centre and stood on the ground by its visual bottom.
GLYPH_BOX = {
    "1f429": (0.4, 0.0, 32.9, 35.9), "1f408": (0.9, 1.0, 35.1, 35.0),
    "1f415": (0.2, 2.9, 35.8, 32.8), "1f407": (0.0, 0.0, 36.0, 36.0),
    "1f43f": (0.8, 0.2, 34.9, 35.8), "1f994": (0.7, 2.7, 34.6, 32.3),
    "1f422": (0.0, 15.0, 36.0, 21.0), "1f99c": (2.0, 0.8, 32.6, 34.2),
    "1f9a2": (0.1, 0.4, 35.9, 35.0), "1f9a9": (0.5, 0.5, 35.0, 35.0),
    "1f99a": (0.0, 4.0, 36.0, 32.0), "1f986": (1.7, 2.7, 34.3, 27.3),
    "1f425": (1.8, 0.7, 32.4, 35.3), "1f401": (1.8, 12.2, 34.2, 23.8),
    "1f40c": (0.0, 5.0, 36.0, 31.0), "1f41e": (0.0, 0.0, 36.0, 35.0),
    "2728": (1.0, 2.0, 34.1, 33.0), "2b50": (1.0, 2.1, 34.0, 32.6),
    "1f31f": (0.0, 0.0, 36.0, 36.0), "1f4ab": (3.0, 0.0, 33.0, 34.0),
    "1fae7": (0.0, 1.0, 36.0, 34.0), "1f496": (0.1, 1.9, 35.8, 32.2),
    "1f495": (0.1, 0.9, 35.8, 34.2), "1f338": (0.2, 0.8, 35.6, 34.4),
    "1f308": (0.0, 0.0, 36.0, 36.0), "2744": (1.3, 0.0, 33.4, 36.0),
    "1f319": (0.7, 0.7, 35.3, 35.3), "1f388": (10.0, 0.0, 19.0, 36.0),
    "1f52e": (2.6, 0.2, 30.7, 35.8), "1f3b6": (0.0, 0.1, 36.0, 35.7),
    "1f98b": (0.1, 1.9, 35.9, 32.3), "1fa84": (1.1, 0.9, 33.9, 34.0),
    "1f48e": (0.0, 3.0, 36.0, 30.0), "1f337": (1.0, 0.0, 33.8, 36.0),
    "1f33c": (5.1, 0.1, 25.8, 35.9), "1f339": (7.0, 0.0, 22.0, 36.0),
    "1f344": (0.0, 0.0, 36.0, 36.0), "1f41a": (2.9, 0.1, 30.2, 35.8),
    "2600": (0.0, 0.0, 36.0, 36.0), "1f3f0": (0.0, 4.0, 36.0, 32.0),
    "1f451": (0.0, 1.7, 36.0, 32.3), "1f33b": (1.0, 0.0, 34.0, 36.0),
    "1f490": (0.2, 0.2, 35.6, 35.6), "1f426": (0.4, 2.5, 35.2, 31.9),
}

# Glyphs we turn: their outline points, so a turned glyph keeps tight bounds.
GLYPH_HULL = {
    "1fa84": [(1.2, 34.8), (0.9, 33.0), (34.8, 1.2), (33.0, 0.9), (11.2, 6.3), (16.5, 1.0), (21.7, 6.3),
              (16.5, 11.6), (28.4, 15.5), (34.9, 15.5), (31.7, 11.7), (31.7, 19.4), (23.7, 21.3), (29.4, 21.3),
              (26.6, 24.2)],
}



# ---------------------------------------------------------------- colours

def rgb(c):
    c = c.lstrip('#')
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(t):
    return '#%02X%02X%02X' % tuple(max(0, min(255, int(round(v)))) for v in t)


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(tuple(ra[i] + (rb[i] - ra[i]) * t for i in range(3)))


def lighten(c, t):
    return mix(c, '#FFFFFF', t)


def darken(c, t):
    return mix(c, '#000000', t)


PLUM = '#6E2E5E'


def outline(c):
    """The soft outline of a fill: the fill pulled towards a deep plum, never black."""
    return mix(c, PLUM, 0.5)


# ---------------------------------------------------------------- paths

class P:
    """A path in absolute coordinates that knows its points (for bounds and mirroring)."""

    def __init__(self):
        self.cmds = []

    def M(self, x, y):
        self.cmds.append(('M', [(x, y)]))
        return self

    def L(self, x, y):
        self.cmds.append(('L', [(x, y)]))
        return self

    def Q(self, x1, y1, x, y):
        self.cmds.append(('Q', [(x1, y1), (x, y)]))
        return self

    def C(self, x1, y1, x2, y2, x, y):
        self.cmds.append(('C', [(x1, y1), (x2, y2), (x, y)]))
        return self

    def Z(self):
        self.cmds.append(('Z', []))
        return self

    def points(self):
        return [p for _, pts in self.cmds for p in pts]

    def outline_points(self, steps=12):
        """Points on the drawn curve itself (control points can stand far outside it)."""
        out, cur, start = [], None, None
        for c, pts in self.cmds:
            if c == 'M':
                cur = start = pts[0]
                out.append(cur)
            elif c == 'L':
                cur = pts[0]
                out.append(cur)
            elif c in ('Q', 'C'):
                ctrl = [cur] + pts
                for k in range(1, steps + 1):
                    t = k / float(steps)
                    row = ctrl
                    while len(row) > 1:  # de Casteljau
                        row = [(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t) for a, b in zip(row, row[1:])]
                    out.append(row[0])
                cur = pts[-1]
            elif c == 'Z':
                cur = start
        return out

    def d(self):
        out = []
        for c, pts in self.cmds:
            out.append(c + ' '.join('%.1f %.1f' % p for p in pts))
        return ' '.join(out)

    def mapped(self, fn):
        q = P()
        q.cmds = [(c, [fn(x, y) for x, y in pts]) for c, pts in self.cmds]
        return q

    def mirror(self, cx):
        return self.mapped(lambda x, y: (2 * cx - x, y))

    def add(self, other):
        self.cmds.extend(other.cmds)
        return self


def smooth(pts, closed=True, tension=1.0):
    """A Catmull-Rom curve through the points, as cubic segments."""
    n = len(pts)
    p = P().M(*pts[0])
    last = n if closed else n - 1
    for i in range(last):
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[i]
        p1 = pts[i % n]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else p2
        k = tension / 6.0
        c1 = (p1[0] + (p2[0] - p0[0]) * k, p1[1] + (p2[1] - p0[1]) * k)
        c2 = (p2[0] - (p3[0] - p1[0]) * k, p2[1] - (p3[1] - p1[1]) * k)
        p.C(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if closed:
        p.Z()
    return p


def poly(pts, closed=True):
    p = P().M(*pts[0])
    for q in pts[1:]:
        p.L(*q)
    if closed:
        p.Z()
    return p


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_path(cx, cy, s):
    """A heart of about 2s x 1.9s whose centre is (cx, cy)."""
    return (P().M(cx, cy + 0.95 * s)
            .C(cx - 0.25 * s, cy + 0.65 * s, cx - 1.0 * s, cy + 0.2 * s, cx - 1.0 * s, cy - 0.35 * s)
            .C(cx - 1.0 * s, cy - 0.85 * s, cx - 0.35 * s, cy - 1.1 * s, cx, cy - 0.6 * s)
            .C(cx + 0.35 * s, cy - 1.1 * s, cx + 1.0 * s, cy - 0.85 * s, cx + 1.0 * s, cy - 0.35 * s)
            .C(cx + 1.0 * s, cy + 0.2 * s, cx + 0.25 * s, cy + 0.65 * s, cx, cy + 0.95 * s).Z())


def moon_path(cx, cy, r):
    """A crescent opening to the right."""
    return (P().M(cx + 0.2 * r, cy - r)
            .C(cx - 0.9 * r, cy - 0.9 * r, cx - 0.9 * r, cy + 0.9 * r, cx + 0.2 * r, cy + r)
            .C(cx - 0.35 * r, cy + 0.55 * r, cx - 0.35 * r, cy - 0.55 * r, cx + 0.2 * r, cy - r).Z())


def flower_petals(cx, cy, r, n=5, rot=0):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + r * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def rotate_pt(x, y, cx, cy, deg):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


# ---------------------------------------------------------------- path text
# For drawings written as SVG text directly rather than through Svg.

def fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def star_path(cx, cy, r_out, r_in, points=5, rot=-90):
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in star_points(cx, cy, r_out, r_in, points, rot)) + "Z"


def rounded_star(cx, cy, r_out, r_in, points=5, rot=-90):
    """A star with soft tips (quadratic joins), friendlier than sharp points."""
    pts = star_points(cx, cy, r_out, r_in, points, rot)
    d = ""
    n = len(pts)
    for i in range(n):
        p0 = pts[i - 1]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        a = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2)
        b = ((p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2)
        d += ("M" if i == 0 else "L") + f"{fmt(a[0])},{fmt(a[1])} Q{fmt(p1[0])},{fmt(p1[1])} {fmt(b[0])},{fmt(b[1])} "
    return d + "Z"


def sparkle_path(cx, cy, r, waist=0.22):
    """Four-pointed twinkle."""
    w = r * waist
    return (f"M{fmt(cx)},{fmt(cy - r)} Q{fmt(cx + w)},{fmt(cy - w)} {fmt(cx + r)},{fmt(cy)} "
            f"Q{fmt(cx + w)},{fmt(cy + w)} {fmt(cx)},{fmt(cy + r)} Q{fmt(cx - w)},{fmt(cy + w)} {fmt(cx - r)},{fmt(cy)} "
            f"Q{fmt(cx - w)},{fmt(cy - w)} {fmt(cx)},{fmt(cy - r)}Z")


# ---------------------------------------------------------------- documents

class Svg:
    def __init__(self):
        self.body = []
        self.defs = []
        self.bb = None
        self.n = 0
        self.clipped = 0
        self.stack = []    # inside a clip the clip's own shape bounds the drawing

    def uid(self, prefix):
        self.n += 1
        return '%s%d' % (prefix, self.n)

    def grow(self, pts, pad=0.0):
        if self.clipped:
            return
        for x, y in pts:
            if self.bb is None:
                self.bb = [x - pad, y - pad, x + pad, y + pad]
            else:
                self.bb[0] = min(self.bb[0], x - pad)
                self.bb[1] = min(self.bb[1], y - pad)
                self.bb[2] = max(self.bb[2], x + pad)
                self.bb[3] = max(self.bb[3], y + pad)

    @staticmethod
    def paint(fill, line, sw, op, extra):
        a = ['fill="%s"' % (fill or 'none')]
        if line:
            a.append('stroke="%s" stroke-width="%.1f" stroke-linejoin="round" stroke-linecap="round"'
                     % (line, sw))
        if op is not None and op < 1:
            a.append('opacity="%.2f"' % op)
        if extra:
            a.append(extra)
        return ' '.join(a)

    def _line(self, fill, line):
        if line == 'auto':
            return outline(fill) if fill and fill.startswith('#') else None
        return line

    def path(self, p, fill, line='auto', sw=3.0, op=None, extra='', bounds=True):
        line = self._line(fill, line)
        self.body.append('<path d="%s" %s/>' % (p.d(), self.paint(fill, line, sw, op, extra)))
        if bounds:
            self.grow(p.outline_points(), (sw / 2 + 0.5) if line else 0.5)
        return self

    def circle(self, cx, cy, r, fill, line='auto', sw=3.0, op=None, extra=''):
        line = self._line(fill, line)
        self.body.append('<circle cx="%.1f" cy="%.1f" r="%.1f" %s/>'
                         % (cx, cy, r, self.paint(fill, line, sw, op, extra)))
        pad = (sw / 2 + 0.5) if line else 0.5
        self.grow([(cx - r, cy - r), (cx + r, cy + r)], pad)
        return self

    def ellipse(self, cx, cy, rx, ry, fill, line='auto', sw=3.0, op=None, rot=0, extra=''):
        line = self._line(fill, line)
        tr = ' transform="rotate(%.1f %.1f %.1f)"' % (rot, cx, cy) if rot else ''
        self.body.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f"%s %s/>'
                         % (cx, cy, rx, ry, tr, self.paint(fill, line, sw, op, extra)))
        r = max(rx, ry) if rot else None
        pad = (sw / 2 + 0.5) if line else 0.5
        if r:
            self.grow([(cx - r, cy - r), (cx + r, cy + r)], pad)
        else:
            self.grow([(cx - rx, cy - ry), (cx + rx, cy + ry)], pad)
        return self

    def rect(self, x, y, w, h, fill, rx=0, line='auto', sw=3.0, op=None, extra=''):
        line = self._line(fill, line)
        self.body.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" %s/>'
                         % (x, y, w, h, rx, self.paint(fill, line, sw, op, extra)))
        pad = (sw / 2 + 0.5) if line else 0.5
        self.grow([(x, y), (x + w, y + h)], pad)
        return self

    def stroke(self, p, color, sw, op=None, bounds=True):
        """An open line (stems, strands, sticks)."""
        self.body.append('<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" '
                         'stroke-linecap="round" stroke-linejoin="round"%s/>'
                         % (p.d(), color, sw, ' opacity="%.2f"' % op if op is not None and op < 1 else ''))
        if bounds:
            self.grow(p.outline_points(), sw / 2 + 0.5)
        return self

    def raw(self, xml, pts=None):
        self.body.append(xml)
        if pts:
            self.grow(pts)
        return self

    def begin(self, attrs):
        self.body.append('<g %s>' % attrs)
        self.stack.append('clip-path' in attrs)
        self.clipped += self.stack[-1]
        return self

    def end(self):
        self.body.append('</g>')
        self.clipped -= self.stack.pop()
        return self

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units='objectBoundingBox'):
        gid = self.uid('g')
        s = ''.join('<stop offset="%.3f" stop-color="%s"%s/>'
                    % (o, c, ' stop-opacity="%.2f"' % a if a < 1 else '')
                    for o, c, a in [(st + (1,))[:3] for st in stops])
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s" gradientUnits="%s">%s'
                         '</linearGradient>' % (gid, x1, y1, x2, y2, units, s))
        return 'url(#%s)' % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5):
        gid = self.uid('r')
        s = ''.join('<stop offset="%.3f" stop-color="%s" stop-opacity="%.2f"/>'
                    % (o, c, a) for o, c, a in [(st + (1,))[:3] for st in stops])
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                         % (gid, cx, cy, r, s))
        return 'url(#%s)' % gid

    def clip(self, p):
        cid = self.uid('c')
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, p.d()))
        return 'clip-path="url(#%s)"' % cid

    def glyph(self, cp, cx, cy, size, rot=0.0, flip=False, recolor=None, op=None, bottom=None):
        """A Twemoji glyph whose visible part is `size` across (its longer side), centred at
        (cx, cy); with `bottom`, it stands on that y instead."""
        gx, gy, gw, gh = GLYPH_BOX[cp]
        s = size / max(gw, gh)
        if bottom is not None:
            cy = bottom - gh * s / 2
        vx, vy = gx + gw / 2, gy + gh / 2
        # The baker puts the Twemoji art in from the package: none is copied into our files.
        swap = '|'.join('%s=>%s' % (a, b) for a, b in recolor.items()).replace('"', '&quot;') if recolor else ''
        inner = '<g data-twemoji="%s"%s/>' % (cp, ' data-recolor="%s"' % swap if swap else '')
        tr = 'translate(%.2f %.2f)' % (cx, cy)
        if rot:
            tr += ' rotate(%.1f)' % rot
        tr += ' scale(%.4f %.4f) translate(%.3f %.3f)' % (-s if flip else s, s, -vx, -vy)
        self.body.append('<g transform="%s"%s>%s</g>'
                         % (tr, ' opacity="%.2f"' % op if op is not None and op < 1 else '', inner))
        if cp in GLYPH_HULL:
            corners = [((x - vx) * s * (-1 if flip else 1), (y - vy) * s) for x, y in GLYPH_HULL[cp]]
        else:
            corners = [(-gw / 2 * s, -gh / 2 * s), (gw / 2 * s, -gh / 2 * s),
                       (gw / 2 * s, gh / 2 * s), (-gw / 2 * s, gh / 2 * s)]
        self.grow([rotate_pt(cx + x, cy + y, cx, cy, rot) for x, y in corners], 0.5)
        return self

    def box(self):
        x0, y0 = math.floor(self.bb[0]), math.floor(self.bb[1])
        x1, y1 = math.ceil(self.bb[2]), math.ceil(self.bb[3])
        return x0, y0, x1 - x0, y1 - y0

    def text(self, box=None):
        x, y, w, h = box or self.box()
        defs = '<defs>%s</defs>' % ''.join(self.defs) if self.defs else ''
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
                '%s%s</svg>\n' % (w, h, x, y, w, h, defs, '\n'.join(self.body)))

    def save(self, path, box=None):
        """Writes the drawing framed by its bounds (or `box`); returns (x, y, w, h)."""
        box = box or self.box()
        with open(path, 'w', encoding='utf-8') as f:
            f.write(self.text(box))
        return box
