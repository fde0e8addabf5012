#!/usr/bin/env python3
"""Draws the tab-bar pictures as @2x PNGs: the bar background and the tablet tab's
selection background (resources/qzr.bundle/image, dark skin and light "_1" skin), and the
brand's tab icons (resources/WKVN_iphone.bundle/image): normal, light-skin normal ("_1"),
selected, and the badge variants "+1" to "+3" of the information tab.

Pure Python (zlib only): shapes are signed distance functions in point units, filled with
a soft one-pixel edge by pngkit's supersampling. Run from the repository root:
scripts/make_tab_bar_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import box, circle, minus, polyline, ring, segment, supersample, union, write_png  # noqa: E402

SCALE = 2
GENERIC = os.path.join("resources", "qzr.bundle", "image")
BRAND = os.path.join("resources", "WKVN_iphone.bundle", "image")
ICON = 30  # points

NORMAL_DARK = (150, 156, 168)
NORMAL_LIGHT = (118, 124, 136)
SELECTED = (232, 72, 58)
BADGE = (236, 46, 46)
WHITE = (255, 255, 255)


# ---- the icons, drawn in a 30-point box
def icon_home():
    roof = polyline([(4, 15), (15, 5), (26, 15)], 2.6)
    body = minus(box(8, 13, 22, 26, 1.5), box(10.6, 15.4, 19.4, 23.6))
    door = box(13, 18, 17, 26, 0.8)
    return union(roof, body, door)


def icon_quote():
    axis = polyline([(4, 4), (4, 26), (27, 26)], 2.2)
    line = polyline([(7, 20), (12, 14), (17, 17), (25, 7)], 2.6)
    dot = circle(25, 7, 2.4)
    return union(axis, line, dot)


def icon_trade():
    up = union(segment(10, 24, 10, 7, 2.6), polyline([(5, 12), (10, 6), (15, 12)], 2.6))
    down = union(segment(20, 6, 20, 23, 2.6), polyline([(15, 18), (20, 24), (25, 18)], 2.6))
    return union(up, down)


def icon_info():
    page = minus(box(6, 4, 24, 26, 2), box(8.4, 6.4, 21.6, 23.6, 0.8))
    lines = union(segment(11, 11, 19, 11, 2), segment(11, 15.5, 19, 15.5, 2), segment(11, 20, 16, 20, 2))
    return union(page, lines)


def icon_service():
    head = ring(15, 11, 5, 2.4)
    shoulders = minus(circle(15, 29, 11), circle(15, 29, 8.6))
    cut = box(0, 26.5, 30, 30)
    return union(head, minus(shoulders, cut))


def icon_more():
    return union(circle(7, 15, 2.8), circle(15, 15, 2.8), circle(23, 15, 2.8))


ICONS = {
    "home": icon_home,
    "quote": icon_quote,
    "trade": icon_trade,
    "info": icon_info,
    "service": icon_service,
    "more": icon_more,
}

# Seven-segment digits for the badges: segments a-g as (x0, y0, x1, y1) in a 4 x 6 cell.
SEGMENTS = {"a": (0, 0, 4, 0), "b": (4, 0, 4, 3), "c": (4, 3, 4, 6), "d": (0, 6, 4, 6),
            "e": (0, 3, 0, 6), "f": (0, 0, 0, 3), "g": (0, 3, 4, 3)}
DIGITS = {1: "bc", 2: "abged", 3: "abgcd"}


def digit(n, cx, cy, size, w):
    k = size / 6
    x0, y0 = cx - 2 * k, cy - 3 * k
    parts = [segment(x0 + a * k, y0 + b * k, x0 + c * k, y0 + d * k, w)
             for a, b, c, d in (SEGMENTS[s] for s in DIGITS[n])]
    return union(*parts)


def fill(colour, shape):
    return lambda x, y: (*colour, max(0.0, min(1.0, 0.5 - shape(x, y) * SCALE)))


def layers(*pairs):
    """Composites (colour, shape) pairs in order into one shading function."""
    def shade(x, y):
        r = g = b = a = 0.0
        for colour, shape in pairs:
            cover = max(0.0, min(1.0, 0.5 - shape(x, y) * SCALE))
            if cover <= 0:
                continue
            na = cover + a * (1 - cover)
            r = (colour[0] * cover + r * a * (1 - cover)) / na
            g = (colour[1] * cover + g * a * (1 - cover)) / na
            b = (colour[2] * cover + b * a * (1 - cover)) / na
            a = na
        return r, g, b, a

    return shade


def save(folder, name, width, height, shade):
    px_w, px_h = int(width * SCALE), int(height * SCALE)
    rows = supersample(px_w, px_h, lambda x, y: shade(x / SCALE, y / SCALE))
    write_png(os.path.join(folder, name + "@2x.png"), px_w, px_h, rows)


def gradient_bar(top, bottom, line):
    def shade(x, y):
        if y < 0.5:
            return (*line, 1.0)
        t = y / 49
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3)) + (1.0,)

    return shade


def selection_bg(colour, alpha):
    """A soft rounded fill with an accent bar along its foot."""
    glow = box(3, 3, 61, 46, 6)
    bar = box(14, 43.5, 50, 46, 1.2)

    def shade(x, y):
        accent = max(0.0, min(1.0, 0.5 - bar(x, y) * SCALE))
        if accent > 0:
            return (*SELECTED, max(accent, alpha))
        return (*colour, alpha * max(0.0, min(1.0, 0.5 - glow(x, y) * SCALE)))

    return shade


def main():
    os.makedirs(GENERIC, exist_ok=True)
    os.makedirs(BRAND, exist_ok=True)
    save(GENERIC, "QZRTabBarBG", 320, 49, gradient_bar((38, 41, 48), (20, 22, 27), (70, 74, 84)))
    save(GENERIC, "QZRTabBarBG_1", 320, 49, gradient_bar((252, 252, 253), (238, 239, 242), (214, 216, 221)))
    save(GENERIC, "qzr_footbarselectbg", 64, 49, selection_bg((255, 255, 255), 0.12))
    save(GENERIC, "qzr_footbarselectbg_1", 64, 49, selection_bg((232, 72, 58), 0.12))
    for name, make in ICONS.items():
        shape = make()
        base = "qzr_tab_" + name
        save(BRAND, base, ICON, ICON, layers((NORMAL_DARK, shape)))
        save(BRAND, base + "_1", ICON, ICON, layers((NORMAL_LIGHT, shape)))
        save(BRAND, base + "_sel", ICON, ICON, layers((SELECTED, shape)))
    # Badge variants of the information tab: a red disc with the status number.
    info = icon_info()
    for n in (1, 2, 3):
        badge = circle(24, 7, 6)
        number = digit(n, 24, 7, 7, 1.5)
        for suffix, colour in (("", NORMAL_DARK), ("_sel", SELECTED)):
            save(BRAND, "qzr_tab_info%s+%d" % (suffix, n), ICON, ICON,
                 layers((colour, minus(info, circle(24, 7, 7.5))), (BADGE, badge), (WHITE, number)))
        save(BRAND, "qzr_tab_info+%d_1" % n, ICON, ICON,
             layers((NORMAL_LIGHT, minus(info, circle(24, 7, 7.5))), (BADGE, badge), (WHITE, number)))


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
