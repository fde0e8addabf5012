#!/usr/bin/env python3
"""Draws the title-bar pictures into resources/qzr.bundle/image as @2x PNGs.

Pure Python (zlib only): each picture is a list of shapes given as signed distance
functions in point units, filled with a one-pixel soft edge and composited in order.
Run from the repository root: scripts/make_titlebar_images.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import box, circle, minus, polygon, polyline, ring, segment, write_png  # noqa: E402

SCALE = 2
OUT = os.path.join("resources", "qzr.bundle", "image")

WHITE = (255, 255, 255, 255)
SOFT_WHITE = (235, 238, 245, 255)
LIGHT = (200, 205, 215, 255)
RED = (226, 54, 62, 255)
BLUE = (56, 117, 197, 255)


# ---- signed distances (negative inside), in points
def d_box_outline(x0, y0, x1, y1, r, w):
    inner = box(x0, y0, x1, y1, r)
    return lambda x, y: abs(inner(x, y) + w / 2) - w / 2


def vertical(top, bottom, y0, y1):
    """A colour that runs from `top` at y0 to `bottom` at y1."""
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))

    return colour


def render(name, w, h, shapes):
    """shapes: (distance, colour) pairs; colour is RGBA or a function of (x, y)."""
    pw, ph = w * SCALE, h * SCALE
    rows = []
    for j in range(ph):
        row = []
        y = (j + 0.5) / SCALE
        for i in range(pw):
            x = (i + 0.5) / SCALE
            r = g = b = a = 0.0
            for dist, colour in shapes:
                cover = max(0.0, min(1.0, 0.5 - dist(x, y) * SCALE))
                if cover <= 0:
                    continue
                c = colour(x, y) if callable(colour) else colour
                sa = c[3] / 255 * cover
                na = sa + a * (1 - sa)
                if na > 0:
                    r = (c[0] * sa + r * a * (1 - sa)) / na
                    g = (c[1] * sa + g * a * (1 - sa)) / na
                    b = (c[2] * sa + b * a * (1 - sa)) / na
                a = na
            row += [round(r), round(g), round(b), round(a * 255)]
        rows.append(row)
    write_png(os.path.join(OUT, name + "@2x.png"), pw, ph, rows)


def chevron(cx, cy, size, w, left=True):
    s = -1 if left else 1
    return polyline([(cx - s * size / 2, cy - size), (cx + s * size / 2, cy), (cx - s * size / 2, cy + size)], w)


def main():
    os.makedirs(OUT, exist_ok=True)
    full = lambda x, y: -1.0

    # Title-bar background: tiles across; the top 20 points sit under the status bar.
    render("QZRnavbarbg", 4, 64, [
        (full, vertical((26, 28, 34, 255), (38, 41, 50, 255), 0, 64)),
        (box(-1, 63.5, 5, 65), (58, 62, 74, 255)),
    ])
    # Back: a chevron.
    render("QZRnavbarbackbg", 30, 30, [(chevron(13, 15, 8, 2.6), SOFT_WHITE)])
    # Right-hand back: a chevron in a ring.
    render("QZRReturnBack", 30, 30, [(ring(15, 15, 11, 1.6), LIGHT), (chevron(13.5, 15, 5, 2.2), SOFT_WHITE)])
    # Search: a magnifier.
    render("QZRnavbarsearch", 30, 30, [
        (ring(13, 13, 6.5, 2.4), SOFT_WHITE),
        (segment(17.8, 17.8, 23, 23, 3), SOFT_WHITE),
    ])
    # Previous / next stock: slim arrows beside the title.
    render("QZRArrow_Left", 10, 20, [(chevron(5, 10, 4.5, 1.8), LIGHT)])
    render("QZRArrow_Right", 10, 20, [(chevron(5, 10, 4.5, 1.8, left=False), LIGHT)])
    # Account: a person.
    render("QZRNoAccount", 30, 30, [
        (circle(15, 11, 5), SOFT_WHITE),
        (minus(circle(15, 27, 10), box(0, 25.5, 30, 30)), SOFT_WHITE),
    ])
    # Edit own stocks: a pencil.
    c, s = math.cos(math.radians(-45)), math.sin(math.radians(-45))
    rot = lambda px, py: (12 + px * c - py * s, 12 + px * s + py * c)
    body = [rot(-7, -2.2), rot(5, -2.2), rot(5, 2.2), rot(-7, 2.2)]
    tip = [rot(5.8, -2.2), rot(9.5, 0), rot(5.8, 2.2)]
    render("QZREditUserStock", 24, 24, [(polygon(body), SOFT_WHITE), (polygon(tip), SOFT_WHITE),
                                        (segment(4, 21, 20, 21, 1.2), LIGHT)])
    # Text-button backgrounds: rounded, outlined. ("QZRTabButtonBg", also a tool-bar picture,
    # is drawn with the tool-bar artwork.)
    for name, w, h in (("QZRNavButtonBG", 50, 32),):
        render(name, w, h, [
            (box(1, 3, w - 1, h - 3, 5), (255, 255, 255, 34)),
            (d_box_outline(1, 3, w - 1, h - 3, 5, 1), (255, 255, 255, 110)),
        ])
    render("QZRFuncButtonBg", 45, 44, [
        (box(1, 7, 44, 37, 5), (56, 117, 197, 200)),
        (d_box_outline(1, 7, 44, 37, 5, 1), (120, 170, 235, 255)),
    ])
    # The web page's "功能" button (message 13414): a light, outlined key.
    render("qzrNavBarBtnBg", 45, 44, [
        (box(2, 8, 43, 36, 6), (255, 255, 255, 40)),
        (d_box_outline(2, 8, 43, 36, 6, 1), (255, 255, 255, 150)),
    ])
    # Edit (the web info page's "modify" button): a pencil over a line, in a ring.
    render("qzrNavBarModify", 30, 30, [(ring(15, 15, 11, 1.6), LIGHT)] +
           [(polygon([(x + 3, y + 3) for x, y in body]), SOFT_WHITE),
            (polygon([(x + 3, y + 3) for x, y in tip]), SOFT_WHITE)])
    # Text sizes of the web info page's menu: a letter "A" in three sizes.
    for name, height in (("qzrFontSmall", 12), ("qzrFontMiddle", 18), ("qzrFontBig", 24)):
        top, base, half = 20 - height / 2, 20 + height / 2, height * 0.38
        render(name, 40, 40, [
            (polyline([(20 - half, base), (20, top), (20 + half, base)], 2.2), SOFT_WHITE),
            (segment(20 - half * 0.55, top + height * 0.62, 20 + half * 0.55, top + height * 0.62, 2), SOFT_WHITE),
        ])
    # Logo: a red tile with a white ring and tail; "+1" adds a badge dot.
    logo = [
        (box(7, 3, 31, 27, 6), vertical((236, 70, 76, 255), (200, 36, 44, 255), 3, 27)),
        (ring(19, 14.5, 6.5, 2.6), WHITE),
        (segment(22.5, 18.5, 26, 22.5, 2.6), WHITE),
    ]
    render("QZRLogo", 40, 30, logo)
    render("QZRLogo+1", 40, 30, logo + [(circle(33, 6, 4.5), (255, 59, 48, 255)),
                                        (ring(33, 6, 4.5, 1), WHITE)])
    # Main-title logo: the mark with a rising bar chart beside it.
    bars = [(box(36 + i * 9, 22 - hgt, 42 + i * 9, 24, 1), colour)
            for i, (hgt, colour) in enumerate(((6, LIGHT), (10, LIGHT), (8, LIGHT), (14, RED), (18, RED)))]
    render("QZRMainTitleEx", 90, 30, [(box(2, 3, 26, 27, 6), RED), (ring(14, 14.5, 6.5, 2.6), WHITE),
                                      (segment(17.5, 18.5, 21, 22.5, 2.6), WHITE)] + bars +
           [(polyline([(37, 16), (48, 11), (57, 14), (84, 3)], 1.6), (255, 204, 80, 255))])
    # Hong Kong market icon: "HK" on a blue tag.
    hk = [((2.2, 2), (2.2, 7)), ((5, 2), (5, 7)), ((2.2, 4.5), (5, 4.5)),
          ((7, 2), (7, 7)), ((10, 2), (7.2, 4.6)), ((8, 3.9), (10, 7))]
    render("QZRHKIcon", 12, 9, [(box(0, 0, 12, 9, 1.5), BLUE)] +
           [(segment(*a, *b, 1.1), WHITE) for a, b in hk])
    # Full screen: four corner brackets.
    corners = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cx, cy = 15 - sx * 8, 15 - sy * 8
        corners.append((polyline([(cx, cy + sy * 5), (cx, cy), (cx + sx * 5, cy)], 2), SOFT_WHITE))
    render("QZRFullScreenBtn", 30, 30, corners)
    # Add a stock: a plus in a ring.
    render("QZRAddButton", 30, 30, [(ring(15, 15, 11, 1.6), LIGHT), (segment(15, 9, 15, 21, 2.4), SOFT_WHITE),
                                    (segment(9, 15, 21, 15, 2.4), SOFT_WHITE)])
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
