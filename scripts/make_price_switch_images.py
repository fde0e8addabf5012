#!/usr/bin/env python3
"""Draws the price panel's two switch-button backgrounds into resources/qzr.bundle/image as
@2x PNGs: the chosen tab ("QZRBtnYesSelect": a lit face with a blue bar along its bottom)
and the other one ("QZRBtnNoSelect": a dim face with a thin rule along its bottom).

Uses the shape renderer of make_titlebar_images.py (signed distances in points, soft edges).
Run from the repository root: scripts/make_price_switch_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import BLUE, render  # noqa: E402
from pngkit import box  # noqa: E402

W, H = 80, 20
FACE_ON = (58, 62, 70, 255)
FACE_OFF = (38, 40, 45, 255)
RIM = (84, 88, 96, 255)
RULE = (70, 72, 78, 255)


def main():
    render("QZRBtnYesSelect", W, H, [
        (box(0, 0, W, H, 3), RIM),
        (box(0.5, 0.5, W - 0.5, H - 0.5, 2.5), FACE_ON),
        (box(2, H - 2.5, W - 2, H - 0.5, 1), BLUE),
    ])
    render("QZRBtnNoSelect", W, H, [
        (box(0.5, 0.5, W - 0.5, H - 0.5, 2.5), FACE_OFF),
        (box(2, H - 1.5, W - 2, H - 0.5), RULE),
    ])
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
