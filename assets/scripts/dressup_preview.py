#!/usr/bin/env python3
"""Renders the dress-up art for a look: scenes composed from the holder, and contact sheets.

    python3 assets/scripts/dressup_preview.py OUTDIR                    default scene + every sheet
    python3 assets/scripts/dressup_preview.py OUTDIR hair3 dress7 ...   one scene with those items
    python3 assets/scripts/dressup_preview.py OUTDIR --random N         N seeded random scenes

Needs rsvg-convert (librsvg2-bin). Developer tool only; the game uses the baked pictures.
"""
import json
import os
import random
import re
import subprocess
import sys

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPECIAL = ['hair', 'dress', 'ground', 'skie', 'tiara']
OPTIONAL = ['shoe', 'pet', 'ponie', 'magic', 'wand', 'castle']


def load():
    with open(os.path.join(ASSETS, 'symbols', 'dressup.json'), encoding='utf-8') as f:
        return json.load(f)['symbols']


def inner(sym):
    with open(os.path.join(ASSETS, sym['picture']), encoding='utf-8') as f:
        text = f.read()
    m = re.match(r'\s*<svg([^>]*)>(.*)</svg>\s*$', text, re.S)
    vb = re.search(r'viewBox="([^"]*)"', m.group(1)).group(1)
    return vb, m.group(2)


_uses = [0]


def nested(sym, x, y, w, h):
    vb, body = sym['_inner'] if '_inner' in sym else inner(sym)
    # every item names its gradients and clips alike: keep them apart on one page
    _uses[0] += 1
    tag = 'u%d_' % _uses[0]
    body = re.sub(r'id="([^"]+)"', lambda m: 'id="%s%s"' % (tag, m.group(1)), body)
    body = re.sub(r'url\(#([^)]+)\)', lambda m: 'url(#%s%s)' % (tag, m.group(1)), body)
    return ('<svg x="%.1f" y="%.1f" width="%.1f" height="%.1f" viewBox="%s" preserveAspectRatio="xMidYMid meet">%s'
            '</svg>' % (x, y, w, h, vb, body))


def render(svg_text, png, width=None):
    src = png[:-4] + '.svg'
    with open(src, 'w', encoding='utf-8') as f:
        f.write(svg_text)
    cmd = ['rsvg-convert', src, '-o', png]
    if width:
        cmd[1:1] = ['-w', str(width)]
    subprocess.run(cmd, check=True)
    os.remove(src)


def scene(symbols, names, png, region=(0, 0, 1280, 820), width=None):
    parts = []
    for child in symbols['decorationHolder']['children']:
        if child['name'] in names or child['name'].startswith('princess'):
            sym = symbols[child['symbol']]
            parts.append(nested(sym, child['x'] - sym['w'] / 2.0, child['y'] - sym['h'] / 2.0, sym['w'], sym['h']))
    x, y, w, h = region
    render('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
           '<rect x="-2000" y="-2000" width="5000" height="5000" fill="#FFFFFF"/>%s</svg>'
           % (w, h, x, y, w, h, ''.join(parts)), png, width)


def dressed(symbols, cat, items, out):
    """The default scene with each item of one category in turn, side by side."""
    region = (430, 150, 540, 600) if cat not in ('skie', 'ground', 'castle', 'ponie', 'magic') else (0, 0, 1280, 820)
    pngs = []
    for name in [n for n in items if re.fullmatch(cat + r'\d+', n)]:
        base = {'hair': 'hair1', 'dress': 'dress1', 'ground': 'ground1', 'skie': 'skie1', 'tiara': 'tiara1'}
        base[cat] = name
        png = os.path.join(out, 'on_%s.png' % name)
        scene(symbols, list(base.values()) + ([name] if cat in OPTIONAL else []), png, region,
              270 if region[2] < 1000 else 426)
        pngs.append(png)
    subprocess.run(['montage'] + pngs + ['-tile', '8x', '-geometry', '+2+2', os.path.join(out, 'on_%s.png' % cat)],
                   check=True)
    for p in pngs:
        os.remove(p)


def sheet(symbols, names, png, cell=200, cols=6):
    rows = (len(names) + cols - 1) // cols
    parts = []
    for k, name in enumerate(names):
        sym = symbols[name]
        x, y = (k % cols) * cell, (k // cols) * cell
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                     % (x, y, cell, cell, '#F4EEF8' if (k + k // cols) % 2 else '#FFFFFF'))
        parts.append(nested(sym, x + 8, y + 8, cell - 16, cell - 34))
        parts.append('<text x="%d" y="%d" font-family="sans-serif" font-size="15" text-anchor="middle">%s</text>'
                     % (x + cell / 2, y + cell - 8, name))
    render('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>'
           % (cols * cell, rows * cell, ''.join(parts)), png)


def library():
    """Every symbol table of the pack, merged (to see the chooser among the other screen art)."""
    merged = {}
    folder = os.path.join(ASSETS, 'symbols')
    for f in sorted(os.listdir(folder)):
        if f.endswith('.json'):
            with open(os.path.join(folder, f), encoding='utf-8') as fh:
                merged.update(json.load(fh).get('symbols', {}))
    return merged


def picture_svg(ref, w=None, h=None):
    if isinstance(ref, dict):
        w, h, ref = ref.get('w', w), ref.get('h', h), ref['src']
    if ref.startswith('twemoji:'):
        path = os.path.join(ASSETS, 'node_modules', '@twemoji', 'svg', ref[8:] + '.svg')
    else:
        path = os.path.join(ASSETS, ref)
    with open(path, encoding='utf-8') as f:
        text = f.read()
    m = re.match(r'\s*<svg([^>]*)>(.*)</svg>\s*$', text, re.S)
    vb = [float(v) for v in re.search(r'viewBox="([^"]*)"', m.group(1)).group(1).split()]
    if w is None and h is None:
        w, h = vb[2], vb[3]
    elif w is None:
        w = h * vb[2] / vb[3]
    elif h is None:
        h = w * vb[3] / vb[2]
    return nested({'picture': None, '_inner': (' '.join('%g' % v for v in vb), m.group(2))}, -w / 2.0, -h / 2.0, w, h), w, h


def child_svg(lib, c, frames):
    tr = 'translate(%g %g)' % (c.get('x', 0), c.get('y', 0))
    if 'rotation' in c:
        tr += ' rotate(%g)' % c['rotation']
    sx = c.get('scaleX', c.get('scale', 1))
    sy = c.get('scaleY', c.get('scale', 1))
    tr += ' scale(%g %g)' % (sx, sy)
    op = c.get('alpha', 1)
    if c.get('visible') is False:
        return ''
    if 'picture' in c:
        inner_svg = picture_svg(c['picture'], c.get('w'), c.get('h'))[0]
    elif 'rect' in c:
        r = c['rect']
        inner_svg = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" fill-opacity="%g" stroke="%s" '
                     'stroke-width="%g"/>' % (-r['w'] / 2.0, -r['h'] / 2.0, r['w'], r['h'], r.get('radius', 0),
                                              r.get('fill', 'none'), r.get('fillAlpha', 1),
                                              r.get('lineColor', 'none'), r.get('line', 0)))
    elif 'group' in c:
        inner_svg = ''.join(child_svg(lib, g, frames) for g in c['group'])
    elif 'symbol' in c:
        inner_svg = symbol_svg(lib, c['symbol'], frames.get(c.get('name'), 0), frames)
    else:
        inner_svg = ''
    return '<g transform="%s" opacity="%g">%s</g>' % (tr, op, inner_svg)


def symbol_svg(lib, name, frame=0, frames=None):
    sym = lib[name]
    frames = frames or {}
    if 'picture' in sym:
        return picture_svg(sym['picture'], sym.get('w'), sym.get('h'))[0]
    kids = sym['frames'][frame]['children'] if 'frames' in sym else sym.get('children', [])
    return ''.join(child_svg(lib, c, frames) for c in kids)


def chooser(out, cat='dress', unlocked=2):
    """The pre-game screen: scene, chooser with one category listed, and the other screen art;
    open and folded."""
    lib = library()
    special = cat in SPECIAL
    entries = []
    y = 0.0
    if not special:
        sym = lib['clearCategory']
        entries.append({'symbol': 'clearCategory', 'x': 0, 'y': 30})
        y = 60 + 20
    k = 1
    while '%s%d' % (cat, k) in lib:
        sym = lib['%s%d' % (cat, k)]
        sc = 60.0 / sym['w']
        hgt = sym['h'] * sc
        entries.append({'symbol': '%s%d' % (cat, k), 'scale': sc, 'x': 0, 'y': y + hgt / 2})
        if k > unlocked:
            entries.append({'symbol': 'lockMc', 'x': 0, 'y': y + hgt / 2})
        y += hgt + 20
        k += 1
    entries.insert(0, {'symbol': 'sliderFill', 'scaleX': 0.6, 'scaleY': y / 100.0})
    art = json.loads(json.dumps(lib['decorationSliderArt']))
    for c in art['children']:
        if c['name'] == 'subCategorySlider':
            c['group'] = entries
    lib['_art'] = art
    base = ['hair1', 'dress1', 'ground1', 'skie1', 'tiara1']
    holder = ''.join(child_svg(lib, c, {}) for c in lib['decorationHolder']['children']
                     if c['name'] in base or c['name'].startswith('princess'))
    pre = ''
    if 'preGameScreenArt' in lib:  # the screen hides its tutorial and hint panel until needed
        lib['_pre'] = {'children': [c for c in lib['preGameScreenArt']['children']
                                    if c.get('name') not in ('myTutorialScreen', 'tutorialPannel')]}
        pre = symbol_svg(lib, '_pre', 0, {})
    for state in ('open', 'folded'):
        a = json.loads(json.dumps(art))
        for c in a['children']:
            if state == 'folded' and c['name'] in ('mainSlider', 'subCategorySliderPannel'):
                c['x'], c['y'] = 78, -70
            if state == 'folded' and c['name'] in ('categoriesSlider', 'subCategorySlider'):
                c['alpha'] = 0
        lib['_art'] = a
        slider = symbol_svg(lib, '_art', 0, {cat + 'Btn': 1})
        render('<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="820" viewBox="0 0 1280 820">%s%s%s</svg>'
               % (holder, slider, pre), os.path.join(out, 'chooser_%s_%s.png' % (cat, state)))


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    symbols = load()
    items = [c['name'] for c in symbols['decorationHolder']['children']]
    if len(argv) > 3 and argv[2] == '--random':
        rnd = random.Random(7)
        for k in range(int(argv[3])):
            pick = []
            for cat in SPECIAL + OPTIONAL:
                mine = [n for n in items if re.fullmatch(cat + r'\d+', n)]
                if mine and (cat in SPECIAL or rnd.random() < 0.8):
                    pick.append(rnd.choice(mine))
            scene(symbols, pick, os.path.join(out, 'random%d.png' % (k + 1)))
            print('random%d:' % (k + 1), ' '.join(pick))
        return
    if len(argv) > 3 and argv[2] == '--chooser':
        chooser(out, argv[3], int(argv[4]) if len(argv) > 4 else 2)
        return
    if len(argv) > 3 and argv[2] == '--on':
        dressed(symbols, argv[3], items, out)
        return
    if len(argv) > 2:
        scene(symbols, argv[2:], os.path.join(out, 'scene.png'))
        return
    scene(symbols, ['hair1', 'dress1', 'ground1', 'skie1', 'tiara1'], os.path.join(out, 'default.png'))
    for cat in SPECIAL + OPTIONAL:
        mine = [n for n in items if re.fullmatch(cat + r'\d+', n)]
        if mine:
            sheet(symbols, mine, os.path.join(out, 'sheet_%s.png' % cat))
    others = [n for n in sorted(symbols) if n not in items and 'picture' in symbols[n]]
    if others:
        sheet(symbols, others, os.path.join(out, 'sheet_other.png'))


if __name__ == '__main__':
    main(sys.argv)
