#!/usr/bin/env python3
"""Draws the small control images (check boxes, drop arrow, chosen mark, clear button) as
@2x PNGs into the generic bundle's image folder, with 4x4 supersampling."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import supersample, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "qzr.bundle", "image")


def png(path, w, h, pixel):
    """pixel(x, y) is given in points; the pictures are @2x."""
    write_png(path, w, h, supersample(w, h, lambda x, y: pixel(x / 2, y / 2)))


def rounded_box(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return math.hypot(x - cx, y - cy) <= r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def check_mark(x, y, width, points):
    return any(segment_distance(x, y, *points[i], *points[i + 1]) <= width for i in range(len(points) - 1))


CLEAR = (0, 0, 0, 0)


def checkbox(state):
    def pixel(x, y):
        outer = rounded_box(x, y, 2, 2, 18, 18, 3)
        inner = rounded_box(x, y, 3.2, 3.2, 16.8, 16.8, 2)
        if state == "checked":
            if check_mark(x, y, 1.2, [(5.5, 10), (8.5, 13.2), (14.5, 6.5)]) and outer:
                return (255, 255, 255, 1)
            return (218, 48, 48, 1) if outer else CLEAR
        if inner:
            return (90, 92, 98, 1) if state == "pressed" else (255, 255, 255, 1)
        return (160, 163, 170, 1) if outer else CLEAR
    return pixel


def drop_arrow(x, y):
    # A down-pointing triangle centred in 20 x 30 points.
    if 11.5 <= y <= 18.5:
        half = (18.5 - y) * 0.75
        if abs(x - 10) <= half:
            return (120, 124, 132, 1)
    return CLEAR


def chosen(x, y):
    return (218, 48, 48, 1) if check_mark(x, y, 1.3, [(4, 10.5), (8, 14.5), (16, 5.5)]) else CLEAR


def clear_button(x, y):
    if math.hypot(x - 16, y - 16) > 8:
        return CLEAR
    if segment_distance(x, y, 13, 13, 19, 19) <= 1 or segment_distance(x, y, 19, 13, 13, 19) <= 1:
        return (255, 255, 255, 1)
    return (170, 172, 178, 1)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "qzrcheckbox@2x.png"), 40, 40, checkbox("normal"))
    png(os.path.join(OUT, "qzrcheckbox-pressed@2x.png"), 40, 40, checkbox("pressed"))
    png(os.path.join(OUT, "qzrcheckbox-checked@2x.png"), 40, 40, checkbox("checked"))
    png(os.path.join(OUT, "QZRSelectBtnBack_dropDown@2x.png"), 40, 60, drop_arrow)
    png(os.path.join(OUT, "QZRChoosed@2x.png"), 40, 40, chosen)
    png(os.path.join(OUT, "QZRBaseTextFieldClear@2x.png"), 64, 64, clear_button)
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
