#!/usr/bin/env python3
"""Draws the phone stock detail pager's artwork into resources/qzr.bundle/image as @2x PNGs:

- "qzrPage_Trend", "qzrPage_Tech", "qzrPage_F10" and their "...Sel" forms: the page marks
  under the pager (intraday, K-line, information), a small pill with the page's caption,
  grey for the pages out of view and the quote orange for the page in view.
- "qzr_TechHelper" (640 x 960) and "qzr_TechHelper-568h" (640 x 1136): the one-time help
  laid over the K-line page, a dark veil with the gestures the chart takes.

Captions are rendered with pango-view as in make_quote_page_images.py. Run from the
repository root: scripts/make_stock_pager_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_quote_page_images import caption, overlay_caption, read_png_rgba  # noqa: E402
from make_titlebar_images import OUT, render  # noqa: E402
from pngkit import box, write_png  # noqa: E402

MARK_W, MARK_H = 30, 14
GREY = (92, 98, 108, 255)
ORANGE = (230, 122, 28, 255)

MARKS = [("qzrPage_Trend", "分时"), ("qzrPage_Tech", "K线"), ("qzrPage_F10", "资讯")]

HELP_LINES = [
    ("左右滑动 切换分时、K线和资讯", 0.22),
    ("点击K线 显示十字光标和当日数据", 0.38),
    ("光标下点「分时」 查看那一天的分时走势", 0.50),
    ("点击左上角周期按钮 切换日线、周线、分钟线", 0.62),
    ("右下角按钮 放大或缩小K线", 0.74),
    ("点击任意处关闭", 0.88),
]


def mark(name, text, colour):
    render(name, MARK_W, MARK_H, [(box(0.5, 0.5, MARK_W - 0.5, MARK_H - 0.5, 6.5), colour)])
    overlay_caption(name, text)


def blend_text(rows, width, height, text, centre_y, pixels):
    cw, ch, crows = caption(text, pixels)
    ox, oy = (width - cw) // 2, int(height * centre_y) - ch // 2
    for y in range(ch):
        for x in range(cw):
            tx, ty = ox + x, oy + y
            if not (0 <= tx < width and 0 <= ty < height):
                continue
            sa = crows[y][x * 4 + 3] / 255
            if sa <= 0:
                continue
            px = rows[ty]
            da = px[tx * 4 + 3] / 255
            na = sa + da * (1 - sa)
            for k in range(3):
                px[tx * 4 + k] = round((crows[y][x * 4 + k] * sa + px[tx * 4 + k] * da * (1 - sa)) / na)
            px[tx * 4 + 3] = round(na * 255)


def helper(name, width, height):
    veil = bytes((12, 16, 24, 190)) * width
    rows = [bytearray(veil) for _ in range(height)]
    # An orange rule under the title line.
    for y in range(int(height * 0.12), int(height * 0.12) + 4):
        for x in range(120, width - 120):
            rows[y][x * 4:x * 4 + 4] = bytes(ORANGE)
    blend_text(rows, width, height, "K线图操作说明", 0.08, 44)
    for text, at in HELP_LINES:
        blend_text(rows, width, height, text, at, 28)
    write_png(os.path.join(OUT, name), width, height, rows)


def main():
    for name, text in MARKS:
        mark(name, text, GREY)
        mark(name + "Sel", text, ORANGE)
    helper("qzr_TechHelper@2x.png", 640, 960)
    helper("qzr_TechHelper-568h@2x.png", 640, 1136)


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
