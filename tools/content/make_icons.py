#!/usr/bin/env python3
"""Draws the game's launcher icons: the hero's emblem, a white V inside a fire ring
with a spark of ice, on the night blue of the city, as PNG files in OUT_DIR:

    python3 tools/content/make_icons.py OUT_DIR [SIZE ...]

icon-SIZE.png for each size (Android's launcher and install sizes by default:
48, 72, 96, 144, 192 and 512) with rounded corners, and maskable-SIZE.png for
192 and 512: full bleed, the emblem inside the centre circle a launcher's mask
keeps. An artist's PNGs of the same names replace them."""

import math
import os
import struct
import sys
import zlib

SIZES = [48, 72, 96, 144, 192, 512]
MASKABLE = [192, 512]
NIGHT = (16, 22, 36)
FIRE_IN, FIRE_OUT = (250, 170, 40), (210, 60, 20)
ICE = (150, 215, 255)
WHITE = (245, 247, 250)


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def rounded_box(px, py, half, radius):
    qx, qy = abs(px) - half + radius, abs(py) - half + radius
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def pixel(u, v, size, maskable):
    """RGBA at the centre of a pixel; u, v from -0.5 to 0.5, v down."""
    px = 1.0 / size
    cover = lambda d: max(0.0, min(1.0, 0.5 - d / px))
    if maskable:
        alpha, colour = 1.0, NIGHT
    else:
        alpha, colour = cover(rounded_box(u, v, 0.47, 0.11)), NIGHT
    # The emblem, smaller on a maskable icon so the launcher's circle keeps all of it.
    s = 0.78 if maskable else 1.0
    x, y = u / s, v / s
    r = math.hypot(x, y)
    ring = abs(r - 0.33) - 0.05
    fire = blend(FIRE_IN, FIRE_OUT, max(0.0, min(1.0, (y + 0.38) / 0.76)))
    colour = blend(colour, fire, cover(ring * s))
    vee = min(segment(x, y, -0.16, -0.15, 0.0, 0.17), segment(x, y, 0.16, -0.15, 0.0, 0.17)) - 0.058
    colour = blend(colour, WHITE, cover(vee * s))
    spark = math.hypot(x - 0.235, y + 0.235) - 0.055
    colour = blend(colour, ICE, cover(spark * s))
    return colour, alpha


def png(size, maskable):
    rows = []
    for j in range(size):
        row = bytearray([0])
        v = (j + 0.5) / size - 0.5
        for i in range(size):
            (r, g, b), a = pixel((i + 0.5) / size - 0.5, v, size, maskable)
            row += bytes((round(r), round(g), round(b), round(a * 255)))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    try:
        sizes = [int(a) for a in argv[2:]] or SIZES
    except ValueError:
        print("make_icons.py: sizes are whole numbers of pixels", file=sys.stderr)
        return 2
    if any(s < 16 or s > 1024 for s in sizes):
        print("make_icons.py: sizes run from 16 to 1024 pixels", file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    for size in sizes:
        with open(os.path.join(out, "icon-%d.png" % size), "wb") as f:
            f.write(png(size, False))
    for size in [s for s in MASKABLE if not argv[2:] or s in sizes]:
        with open(os.path.join(out, "maskable-%d.png" % size), "wb") as f:
            f.write(png(size, True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
