#!/usr/bin/env python3
"""Draws the widget pictures into resources/qzr.bundle/image as @2x PNGs: report-grid rows,
title band, selection band, row line, sort button and detail separator (dark skin, and a
light-skin "_1" variant); the information centre's pane backgrounds; the numeric keyboard's
background; the sliding switch; the closable tab strip's background, shading and close buttons; the pressed drop-list delete button; the
outline table's arrows, menu cell and selection; the chart's button (cycle and indicator
buttons, the parameter editor's OK and cancel).

Uses the shapes of pngkit.py and the renderer of make_titlebar_images.py (signed distances in
points, soft edges).
Run from the repository root: scripts/make_widget_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import OUT, chevron, render, vertical  # noqa: E402
from pngkit import box, circle, segment, union  # noqa: E402

full = lambda x, y: -1.0  # noqa: E731


def band(name, w, h, top, bottom, lines=()):
    """A band with a vertical gradient and one-pixel lines: (y0, y1, colour) in points."""
    shapes = [(full, vertical(top, bottom, 0, h))]
    shapes += [(box(-1, y0, w + 1, y1), colour) for y0, y1, colour in lines]
    render(name, w, h, shapes)


def cross(cx, cy, arm, width):
    return union(segment(cx - arm, cy - arm, cx + arm, cy + arm, width),
                 segment(cx - arm, cy + arm, cx + arm, cy - arm, width))


def grid():
    # Data rows: one band per row, a faint rule at the bottom.
    band("QZRReportContentBG", 4, 40, (24, 26, 32, 255), (19, 21, 26, 255), [(39.5, 40, (40, 43, 51, 255))])
    band("QZRReportContentBG_1", 4, 40, (255, 255, 255, 255), (247, 248, 250, 255),
         [(39.5, 40, (224, 227, 232, 255))])
    # Title band: lighter, with a top highlight and a dark bottom rule.
    band("QZRReportTitleBG", 4, 30, (48, 51, 60, 255), (35, 37, 44, 255),
         [(0, 0.5, (66, 70, 82, 255)), (29.5, 30, (14, 15, 18, 255))])
    band("QZRReportTitleBG_1", 4, 30, (242, 244, 248, 255), (228, 231, 237, 255),
         [(0, 0.5, (255, 255, 255, 255)), (29.5, 30, (198, 202, 210, 255))])
    # The current row: a blue band with lighter edges, as high as an information row (44
    # points; the information lists tile it, the grid stretches it over its rows).
    band("QZRReportContentSelect", 4, 44, (46, 66, 102, 255), (34, 49, 78, 255),
         [(0, 0.5, (78, 106, 152, 255)), (43.5, 44, (78, 106, 152, 255))])
    band("QZRReportContentSelect_1", 4, 44, (216, 230, 250, 255), (198, 216, 244, 255),
         [(0, 0.5, (166, 192, 232, 255)), (43.5, 44, (166, 192, 232, 255))])
    # Row line, drawn two points high across the row: a dark line over a light one (engraved).
    band("QZRTradeGridContenLine", 4, 2, (12, 13, 16, 255), (12, 13, 16, 255), [(1, 2, (44, 47, 55, 255))])
    band("QZRTradeGridContenLine_1", 4, 2, (212, 215, 220, 255), (212, 215, 220, 255),
         [(1, 2, (255, 255, 255, 255))])
    # Sort button behind a column's cells (drawn with hard light: light parts brighten).
    render("QZRReportSort", 40, 20, [
        (box(2, 2.5, 38, 17.5, 4), (150, 150, 150, 150)),
        (lambda x, y: abs(box(2, 2.5, 38, 17.5, 4)(x, y) + 0.4) - 0.4, (205, 205, 205, 220)),
    ])
    # Separator of the detail list, tiled as a pattern.
    band("qzrGridSeperoter", 2, 1, (78, 82, 94, 255), (78, 82, 94, 255))
    band("qzrGridSeperoter_1", 2, 1, (202, 205, 210, 255), (202, 205, 210, 255))


def keyboard():
    # Tiled behind the keys: a soft grey gradient over the keyboard's 216 points, a top rule.
    band("QZRKeyBoardBg", 4, 216, (214, 218, 224, 255), (197, 201, 208, 255), [(0, 0.5, (168, 172, 180, 255))])


def switch():
    # Track: a dark rounded well; slider: a slate knob with a highlight. The label on the knob
    # is white and the one beside it grey, so the knob stays neutral in colour.
    render("CUSwitch-A", 80, 30, [
        (box(0.5, 0.5, 79.5, 29.5, 7), (20, 22, 26, 255)),
        (box(1.5, 1.5, 78.5, 28.5, 6), vertical((36, 39, 46, 255), (54, 58, 67, 255), 1.5, 28.5)),
    ])
    render("CUSwitch-B", 40, 30, [
        (box(1, 1, 39, 29, 6.5), (30, 33, 40, 255)),
        (box(2, 2, 38, 28, 5.5), vertical((112, 119, 134, 255), (78, 84, 98, 255), 2, 28)),
        (box(4, 2.5, 36, 3.5, 0.5), (200, 206, 218, 120)),
    ])


def tab_strip():
    # Strip background, tiled: 33 points high.
    band("filetab-bg", 4, 33, (60, 64, 74, 255), (36, 38, 45, 255),
         [(0, 0.5, (80, 85, 97, 255)), (32.5, 33, (18, 19, 23, 255))])
    # The vertical rule between panes (the tablet's two-pane views take its colour for their
    # border), tiled.
    band("filetab-bg_shu", 2, 4, (60, 64, 74, 255), (60, 64, 74, 255))
    # Shading left and right of the active tab (stretched): translucent dark.
    for side in ("left", "right"):
        render("filetab-gradient-" + side, 45, 33, [(full, vertical((0, 0, 0, 70), (0, 0, 0, 120), 0, 33))])
    # Close buttons, 28 points: bright on the active tab, dim on the others.
    render("close-on", 28, 28, [(circle(14, 14, 7.5), (228, 231, 236, 255)),
                                (cross(14, 14, 3.2, 1.6), (52, 56, 64, 255))])
    render("close-off", 28, 28, [(circle(14, 14, 7.5), (255, 255, 255, 46)),
                                 (cross(14, 14, 3.2, 1.6), (196, 200, 208, 255))])


def drop_list():
    # The delete button of a drop-list row while pressed (QZRBaseTextFieldClear darkened).
    render("QZRBaseTextFieldClearBG", 32, 32, [(circle(16, 16, 8), (110, 112, 120, 255)),
                                               (cross(16, 16, 3, 2), (255, 255, 255, 255))])


def outline():
    # Row arrow of the outline table (turned down on an open header).
    render("QZRTableArrorRight", 12, 12, [(chevron(6, 6, 3.5, 1.5, left=False), (150, 155, 166, 255))])
    render("QZRTableArrorRight_white", 12, 12, [(chevron(6, 6, 3.5, 1.5, left=False), (255, 255, 255, 255))])
    # Menu cell and selected menu cell of the tablet menus.
    band("QZRMenuCellColor", 4, 44, (31, 33, 39, 255), (25, 27, 32, 255), [(43.5, 44, (44, 47, 55, 255))])
    band("QZRMenuSelect", 4, 44, (50, 70, 106, 255), (38, 54, 84, 255),
         [(0, 0.5, (80, 108, 156, 255)), (43.5, 44, (80, 108, 156, 255))])


def information():
    # Pane backgrounds of the information centre, one 44-point row a tile: the column tree
    # (a deeper slate with a rule under each row) and the column list (the row colour with a
    # fainter rule).
    band("QZRZXListbg", 4, 44, (27, 29, 35, 255), (22, 24, 29, 255), [(43.5, 44, (40, 43, 51, 255))])
    band("QZRZXListbg_1", 4, 44, (244, 245, 248, 255), (236, 238, 242, 255), [(43.5, 44, (214, 218, 224, 255))])
    band("QZRZXsecendBG", 4, 44, (20, 21, 25, 255), (18, 19, 23, 255), [(43.5, 44, (34, 36, 43, 255))])
    band("QZRZXsecendBG_1", 4, 44, (255, 255, 255, 255), (250, 250, 252, 255), [(43.5, 44, (226, 229, 234, 255))])


def chart_button():
    # A slate key with a soft top light and a darker rim, drawn at the editor's phone size
    # (50 x 20; the tablet's 75 x 30 keeps the proportions).
    render("QZR_hqbtn", 50, 20, [
        (box(0.5, 0.5, 49.5, 19.5, 4), (24, 25, 28, 255)),
        (box(1, 1, 49, 19, 3.5), vertical((96, 99, 108, 255), (64, 66, 73, 255), 1, 19)),
        (box(3, 1.5, 47, 2.2, 0.3), (140, 144, 155, 160)),
    ])


def main():
    os.makedirs(OUT, exist_ok=True)
    grid()
    information()
    keyboard()
    switch()
    tab_strip()
    drop_list()
    outline()
    chart_button()
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
