#!/usr/bin/env python3
"""Draws the princess dress-up scene and writes its symbol table.

Writes assets/art/dressup/*.svg (the princess, 166 items, the chooser's buttons and panels) and
assets/symbols/dressup.json. Every item is drawn on the princess template in stage units, so an
item framed by its own bounds and put back at its centre lands where it belongs in the scene.
Each category draws in its own module under dressup_art/; this file holds the table, the
layering and the checks. Deterministic: the same tables and seeds give the same files. Needs the
Twemoji package in assets/node_modules (npm ci --prefix assets).

    python3 assets/scripts/dressup.py            # writes the art and the table
    python3 assets/scripts/dressup.py --check    # fails if the committed files are not what it makes
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import ASSETS  # noqa: E402
from dressup_art.common import BLEED_X, BLEED_Y, STAGE_H, STAGE_W, Out  # noqa: E402
from dressup_art.castles import castle  # noqa: E402
from dressup_art.chooser import chooser  # noqa: E402
from dressup_art.dresses import dress  # noqa: E402
from dressup_art.grounds import ground  # noqa: E402
from dressup_art.hair import hair  # noqa: E402
from dressup_art.magic import magic  # noqa: E402
from dressup_art.pets import pet  # noqa: E402
from dressup_art.ponies import pony  # noqa: E402
from dressup_art.princess import arms, princess  # noqa: E402
from dressup_art.rewards import rewards  # noqa: E402
from dressup_art.shoes import shoe  # noqa: E402
from dressup_art.skies import sky  # noqa: E402
from dressup_art.tiaras import tiara  # noqa: E402
from dressup_art.wands import wand  # noqa: E402

ART_DIR = os.path.join(ASSETS, 'art', 'dressup')
SYMBOLS = os.path.join(ASSETS, 'symbols', 'dressup.json')

CATEGORIES = [  # name, count, drawer (layering in the holder is LAYERS below)
    ('hair', 15, hair), ('dress', 15, dress), ('shoe', 15, shoe), ('pet', 16, pet), ('ponie', 15, pony),
    ('magic', 15, magic), ('wand', 15, wand), ('castle', 15, castle), ('ground', 15, ground), ('skie', 15, sky),
    ('tiara', 15, tiara),
]
# back to front
LAYERS = ['skie', 'castle', 'ground', 'ponie', 'pet', 'princessBody', 'dress', 'shoe', 'hair', 'princessArms', 'tiara',
          'wand', 'magic']
# the princess's own parts: always shown, their names read as no category
PRINCESS = ('princessBody', 'princessArms')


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
        if child['name'] in PRINCESS:
            if cat in counts:
                problems.append(child['name'] + ' reads as category ' + cat)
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
    os.makedirs(art_dir, exist_ok=True)
    out = Out(art_dir)
    drawn = {'princessBody': princess(), 'princessArms': arms()}
    for name in PRINCESS:
        out.item(name, drawn[name])
    for cat, n, fn in CATEGORIES:
        for k in range(n):
            name = '%s%d' % (cat, k + 1)
            drawn[name] = fn(k)
            out.item(name, drawn[name], frame_box(drawn[name], name))
    children = []
    counts = {c: n for c, n, _ in CATEGORIES}
    for layer in LAYERS:
        names = [layer] if layer in PRINCESS else ['%s%d' % (layer, k + 1) for k in range(counts.get(layer, 0))]
        for name in names:
            cx, cy = out.placed[name]
            children.append({'name': name, 'symbol': name, 'x': round(cx, 1), 'y': round(cy, 1)})
    # laid out in stage units: the scene adds the holder at (0, 0)
    out.symbols['decorationHolder'] = {'children': children}
    chooser(out, drawn)
    rewards(out, drawn)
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
