"""The princess herself: body, neck, head and face, and her arms, which lie in front of her hair."""

from svgkit import P, Svg, mix
from dressup_art.common import (ELBOW_L, ELBOW_R, FEET_Y, FOOT_L, FOOT_R, HAND_L, HAND_R, HEAD, SHOULDER_Y, SKIN, SKIN_LINE,
                                WAIST_Y)

# Where each arm leaves its sleeve: every sleeve (puff, cap, ruff) ends above this line, so an arm
# drawn from here in front of the dress reads as coming out of it.
ARM_TOP_L = (651, 424)
ARM_TOP_R = (749, 424)


def princess():
    s = Svg()
    hx, hy, rx, ry = HEAD
    # her shadow on the grass: she stands on the ground, not above it
    s.ellipse(700, FEET_Y + 2, 56, 9, '#3C6E2E', None, op=0.2)
    # legs and feet (shoes cover the feet, dresses the legs)
    for fx, sgn in ((FOOT_L[0], -1), (FOOT_R[0], 1)):
        leg = P().M(fx - 4 * sgn, 520).L(fx, FEET_Y - 8)
        s.stroke(leg, SKIN_LINE, 19)
        s.stroke(leg, SKIN, 14.5)
        s.ellipse(fx + 5 * sgn, FEET_Y - 5, 13, 7, SKIN, SKIN_LINE, 2.5, rot=sgn * 8)
    # shoulders reach to where the arms begin, so a strapped dress shows no gap
    for top, sgn in ((ARM_TOP_L, -1), (ARM_TOP_R, 1)):
        cap = P().M(700 + sgn * 30, SHOULDER_Y + 2).Q(top[0] + sgn * 4, SHOULDER_Y + 2, top[0], top[1] + 2)
        s.stroke(cap, SKIN_LINE, 21)
        s.stroke(cap, SKIN, 16)
    torso = (P().M(664, SHOULDER_Y).Q(700, SHOULDER_Y - 8, 736, SHOULDER_Y)
             .Q(746, SHOULDER_Y + 8, 740, 420).Q(728, 444, 726, WAIST_Y + 8)
             .L(674, WAIST_Y + 8).Q(672, 444, 660, 420).Q(654, SHOULDER_Y + 8, 664, SHOULDER_Y).Z())
    s.path(torso, SKIN, SKIN_LINE, 2.5)
    # a neck that widens into the shoulders, not a stick
    neck = (P().M(684, 350).L(684, 382).Q(684, 396, 664, SHOULDER_Y + 1).L(736, SHOULDER_Y + 1)
            .Q(716, 396, 716, 382).L(716, 350).Z())
    s.path(neck, SKIN, None)
    for sgn in (-1, 1):
        side = P().M(700 + sgn * 16, 350).L(700 + sgn * 16, 382).Q(700 + sgn * 16, 394, 700 + sgn * 34, SHOULDER_Y)
        s.stroke(side, SKIN_LINE, 2.5)
    s.ellipse(700, 370, 15, 5, mix(SKIN, '#C98A7A', 0.35), None, op=0.6)
    # ears, head, face
    for ex in (hx - rx + 2, hx + rx - 2):
        s.ellipse(ex, hy + 10, 10, 13, SKIN, SKIN_LINE, 2.5)
        s.ellipse(ex, hy + 10, 5, 7, mix(SKIN, '#F08A9C', 0.35), None)
    k, chin = 0.5523, ry + 7   # a fuller cheek and chin: a younger face
    head = (P().M(hx - rx, hy).C(hx - rx, hy - k * ry, hx - k * rx, hy - ry, hx, hy - ry)
            .C(hx + k * rx, hy - ry, hx + rx, hy - k * ry, hx + rx, hy)
            .C(hx + rx, hy + k * chin, hx + k * rx, hy + chin, hx, hy + chin)
            .C(hx - k * rx, hy + chin, hx - rx, hy + k * chin, hx - rx, hy).Z())
    s.path(head, SKIN, SKIN_LINE, 3)
    face(s)
    return s


def arms():
    """Her arms, drawn over her hair and dress: the left hand rests on her skirt, the right one
    holds the wand up (wands draw their own fist at HAND_R over the stick)."""
    s = Svg()
    for top, el, ha in ((ARM_TOP_L, ELBOW_L, HAND_L), (ARM_TOP_R, ELBOW_R, HAND_R)):
        def arm(start):
            return P().M(*start).Q(el[0] + (el[0] - top[0]) * 0.15, (top[1] + el[1]) / 2.0, el[0], el[1]) \
                .Q(el[0] + (ha[0] - el[0]) * 0.35, el[1] + (ha[1] - el[1]) * 0.2, *ha)
        # the outline starts a little down the arm, so none runs across its top at the sleeve
        dx, dy = el[0] - top[0], el[1] - top[1]
        d = (dx * dx + dy * dy) ** 0.5
        s.stroke(arm((top[0] + dx / d * 9, top[1] + dy / d * 9)), SKIN_LINE, 21)
        s.stroke(arm(top), SKIN, 16)
    for ha, th in ((HAND_L, -1), (HAND_R, 1)):
        s.circle(ha[0], ha[1], 11.5, SKIN, SKIN_LINE, 2.5)
        s.ellipse(ha[0] - th * 9, ha[1] - 3, 5, 4, SKIN, SKIN_LINE, 2.0, rot=-th * 30)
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
