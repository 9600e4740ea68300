"""Reward pictures: what the end-of-round reward shows (fitted to 213 units) for items that do not
read alone at that size. A ground is a round hill of its grass and flowers, a sky a round
window onto it, a magic its motif large, a hair on her head, a pair of shoes on her feet. Other items are their own reward."""
import os

from svgkit import Svg
from dressup_art.chooser import PANEL_LINE

REWARD = 213
HILL = (430, 560, 420, 210)   # a dome, its top at y 560, filled by the ground raised into it
HILL_LIFT = 60
FLOWERS = [('1f337', 520, 680, 62), ('1f33c', 610, 650, 50), ('1f338', 700, 700, 58), ('1f337', 775, 660, 54),
           ('1f33c', 560, 745, 46), ('1f338', 800, 740, 44)]
WINDOW = (780, 250, 250)      # a sky's sun or moon stands at about x 880
PORTRAIT = (700, 330, 175)    # her head and shoulders
FEET = (700, 686, 46)         # her feet, where a pair of shoes is worn


def disc(cx, cy, r):
    """A circle as path data."""
    return ('M%.1f %.1fa%.1f %.1f 0 1 0 %.1f 0a%.1f %.1f 0 1 0 %.1f 0z'
            % (cx - r, cy, r, r, 2 * r, r, r, -2 * r))


def dome(x, y, w, h):
    r = w / 2.0
    return ('M%.1f %.1fV%.1fa%.1f %.1f 0 0 1 %.1f 0V%.1fz' % (x, y + h, y + r * 0.55, r, r * 0.55, w, y + h))


def hill(ground, name, art_dir):
    """A round hill of the ground's own grass, bands and flowers."""
    x, y, w, h = HILL
    s = Svg()
    cid = s.uid('h')
    s.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, dome(x, y, w, h)))
    s.defs.extend(ground.defs)
    s.begin('clip-path="url(#%s)"' % cid)
    s.begin('transform="translate(0 %d)"' % -HILL_LIFT)
    s.body.extend(ground.body)
    s.end()
    s.end()
    s.raw('<path d="%s" fill="none" stroke="#000000" stroke-opacity=".18" stroke-width="5"/>' % dome(x, y, w, h))
    # flowers on every hill, whatever the ground's own decoration
    for cp, fx, fy, size in FLOWERS:
        s.glyph(cp, fx, 0, size, bottom=fy)
    return s.save(os.path.join(art_dir, name + '.svg'), (x - 4, y - 4, w + 8, h + 4))


def clipped(parts, circle, name, art_dir, backdrop=None, ring=False):
    cx, cy, r = circle
    s = Svg()
    cid = s.uid('r')
    s.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, disc(cx, cy, r)))
    if backdrop:
        s.raw('<path d="%s" fill="%s"/>' % (disc(cx, cy, r), backdrop))
    s.begin('clip-path="url(#%s)"' % cid)
    for k, p in enumerate(parts):
        tag = 'r%d' % k
        s.defs.extend(d.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for d in p.defs)
        s.body.extend(b.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for b in p.body)
    s.end()
    if ring:
        white, line = r * 0.08, r * 0.03
        s.raw('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="%.1f"/>' % (disc(cx, cy, r - white / 2), white))
        s.raw('<path d="%s" fill="none" stroke="%s" stroke-width="%.1f"/>' % (disc(cx, cy, r - line / 2), PANEL_LINE, line))
    return s.save(os.path.join(art_dir, name + '.svg'), (cx - r, cy - r, 2 * r, 2 * r))


def rewards(out, drawn):
    for k in range(1, 16):
        ground = 'ground%d' % k
        hill(drawn[ground], 'reward_' + ground, out.art_dir)
        sky = 'skie%d' % k
        clipped([drawn[sky]], WINDOW, 'reward_' + sky, out.art_dir, ring=True)
        hair = 'hair%d' % k
        clipped([drawn['princessBody'], drawn['dress1'], drawn[hair], drawn['princessArms']], PORTRAIT,
                'reward_' + hair, out.art_dir, backdrop='#FFE3F1', ring=True)
        shoe = 'shoe%d' % k
        clipped([drawn['princessBody'], drawn[shoe]], FEET, 'reward_' + shoe, out.art_dir, backdrop='#FFE3F1',
                ring=True)
        for name in (ground, sky, hair, shoe):
            out.symbols['reward_' + name] = {'picture': 'art/dressup/reward_%s.svg' % name, 'w': REWARD, 'h': REWARD}
        out.symbols['reward_' + ground]['h'] = round(REWARD * (HILL[3] + 4) / (HILL[2] + 8.0), 1)
        # the chooser's thumbnail of a magic is its motif, drawn large enough for the reward too
        out.symbols['reward_magic%d' % k] = {'picture': 'art/dressup/thumb_magic%d.svg' % k, 'w': REWARD, 'h': REWARD}
