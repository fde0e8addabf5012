#!/usr/bin/env python3
"""Draws placeholder artwork of the core UI services into resources/ (pure Python, 4x4
supersampled). Run from the repository root: scripts/make_core_images.py"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from pngkit import supersample, write_png  # noqa: E402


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

    return supersample(size, size, shade)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    image = root / "resources" / "qzr.bundle" / "image"
    image.mkdir(parents=True, exist_ok=True)
    write_png(image / "qzrPushCloseBtn@2x.png", 70, 70, close_button(70))


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    main()
