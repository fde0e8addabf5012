"""Small pure-Python picture kit shared by the artwork scripts: PNG writing and 4x4
supersampled rendering of a shading function."""
import struct
import zlib

SS = 4  # samples per pixel side


def write_png(path, width, height, rows):
    """Writes 8-bit RGBA rows (each an iterable of width * 4 byte values) as a PNG file."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def supersample(width, height, shade):
    """Averages shade(x, y) -> (r, g, b, a), a on 0-1, over SS x SS points of each pixel
    (colour weighted by coverage) and answers RGBA byte rows for write_png."""
    rows = []
    n = SS * SS
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(alpha * 255)])
            else:
                row += bytes(4)
        rows.append(row)
    return rows
