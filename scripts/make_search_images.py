#!/usr/bin/env python3
"""Draws the stock search and home ranking strip pictures into
resources/qzr.bundle/image as @2x PNGs:

- "qzrIPad_key": a key of the tablet search pop-over's key pad (60 x 50, stretched over
  the 50 x 40 letter keys too): a light rounded key with a darker lower edge.
- "qzrReportBG": the home ranking strip's background, a tile repeated across (a pattern
  colour): a light band with a hairline at top and bottom.

The shape renderer is make_titlebar_images.py's. Run from the repository root:
scripts/make_search_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import OUT, d_box_outline, render, vertical  # noqa: E402
from pngkit import box  # noqa: E402


def main():
    os.makedirs(OUT, exist_ok=True)
    full = lambda x, y: -1.0

    render("qzrIPad_key", 60, 50, [
        (box(1, 2, 59, 49.5, 6), (150, 154, 162, 255)),
        (box(1, 1, 59, 48, 6), vertical((255, 255, 255, 255), (226, 229, 235, 255), 1, 48)),
        (d_box_outline(1, 1, 59, 48, 6, 0.75), (176, 180, 189, 255)),
    ])
    render("qzrReportBG", 4, 48, [
        (full, vertical((244, 244, 244, 255), (230, 230, 230, 255), 0, 48)),
        (box(-1, -1, 5, 0.5), (255, 255, 255, 255)),
        (box(-1, 47.5, 5, 49), (200, 200, 200, 255)),
    ])


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
