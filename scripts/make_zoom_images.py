#!/usr/bin/env python3
"""Draws the K-line chart's zoom buttons (a magnifier with a plus, and with a minus) as
30 x 30-point @2x PNGs into the generic bundle's image folder, with 4x4 supersampling."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import supersample, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "qzr.bundle", "image")
CLEAR = (0, 0, 0, 0)
RIM = (200, 204, 212, 1)
DISC = (40, 44, 52, 0.85)
MARK = (240, 242, 246, 1)


def png(path, w, h, pixel):
    """pixel(x, y) is given in points; the pictures are @2x."""
    write_png(path, w, h, supersample(w, h, lambda x, y: pixel(x / 2, y / 2)))


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def magnifier(plus):
    # Lens centred at (13, 13), radius 8.5, a handle down to the lower right.
    def pixel(x, y):
        d = math.hypot(x - 13, y - 13)
        if segment_distance(x, y, 19.5, 19.5, 26.5, 26.5) <= 2.2:
            return RIM
        if 7.2 <= d <= 9.2:
            return RIM
        if d < 7.2:
            bar = abs(y - 13) <= 1.1 and abs(x - 13) <= 4.5
            if plus and abs(x - 13) <= 1.1 and abs(y - 13) <= 4.5:
                bar = True
            return MARK if bar else DISC
        return CLEAR
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "QZRZoomIn@2x.png"), 60, 60, magnifier(True))
    png(os.path.join(OUT, "QZRZoomOut@2x.png"), 60, 60, magnifier(False))


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
