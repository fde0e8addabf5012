#!/usr/bin/env python3
"""Draws the market tab strip's button backgrounds into resources/qzr.bundle/image as @2x
PNGs: the chosen tab ("QZRMarketButtonBackSmallH": a lit rounded face with a blue bar along
its bottom) and the others ("QZRMarketButtonBackSmall": a dim rounded face with a thin rim).

Uses the shape renderer of make_titlebar_images.py (signed distances in points, soft edges).
Run from the repository root: scripts/make_market_strip_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import BLUE, render  # noqa: E402
from pngkit import box  # noqa: E402

W, H = 88, 30
FACE_ON = (64, 70, 82, 255)
FACE_OFF = (34, 36, 41, 255)
RIM_ON = (96, 104, 118, 255)
RIM_OFF = (58, 60, 66, 255)


def main():
    render("QZRMarketButtonBackSmallH", W, H, [
        (box(0, 0, W, H, 4), RIM_ON),
        (box(0.75, 0.75, W - 0.75, H - 0.75, 3.5), FACE_ON),
        (box(4, H - 3.5, W - 4, H - 1.5, 1), BLUE),
    ])
    render("QZRMarketButtonBackSmall", W, H, [
        (box(0, 0, W, H, 4), RIM_OFF),
        (box(0.75, 0.75, W - 0.75, H - 0.75, 3.5), FACE_OFF),
    ])
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
