#!/usr/bin/env python3
"""Draws the side panel's first-use guide into the brand bundle (pure Python): a dimmed
screen with a bright ring on the strip of the main page that stays visible at the right
edge and an arrow from it towards the panel, telling that a tap or a drag on the strip
closes the panel. Two pictures: qzr_Personal-568h@2x.png for the 640 x 1136 screen mode
and qzr_Personal@2x.png (640 x 960) for others. Run from the repository root:
scripts/make_side_panel_images.py"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import pngkit  # noqa: E402
from pngkit import circle, polygon, ring, segment, union, write_png  # noqa: E402

pngkit.SS = 2  # two samples per side keep the full-screen pictures quick to draw

DIM = (0, 0, 0, 0.72)
MARK = (245, 190, 60)


def guide(width, height):
    # Points are half the pixels; the visible strip is the right-most 32 points.
    cx, cy = width - 32, height * 0.5
    marks = union(ring(cx, cy, 34, 6), circle(cx, cy, 12),
                  segment(cx - 60, cy, width * 0.42, cy, 8),
                  polygon([(width * 0.36, cy), (width * 0.42 + 4, cy - 26), (width * 0.42 + 4, cy + 26)]),
                  segment(width * 0.22, cy + 90, width * 0.78, cy + 90, 4))

    def shade(x, y):
        if marks(x, y) <= 0:
            return (*MARK, 1.0)
        return DIM

    return pngkit.supersample(width, height, shade)


def main():
    out = Path("resources/WKVN_iphone.bundle/image")
    for name, (w, h) in (("qzr_Personal-568h@2x.png", (640, 1136)), ("qzr_Personal@2x.png", (640, 960))):
        write_png(out / name, w, h, guide(w, h))
        print("wrote", out / name)


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
