#!/usr/bin/env python3
"""Draws placeholder artwork of the core UI services into resources/ (pure Python, 4x4
supersampled). Run from the repository root: scripts/make_core_images.py"""
import math
import struct
import sys
import zlib
from pathlib import Path

SS = 4  # samples per pixel side


def write_png(path, width, height, pixels):
    """pixels: list of rows of (r, g, b, a) tuples, 0-255."""
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) with a on 0-1 at a sample point; averaged per pixel."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def close_button(size):
    """A white cross on a dark, slightly translucent disc with a thin light rim."""
    c = size / 2
    radius = size / 2 - size * 0.06
    arm = radius * 0.42
    stroke = size * 0.055

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > radius:
            return (0, 0, 0, 0)
        cross = min(segment_distance(x, y, c - arm, c - arm, c + arm, c + arm),
                    segment_distance(x, y, c - arm, c + arm, c + arm, c - arm))
        if cross <= stroke:
            return (255, 255, 255, 1.0)
        if d > radius - size * 0.035:
            return (230, 230, 230, 0.9)
        return (40, 44, 52, 0.78)

    return render(size, size, shade)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    image = root / "resources" / "qzr.bundle" / "image"
    write_png(image / "qzrPushCloseBtn@2x.png", 70, 70, close_button(70))


if __name__ == "__main__":
    main()
