#!/usr/bin/env python3
"""Draws the function-grid pictures of the brand bundle (resources/WKVN_iphone.bundle/image)
as @2x PNGs: the 46-point function icons of the home grid ("qzr_grid_*") and the more menu
("qzr_more_*"), each a coloured rounded tile with a white glyph; the default cell icon
"Icon" (57 points); the grid's tiled background "QZRNiceBack"; and the home news box's
strip tile "QZRTabInfoImg", full-screen buttons "QZRUpPageImg" / "QZRDownpPageImg" and
selected-tab background "QZRTabSelectBtnImg".

Pure Python (zlib only), through pngkit. Run from the repository root:
scripts/make_function_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import box, circle, minus, polygon, polyline, ring, segment, supersample, union, write_png  # noqa: E402

SCALE = 2
BRAND = os.path.join("resources", "WKVN_iphone.bundle", "image")
TILE = 46  # points
WHITE = (255, 255, 255)


# ---- glyphs in a 30-point box (placed at 8, 8 inside the tile)
def g_quote():
    axis = polyline([(4, 4), (4, 26), (27, 26)], 2.4)
    line = polyline([(7, 20), (12, 14), (17, 17), (25, 7)], 2.8)
    return union(axis, line, circle(25, 7, 2.6))


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def g_own():
    return star(15, 16, 13, 5.5)


def g_rank():
    return union(box(4, 17, 10, 27, 1), box(12, 7, 18, 27, 1), box(20, 12, 26, 27, 1))


def g_trade():
    up = union(segment(10, 25, 10, 7, 2.8), polyline([(4.5, 12.5), (10, 6), (15.5, 12.5)], 2.8))
    down = union(segment(20, 5, 20, 23, 2.8), polyline([(14.5, 17.5), (20, 24), (25.5, 17.5)], 2.8))
    return union(up, down)


def g_info():
    page = minus(box(6, 3, 24, 27, 2), box(8.6, 5.6, 21.4, 24.4, 0.8))
    lines = union(segment(11, 10, 19, 10, 2.2), segment(11, 15, 19, 15, 2.2), segment(11, 20, 16, 20, 2.2))
    return union(page, lines)


def g_margin():
    coin = ring(15, 15, 11.5, 2.6)
    yen = union(polyline([(10, 8), (15, 14), (20, 8)], 2.4), segment(15, 14, 15, 23, 2.4),
                segment(10.5, 15.5, 19.5, 15.5, 2), segment(10.5, 19.5, 19.5, 19.5, 2))
    return union(coin, yen)


def g_fund():
    quarter = polygon([(15, 15), (15, -2), (32, -2), (32, 15)])
    rest = minus(circle(14, 16, 11), moved(quarter, -1, 1))
    slice_ = lambda x, y: max(circle(16.5, 13.5, 11)(x, y), quarter(x - 1.5, y + 1.5))
    return union(rest, slice_)


def g_board():
    cells = [box(4 + 8.5 * i, 4 + 8.5 * j, 10.5 + 8.5 * i, 10.5 + 8.5 * j, 1.2) for i in range(3) for j in range(3)]
    return union(*cells)


def g_search():
    return union(ring(13, 13, 8, 2.8), segment(19, 19, 26, 26, 3.4))


def g_edit():
    pen = polygon([(8, 25), (6, 24), (5, 26), (7, 27), (9, 26.5)])
    body = segment(9, 22, 22, 9, 5)
    tip = polygon([(5, 26.5), (6.5, 20.5), (11, 25)])
    line = segment(14, 27, 26, 27, 2.2)
    return union(minus(body, segment(20, 11, 23, 8, 1)), tip, pen, line)


def g_gear():
    spokes = []
    for k in range(6):
        a = k * math.pi / 6
        dx, dy = 12 * math.cos(a), 12 * math.sin(a)
        spokes.append(segment(15 - dx, 15 - dy, 15 + dx, 15 + dy, 4.2))
    return minus(union(circle(15, 15, 9), *spokes), circle(15, 15, 4))


def g_about():
    return union(ring(15, 15, 12, 2.4), circle(15, 9, 2), segment(15, 13.5, 15, 22, 2.8))


def g_server():
    rack = union(*[minus(box(5, 4 + 8 * i, 25, 10 + 8 * i, 1.5), box(7, 6 + 8 * i, 23, 8 + 8 * i)) for i in range(3)])
    lights = union(*[circle(20, 7 + 8 * i, 1.2) for i in range(3)])
    return union(rack, lights)


def g_logout():
    door = minus(box(4, 4, 17, 26, 1.5), box(6.4, 6.4, 14.6, 23.6))
    arrow = union(segment(12, 15, 26, 15, 2.6), polyline([(21, 10), (26, 15), (21, 20)], 2.6))
    return union(door, arrow)


GRID_ICONS = {
    "qzr_grid_hq": (g_quote, (231, 76, 60)),
    "qzr_grid_zxg": (g_own, (243, 156, 18)),
    "qzr_grid_pm": (g_rank, (211, 84, 0)),
    "qzr_grid_jy": (g_trade, (41, 128, 185)),
    "qzr_grid_zx": (g_info, (39, 174, 96)),
    "qzr_grid_rzrq": (g_margin, (142, 68, 173)),
    "qzr_grid_fund": (g_fund, (22, 160, 133)),
    "qzr_grid_gz": (g_board, (52, 73, 94)),
    "qzr_grid_search": (g_search, (52, 152, 219)),
    "qzr_grid_edit": (g_edit, (230, 126, 34)),
    "qzr_grid_set": (g_gear, (127, 140, 141)),
    "qzr_grid_about": (g_about, (26, 188, 156)),
    "qzr_more_set": (g_gear, (127, 140, 141)),
    "qzr_more_about": (g_about, (26, 188, 156)),
    "qzr_more_server": (g_server, (52, 73, 94)),
    "qzr_more_search": (g_search, (52, 152, 219)),
    "qzr_more_edit": (g_edit, (230, 126, 34)),
    "qzr_more_logout": (g_logout, (192, 57, 43)),
}


def moved(shape, dx, dy, k=1.0):
    return lambda x, y: shape((x - dx) / k, (y - dy) / k) * k


def cover(shape, x, y):
    return max(0.0, min(1.0, 0.5 - shape(x, y) * SCALE))


def tile_icon(glyph, colour, size=TILE):
    """A rounded tile with a soft top light and the glyph in white."""
    k = size / TILE
    tile = box(0.5, 0.5, size - 0.5, size - 0.5, 10 * k)
    mark = moved(glyph(), 8 * k, 8 * k, k)

    def shade(x, y):
        c = cover(tile, x, y)
        if c <= 0:
            return (0, 0, 0, 0)
        t = y / size
        base = tuple(min(255, colour[i] * (1.12 - 0.24 * t)) for i in range(3))
        m = cover(mark, x, y)
        rgb = tuple(base[i] * (1 - m) + WHITE[i] * m for i in range(3))
        return (*rgb, c)

    return shade


def save(name, width, height, shade):
    px_w, px_h = int(width * SCALE), int(height * SCALE)
    rows = supersample(px_w, px_h, lambda x, y: shade(x / SCALE, y / SCALE))
    write_png(os.path.join(BRAND, name + "@2x.png"), px_w, px_h, rows)


def nice_back(x, y):
    """A dark tile with a faint diagonal weave; seamless at 16 points."""
    v = 30 + 4 * math.sin((x + y) * math.pi / 8) * math.sin((x - y) * math.pi / 8)
    return (v, v + 1, v + 4, 1.0)


def strip(x, y):
    t = y / 33
    if y > 32.5:
        return (70, 74, 84, 1.0)
    return (48 - 18 * t, 51 - 18 * t, 58 - 18 * t, 1.0)


def page_button(up):
    chevron = polyline([(9, 20), (15, 13), (21, 20)] if up else [(9, 13), (15, 20), (21, 13)], 2.6)

    def shade(x, y):
        c = cover(chevron, x, y)
        base = strip(x, y)
        return tuple(base[i] * (1 - c) + (232, 72, 58)[i] * c for i in range(3)) + (1.0,)

    return shade


def tab_selected(x, y):
    bar = box(6, 30, 74, 33)
    c = cover(bar, x, y)
    if c > 0:
        return (232, 72, 58, max(c, 0.1))
    return (255, 255, 255, 0.08)


def main():
    os.makedirs(BRAND, exist_ok=True)
    for name, (glyph, colour) in GRID_ICONS.items():
        save(name, TILE, TILE, tile_icon(glyph, colour))
    save("Icon", 57, 57, tile_icon(g_quote, (200, 40, 40), 57))
    save("QZRNiceBack", 16, 16, nice_back)
    save("QZRTabInfoImg", 4, 33, strip)
    save("QZRUpPageImg", 30, 33, page_button(True))
    save("QZRDownpPageImg", 30, 33, page_button(False))
    save("QZRTabSelectBtnImg", 80, 33, tab_selected)


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
