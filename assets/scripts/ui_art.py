#!/usr/bin/env python3
"""Draws the interface, the fairy and the round art, and writes their symbol table.

Outputs (committed): assets/art/ui/*.svg, assets/art/zana/*.svg, assets/symbols/ui.json.
Run from anywhere: python3 assets/scripts/ui_art.py [--check]   (--check writes nothing and fails
if the committed files are not what it makes; both then run ui_check.py)

Screen symbols (intro, selection, pre-game, round frame, reward, notices) are added at the
stage origin, so their children sit at stage coordinates (1280 x 820). Small symbols (buttons,
signs, particles, the box, the fairy) are centred on their own origin.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import fmt, heart_path, rounded_star, sparkle_path, star_path  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
UI = "art/ui"
ZANA = "art/zana"

STAGE_W, STAGE_H = 1280, 820
# Backgrounds reach past the stage so wide and tall screens show no bare edge.
BG_W, BG_H = 2000, 1000

PINK = "#FF7EB6"
HOT_PINK = "#F0509A"
LIGHT_PINK = "#FFD6EC"
LILAC = "#C9A7F5"
PURPLE = "#8E5CD9"
DEEP_PURPLE = "#5B2A86"
GOLD = "#FFC94A"
GOLD_DARK = "#E59A1F"
CREAM = "#FFF7FB"
OUTLINE = "#7A3FB8"

made = {}   # path under assets/ -> text


def svg(path, w, h, body, defs="", view=None):
    """Makes one SVG under assets/; view is (x, y, w, h) in drawing units."""
    vx, vy, vw, vh = view if view else (0, 0, w, h)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{fmt(vx)} {fmt(vy)} {fmt(vw)} {fmt(vh)}">'
            + (f"<defs>{defs}</defs>" if defs else "") + body + "</svg>\n")
    made[path] = text
    return path


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in ((st + (1,))[:3] for st in stops))
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in ((st + (1,))[:3] for st in stops))
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'


def rrect(x, y, w, h, r, extra=""):
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(r)}" {extra}/>'


# ---------------------------------------------------------------- buttons

BUTTON_COLOURS = {
    # name: (light, base, dark)
    "pink": ("#FFB3D6", "#FF6FAE", "#D9408A"),
    "lilac": ("#E2CCFF", "#B28CF2", "#8458CF"),
    "gold": ("#FFE9A3", "#FFC94A", "#E0932A"),
    "mint": ("#B9F5DD", "#5FD6A8", "#2FA57D"),
    "rose": ("#FFB8C4", "#FF6B86", "#D23E63"),
    "sky": ("#C8E9FF", "#73C0FF", "#3F8FDB"),
}


def button_base(colour, inner=True):
    light, base, dark = BUTTON_COLOURS[colour]
    defs = (lin("g", [(0, light), (0.55, base), (1, dark)])
            + rad("i", [(0, "#FFFFFF"), (0.8, CREAM), (1, "#FBE3F1")], cy=0.4, r=0.6))
    body = (f'<circle cx="60" cy="63" r="56" fill="{dark}" opacity="0.55"/>'
            f'<circle cx="60" cy="59" r="55" fill="#FFFFFF"/>'
            f'<circle cx="60" cy="59" r="50" fill="url(#g)"/>')
    if inner:
        body += '<circle cx="60" cy="60" r="37" fill="url(#i)"/>'
    body += '<path d="M26,44 Q60,12 94,44 Q60,28 26,44Z" fill="#FFFFFF" opacity="0.45"/>'
    return svg(f"{UI}/button_{colour}{'' if inner else '_plain'}.svg", 120, 120, body, defs)


def play_button():
    light, base, dark = BUTTON_COLOURS["pink"]
    defs = lin("g", [(0, light), (0.55, base), (1, dark)]) + lin("t", [(0, "#FFFFFF"), (1, "#FFE3F1")])
    tri = "M47,34 Q44,32 44,37 L44,83 Q44,88 48,86 L87,63 Q91,60 87,57Z"
    body = (f'<circle cx="60" cy="63" r="56" fill="{dark}" opacity="0.55"/>'
            f'<circle cx="60" cy="59" r="55" fill="#FFFFFF"/>'
            f'<circle cx="60" cy="59" r="50" fill="url(#g)"/>'
            '<path d="M26,44 Q60,12 94,44 Q60,28 26,44Z" fill="#FFFFFF" opacity="0.45"/>'
            f'<path d="{tri}" fill="{dark}" opacity="0.5" transform="translate(2,3)"/>'
            f'<path d="{tri}" fill="url(#t)"/>'
            + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="#FFFFFF"/>' for x, y, r in ((88, 28, 7), (100, 42, 4))))
    return svg(f"{UI}/button_play.svg", 120, 120, body, defs)


def button_symbol(base_pic, icon, size, icon_size=None, tint=None, extra=()):
    icon_size = icon_size or round(size * 0.5)
    kids = [{"name": "bg", "picture": base_pic, "w": size, "h": size}]
    if icon:
        ic = {"name": "icon", "picture": icon, "w": icon_size, "h": icon_size, "y": 1}
        if tint:
            ic["tint"] = tint
        kids.append(ic)
    kids.extend(extra)
    return {"mouseChildren": False, "children": kids}


# ---------------------------------------------------------------- backgrounds


def cloud(cx, cy, s, fill="#FFFFFF", op=0.9):
    return (f'<g fill="{fill}" opacity="{op}">'
            f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(60 * s)}" ry="{fmt(26 * s)}"/>'
            f'<circle cx="{fmt(cx - 25 * s)}" cy="{fmt(cy - 14 * s)}" r="{fmt(24 * s)}"/>'
            f'<circle cx="{fmt(cx + 12 * s)}" cy="{fmt(cy - 22 * s)}" r="{fmt(30 * s)}"/></g>')


def scatter(rng, n, x0, y0, x1, y1, colours, rmin, rmax, kind="sparkle", op=(0.5, 0.9)):
    out = []
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(rmin, rmax)
        c = rng.choice(colours)
        o = rng.uniform(*op)
        if kind == "sparkle":
            d = sparkle_path(x, y, r)
        elif kind == "star":
            d = rounded_star(x, y, r, r * 0.5, rot=rng.uniform(-110, -70))
        elif kind == "heart":
            d = heart_path(x, y, r).d()
        else:
            out.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}" fill="{c}" opacity="{fmt(o)}"/>')
            continue
        out.append(f'<path d="{d}" fill="{c}" opacity="{fmt(o)}"/>')
    return "".join(out)


def background_view():
    return (-(BG_W - STAGE_W) / 2, -(BG_H - STAGE_H) / 2, BG_W, BG_H)


def hills(y, amp, colour, seed, op=1.0):
    rng = random.Random(seed)
    x0, x1 = -(BG_W - STAGE_W) / 2, STAGE_W + (BG_W - STAGE_W) / 2
    d = f"M{fmt(x0)},{fmt(BG_H)} L{fmt(x0)},{fmt(y)} "
    x = x0
    while x < x1:
        step = rng.uniform(220, 380)
        d += f"Q{fmt(x + step / 2)},{fmt(y - amp * rng.uniform(0.5, 1.1))} {fmt(x + step)},{fmt(y + rng.uniform(-8, 8))} "
        x += step
    d += f"L{fmt(x)},{fmt(BG_H)}Z"
    return f'<path d="{d}" fill="{colour}" opacity="{op}"/>'


def castle_silhouette(cx, base, s, fill, op):
    parts = []
    # keep, two towers, cone roofs and flags
    parts.append(rrect(cx - 70 * s, base - 120 * s, 140 * s, 120 * s, 6 * s))
    for dx, h in ((-95, 170), (95, 170), (0, 210)):
        w = 44 * s
        parts.append(rrect(cx + dx * s - w / 2, base - h * s, w, h * s, 4 * s))
        tip = base - (h + 70) * s
        parts.append(f'<path d="M{fmt(cx + dx * s - w / 2 - 6 * s)},{fmt(base - h * s)} L{fmt(cx + dx * s)},{fmt(tip)} '
                     f'L{fmt(cx + dx * s + w / 2 + 6 * s)},{fmt(base - h * s)}Z"/>')
        parts.append(f'<path d="M{fmt(cx + dx * s)},{fmt(tip)} l0,{fmt(-24 * s)} l{fmt(20 * s)},{fmt(7 * s)} l{fmt(-20 * s)},{fmt(7 * s)}Z"/>')
    return f'<g fill="{fill}" opacity="{op}">' + "".join(parts) + "</g>"


def pink_castle():
    """A storybook castle in the house colours, for the title screen."""
    defs = (lin("wall", [(0, "#FFE3F1"), (1, "#F7B6D6")]) + lin("roof", [(0, "#C9A7F5"), (1, "#8E5CD9")])
            + lin("door", [(0, "#C96BB0"), (1, "#8E3F8A")]))
    parts = []
    towers = ((-86, 150, 40), (86, 150, 40), (0, 200, 50))
    for dx, h, w in towers:
        parts.append(rrect(dx - w / 2, -h, w, h, 6, 'fill="url(#wall)" stroke="#E89AC4" stroke-width="3"'))
    parts.append(rrect(-72, -110, 144, 110, 8, 'fill="url(#wall)" stroke="#E89AC4" stroke-width="3"'))
    for i in range(6):
        parts.append(rrect(-72 + i * 26, -124, 16, 18, 3, 'fill="url(#wall)" stroke="#E89AC4" stroke-width="3"'))
    for dx, h, w in towers:
        tip = -h - w * 1.6
        parts.append(f'<path d="M{dx - w / 2 - 8},{-h + 2} Q{dx},{-h - 10} {dx + w / 2 + 8},{-h + 2} L{dx},{tip}Z" fill="url(#roof)" stroke="#7A48C2" stroke-width="3" stroke-linejoin="round"/>')
        parts.append(f'<path d="M{dx},{tip} l0,-26" stroke="#B98A3A" stroke-width="3"/>'
                     f'<path d="M{dx},{tip - 26} l22,7 l-22,7Z" fill="{GOLD}"/>')
        parts.append(f'<path d="M{dx - 8},{-h + 40} a8,8 0 0 1 16,0 l0,14 l-16,0Z" fill="#8E5CD9" opacity="0.8"/>')
    parts.append('<path d="M-24,0 L-24,-42 A24,24 0 0 1 24,-42 L24,0Z" fill="url(#door)"/>')
    parts.append(f'<path d="{heart_path(-44, -70, 10).d()}" fill="#FF7EB6"/><path d="{heart_path(44, -70, 10).d()}" fill="#FF7EB6"/>')
    parts.append(f'<path d="{sparkle_path(-120, -220, 10)}" fill="#FFFFFF"/><path d="{sparkle_path(118, -250, 8)}" fill="#FFFFFF"/>')
    return svg(f"{UI}/intro_castle.svg", 280, 320, "".join(parts), defs, (-140, -300, 280, 320))


def intro_background():
    vx, vy, vw, vh = background_view()
    defs = lin("sky", [(0, "#B89CF0"), (0.45, "#F3B8E4"), (1, "#FFE3EE")])
    rng = random.Random(7)
    body = (f'<rect x="{fmt(vx)}" y="{fmt(vy)}" width="{vw}" height="{vh}" fill="url(#sky)"/>'
            + scatter(rng, 40, vx, vy, vx + vw, 380, ["#FFFFFF", "#FFF3B0"], 4, 11, "sparkle", (0.5, 0.95))
            + cloud(150, 150, 1.3) + cloud(1130, 120, 1.1) + cloud(1400, 260, 0.9, op=0.7) + cloud(-80, 300, 1.0, op=0.7)
            + castle_silhouette(1150, 600, 0.6, "#FFFFFF", 0.3)
            + hills(640, 60, "#E8B3F0", 11)
            + hills(700, 50, "#F7A8D2", 12)
            + hills(760, 40, "#FFC2DF", 13)
            + scatter(rng, 26, vx, 720, vx + vw, vy + vh, ["#FFFFFF", "#FFE27A", "#FF8CC6"], 5, 10, "heart", (0.6, 0.9)))
    return svg(f"{UI}/intro_background.svg", BG_W, BG_H, body, defs, background_view())


def game_background():
    vx, vy, vw, vh = background_view()
    defs = lin("bg", [(0, "#E9DCFF"), (0.6, "#FBE6F4"), (1, "#FFF1F7")])
    rng = random.Random(21)
    body = (f'<rect x="{fmt(vx)}" y="{fmt(vy)}" width="{vw}" height="{vh}" fill="url(#bg)"/>'
            + scatter(rng, 34, vx, vy, vx + vw, vy + vh, ["#FFFFFF"], 6, 16, "sparkle", (0.5, 0.8))
            + scatter(rng, 18, vx, vy, vx + vw, vy + vh, ["#F6C9E6", "#DCC8FA"], 8, 14, "heart", (0.45, 0.7))
            # the caption ribbon band and a soft floor
            + f'<path d="M{fmt(vx)},{fmt(vy + vh)} L{fmt(vx)},770 Q640,720 {fmt(vx + vw)},770 L{fmt(vx + vw)},{fmt(vy + vh)}Z" fill="#F6C6E2" opacity="0.7"/>')
    return svg(f"{UI}/game_background.svg", BG_W, BG_H, body, defs, background_view())


def caption_ribbon():
    w, h = 960, 112
    defs = lin("r", [(0, "#FFFFFF"), (1, "#FCE7F4")])
    body = (rrect(6, 10, w - 12, h - 16, 48, f'fill="{LILAC}" opacity="0.6"')
            + rrect(6, 4, w - 12, h - 16, 48, 'fill="url(#r)" stroke="#E9A8D4" stroke-width="5"')
            + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="{GOLD}"/>' for x, y, r in ((36, 26, 11), (924, 74, 10), (54, 74, 6), (906, 28, 6))))
    return svg(f"{UI}/caption_ribbon.svg", w, h, body, defs)


def reward_background():
    vx, vy, vw, vh = background_view()
    defs = rad("glow", [(0, "#FFF6D6"), (0.35, "#F9C6E6"), (1, "#9E6ADB")], cx=0.44, cy=0.42, r=0.75)
    rng = random.Random(33)
    body = (f'<rect x="{fmt(vx)}" y="{fmt(vy)}" width="{vw}" height="{vh}" fill="url(#glow)"/>'
            + scatter(rng, 60, vx, vy, vx + vw, vy + vh, ["#FFFFFF", "#FFE27A"], 4, 12, "sparkle", (0.4, 0.9))
            + scatter(rng, 14, vx, vy, vx + vw, vy + vh, ["#FFD1EA"], 8, 16, "heart", (0.35, 0.6)))
    return svg(f"{UI}/reward_background.svg", BG_W, BG_H, body, defs, background_view())


def rays(name, n=16, colour="#FFFFFF", op=0.5, glow="#FFF3B0"):
    s = 720
    c = s / 2
    wedges = []
    for i in range(n):
        a0 = math.radians(i * 360 / n)
        a1 = math.radians(i * 360 / n + 360 / n / 2)
        r = c
        wedges.append(f"M{fmt(c)},{fmt(c)} L{fmt(c + r * math.cos(a0))},{fmt(c + r * math.sin(a0))} "
                      f"L{fmt(c + r * math.cos(a1))},{fmt(c + r * math.sin(a1))}Z")
    defs = (rad("fade", [(0, "#FFFFFF"), (0.55, "#FFFFFF", 0.6), (1, "#FFFFFF", 0)])
            + '<mask id="m"><rect width="720" height="720" fill="url(#fade)"/></mask>'
            + rad("core", [(0, glow, 0.9), (0.6, glow, 0.35), (1, glow, 0)]))
    body = (f'<g mask="url(#m)"><path d="{" ".join(wedges)}" fill="{colour}" opacity="{op}"/></g>'
            f'<circle cx="{c}" cy="{c}" r="200" fill="url(#core)"/>')
    return svg(f"{UI}/{name}.svg", s, s, body, defs)


# ---------------------------------------------------------------- panels


def panel(name, w, h, top="#FFFFFF", bottom="#FCE4F3", border="#F28CC6", radius=44, deco=True):
    defs = lin("p", [(0, top), (1, bottom)])
    body = (rrect(8, 14, w - 16, h - 18, radius, f'fill="{PURPLE}" opacity="0.35"')
            + rrect(6, 6, w - 12, h - 18, radius, f'fill="url(#p)" stroke="{border}" stroke-width="8"')
            + rrect(22, 22, w - 44, h - 50, radius - 14, f'fill="none" stroke="{border}" stroke-width="3" stroke-dasharray="2 12" stroke-linecap="round" opacity="0.8"'))
    if deco:
        body += "".join(f'<path d="{heart_path(x, y, 9).d()}" fill="{PINK}"/>' for x, y in ((40, 40), (w - 40, 40)))
        body += "".join(f'<path d="{sparkle_path(x, y, 10)}" fill="{GOLD}"/>' for x, y in ((40, h - 56), (w - 40, h - 56)))
    return svg(f"{UI}/{name}.svg", w, h, body, defs)


def header_ribbon(name, w):
    h = 96
    defs = lin("r", [(0, "#FF9CCB"), (1, "#F0509A")])
    tail = (f'<path d="M40,28 L0,28 L18,52 L0,76 L60,76Z" fill="#D9408A"/>'
            f'<path d="M{w - 40},28 L{w},28 L{w - 18},52 L{w},76 L{w - 60},76Z" fill="#D9408A"/>')
    body = (tail + rrect(30, 10, w - 60, 70, 30, 'fill="url(#r)" stroke="#FFFFFF" stroke-width="5"')
            + "".join(f'<path d="{sparkle_path(x, 22, 7)}" fill="#FFF3B0"/>' for x in (60, w - 60)))
    return svg(f"{UI}/{name}.svg", w, h, body, defs)


def tile(name, selected):
    w, h = 176, 184
    if selected:
        defs = lin("t", [(0, "#FFFFFF"), (1, "#FFD3EA")])
        body = (rrect(8, 14, w - 16, h - 18, 34, f'fill="{HOT_PINK}" opacity="0.45"')
                + rrect(6, 6, w - 12, h - 18, 34, f'fill="url(#t)" stroke="{HOT_PINK}" stroke-width="7"')
                + f'<path d="{sparkle_path(28, 30, 9)}" fill="{GOLD}"/>')
    else:
        defs = lin("t", [(0, "#F4F0F7"), (1, "#DCD3E6")])
        body = (rrect(8, 14, w - 16, h - 18, 34, 'fill="#8C7FA3" opacity="0.3"')
                + rrect(6, 6, w - 12, h - 18, 34, 'fill="url(#t)" stroke="#B9AECB" stroke-width="6" stroke-dasharray="14 9"'))
    return svg(f"{UI}/{name}.svg", w, h, body, defs)


def check_badge():
    defs = lin("c", [(0, "#9CF0C8"), (1, "#27B37A")])
    body = ('<circle cx="30" cy="32" r="27" fill="#1E8A5E" opacity="0.4"/>'
            '<circle cx="30" cy="30" r="27" fill="#FFFFFF"/><circle cx="30" cy="30" r="22" fill="url(#c)"/>'
            '<path d="M18,31 L26,39 L42,21" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(f"{UI}/check_badge.svg", 60, 60, body, defs)


# ---------------------------------------------------------------- round art


def box_art():
    # body centred on the origin's label plate; the lid sits above, open or closed
    defs = (lin("b", [(0, "#FF9CCB"), (1, "#E2478F")]) + lin("l", [(0, "#FFB6D8"), (1, "#F0509A")])
            + lin("in", [(0, "#6A2A73"), (1, "#B0509A")]) + lin("rb", [(0, "#FFE9A3"), (1, "#E8A52E")]))
    view = (-120, -185, 240, 300)

    def body_part():
        return (f'<path d="M-100,-40 L100,-40 L92,100 Q92,108 84,108 L-84,108 Q-92,108 -92,100Z" fill="url(#b)"/>'
                f'<path d="M-100,-40 L100,-40 L99,-22 L-99,-22Z" fill="#C23A7B" opacity="0.5"/>'
                f'<rect x="-14" y="-40" width="28" height="148" fill="url(#rb)"/>'
                + "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#FFFFFF" opacity="0.6"/>' for x, y in ((-72, 80), (-60, 10), (70, 30), (62, 88), (-40, 96), (40, -4)))
                # label plate: the 0.35 picture of the accepted shape sits here
                + rrect(-40, -30, 80, 80, 22, 'fill="#FFFFFF" stroke="#F7B0D3" stroke-width="5"'))

    def bow(cx, cy, s=1.0):
        return (f'<g transform="translate({cx},{cy}) scale({s})">'
                '<path d="M0,0 C-20,-34 -56,-30 -50,-6 C-46,12 -18,10 0,0Z" fill="url(#rb)" stroke="#D98A1E" stroke-width="3"/>'
                '<path d="M0,0 C20,-34 56,-30 50,-6 C46,12 18,10 0,0Z" fill="url(#rb)" stroke="#D98A1E" stroke-width="3"/>'
                '<path d="M-6,2 L-22,30 L-10,28 L-4,38Z M6,2 L22,30 L10,28 L4,38Z" fill="#F0B23A"/>'
                '<circle cx="0" cy="0" r="10" fill="#FFD66B" stroke="#D98A1E" stroke-width="3"/></g>')

    closed = ('<g transform="translate(0,-10)">' + body_part()
              + '<path d="M-112,-78 L112,-78 Q116,-78 116,-74 L116,-44 Q116,-38 110,-38 L-110,-38 Q-116,-38 -116,-44 L-116,-74 Q-116,-78 -112,-78Z" fill="url(#l)"/>'
              + '<rect x="-15" y="-78" width="30" height="40" fill="url(#rb)"/>'
              + bow(0, -80) + '</g>')
    open_ = ('<g transform="translate(0,-10)">' + f'<path d="M-100,-40 Q0,-62 100,-40 L96,-30 Q0,-48 -96,-30Z" fill="url(#in)"/>'
             + body_part()
             + '<path d="M-96,-40 Q0,-58 96,-40 Q0,-30 -96,-40Z" fill="url(#in)"/>'
             + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="{c}"/>' for x, y, r, c in ((-30, -88, 13, GOLD), (26, -110, 9, "#FFFFFF"), (58, -76, 11, GOLD), (-64, -118, 7, "#FFFFFF")))
             + '<g transform="translate(-104,-70) rotate(-28)">'
               '<path d="M-8,-40 L224,-40 Q228,-40 228,-36 L228,-6 Q228,0 222,0 L-2,0 Q-8,0 -8,-6Z" fill="url(#l)"/>'
               '<rect x="96" y="-40" width="30" height="40" fill="url(#rb)"/></g>'
             + bow(6, -152, 0.9) + '</g>')
    a = svg(f"{UI}/box_closed.svg", 240, 300, closed, defs, view)
    b = svg(f"{UI}/box_open.svg", 240, 300, open_, defs, view)
    return a, b


def sign_art():
    defs = lin("s", [(0, "#FFB3D6"), (1, "#E2478F")])
    plus = ('<path d="M44,12 Q44,6 50,6 L62,6 Q68,6 68,12 L68,44 L100,44 Q106,44 106,50 L106,62 Q106,68 100,68 L68,68 L68,100 '
            'Q68,106 62,106 L50,106 Q44,106 44,100 L44,68 L12,68 Q6,68 6,62 L6,50 Q6,44 12,44 L44,44Z"')
    p = svg(f"{UI}/sign_plus.svg", 112, 112,
            f'{plus} fill="#FFFFFF" transform="translate(56,56) scale(1.1) translate(-56,-56)"/>'
            f'{plus} fill="url(#s)"/><path d="M50,14 L60,14 L60,40 L50,40Z" fill="#FFFFFF" opacity="0.5"/>', defs)
    e = svg(f"{UI}/sign_equal.svg", 112, 112,
            rrect(2, 18, 108, 34, 17, 'fill="#FFFFFF"') + rrect(2, 62, 108, 34, 17, 'fill="#FFFFFF"')
            + rrect(8, 24, 96, 22, 11, 'fill="url(#s)"') + rrect(8, 68, 96, 22, 11, 'fill="url(#s)"')
            + rrect(16, 27, 50, 6, 3, 'fill="#FFFFFF" opacity="0.55"') + rrect(16, 71, 50, 6, 3, 'fill="#FFFFFF" opacity="0.55"'), defs)
    return p, e


def particle_art():
    """The star burst's four sparks: drawn in a small grid, shown twice its size, each on a soft
    glow so that a burst reads over any card or background."""
    out = []
    k = 2

    def spark(name, w, h, body, defs, glow):
        halo = rad("h", [(0, glow, 0.75), (0.55, glow, 0.3), (1, glow, 0)])
        back = f'<ellipse cx="{fmt(w / 2)}" cy="{fmt(h / 2)}" rx="{fmt(w / 2)}" ry="{fmt(h / 2)}" fill="url(#h)"/>'
        out.append(svg(f"{UI}/{name}.svg", w * k, h * k, back + body, defs + halo, (0, 0, w, h)))

    # 1: gold star, top point leads
    spark("particle_star_gold", 48, 48,
          f'<path d="{rounded_star(24, 26, 20, 9.5)}" fill="url(#g)" stroke="#FFFFFF" stroke-width="2"/>'
          '<circle cx="19" cy="21" r="3" fill="#FFFFFF" opacity="0.9"/>',
          lin("g", [(0, "#FFF7B0"), (1, "#FFB000")]), "#FFF3A0")
    # 2: pink twinkle, stretched along the flight
    spark("particle_twinkle_pink", 40, 52,
          '<path d="M20,3 Q24,20 36,26 Q24,32 20,49 Q16,32 4,26 Q16,20 20,3Z" fill="url(#p)" stroke="#FFFFFF" stroke-width="1.5"/>',
          lin("p", [(0, "#FFE6F3"), (1, "#FF3D98")]), "#FFC2E2")
    # 3: lilac star
    spark("particle_star_lilac", 44, 44,
          f'<path d="{rounded_star(22, 24, 18, 8.5)}" fill="url(#l)" stroke="#FFFFFF" stroke-width="2"/>',
          lin("l", [(0, "#F6EEFF"), (1, "#9450F5")]), "#E2CCFF")
    # 4: white-gold comet, its tail trails behind the flight
    spark("particle_comet", 36, 56,
          '<path d="M11,18 L18,54 L25,18Z" fill="url(#c)" opacity="0.95"/>'
          f'<path d="{sparkle_path(18, 16, 14, 0.28)}" fill="#FFF8D0" stroke="#FFC400" stroke-width="1.5"/>',
          lin("c", [(0, "#FFFFFF"), (1, "#FFE27A", 0)], 0, 0, 0, 1), "#FFF6C8")
    return out


LETTER_TILE = (250, 128)   # between the caption and the pictures' cards


def letter_tile():
    defs = lin("t", [(0, "#FFFFFF"), (1, "#FFE1F0")])
    w, h = LETTER_TILE
    body = (rrect(6, 9, w - 12, h - 12, 44, f'fill="{PURPLE}" opacity="0.3"')
            + rrect(5, 4, w - 10, h - 12, 44, f'fill="url(#t)" stroke="{HOT_PINK}" stroke-width="6"')
            + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="{GOLD}"/>' for x, y, r in ((26, 26, 10), (226, 92, 9), (228, 24, 6))))
    return svg(f"{UI}/letter_tile.svg", w, h, body, defs)


def game_pad():
    """The more-games sign: a soft pastel game pad in the house colours, not a black controller."""
    defs = lin("pad", [(0, "#E2CCFF"), (1, "#A77BEF")])
    body = (f'<path d="M14,14 Q24,10 32,14 L48,14 Q56,10 66,14 Q78,20 78,40 Q78,52 70,54 Q62,56 56,46 '
            f'L24,46 Q18,56 10,54 Q2,52 2,40 Q2,20 14,14Z" fill="url(#pad)" stroke="#FFFFFF" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M17,24 h6 v6 h6 v6 h-6 v6 h-6 v-6 h-6 v-6 h6Z" fill="#FFFFFF"/>'
            f'<circle cx="56" cy="27" r="4.5" fill="{HOT_PINK}"/><circle cx="64" cy="35" r="4.5" fill="{GOLD}"/>'
            f'<path d="{heart_path(40, 26, 5).d()}" fill="#FFFFFF" opacity="0.9"/>')
    return svg(f"{UI}/icon_game_pad.svg", 80, 60, body, defs)


def play_icon():
    return svg(f"{UI}/icon_play.svg", 40, 40,
               '<path d="M12,6 Q9,4 9,8 L9,32 Q9,36 12,34 L33,22 Q36,20 33,18Z" fill="#2FA57D" stroke="#FFFFFF" stroke-width="2"/>')


def hand_ring():
    defs = rad("r", [(0, "#FFF6C8", 0), (0.62, "#FFF6C8", 0), (0.72, "#FFE27A", 0.95), (0.82, "#FFFFFF", 0.9), (1, "#FFFFFF", 0)])
    return svg(f"{UI}/glow_ring.svg", 260, 260, '<circle cx="130" cy="130" r="130" fill="url(#r)"/>', defs)


def market_icon():
    # the maker's other app, Wavelark: a lark over a wave
    defs = lin("bg", [(0, "#8FD8FF"), (1, "#4E7BE8")]) + lin("w", [(0, "#FFFFFF"), (1, "#BFE9FF")])
    body = (rrect(4, 8, 112, 112, 30, 'fill="#2E4FA8" opacity="0.4"')
            + rrect(4, 4, 112, 112, 30, 'fill="url(#bg)" stroke="#FFFFFF" stroke-width="5"')
            + '<path d="M10,84 Q30,66 50,80 T90,78 T114,72 L114,104 Q114,112 106,112 L14,112 Q8,112 8,104Z" fill="url(#w)"/>'
            + '<path d="M10,96 Q32,82 54,94 T110,88" fill="none" stroke="#4E7BE8" stroke-width="4" stroke-linecap="round" opacity="0.6"/>'
            # the lark
            + '<path d="M36,56 Q48,34 70,40 Q84,44 92,36 Q90,52 76,58 Q60,66 44,62Z" fill="#FFD66B"/>'
            + '<path d="M52,48 Q62,24 80,26 Q70,38 66,52Z" fill="#FFB62E"/>'
            + '<circle cx="80" cy="44" r="3" fill="#3B2352"/><path d="M90,46 L100,48 L90,51Z" fill="#F08A2E"/>'
            + f'<path d="{sparkle_path(26, 28, 8)}" fill="#FFFFFF"/>')
    return svg(f"{UI}/market_icon.svg", 120, 120, body, defs)


def saved_panel_art():
    return panel("saved_panel", 600, 200, radius=40, deco=False)


# ---------------------------------------------------------------- cross-promotion pictures


def promo_art():
    out = {}
    defs = lin("g", [(0, "#8CF0C4"), (1, "#22A874")])
    arrow = ('<path d="M75,9 L75,27 M66,20 L75,29 L84,20" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
             '<path d="M62,31 L62,36 L88,36 L88,31" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')
    out["precache_button_background"] = svg(f"{UI}/promo_get_button.svg", 150, 46,
                                             rrect(2, 4, 146, 40, 20, 'fill="#17805A" opacity="0.5"')
                                             + rrect(2, 1, 146, 40, 20, 'fill="url(#g)" stroke="#FFFFFF" stroke-width="2"') + arrow, defs)
    defs = lin("p", [(0, "#FFB3D6"), (1, "#E2478F")])
    out["precache_playbutton_background"] = svg(f"{UI}/promo_play_button.svg", 150, 46,
                                                rrect(2, 4, 146, 40, 20, 'fill="#A82F68" opacity="0.5"')
                                                + rrect(2, 1, 146, 40, 20, 'fill="url(#p)" stroke="#FFFFFF" stroke-width="2"')
                                                + '<path d="M67,10 L67,32 L87,21Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="3" stroke-linejoin="round"/>', defs)
    defs = lin("d", [(0, "#E2CCFF"), (1, "#FF9CCB")])
    out["default_img"] = svg(f"{UI}/promo_default_icon.svg", 140, 140,
                             rrect(0, 0, 140, 140, 28, 'fill="url(#d)"')
                             + f'<path d="{rounded_star(70, 74, 44, 20)}" fill="#FFFFFF"/>'
                             + f'<path d="{rounded_star(70, 74, 30, 14)}" fill="{GOLD}"/>'
                             + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="#FFFFFF"/>' for x, y, r in ((28, 30, 10), (114, 112, 8), (116, 30, 6))), defs)
    rng = random.Random(5)
    defs = lin("b", [(0, "#B89CF0"), (0.5, "#F3B8E4"), (1, "#FFD9A8")], 0, 0, 1, 0)
    out["default_banner"] = svg(f"{UI}/promo_default_banner.svg", 903, 192,
                                rrect(0, 0, 903, 192, 18, 'fill="url(#b)"')
                                + scatter(rng, 36, 10, 10, 893, 182, ["#FFFFFF", "#FFF3B0"], 4, 10, "sparkle", (0.5, 0.95))
                                + castle_silhouette(720, 192, 0.62, "#FFFFFF", 0.55)
                                + '<path d="M60,192 A150,150 0 0 1 360,192" fill="none" stroke="#FF8CC6" stroke-width="14" opacity="0.8"/>'
                                + '<path d="M74,192 A136,136 0 0 1 346,192" fill="none" stroke="#FFE27A" stroke-width="14" opacity="0.8"/>'
                                + '<path d="M88,192 A122,122 0 0 1 332,192" fill="none" stroke="#9CE8C8" stroke-width="14" opacity="0.8"/>'
                                + '<path d="M102,192 A108,108 0 0 1 318,192" fill="none" stroke="#9CC8FF" stroke-width="14" opacity="0.8"/>'
                                + cloud(110, 170, 0.9) + cloud(330, 176, 0.8) + cloud(860, 60, 0.6, op=0.8)
                                + f'<path d="{rounded_star(480, 96, 46, 21)}" fill="#FFFFFF" opacity="0.9"/>'
                                + f'<path d="{rounded_star(480, 96, 32, 15)}" fill="{GOLD}"/>', defs)
    defs = lin("c", [(0, "#FFB8C4"), (1, "#D23E63")])
    # shown at 0.9: drawn at 100 so it stays a finger-sized target
    out["close_button"] = svg(f"{UI}/promo_close.svg", 100, 100,
                              '<circle cx="40" cy="42" r="37" fill="#A82F50" opacity="0.45"/>'
                              '<circle cx="40" cy="39" r="37" fill="#FFFFFF"/><circle cx="40" cy="39" r="32" fill="url(#c)"/>'
                              '<path d="M27,26 L53,52 M53,26 L27,52" stroke="#FFFFFF" stroke-width="9" stroke-linecap="round"/>', defs,
                              (0, 0, 80, 80))
    # "NEW" drawn as strokes so the ribbon needs no font
    letters = ('<g fill="none" stroke="#FFFFFF" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round" '
               'transform="translate(46,46) rotate(-45) translate(-21,-7)">'
               '<path d="M0,14 L0,0 L9,14 L9,0"/><path d="M25,0 L16,0 L16,14 L25,14 M16,7 L23,7"/>'
               '<path d="M31,0 L34,14 L37.5,5 L41,14 L44,0"/></g>')
    defs = lin("n", [(0, "#FF8CC6"), (1, "#E2367F")])
    out["new_ribbon"] = svg(f"{UI}/promo_new_ribbon.svg", 92, 92,
                            '<path d="M0,56 L56,0 L92,0 L0,92Z" fill="url(#n)"/>'
                            '<path d="M0,56 L56,0 L62,0 L0,62Z M0,86 L86,0 L92,0 L0,92Z" fill="#FFFFFF" opacity="0.6"/>' + letters, defs)
    dots = "".join(
        f'<circle cx="{fmt(40 + 28 * math.cos(math.radians(i * 45 - 90)))}" cy="{fmt(40 + 28 * math.sin(math.radians(i * 45 - 90)))}" '
        f'r="{fmt(4 + i * 0.9)}" fill="{[PINK, LILAC, GOLD][i % 3]}" opacity="{fmt(0.35 + i * 0.09)}"/>' for i in range(8))
    out["loader"] = svg(f"{UI}/promo_loader.svg", 80, 80, dots)
    return out


# ---------------------------------------------------------------- the fairy
# Fairy drawing units: origin at her visual centre, about 260 x 340 in all.

SKIN = "#FFE2CF"
SKIN_SHADE = "#F7C4AE"
HAIR = "#B98CF2"
HAIR_DARK = "#9062DB"
DRESS = "#FF7EB6"
DRESS_DARK = "#E2478F"

ARM_VIEW = (-160, -170, 300, 240)
FAIRY_DX = -64   # her art's offset from the game's fairy origin
MOUTH_VIEW = (-16, -60, 32, 28)


def fairy_back():
    defs = (lin("w1", [(0, "#F4ECFF", 0.95), (1, "#C7B2FF", 0.85)]) + lin("w2", [(0, "#FFF0FA", 0.95), (1, "#FFB8DE", 0.85)]))
    wings = (
        '<path d="M-8,-18 C-60,-120 -128,-118 -124,-70 C-120,-34 -70,-14 -8,-6Z" fill="url(#w1)" stroke="#FFFFFF" stroke-width="3"/>'
        '<path d="M8,-18 C60,-120 128,-118 124,-70 C120,-34 70,-14 8,-6Z" fill="url(#w1)" stroke="#FFFFFF" stroke-width="3"/>'
        '<path d="M-8,-4 C-60,0 -104,40 -84,66 C-66,86 -30,50 -6,6Z" fill="url(#w2)" stroke="#FFFFFF" stroke-width="3"/>'
        '<path d="M8,-4 C60,0 104,40 84,66 C66,86 30,50 6,6Z" fill="url(#w2)" stroke="#FFFFFF" stroke-width="3"/>'
        '<path d="M-14,-16 C-56,-86 -100,-92 -104,-70" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.8"/>'
        '<path d="M14,-16 C56,-86 100,-92 104,-70" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.8"/>'
        + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="#FFFFFF"/>' for x, y, r in ((-92, -78, 7), (90, -84, 6), (-70, 44, 5), (72, 40, 5), (-60, -54, 4), (58, -50, 4))))
    back_hair = (
        f'<path d="M-52,-78 C-60,-130 60,-130 52,-78 C62,-40 58,-6 44,6 C34,-6 30,-20 28,-34 L-28,-34 C-30,-20 -34,-6 -44,6 C-58,-6 -62,-40 -52,-78Z" fill="{HAIR_DARK}"/>'
        f'<path d="M-44,6 C-50,18 -40,28 -30,20 M44,6 C50,18 40,28 30,20" fill="none" stroke="{HAIR_DARK}" stroke-width="9" stroke-linecap="round"/>')
    return svg(f"{ZANA}/back.svg", 260, 230, wings + back_hair, defs, (-130, -140, 260, 230))


def fairy_body():
    defs = (lin("d", [(0, "#FFB3D6"), (0.5, DRESS), (1, DRESS_DARK)])
            + lin("t", [(0, "#F4E8FF", 0.3), (1, "#D9C2FF", 0.85)]) + lin("gd", [(0, "#FFF0A8"), (1, "#F2B233")]))
    legs = (f'<path d="M-12,88 Q-16,112 -22,128" fill="none" stroke="{SKIN}" stroke-width="11" stroke-linecap="round"/>'
            f'<path d="M12,88 Q18,108 14,126" fill="none" stroke="{SKIN}" stroke-width="11" stroke-linecap="round"/>'
            f'<ellipse cx="-25" cy="132" rx="13" ry="8" fill="{DRESS_DARK}" transform="rotate(-20,-25,132)"/>'
            f'<ellipse cx="16" cy="131" rx="13" ry="8" fill="{DRESS_DARK}" transform="rotate(10,16,131)"/>'
            f'<circle cx="-22" cy="126" r="4" fill="{GOLD}"/><circle cx="18" cy="125" r="4" fill="{GOLD}"/>')
    neck = f'<rect x="-8" y="-32" width="16" height="16" rx="5" fill="{SKIN_SHADE}"/>'
    bodice = ('<path d="M-24,-20 Q0,-26 24,-20 L18,12 L-18,12Z" fill="url(#d)"/>'
              '<path d="M-16,-20 Q0,-8 16,-20" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" opacity="0.8"/>')
    hem = ""
    n = 7
    for i in range(n):
        x0 = -64 + i * 128 / n
        x1 = x0 + 128 / n
        hem += f"Q{fmt((x0 + x1) / 2)},{fmt(104)} {fmt(x1)},{fmt(92)} "
    skirt = (f'<path d="M-18,8 C-36,40 -56,70 -64,92 {hem} C56,70 36,40 18,8Z" fill="url(#d)"/>'
             f'<path d="M-16,10 C-30,40 -42,64 -46,80 Q0,96 46,80 C42,64 30,40 16,10Z" fill="url(#t)"/>'
             + "".join(f'<path d="{sparkle_path(x, y, r)}" fill="#FFFFFF" opacity="0.9"/>' for x, y, r in ((-34, 70, 6), (26, 52, 5), (0, 78, 6), (40, 80, 4), (-12, 40, 4))))
    belt = ('<rect x="-21" y="4" width="42" height="10" rx="5" fill="url(#gd)"/>'
            f'<path d="{heart_path(0, 9, 7).d()}" fill="#FF5FA8" stroke="#FFFFFF" stroke-width="1.5"/>')
    sleeves = (f'<circle cx="-27" cy="-16" r="13" fill="#FFB3D6" stroke="#FFFFFF" stroke-width="2"/>'
               f'<circle cx="27" cy="-16" r="13" fill="#FFB3D6" stroke="#FFFFFF" stroke-width="2"/>')
    return svg(f"{ZANA}/body.svg", 150, 190, legs + neck + bodice + skirt + belt + sleeves, defs, (-75, -40, 150, 190))


def fairy_head_parts(cx=0.0, cy=0.0):
    """Face, eyes, cheeks, front hair and tiara; shared by the fairy and the app icon."""
    defs_tiara = lin("tg", [(0, "#FFF3B0"), (1, "#F2A91F")])
    face = (f'<ellipse cx="{cx}" cy="{cy - 66}" rx="46" ry="44" fill="{SKIN}"/>'
            f'<ellipse cx="{cx - 45}" cy="{cy - 62}" rx="7" ry="9" fill="{SKIN_SHADE}"/>'
            f'<ellipse cx="{cx + 45}" cy="{cy - 62}" rx="7" ry="9" fill="{SKIN_SHADE}"/>')
    eyes = ""
    for s in (-1, 1):
        ex = cx + s * 17
        eyes += (f'<ellipse cx="{ex}" cy="{cy - 64}" rx="8" ry="10.5" fill="#3B2352"/>'
                 f'<ellipse cx="{ex}" cy="{cy - 60}" rx="6" ry="5" fill="#7A4FB8"/>'
                 f'<circle cx="{ex + 2.5}" cy="{cy - 68}" r="3.4" fill="#FFFFFF"/>'
                 f'<circle cx="{ex - 2.6}" cy="{cy - 59}" r="1.7" fill="#FFFFFF"/>'
                 f'<path d="M{ex + s * 6},{cy - 72} l{s * 6},-4 M{ex + s * 8},{cy - 67} l{s * 6},-1" stroke="#3B2352" stroke-width="2.2" stroke-linecap="round"/>'
                 f'<path d="M{ex - 7},{cy - 82} Q{ex},{cy - 86} {ex + 7},{cy - 82}" fill="none" stroke="{HAIR_DARK}" stroke-width="2.6" stroke-linecap="round"/>')
    cheeks = (f'<ellipse cx="{cx - 29}" cy="{cy - 50}" rx="8.5" ry="5.5" fill="#FF8FB8" opacity="0.6"/>'
              f'<ellipse cx="{cx + 29}" cy="{cy - 50}" rx="8.5" ry="5.5" fill="#FF8FB8" opacity="0.6"/>'
              f'<path d="M{cx - 2},{cy - 56} Q{cx},{cy - 54} {cx + 2},{cy - 56}" fill="none" stroke="{SKIN_SHADE}" stroke-width="2" stroke-linecap="round"/>')
    bangs = (f'<path d="M{cx - 48},{cy - 64} C{cx - 54},{cy - 112} {cx + 54},{cy - 112} {cx + 48},{cy - 64} '
             f'C{cx + 44},{cy - 80} {cx + 34},{cy - 88} {cx + 24},{cy - 90} Q{cx + 16},{cy - 80} {cx + 4},{cy - 86} '
             f'Q{cx - 8},{cy - 80} {cx - 16},{cy - 90} Q{cx - 28},{cy - 82} {cx - 34},{cy - 90} C{cx - 42},{cy - 84} {cx - 46},{cy - 76} {cx - 48},{cy - 64}Z" fill="{HAIR}"/>'
             f'<path d="M{cx - 30},{cy - 100} Q{cx - 10},{cy - 110} {cx + 8},{cy - 104}" fill="none" stroke="#E2CCFF" stroke-width="4" stroke-linecap="round"/>'
             f'<circle cx="{cx}" cy="{cy - 122}" r="17" fill="{HAIR}"/>'
             f'<path d="M{cx - 10},{cy - 130} Q{cx},{cy - 136} {cx + 8},{cy - 130}" fill="none" stroke="#E2CCFF" stroke-width="3" stroke-linecap="round"/>')
    tiara = (f'<path d="M{cx - 30},{cy - 100} L{cx - 24},{cy - 116} L{cx - 12},{cy - 106} L{cx},{cy - 124} L{cx + 12},{cy - 106} L{cx + 24},{cy - 116} L{cx + 30},{cy - 100} Q{cx},{cy - 108} {cx - 30},{cy - 100}Z" '
             f'fill="url(#tg)" stroke="#E0932A" stroke-width="1.5" stroke-linejoin="round"/>'
             f'<circle cx="{cx}" cy="{cy - 108}" r="4.5" fill="#FF5FA8"/><circle cx="{cx - 18}" cy="{cy - 104}" r="3" fill="#8FD8FF"/>'
             f'<circle cx="{cx + 18}" cy="{cy - 104}" r="3" fill="#8FD8FF"/>')
    return defs_tiara, face + cheeks + eyes + bangs + tiara


def fairy_head():
    defs, body = fairy_head_parts()
    return svg(f"{ZANA}/head.svg", 124, 120, body, defs, (-62, -142, 124, 120))


def arm(shoulder, elbow, hand, palm=False, sleeve=False):
    (sx, sy), (ex, ey), (hx, hy) = shoulder, elbow, hand
    out = (f'<path d="M{sx},{sy} Q{ex},{ey} {hx},{hy}" fill="none" stroke="{SKIN_SHADE}" stroke-width="12" stroke-linecap="round"/>'
           f'<path d="M{sx},{sy} Q{ex},{ey} {hx},{hy}" fill="none" stroke="{SKIN}" stroke-width="9" stroke-linecap="round"/>'
           f'<circle cx="{hx}" cy="{hy}" r="8.5" fill="{SKIN}" stroke="{SKIN_SHADE}" stroke-width="1.5"/>')
    if palm:
        # an open hand: four little fingers fanned away from the wrist
        ang = math.atan2(hy - ey, hx - ex)
        for k in (-0.6, -0.2, 0.2, 0.6):
            fx = hx + 10 * math.cos(ang + k)
            fy = hy + 10 * math.sin(ang + k)
            out += f'<circle cx="{fmt(fx)}" cy="{fmt(fy)}" r="3.6" fill="{SKIN}"/>'
    return out


def wand(hx, hy, tx, ty, star=14, glow=True):
    ang = math.degrees(math.atan2(ty - hy, tx - hx)) + 90
    out = (f'<path d="M{hx},{hy} L{tx},{ty}" stroke="#E0932A" stroke-width="6" stroke-linecap="round"/>'
           f'<path d="M{hx},{hy} L{tx},{ty}" stroke="#FFE27A" stroke-width="3" stroke-linecap="round"/>')
    if glow:
        out += f'<circle cx="{tx}" cy="{ty}" r="{star * 1.6}" fill="url(#glow)"/>'
    out += (f'<path d="{rounded_star(tx, ty, star, star * 0.48, rot=ang - 90 - 90)}" fill="url(#st)" stroke="#FFFFFF" stroke-width="2"/>')
    return out


def worried_brows():
    """Brows tilted up towards the middle over her calm ones: "oh no", not a smile."""
    out = ""
    for s in (-1, 1):
        ex = s * 17
        out += (f'<path d="M{ex - 7},-82 Q{ex},-86 {ex + 7},-82" fill="none" stroke="{SKIN}" stroke-width="4" stroke-linecap="round"/>'
                f'<path d="M{ex + s * 9},-77 Q{ex + s * 2},-79 {ex - s * 6},-86" fill="none" stroke="{HAIR_DARK}" stroke-width="3.4" stroke-linecap="round"/>')
    return out


def fairy_arms():
    defs = (lin("st", [(0, "#FFF6B8"), (1, "#FFB62E")])
            + rad("glow", [(0, "#FFF6C8", 0.9), (1, "#FFF6C8", 0)]))
    L, R = (-27, -16), (27, -16)

    def sparkles(pts, colour=GOLD):
        return "".join(f'<path d="{sparkle_path(x, y, r)}" fill="{colour}"/>' for x, y, r in pts)

    poses = {
        # 1 happy A: both arms up, wand high
        1: arm(L, (-54, -50), (-60, -92), palm=True) + wand(60, -92, 76, -134)
           + arm(R, (54, -50), (60, -92)) + sparkles(((96, -146, 8), (-84, -112, 7), (100, -112, 5), (-50, -126, 5))),
        # 2 happy B: a cheer, one arm high with the wand, the other swinging out
        2: arm(L, (-62, -30), (-82, -62), palm=True) + wand(44, -104, 34, -150, 16)
           + arm(R, (52, -58), (44, -104)) + sparkles(((4, -150, 7), (70, -160, 6), (-100, -86, 6)), "#FFFFFF")
           + f'<path d="{heart_path(-106, -60, 8).d()}" fill="#FF5FA8"/><path d="{heart_path(78, -132, 6).d()}" fill="#FF5FA8"/>',
        # 3 wrong: both hands on her cheeks, brows raised in the middle: "oh no", not a smile
        3: worried_brows()
           + arm(L, (-58, -4), (-38, -50)) + wand(38, -50, 62, -78, 10, glow=False)
           + arm(R, (58, -4), (38, -50))
           # a little worried drop beside her head
           + '<path d="M-62,-128 Q-54,-114 -54,-108 A8,8 0 0 1 -70,-108 Q-70,-114 -62,-128Z" fill="#8FD0FF" stroke="#FFFFFF" stroke-width="2"/>'
           + '<path d="M-65,-112 Q-65,-108 -62,-106" fill="none" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round"/>',
        # 4 presenting A: an open hand held out towards the game, wand resting
        4: arm(L, (-62, -14), (-104, -34), palm=True) + wand(46, 26, 80, 6, 11, glow=False)
           + arm(R, (44, 6), (46, 26)) + sparkles(((-128, -54, 6), (-118, -16, 4))),
        # 5 presenting B: the wand points at the game, the other hand on her hip
        5: arm(L, (-60, -40), (-96, -58)) + wand(-96, -58, -138, -84, 15)
           + arm(R, (52, -2), (24, 12)) + sparkles(((-150, -112, 7), (-120, -110, 5), (-156, -62, 5))),
    }
    return [svg(f"{ZANA}/hands{k}.svg", ARM_VIEW[2], ARM_VIEW[3], poses[k], defs, ARM_VIEW) for k in range(1, 6)]


def fairy_mouths():
    lip = "#C2416B"
    inside = "#8E2350"
    tongue = "#FF8FAE"
    shapes = {
        "still": f'<path d="M-9,-49 Q0,-40 9,-49" fill="none" stroke="{lip}" stroke-width="3.2" stroke-linecap="round"/>',
        "small": (f'<path d="M-8,-50 Q0,-47 8,-50 Q6,-41 0,-41 Q-6,-41 -8,-50Z" fill="{inside}" stroke="{lip}" stroke-width="1.8" stroke-linejoin="round"/>'
                  f'<ellipse cx="0" cy="-43.5" rx="4" ry="2" fill="{tongue}"/>'),
        "big": (f'<path d="M-10,-51 Q0,-48 10,-51 Q8,-36 0,-36 Q-8,-36 -10,-51Z" fill="{inside}" stroke="{lip}" stroke-width="1.8" stroke-linejoin="round"/>'
                f'<path d="M-7,-49.5 Q0,-47.5 7,-49.5 L6,-47 Q0,-45.5 -6,-47Z" fill="#FFFFFF"/>'
                f'<ellipse cx="0" cy="-39.5" rx="5.5" ry="3" fill="{tongue}"/>'),
        "round": (f'<ellipse cx="0" cy="-45" rx="5.5" ry="6.5" fill="{inside}" stroke="{lip}" stroke-width="1.8"/>'
                  f'<ellipse cx="0" cy="-41.5" rx="3" ry="2" fill="{tongue}"/>'),
        "wide": (f'<path d="M-11,-50 Q0,-46 11,-50 Q6,-42 0,-42 Q-6,-42 -11,-50Z" fill="{inside}" stroke="{lip}" stroke-width="1.8" stroke-linejoin="round"/>'
                 f'<path d="M-8,-49 Q0,-46.5 8,-49 L7,-47.5 Q0,-45.5 -7,-47.5Z" fill="#FFFFFF"/>'),
    }
    return {k: svg(f"{ZANA}/mouth_{k}.svg", MOUTH_VIEW[2], MOUTH_VIEW[3], v, "", MOUTH_VIEW) for k, v in shapes.items()}


def app_icon():
    defs_t, head = fairy_head_parts(0, 0)
    defs = (lin("bg", [(0, "#C9A7F5"), (0.55, "#FF9CCB"), (1, "#FFD6A8")]) + defs_t
            + rad("halo", [(0, "#FFFFFF", 0.9), (1, "#FFFFFF", 0)]))
    rng = random.Random(512)
    hair_back = (f'<path d="M-52,-78 C-60,-130 60,-130 52,-78 C62,-40 58,-6 44,6 C34,-6 30,-20 28,-34 L-28,-34 '
                 f'C-30,-20 -34,-6 -44,6 C-58,-6 -62,-40 -52,-78Z" fill="{HAIR_DARK}"/>')
    smile = '<path d="M-10,-49 Q0,-38 10,-49" fill="none" stroke="#C2416B" stroke-width="3.5" stroke-linecap="round"/>'
    defs += f'<clipPath id="clip">{rrect(0, 0, 512, 512, 112)}</clipPath>'
    body = ('<g clip-path="url(#clip)">' + rrect(0, 0, 512, 512, 112, 'fill="url(#bg)"')
            + scatter(rng, 22, 30, 30, 482, 482, ["#FFFFFF", "#FFF3B0"], 6, 16, "sparkle", (0.6, 1.0))
            + '<circle cx="256" cy="250" r="190" fill="url(#halo)"/>'
            + f'<g transform="translate(256,452) scale(2.25)">{hair_back}'
              f'<rect x="-8" y="-32" width="16" height="14" rx="5" fill="{SKIN_SHADE}"/>'
              f'<path d="M-30,-22 Q0,-30 30,-22 Q44,0 52,40 L-52,40 Q-44,0 -30,-22Z" fill="{DRESS}"/>'
              f'<path d="M-16,-22 Q0,-10 16,-22" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round"/>'
              f'{head}{smile}</g></g>'
            + f'<path d="{rounded_star(424, 92, 44, 20)}" fill="{GOLD}" stroke="#FFFFFF" stroke-width="6"/>')
    return svg(f"{UI}/icon.svg", 512, 512, body, defs)


# ---------------------------------------------------------------- symbols

# the games of the selection panel, in order, from the one table of games
with open(os.path.join(ROOT, "games.json")) as f:
    GAMES = [g["name"] for g in json.load(f)]
PLUS_PIC = f"{UI}/sign_plus.svg"


def game_icon(g):
    """The picture on a game's toggle: what the child meets in that game."""
    pic = lambda src, w, x=0, y=0, **kw: {"picture": src, "w": w, "h": w, "x": x, "y": y, **kw}
    return {
        "matching": [pic("twemoji:1f380", 60, -24, -8, rotation=-10), pic("twemoji:1f380", 60, 24, 8, rotation=10)],
        "shapes": [pic("twemoji:1f98b", 70, 16, 10, tint="#6B5B95"), pic("twemoji:1f98b", 70, -14, -10)],
        "numbers": [pic("twemoji:1f522", 88)],
        "difference": [pic("twemoji:1f50d", 88)],
        "puzzle": [pic("twemoji:1f9e9", 88)],
        "letters": [pic("twemoji:1f524", 88)],
        "memory": [pic("art/cards/memory-back.svg", 62, -16, 4, rotation=-12), pic("art/cards/memory-back.svg", 62, 16, -4, rotation=10)],
        "logic": [pic("twemoji:2b50", 38, -30, 0), pic("twemoji:2764", 38, 8, 0), pic("twemoji:2753", 34, 42, 0)],
        "box": [pic("twemoji:1f381", 88)],
        "math": [pic(PLUS_PIC, 74)],
    }[g]


GAME_LABELS = {
    "matching": "Pairs", "shapes": "Shadows", "numbers": "Dots", "difference": "Odd one out",
    "puzzle": "Puzzle", "letters": "Letters", "memory": "Memory", "logic": "Patterns",
    "box": "Boxes", "math": "Sums",
}
# frame k of the caption clip belongs to the game played with texts on frame k
CAPTIONS = [
    "Find the picture that is different!",
    "Drag each picture onto its shadow!",
    "Find the matching pairs!",
    "Connect the dots: 1, 2, 3...",
    "Turn the cards and find the pairs!",
    "What comes next?",
    "Which one starts with this letter?",
    "Finish the puzzle!",
    "Put each picture in its box!",
    "Add them up!",
]
LETTERS = ["m", "g", "s", "t", "c", "r", "p", "j", "d", "l", "f", "u", "h", "q"]


def text(string, font="display", size=48, color="#FFFFFF", outline=6, outline_color=OUTLINE, width=None, align="center", leading=None):
    t = {"string": string, "font": font, "size": size, "color": color, "align": align,
         "outline": outline, "outlineColor": outline_color}
    if width:
        t["width"] = width
    if leading is not None:
        t["leading"] = leading
    return t


def fairy_group(hands):
    """The fairy's pictures as one still picture group (screen decoration, no fairy behaviour)."""
    return [
        {"picture": f"{ZANA}/back.svg", "x": 0, "y": -25},
        {"picture": f"{ZANA}/body.svg", "x": 0, "y": 55},
        {"picture": f"{ZANA}/head.svg", "x": 0, "y": -82},
        {"picture": f"{ZANA}/mouth_still.svg", "x": MOUTH_VIEW[0] + MOUTH_VIEW[2] / 2, "y": MOUTH_VIEW[1] + MOUTH_VIEW[3] / 2},
        {"picture": f"{ZANA}/hands{hands}.svg", "x": ARM_VIEW[0] + ARM_VIEW[2] / 2, "y": ARM_VIEW[1] + ARM_VIEW[3] / 2},
    ]


def build():
    pics = {}
    for c in BUTTON_COLOURS:
        pics[c] = button_base(c)
    play_pic = play_button()
    intro_bg = intro_background()
    castle_pic = pink_castle()
    game_bg = game_background()
    reward_bg = reward_background()
    ribbon = caption_ribbon()
    rays_intro = rays("rays_intro", 18, "#FFFFFF", 0.45)
    rays_reward = rays("rays_reward", 16, "#FFF3B0", 0.55, glow="#FFFFFF")
    panel_pic = panel("selection_panel", 1000, 690)
    header_pic = header_ribbon("header_ribbon", 640)
    tile_on, tile_off = tile("tile_selected", True), tile("tile_unselected", False)
    badge = check_badge()
    box_closed, box_open = box_art()
    plus_pic, equal_pic = sign_art()
    particles = particle_art()
    letter_pic = letter_tile()
    ring_pic = hand_ring()
    market_pic = market_icon()
    hint_pic = panel("hint_panel", 660, 400)
    quit_pic = panel("quit_panel", 700, 420)
    saved_pic = saved_panel_art()
    reward_card = panel("reward_card", 340, 340, top="#FFFFFF", bottom="#FFF1C9", border=GOLD, radius=60, deco=False)
    promo = promo_art()
    back, body, head = fairy_back(), fairy_body(), fairy_head()
    hands = fairy_arms()
    mouths = fairy_mouths()
    app_icon()

    S = {}
    full_bg = lambda pic: [
        {"name": "fill", "rect": {"w": 3200, "h": 2400, "fill": "#F3D8F0"}, "x": 640, "y": 410},
        {"name": "bg", "picture": pic, "w": BG_W, "h": BG_H, "x": 640, "y": 410}]

    # ---- buttons
    S["closeBtns"] = button_symbol(pics["rose"], "twemoji:2716", 104, 46, tint="#E2365F")
    S["uiPlayBtn"] = {"mouseChildren": False, "children": [{"name": "bg", "picture": play_pic, "w": 150, "h": 150}]}
    S["uiHomeBtn"] = button_symbol(pics["lilac"], "twemoji:1f3e0", 120, 58)
    S["uiSaveBtn"] = button_symbol(pics["gold"], "twemoji:1f4f8", 110, 54)
    # the quit question's answers say what they do: a wave goodbye to leave, play on to stay
    quit_label = lambda s: {"name": "label", "text": text(s, size=38, color="#FFFFFF", outline=5, outline_color=PURPLE, width=200), "y": 90}
    S["uiYesBtn"] = button_symbol(pics["lilac"], "twemoji:1f44b", 130, 64, extra=[quit_label("Leave")])
    S["uiNoBtn"] = button_symbol(pics["mint"], play_icon(), 130, 56, extra=[quit_label("Stay")])
    S["uiSoundBtn"] = {"mouseChildren": False, "frames": [
        {"label": "on", "children": [{"name": "bg", "picture": pics["sky"], "w": 110, "h": 110},
                                     {"name": "icon", "picture": "twemoji:1f50a", "w": 54, "h": 54, "y": 1}]},
        {"label": "off", "children": [{"name": "bg", "picture": pics["sky"], "w": 110, "h": 110, "alpha": 0.75},
                                      {"name": "icon", "picture": "twemoji:1f507", "w": 54, "h": 54, "y": 1}]}]}
    S["moreGamesBtnnnn"] = button_symbol(pics["gold"], game_pad(), 110, 60, extra=[
        {"name": "plus", "picture": "twemoji:2795", "w": 30, "h": 30, "x": 36, "y": -36, "tint": HOT_PINK}])
    S["gotoMarketSymbol_315"] = {"mouseChildren": False, "children": [
        {"name": "icon", "picture": market_pic, "w": 110, "h": 110}]}

    # ---- intro
    S["introRays"] = {"picture": rays_intro, "w": 1100, "h": 1100}
    S["introScreenArt"] = {"children": full_bg(intro_bg) + [
        {"name": "raze", "symbol": "introRays", "x": 640, "y": 300},
        {"name": "crown", "picture": "twemoji:1f451", "w": 120, "h": 120, "x": 640, "y": 150, "rotation": -6},
        {"name": "titleShadow", "text": text("Glimmerdell", size=150, color=DEEP_PURPLE, outline=10, outline_color=DEEP_PURPLE, width=1100), "x": 646, "y": 312, "alpha": 0.35},
        {"name": "title", "text": text("Glimmerdell", size=150, color="#FF5FA8", outline=10, outline_color="#FFFFFF", width=1100), "x": 640, "y": 300},
        {"name": "sparkleA", "picture": "twemoji:2728", "w": 70, "h": 70, "x": 220, "y": 230},
        {"name": "sparkleB", "picture": "twemoji:2728", "w": 54, "h": 54, "x": 1070, "y": 380},
        {"name": "castle", "picture": castle_pic, "w": 280, "h": 320, "x": 1050, "y": 560},
        {"name": "fairy", "group": fairy_group(hands=4), "x": 250, "y": 520, "scaleX": -1.05, "scaleY": 1.05},
        {"name": "choseGameBtn", "symbol": "uiPlayBtn", "x": 640, "y": 560, "scale": 1.35},
        {"name": "soundBtn", "symbol": "uiSoundBtn", "x": 1195, "y": 76, "scale": 0.9},
        {"name": "iconBtn", "symbol": "gotoMarketSymbol_315", "x": 90, "y": 740, "scale": 0.85},
    ]}

    # ---- game selection
    for g in GAMES:
        S["uiToggle_" + g] = {"mouseChildren": False, "frames": [
            {"label": "selected", "children": [
                {"name": "bg", "picture": tile_on, "w": 176, "h": 184},
                {"name": "icon", "group": game_icon(g), "y": -26},
                {"name": "check", "picture": badge, "w": 52, "h": 52, "x": 66, "y": -72}]},
            {"label": "unselected", "children": [
                {"name": "bg", "picture": tile_off, "w": 176, "h": 184},
                {"name": "icon", "group": game_icon(g), "y": -26, "alpha": 0.4}]}]}
        S["uiLabel_" + g] = {"mouseChildren": False, "frames": [
            {"label": "selected", "children": [{"name": "txt", "text": text(GAME_LABELS[g], size=30, color="#FFFFFF", outline=5, outline_color=HOT_PINK, width=168)}]},
            {"label": "unselected", "children": [{"name": "txt", "text": text(GAME_LABELS[g], size=30, color="#F4F0F7", outline=5, outline_color="#A99CBE", width=168)}]}]}
    cols = [280, 460, 640, 820, 1000]
    rows = [330, 530]
    pannel = [
        {"name": "panelBg", "picture": panel_pic, "w": 1000, "h": 690, "x": 640, "y": 455},
        {"name": "header", "picture": header_pic, "w": 640, "h": 96, "x": 640, "y": 150},
        {"name": "headerTxt", "text": text("Choose your games!", size=44, color="#FFFFFF", outline=5, outline_color="#C2306F", width=560), "x": 640, "y": 144},
    ]
    for i, g in enumerate(GAMES):
        x, y = cols[i % 5], rows[i // 5]
        pannel.append({"name": g, "symbol": "uiToggle_" + g, "x": x, "y": y})
        # the label lies on the tile's lower edge and lets taps through to the toggle
        pannel.append({"name": g + "Txt", "symbol": "uiLabel_" + g, "x": x, "y": y + 52, "mouseEnabled": False})
    pannel += [
        {"name": "homeBtn", "symbol": "uiHomeBtn", "x": 250, "y": 706},
        {"name": "playBtn", "symbol": "uiPlayBtn", "x": 1030, "y": 700, "scale": 0.95},
    ]
    S["choseGamePannel"] = {"children": pannel}
    # the dimming sheet takes no touches, so the intro's sound switch beside the panel still works
    S["choseGameScreen"] = {"children": [
        {"name": "dim", "rect": {"w": 3200, "h": 2400, "fill": "#3B1F5C", "fillAlpha": 0.3}, "x": 640, "y": 410, "mouseEnabled": False},
        {"name": "pannel", "symbol": "choseGamePannel"}]}

    # ---- pre-game screen (over the dress-up scene; the slider owns the left edge)
    S["myTutorial"] = {"children": [
        {"name": "dim", "rect": {"w": 3200, "h": 2400, "fill": "#3B1F5C", "fillAlpha": 0.45}, "x": 640, "y": 410},
        {"name": "ring", "picture": ring_pic, "w": 260, "h": 260, "x": 1150, "y": 686},
        # the play button shows bright through the dimming, exactly over the real one
        {"name": "play", "picture": play_pic, "w": 180, "h": 180, "x": 1150, "y": 686},
        {"name": "hand", "picture": "twemoji:1f446", "w": 120, "h": 120, "x": 985, "y": 700, "rotation": 90},
        {"name": "hintTxt", "text": text("Tap to play!", size=72, color="#FFFFFF", outline=8, outline_color=HOT_PINK, width=700), "x": 760, "y": 560},
    ]}
    S["preGameHintPannel"] = {"children": [
        {"name": "panelBg", "picture": hint_pic, "w": 660, "h": 400},
        {"name": "lock", "picture": "twemoji:1f512", "w": 92, "h": 92, "x": -120, "y": -88, "rotation": -10},
        {"name": "gift", "picture": "twemoji:1f381", "w": 110, "h": 110, "x": 10, "y": -96},
        {"name": "sparkle", "picture": "twemoji:2728", "w": 60, "h": 60, "x": 120, "y": -120},
        # two even lines, never a word alone on the second; the play sign below them
        {"name": "hintTxt", "text": text("Play games\nto unlock more!", size=50, color="#FFFFFF", outline=7, outline_color=HOT_PINK, width=560, leading=2), "x": 0, "y": 28},
        {"name": "play", "picture": play_pic, "w": 84, "h": 84, "x": 0, "y": 144},
        {"name": "closeBtnTut", "symbol": "closeBtns", "x": 300, "y": -172, "scale": 0.9},
    ]}
    S["preGameScreenArt"] = {"children": [
        {"name": "saveBtn", "symbol": "uiSaveBtn", "x": 960, "y": 72},
        {"name": "soundBtn", "symbol": "uiSoundBtn", "x": 1082, "y": 72},
        {"name": "closeBtn", "symbol": "closeBtns", "x": 1204, "y": 72},
        {"name": "moreGamesBtn", "symbol": "moreGamesBtnnnn", "x": 1204, "y": 200},
        {"name": "iconBtn", "symbol": "gotoMarketSymbol_315", "x": 1204, "y": 326},
        {"name": "playBtn", "symbol": "uiPlayBtn", "x": 1150, "y": 686, "scale": 1.2},
        {"name": "myTutorialScreen", "symbol": "myTutorial"},
        {"name": "tutorialPannel", "symbol": "preGameHintPannel", "x": 640, "y": 420},
    ]}
    # frame 1 "saved" is the success notice; frame 2 "failed" says the picture was not kept
    S["savingPannel"] = {"mouseChildren": False, "frames": [
        {"label": "saved", "children": [
            {"name": "panelBg", "picture": saved_pic, "w": 600, "h": 200, "x": 640, "y": 410},
            {"name": "camera", "picture": "twemoji:1f4f8", "w": 90, "h": 90, "x": 420, "y": 404},
            {"name": "savedTxt", "text": text("Picture saved!", size=50, color="#FFFFFF", outline=7, outline_color=HOT_PINK, width=440), "x": 680, "y": 402},
        ]},
        {"label": "failed", "children": [
            {"name": "panelBg", "picture": saved_pic, "w": 600, "h": 200, "x": 640, "y": 410},
            {"name": "camera", "picture": "twemoji:1f4f8", "w": 90, "h": 90, "x": 420, "y": 404, "alpha": 0.5},
            {"name": "failedTxt", "text": text("Could not save the picture", size=42, color="#FFFFFF", outline=7, outline_color=PURPLE, width=440), "x": 680, "y": 402},
        ]},
    ]}

    # ---- quit question
    S["quitConfirmScreen"] = {"children": [
        {"name": "dim", "rect": {"w": 3200, "h": 2400, "fill": "#3B1F5C", "fillAlpha": 0.55}, "x": 640, "y": 410},
        {"name": "panelBg", "picture": quit_pic, "w": 700, "h": 420, "x": 640, "y": 410},
        {"name": "door", "picture": "twemoji:1f6aa", "w": 80, "h": 80, "x": 640, "y": 262},
        {"name": "questionTxt", "text": text("Leave Glimmerdell?", size=56, color="#FFFFFF", outline=7, outline_color=HOT_PINK, width=600), "x": 640, "y": 346},
        {"name": "yesBtn", "symbol": "uiYesBtn", "x": 520, "y": 462},
        {"name": "noBtn", "symbol": "uiNoBtn", "x": 760, "y": 462},
    ]}

    # ---- parental gate (its own block): the question an adult answers before any link out.
    # The question and the four answers are written at run time; the dim takes every touch.
    gate_pic = panel("gate_panel", 760, 520)
    gate_label = {"name": "label", "text": text("10", font="letters", size=54, color="#FFFFFF", outline=6, outline_color=PURPLE, width=120), "y": 2}
    S["uiGateAnswer"] = button_symbol(pics["lilac"], None, 130, extra=[gate_label])
    S["parentalGate"] = {"children": [
        {"name": "dim", "rect": {"w": 3200, "h": 2400, "fill": "#3B1F5C", "fillAlpha": 0.7}, "x": 640, "y": 410},
        {"name": "panelBg", "picture": gate_pic, "w": 760, "h": 520, "x": 640, "y": 410},
        {"name": "titleTxt", "text": text("For grown-ups", size=44, color="#FFFFFF", outline=6, outline_color=HOT_PINK, width=640), "x": 640, "y": 222},
        {"name": "questionTxt", "text": text("Tap nine plus four", font="letters", size=46, color="#5B2A86", outline=0, width=640), "x": 640, "y": 318},
        {"name": "answer1", "symbol": "uiGateAnswer", "x": 400, "y": 480},
        {"name": "answer2", "symbol": "uiGateAnswer", "x": 560, "y": 480},
        {"name": "answer3", "symbol": "uiGateAnswer", "x": 720, "y": 480},
        {"name": "answer4", "symbol": "uiGateAnswer", "x": 880, "y": 480},
        {"name": "gateClose", "symbol": "closeBtns", "x": 990, "y": 180},
    ]}

    # ---- the round frame
    cap_frames = []
    for k, cap in enumerate(CAPTIONS, start=1):
        kids = [{"name": "ribbon", "picture": ribbon, "w": 960, "h": 112, "y": 2},
                {"name": "caption", "text": text(cap, size=46, color="#FFFFFF", outline=6, outline_color=HOT_PINK, width=900)}]
        if k == 7:
            # large, over the middle picture, under the caption: the letter the pictures answer
            kids.append({"name": "letters", "symbol": "gameLetters", "x": 472 - 540, "y": 212 - 82})
        cap_frames.append({"children": kids})
    S["gameTexts"] = {"frames": cap_frames}
    S["gameLetters"] = {"frames": [
        {"label": l, "children": [
            {"name": "tile", "picture": letter_pic, "w": LETTER_TILE[0], "h": LETTER_TILE[1]},
            {"name": "letter", "text": text(l.upper() + l, font="letters", size=100, color=HOT_PINK, width=230), "y": -6}]}
        for l in LETTERS]}
    S["gameScreen"] = {"children": full_bg(game_bg) + [
        {"name": "texts", "symbol": "gameTexts", "x": 540, "y": 82},
        {"name": "closeBtn", "symbol": "closeBtns", "x": 1204, "y": 76},
    ]}

    # ---- round pieces
    S["mathSymbol"] = {"mouseChildren": False, "frames": [
        {"children": [{"name": "number", "text": text(str(n), font="letters", size=92, color=DEEP_PURPLE, outline=8, outline_color="#FFFFFF", width=150)}]}
        for n in range(1, 15)]}
    S["plusSymbol"] = {"picture": plus_pic, "w": 96, "h": 96}
    S["equalSymbol"] = {"picture": equal_pic, "w": 96, "h": 96}
    S["boxObject"] = {"mouseChildren": False, "frames": [
        {"label": "open", "children": [{"name": "box", "picture": box_open, "w": 240, "h": 300, "y": -35}]},
        {"label": "close", "children": [{"name": "box", "picture": box_closed, "w": 240, "h": 300, "y": -35}]}]}
    for i, pic in enumerate(particles, start=1):
        S[f"bubbleParticle{i}"] = {"picture": pic}

    # ---- reward
    S["rewardRays"] = {"picture": rays_reward, "w": 760, "h": 760}
    S["achievementsScreen"] = {"children": full_bg(reward_bg) + [
        {"name": "card", "picture": reward_card, "w": 300, "h": 300, "x": 490, "y": 356},
        {"name": "achiv", "symbol": "rewardRays", "x": 490, "y": 351},
        {"name": "greatTxt", "text": text("Great!", size=120, color="#FFE27A", outline=10, outline_color=HOT_PINK, width=700), "x": 490, "y": 100},
        {"name": "botTxt", "text": text("You won a new gift!", size=58, color="#FFFFFF", outline=7, outline_color=PURPLE, width=800), "x": 490, "y": 620},
        {"name": "closeBtn", "symbol": "closeBtns", "x": 1204, "y": 76},
    ]}

    # ---- the fairy
    S["zanaMaini"] = {"frames": [{"children": [{"name": "hands", "picture": h, "x": ARM_VIEW[0] + ARM_VIEW[2] / 2, "y": ARM_VIEW[1] + ARM_VIEW[3] / 2}]} for h in hands]}
    talk = ["small", "big", "round", "big", "wide", "small"]
    mouth_kid = lambda m: {"children": [{"name": "mouth", "picture": mouths[m], "x": MOUTH_VIEW[0] + MOUTH_VIEW[2] / 2, "y": MOUTH_VIEW[1] + MOUTH_VIEW[3] / 2}]}
    # each talking shape is held for three frames so the mouth moves at speech pace
    S["zanaGura"] = {"loopFrom": 2, "frames": [mouth_kid("still")] + [mouth_kid(m) for m in talk for _ in range(3)]}
    S["zanaAnim"] = {"children": [
        {"name": "gura", "symbol": "zanaGura"},
        {"name": "maini", "symbol": "zanaMaini"}]}
    # The game stands her 80 units from the stage's right edge, which is the screen's edge on 16:10
    # and 4:3 screens: she is drawn left of her origin so that her wings and wand stay in sight.
    S["zana"] = {"mouseChildren": False, "children": [
        {"name": "back", "picture": back, "x": FAIRY_DX, "y": -25},
        {"name": "body", "picture": body, "x": FAIRY_DX, "y": 55},
        {"name": "head", "picture": head, "x": FAIRY_DX, "y": -82},
        {"name": "anim", "symbol": "zanaAnim", "x": FAIRY_DX},
    ]}

    # ---- cross-promotion pictures
    for name in ("precache_button_background", "precache_playbutton_background", "close_button", "new_ribbon"):
        S[name] = {"picture": promo[name]}
    S["default_img"] = {"picture": promo["default_img"], "w": 140, "h": 140}
    S["default_banner"] = {"picture": promo["default_banner"], "w": 903, "h": 192}
    S["loader_class"] = {"frames": [{"children": [{"name": "dots", "picture": promo["loader"], "w": 80, "h": 80, "rotation": k * 45}]} for k in range(8)]}

    made["symbols/ui.json"] = json.dumps({"symbols": S}, indent=1) + "\n"
    return S


if __name__ == "__main__":
    import committed
    import ui_check
    syms = build()
    if "--check" in sys.argv[1:]:
        if committed.check("interface art", made, [UI + "/*", ZANA + "/*"]):
            raise SystemExit(1)
    else:
        committed.write(made)
        print(f"{len(made) - 1} pictures, {len(syms)} symbols")
    raise SystemExit(ui_check.main())
