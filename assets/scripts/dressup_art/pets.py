"""Pets: Twemoji animals beside her."""

from svgkit import Svg
from dressup_art.common import FEET_Y, PET_X


PETS = [  # Twemoji animal, size
    ('1f429', 120), ('1f408', 120), ('1f415', 130), ('1f407', 110), ('1f43f', 100), ('1f994', 95),
    ('1f422', 118), ('1f99c', 110), ('1f9a2', 130), ('1f9a9', 150), ('1f99a', 140), ('1f986', 110),
    ('1f425', 80), ('1f401', 92), ('1f40c', 96), ('1f41e', 70),
]


def pet(i):
    cp, size = PETS[i]
    s = Svg()
    s.ellipse(PET_X, FEET_Y + 2, size * 0.42, 8, '#3C6E2E', None, op=0.18)
    s.glyph(cp, PET_X, 0, size, bottom=FEET_Y + 4)
    return s
