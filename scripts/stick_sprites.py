#!/usr/bin/env python3
"""Draws the on-screen stick's pictures: content/UI/StickRing.png (the area the thumb moves in) and
content/UI/StickKnob.png (the handle). White with soft edges, so the scene tints them; pure Python,
so a fresh checkout can redraw them with nothing installed."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "UI")


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x + 0.5 - size / 2, size / 2 - (y + 0.5), size / 2))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def cover(d, edge):
    """1 inside a circle of radius `edge`, 0 outside, over about one and a half pixels."""
    return max(0.0, min(1.0, (edge - d) / 1.5 + 0.5))


def ring(x, y, r):
    d = math.hypot(x, y)
    outer = cover(d, r - 2)
    inner = cover(d, r - 14)
    band = outer - inner              # the rim
    fill = inner * 0.28               # a light disc inside, so the area reads on bright water
    shade = 0.86 + 0.14 * (y / r)     # a touch lighter at the top
    a = band * 0.95 + fill
    v = int(255 * min(1.0, shade))
    return bytes((v, v, v, int(255 * min(1.0, a))))


def knob(x, y, r):
    d = math.hypot(x, y)
    body = cover(d, r - 3)
    lower = cover(math.hypot(x, y + 4), r - 3)       # a darker bottom edge, like the buttons
    top = cover(math.hypot(x + r * 0.25, y - r * 0.3), r * 0.35) * 0.35  # a soft highlight
    shade = 1.0 if d < r - 7 or y > 0 else 0.82
    v = min(1.0, shade + top)
    a = max(body, lower * 0.9)
    return bytes((int(255 * v),) * 3 + (int(255 * a),))


if __name__ == "__main__":
    png(os.path.join(ROOT, "StickRing.png"), 256, ring)
    png(os.path.join(ROOT, "StickKnob.png"), 128, knob)
