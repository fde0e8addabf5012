#!/usr/bin/env python3
"""Draws the trade tool bar's button background "QZRButton.png" (60 x 28 points, @2x) into
the generic bundle's image folder: a rounded red button with a soft top-to-bottom shade and
a darker rim, with 4x4 supersampling. The whole button is then darkened to 85 %, so that its white
title reads at 4.5:1 or better."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngkit import box, supersample, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "qzr.bundle", "image")
W, H = 60, 28  # points

outer = box(0.5, 0.5, W - 0.5, H - 0.5, 5)
inner = box(1.5, 1.5, W - 1.5, H - 1.5, 4)


def pixel(px, py):
    x, y = px / 2, py / 2
    if outer(x, y) > 0:
        return (0, 0, 0, 0)
    if inner(x, y) > 0:
        return (150, 30, 24, 1)
    t = y / H
    top, bottom = (236, 92, 74), (198, 44, 34)
    return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (1,)


DARKEN = 0.85


def darkened(rows):
    return [bytes(v if i % 4 == 3 else round(v * DARKEN) for i, v in enumerate(row)) for row in rows]


def main():
    path = os.path.join(OUT, "QZRButton@2x.png")
    write_png(path, W * 2, H * 2, darkened(supersample(W * 2, H * 2, pixel)))
    print(path)


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
