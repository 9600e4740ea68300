"""Shoes: a pair on her feet."""

from svgkit import P, Svg, darken, flower_petals, heart_path, outline, poly, smooth, star_points
from dressup_art.common import FOOT_L, FOOT_R, bow, gem


SHOES = [  # style, colour, decoration
    ('heel', '#FF6FAE', 'bow'), ('flat', '#C7A6F5', 'bow'), ('boot', '#B98AF0', 'heart'),
    ('sandal', '#FFC94D', 'gem'), ('glass', '#CFF1FF', 'gem'), ('heel', '#E8385E', 'heart'),
    ('flat', '#6FD6B0', 'bow'), ('boot', '#8FCBF5', 'pompom'), ('sandal', '#FF9CCB', 'flower'),
    ('glass', '#FFD6EC', 'bow'), ('heel', '#FFC94D', 'gem'), ('flat', '#7FC2F5', 'heart'),
    ('boot', '#F2577E', 'gem'), ('sandal', '#B89AF0', 'heart'), ('heel', '#DDE3EE', 'star'),
]


def shoe(i):
    style, col, deco = SHOES[i]
    s = Svg()
    for fx, sg in ((FOOT_L[0], -1), (FOOT_R[0], 1)):
        def q(u, y):
            return (fx + sg * u, y)

        def path(pts):
            return smooth([q(u, y) for u, y in pts], True)
        line = outline(col) if style != 'glass' else '#7FB6E0'
        if style == 'boot':
            body = path([(-11, 674), (7, 674), (9, 690), (28, 698), (30, 708), (22, 713), (-10, 713), (-13, 700)])
            s.path(body, col, line, 2.6)
            s.path(path([(-13, 668), (10, 668), (11, 678), (-13, 678)]), '#FFFFFF', '#D6C8E8', 2.2)
        elif style == 'sandal':
            s.path(path([(-12, 708), (28, 706), (31, 712), (-12, 714)]), darken(col, 0.1), line, 2.4)
            for u in (-4, 10, 22):
                s.stroke(P().M(*q(u - 5, 708)).Q(*q(u, 696), *q(u + 5, 708)), line, 6)
                s.stroke(P().M(*q(u - 5, 708)).Q(*q(u, 696), *q(u + 5, 708)), col, 3.5)
            s.stroke(P().M(*q(-10, 696)).L(*q(6, 696)), col, 4)
        else:
            top = 696 if style != 'flat' else 699
            pts = [(-11, top - 2), (-13, 708), (-8, 713), (22, 713), (30, 710), (28, 702), (18, top + 1), (4, top + 3)]
            body = path(pts)
            if style == 'glass':
                s.path(body, col, line, 2.4, op=0.85)
                s.stroke(P().M(*q(2, 704)).Q(*q(12, 700), *q(22, 706)), '#FFFFFF', 3, op=0.9)
            else:
                s.path(body, col, line, 2.6)
                s.stroke(P().M(*q(-6, 710)).L(*q(24, 710)), darken(col, 0.15), 2.4, op=0.7)
            if style in ('heel', 'glass'):
                heel = poly([q(-12, 708), q(-4, 708), q(-7, 719), q(-11, 719)])
                s.path(heel, darken(col, 0.1) if style != 'glass' else col, line, 2.2)
            if style == 'flat':
                s.stroke(P().M(*q(-6, 697)).Q(*q(2, 688), *q(4, 699)), line, 5)
                s.stroke(P().M(*q(-6, 697)).Q(*q(2, 688), *q(4, 699)), col, 3)
        dx, dy = q(17, 701)
        if style == 'boot':
            dx, dy = q(0, 688)
        if deco == 'bow':
            bow(s, dx, dy, 6, '#FFFFFF' if col not in ('#CFF1FF', '#DDE3EE') else '#FF6FAE')
        elif deco == 'gem':
            gem(s, dx, dy, 4.5, '#4FC3E8' if col != '#CFF1FF' else '#FF6FAE')
        elif deco == 'heart':
            s.path(heart_path(dx, dy, 5), '#FFFFFF' if col != '#FFFFFF' else '#FF6FAE', 'auto', 1.6)
        elif deco == 'pompom':
            s.circle(dx, dy - 12, 6, '#FFFFFF', '#D6C8E8', 2)
        elif deco == 'flower':
            for px, py in flower_petals(dx, dy, 4, 5, -90):
                s.circle(px, py, 3.2, '#FFFFFF', None)
            s.circle(dx, dy, 2.6, '#FFD95A', None)
        elif deco == 'star':
            s.path(poly(star_points(dx, dy, 6, 2.6)), '#FFD04A', 'auto', 1.6)
    return s
