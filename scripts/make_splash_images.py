#!/usr/bin/env python3
"""Draws the start-up screen's launch images into the brand bundle (pure Python): a deep
blue gradient with the brand's emblem (a ring around three rising bars and a trend line) in
the upper part, one picture per screen: Default-568h@2x.png (phone, 640 x 1136 pixels),
Default.png (tablet portrait, 768 x 1024 points) and Default-Landscape.png (tablet
landscape, 1024 x 768 points); and the newer pictures qzr-sim serves at the configured
start-up image addresses (sim/web/qzrSplash: splash-phone.png, splash-pad.png), drawn on a
warm red gradient so a refreshed splash is told apart at a glance. Run from the repository
root: scripts/make_splash_images.py"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from pngkit import box, polyline, ring, union, write_png  # noqa: E402

BUNDLE_COLOURS = ((12, 28, 58), (3, 8, 20), (214, 48, 49))
SERVED_COLOURS = ((150, 24, 32), (48, 6, 12), (245, 190, 60))
BARS = (236, 240, 245)
LINE = (245, 190, 60)


def emblem(cx, cy, size):
    """Signed distances of the emblem's three parts, centred at (cx, cy), size across."""
    r = size / 2
    outline = ring(cx, cy, r * 0.9, r * 0.12)
    w = r * 0.22
    bars = union(*[box(cx + (i - 1) * w * 1.5 - w / 2, cy + r * 0.45 - h, cx + (i - 1) * w * 1.5 + w / 2,
                       cy + r * 0.45, w * 0.2)
                   for i, h in enumerate((r * 0.45, r * 0.7, r * 0.95))])
    trend = polyline([(cx - r * 0.6, cy + r * 0.05), (cx - r * 0.15, cy - r * 0.3), (cx + r * 0.1, cy - r * 0.1),
                      (cx + r * 0.5, cy - r * 0.5)], r * 0.08)
    return outline, bars, trend


def splash(width, height, colours):
    top, bottom, ring_colour = colours
    # Above the middle, where the wait indicator's panel shows during start-up.
    cx, cy = width / 2, height * 0.22
    size = min(width, height) * 0.26
    outline, bars, trend = emblem(cx, cy, size)
    r = size / 2 * 1.02
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        base = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        row = bytearray()
        for x in range(width):
            colour = list(base)
            if abs(x - cx) <= r and abs(y - cy) <= r:
                px, py = x + 0.5, y + 0.5
                for shape, paint in ((outline, ring_colour), (bars, BARS), (trend, LINE)):
                    cover = min(1.0, max(0.0, 0.5 - shape(px, py)))
                    if cover > 0:
                        colour = [colour[i] + (paint[i] - colour[i]) * cover for i in range(3)]
            row += bytes([round(c) for c in colour] + [255])
        rows.append(row)
    return rows


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    image = root / "resources" / "WKVN_iphone.bundle" / "image"
    image.mkdir(parents=True, exist_ok=True)
    for name, width, height in (("Default-568h@2x.png", 640, 1136), ("Default.png", 768, 1024),
                                ("Default-Landscape.png", 1024, 768)):
        write_png(image / name, width, height, splash(width, height, BUNDLE_COLOURS))
    served = root / "sim" / "web" / "qzrSplash"
    served.mkdir(parents=True, exist_ok=True)
    for name, width, height in (("splash-phone.png", 640, 1136), ("splash-pad.png", 1024, 768)):
        write_png(served / name, width, height, splash(width, height, SERVED_COLOURS))


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
