#!/usr/bin/env python3
"""Draws the tablet quote page's pictures into resources/qzr.bundle/image as @2x PNGs:

- "QZRStockBg": the detail panel's title row, a tile repeated across (a pattern colour).
- "QZRBottomBG": the bottom pane's button row, stretched over the pane's width.
- "QZRBottomBtn" / "QZRBottomBtn_on": a pane button (100 x 30) and the one on show.
- "QZRHiddenMenu" / "QZROpenMenu": the tab at the page's left edge (29 x 70) that hides the
  list column (arrow to the left) or shows it again (arrow to the right).

The shape renderer is make_titlebar_images.py's. Run from the repository root:
scripts/make_tablet_quote_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import OUT, chevron, d_box_outline, render, vertical  # noqa: E402
from pngkit import box  # noqa: E402

LIGHT = (200, 205, 215, 255)
GOLD = (230, 186, 84, 255)


def main():
    os.makedirs(OUT, exist_ok=True)
    full = lambda x, y: -1.0

    # Title row: a dark band with a light top edge and a dark bottom edge.
    render("QZRStockBg", 4, 40, [
        (full, vertical((44, 48, 58, 255), (28, 30, 37, 255), 0, 40)),
        (box(-1, -1, 5, 0.5), (78, 84, 98, 255)),
        (box(-1, 39.5, 5, 41), (12, 13, 16, 255)),
    ])
    # Pane button row.
    render("QZRBottomBG", 8, 36, [
        (full, vertical((40, 43, 52, 255), (24, 26, 32, 255), 0, 36)),
        (box(-1, 35.5, 9, 37), (70, 76, 90, 255)),
    ])
    # Pane buttons: plain, and the one on show with a gold underline.
    render("QZRBottomBtn", 100, 30, [
        (box(2, 3, 98, 27, 4), vertical((58, 62, 74, 255), (44, 47, 57, 255), 3, 27)),
        (d_box_outline(2, 3, 98, 27, 4, 1), (92, 98, 114, 255)),
    ])
    render("QZRBottomBtn_on", 100, 30, [
        (box(2, 3, 98, 27, 4), vertical((88, 70, 38, 255), (62, 48, 26, 255), 3, 27)),
        (d_box_outline(2, 3, 98, 27, 4, 1), GOLD),
        (box(10, 24, 90, 26, 1), GOLD),
    ])
    # Edge tab: rounded on the right, with an arrow.
    tab = [
        (box(-6, 1, 28, 69, 6), vertical((64, 69, 82, 235), (44, 47, 57, 235), 1, 69)),
        (d_box_outline(-6, 1, 28, 69, 6, 1), (96, 102, 118, 255)),
    ]
    render("QZRHiddenMenu", 29, 70, tab + [(chevron(12, 35, 7, 2.4, left=True), LIGHT)])
    render("QZROpenMenu", 29, 70, tab + [(chevron(13, 35, 7, 2.4, left=False), LIGHT)])


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
