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
    vb, body = inner(sym)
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
        if child['name'] in names or child['name'] == 'princessBody':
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
