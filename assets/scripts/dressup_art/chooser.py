"""The chooser: panels, the fold button, category buttons and the lock."""
import os

from svgkit import P, Svg
from dressup_art.common import RAINBOW
from dressup_art.magic import MAGIC, MIXED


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
TILE, THUMB = 84, 68
# squares of the stage a sky's and a ground's tile shows: the sky's middle, the hills and flowers
SKY_CROP = (230, 0, 820, 820)
GROUND_CROP = (430, 500, 420, 420)


def panel(art_dir, w, h, top_col, name):
    s = Svg()
    g = s.linear([(0, top_col), (1, '#FFFFFF')])
    s.rect(3, 3, w - 6, h - 6, g, 26, PANEL_LINE, 5)
    s.rect(12, 12, w - 24, h - 24, 'none', 19, '#F2C6E4', 2.5, extra='stroke-dasharray="7 7"')
    return s.save(os.path.join(art_dir, name + '.svg'), (0, 0, w, h))


def fold_button(art_dir):
    s = Svg()
    g = s.linear([(0, '#FF9CCB'), (1, '#E0609F')])
    s.circle(40, 40, 35, g, '#FFFFFF', 5)
    s.circle(40, 40, 38.5, 'none', PANEL_LINE, 2.5)
    for dy, sg in ((-11, -1), (11, 1)):
        s.stroke(P().M(27, 40 + dy - sg * 7).L(40, 40 + dy + sg * 3).L(53, 40 + dy - sg * 7), '#FFFFFF', 6)
    return s.save(os.path.join(art_dir, 'sliderFoldButton.svg'), (0, 0, 80, 80))


def merged(art_dir, parts, box, name):
    """One picture of several drawings (each keeps its own gradients and clips)."""
    s = Svg()
    for k, p in enumerate(parts):
        tag = 'm%d' % k
        s.defs.extend(d.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for d in p.defs)
        s.body.extend(b.replace('id="', 'id="%s' % tag).replace('url(#', 'url(#%s' % tag) for b in p.body)
    return s.save(os.path.join(art_dir, name + '.svg'), box)


def fit(ref, w, h, size):
    """A picture child whose longer side is `size` (one side given keeps the aspect)."""
    return {'picture': ref, 'w': size} if w >= h else {'picture': ref, 'h': size}


def chooser(out, drawn):
    sym = out.symbols
    x, y, w, h = ITEM_PANEL
    panel(out.art_dir, w, h, '#FFE3F1', 'sliderItemPanel')
    panel(out.art_dir, 140, MAIN_BOTTOM - MAIN_TOP, '#F1E4FF', 'sliderMainPanel')
    fold_button(out.art_dir)
    sym['decorationItemPanel'] = {'picture': 'art/dressup/sliderItemPanel.svg', 'w': w, 'h': h}
    # nothing on the panel looks like a button unless it is one
    sym['decorationMainPanel'] = {'children': [
        {'picture': 'art/dressup/sliderMainPanel.svg', 'w': 140, 'h': MAIN_BOTTOM - MAIN_TOP,
         'y': (MAIN_TOP + MAIN_BOTTOM) / 2.0}]}
    sym['decorationSliderBtn'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'picture': 'art/dressup/sliderFoldButton.svg', 'w': 80, 'h': 80}]}
    # category icons: her own items where they read well small, Twemoji for the wide scenery
    merged(out.art_dir, [drawn['princessBody'], drawn['hair1']], (624, 206, 152, 160), 'iconHair')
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
    # every entry of the item list is a tile of one size; the item or its thumbnail fits inside
    # (a rectangle's outline lies half outside it: the tiles measure TILE with it)
    sym['sliderTile'] = {'children': [
        {'name': 'bg', 'rect': {'w': TILE - 3, 'h': TILE - 3, 'radius': 16, 'fill': '#FFFFFF', 'line': 3,
                                'lineColor': PANEL_LINE}}]}
    sym['clearCategory'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'rect': {'w': TILE - 3, 'h': TILE - 3, 'radius': 16, 'fill': '#FFFFFF', 'line': 3,
                                'lineColor': PANEL_LINE}},
        {'name': 'icon', 'picture': 'twemoji:1f6ab', 'w': 50, 'h': 50}]}
    # badges for a tile's corner: the lock of a locked item, the mark of a newly won one
    sym['lockMc'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'rect': {'w': 32, 'h': 32, 'radius': 16, 'fill': '#FFFFFF', 'fillAlpha': 0.92,
                                'line': 2, 'lineColor': PANEL_LINE}},
        {'name': 'icon', 'picture': 'twemoji:1f512', 'w': 22, 'h': 22}]}
    sym['newMark'] = {'mouseChildren': False, 'children': [
        {'name': 'bg', 'rect': {'w': 30, 'h': 30, 'radius': 15, 'fill': '#FF5FA8', 'line': 2.5,
                                'lineColor': '#FFFFFF'}},
        {'name': 'icon', 'picture': 'twemoji:2b50', 'w': 20, 'h': 20}]}
    thumbnails(out, drawn)


def thumbnails(out, drawn):
    """Pictures for the tiles of items that do not read small: a square of each sky and ground,
    and each magic's motif large."""
    for k in range(1, 16):
        for cat, box in (('skie', SKY_CROP), ('ground', GROUND_CROP)):
            name = '%s%d' % (cat, k)
            merged(out.art_dir, [drawn[name]], box, 'thumb_' + name)
            out.symbols['thumb_' + name] = {'picture': 'art/dressup/thumb_%s.svg' % name, 'w': THUMB, 'h': THUMB}
        motif = MAGIC[k - 1][0]
        s = Svg()
        if motif == 'rainbow':
            for j, c in enumerate(RAINBOW):
                r = 30 - j * 4
                s.stroke(P().M(-r, 14).C(-r, 14 - r * 1.33, r, 14 - r * 1.33, r, 14), c, 4.5)
        else:
            cps = MIXED if motif == 'mixed' else [motif] * 3
            s.glyph(cps[0], -4, 4, 46)
            s.glyph(cps[1 % len(cps)], 24, -22, 20)
            s.glyph(cps[2 % len(cps)], -26, -24, 14)
        name = 'magic%d' % k
        s.save(os.path.join(out.art_dir, 'thumb_%s.svg' % name), (-36, -36, 72, 72))
        out.symbols['thumb_' + name] = {'picture': 'art/dressup/thumb_%s.svg' % name, 'w': THUMB, 'h': THUMB}
