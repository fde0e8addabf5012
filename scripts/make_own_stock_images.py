#!/usr/bin/env python3
"""Draws the own-stock editor's pictures into resources/qzr.bundle/image as @2x PNGs: the
row's delete button (a white bar on a red disc), its pin-to-top button (an arrow under a bar
on a blue disc) and the US market icon ("US" on a tag, beside the existing Hong Kong one).

Uses the shape renderer of make_titlebar_images.py (signed distances in points, soft edges).
Run from the repository root: scripts/make_own_stock_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import BLUE, RED, WHITE, render  # noqa: E402
from pngkit import box, circle, polyline, segment  # noqa: E402

DARK_RED = (168, 30, 38, 255)
DARK_BLUE = (36, 84, 150, 255)
PURPLE = (124, 72, 178, 255)


def main():
    # Delete: a white bar across a red disc with a darker rim.
    render("QZREditStockDelete", 32, 32, [
        (circle(16, 16, 11), DARK_RED),
        (circle(16, 16, 10), RED),
        (segment(10.5, 16, 21.5, 16, 3), WHITE),
    ])
    # Pin to top: a bar with an arrow pointing at it, on a blue disc.
    render("QZREditStockTop", 32, 32, [
        (circle(16, 16, 11), DARK_BLUE),
        (circle(16, 16, 10), BLUE),
        (segment(11, 10.5, 21, 10.5, 2), WHITE),
        (segment(16, 14, 16, 22, 2), WHITE),
        (polyline([(12, 18), (16, 14), (20, 18)], 2), WHITE),
    ])
    # US market icon: "US" on a purple tag, the size of the Hong Kong one.
    us = [((2, 2), (2, 6)), ((2, 6), (3, 7)), ((3, 7), (4.2, 7)), ((4.2, 7), (5.2, 6)), ((5.2, 6), (5.2, 2))]
    s = [(10, 2.4), (8.3, 2), (7.2, 2.8), (7.6, 4.2), (9.6, 4.8), (10, 6.2), (8.9, 7), (7, 6.6)]
    render("QZRUSIcon", 12, 9, [(box(0, 0, 12, 9, 1.5), PURPLE)] +
           [(segment(*a, *b, 1.1), WHITE) for a, b in us] + [(polyline(s, 1.1), WHITE)])
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
