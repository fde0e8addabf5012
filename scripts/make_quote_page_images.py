#!/usr/bin/env python3
"""Draws the stock pages' artwork into resources/qzr.bundle/image as @2x PNGs:

- "QZRNavAddStock" / "QZRNavDelStock": the quote header's own-stock button (a ring with a
  plus, or a filled disc with a minus). Their width sets the header's price column.
- "qzrTrendTrade{Buy,Sell,Draw,Stock}" and "qzrTrendRZRQTrade{Buy,Sell,Draw,Stock}": the
  intraday page's quick-trade buttons for the ordinary and the credit account. The page
  sizes its buttons at half the picture's point size, so they are drawn at twice the size
  the button shows (140 x 52 points for a 70 x 26 button).

The button captions are rendered with pango-view (any CJK face fontconfig finds, e.g.
WenQuanYi Micro Hei) and laid over faces drawn with the shape renderer of
make_titlebar_images.py. Run from the repository root: scripts/make_quote_page_images.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_titlebar_images import OUT, SCALE, render  # noqa: E402
from pngkit import box, circle, minus, ring, union, write_png  # noqa: E402

ADD_SIZE = 24
TRADE_W, TRADE_H = 140, 52

WHITE = (255, 255, 255, 255)
RED = (214, 48, 56, 255)
GREEN = (36, 150, 82, 255)
GREY = (96, 102, 112, 255)
ORANGE = (214, 132, 30, 255)
GOLD = (226, 184, 82, 255)


def read_png_rgba(path):
    """Reads an 8-bit RGBA, non-interlaced PNG (what pango-view writes) into rows of bytes."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise SystemExit(f"{path}: expected 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def caption(text, pixels):
    """The caption as RGBA rows, white on transparent, about `pixels` high."""
    if not shutil.which("pango-view"):
        raise SystemExit("pango-view is needed for the captions")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "caption.png")
        subprocess.run(["pango-view", "-q", "--dpi=72", "--margin=0", "--background=transparent",
                        "--foreground=white", f"--font=WenQuanYi Micro Hei Bold {pixels}px", "--text", text,
                        "-o", path], check=True)
        return read_png_rgba(path)


def overlay_caption(name, text):
    """Lays the caption centred over the @2x picture `name` that render() wrote."""
    path = os.path.join(OUT, name + "@2x.png")
    w, h, rows = read_png_rgba(path)
    cw, ch, crows = caption(text, int(h * 0.5))
    ox, oy = (w - cw) // 2, (h - ch) // 2
    for y in range(ch):
        for x in range(cw):
            tx, ty = ox + x, oy + y
            if not (0 <= tx < w and 0 <= ty < h):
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
    write_png(path, w, h, rows)


def trade_button(name, text, colour, credit):
    w, h = TRADE_W, TRADE_H
    shapes = [(box(0, 0, w, h, 10), GOLD if credit else colour)]
    inset = 4 if credit else 0
    shapes.append((box(inset, inset, w - inset, h - inset, 10 - inset / 2), colour))
    # A lighter band over the top half gives the face some depth.
    top = tuple(min(255, round(c + (255 - c) * 0.18)) for c in colour[:3]) + (255,)
    shapes.append((box(inset + 2, inset + 2, w - inset - 2, h / 2, 8), top))
    render(name, w, h, shapes)
    overlay_caption(name, text)


def main():
    s = ADD_SIZE
    c, r = s / 2, s / 2 - 1.5
    plus = union(box(c - 6, c - 1.25, c + 6, c + 1.25), box(c - 1.25, c - 6, c + 1.25, c + 6))
    render("QZRNavAddStock", s, s, [(ring(c, c, r, 2), WHITE), (plus, WHITE)])
    bar = box(c - 6, c - 1.5, c + 6, c + 1.5)
    render("QZRNavDelStock", s, s, [(minus(circle(c, c, r + 0.5), bar), RED)])

    kinds = [("Buy", "买入", RED), ("Sell", "卖出", GREEN), ("Draw", "撤单", GREY), ("Stock", "持仓", ORANGE)]
    for suffix, text, colour in kinds:
        trade_button("qzrTrendTrade" + suffix, text, colour, False)
        trade_button("qzrTrendRZRQTrade" + suffix, "融" + text, colour, True)
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    assert SCALE == 2
    sys.exit(main())
