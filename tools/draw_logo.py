#!/usr/bin/env python3
"""Draws the program's logo (128 x 128, transparent PNG): an olive roundel with a
loudspeaker sending out three sound waves. Run it to regenerate src/app/resources/logo168.png."""
import math
import struct
import sys
import zlib

SIZE = 128
SUB = 4  # samples per pixel side, for smooth edges


# The roundel sits left of centre and a little smaller than the canvas, so that the headline
# beside it on the "About" tab does not run into it.
CENTRE_X = 54
SCALE = 52 / 62


def shade(x, y):
    """Colour (r, g, b, a) of one sample point, in pixel coordinates."""
    return emblem((x - CENTRE_X) / SCALE + SIZE / 2, (y - SIZE / 2) / SCALE + SIZE / 2, y)


def emblem(x, y, canvas_y):
    """The emblem drawn at full size (radius 62 around the canvas centre)."""
    cx = cy = SIZE / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 62:
        return (0, 0, 0, 0)
    if r > 57:
        return (60, 52, 30, 255)  # dark rim
    if r > 54:
        return (196, 170, 96, 255)  # brass ring
    # Speaker: a box and a cone, white.
    if -34 <= dx <= -22 and -9 <= dy <= 9:
        return (245, 240, 225, 255)
    if -22 <= dx <= -6 and abs(dy) <= 9 + (dx + 22) * 1.1:
        return (245, 240, 225, 255)
    # Three sound waves: arcs to the right of the cone.
    angle = math.degrees(math.atan2(dy, dx))
    if -45 <= angle <= 45:
        for radius in (12, 24, 36):
            if abs(r - radius) <= 3.2:
                return (245, 240, 225, 255)
    # Field: olive, a little lighter at the top.
    light = int(18 * (1 - (canvas_y / SIZE)))
    return (86 + light, 98 + light, 52 + light, 255)


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type 0
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SUB):
                for sx in range(SUB):
                    c = shade(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            alpha = acc[3] / (SUB * SUB)
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main(path):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/resources/logo168.png")
