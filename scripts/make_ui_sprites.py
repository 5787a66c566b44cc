#!/usr/bin/env python3
"""Draws the game's interface sprites (icons, buttons, panels, bars, arrows, emoji) into PNG files
under content/UI/. Pure Python, no imaging library: every picture is a stack of shapes given by
signed distance functions, each edge anti-aliased over one pixel. Run it again after changing a
shape or a colour; the output is deterministic, so unchanged sprites give unchanged files.

    python3 scripts/make_ui_sprites.py            # writes content/UI/*.png
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "UI")

# The sea palette of the game, sRGB.
COIN, COIN_RIM, COIN_LIGHT = "#FFD23F", "#E0A800", "#FFE98A"
ACCENT, ACCENT_DARK = "#FF8A3D", "#D9661E"
GREEN, GREEN_DARK = "#3A9A6A", "#2B7550"
GREY, GREY_DARK = "#A7B0BA", "#7D8790"
NAVY, DEEP = "#2D4A7A", "#1E4E79"
WHITE, INK = "#FFFFFF", "#1B2B3A"
RED, RED_DARK = "#E8563F", "#B8402E"
WOOD, WOOD_DARK = "#B07A48", "#7E5330"
SEA = "#37B4D8"


def rgba(hex_color, alpha=1.0):
    h = hex_color.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


# ---- signed distance functions (negative inside, in pixels) -------------------------------------
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def rbox(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, w):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - w / 2
    return d


def polygon(points):
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (yi > y) != (yj > y) and x < xi + (y - yi) * ex / ey:
                inside = not inside
            j = i
        return -best if inside else best
    return d


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def cut(f, g):
    return lambda x, y: max(f(x, y), -g(x, y))


def clip_below(f, y0):  # keeps what lies below y = y0 (image y grows downwards)
    return lambda x, y: max(f(x, y), y0 - y)


# ---- rendering ----------------------------------------------------------------------------------
class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, sdf, color, grow=0.0, box=None):
        """Covers the shape; `box` (x0, y0, x1, y1), when given, bounds the pixels looked at."""
        r, g, b, a = color
        x0, y0, x1, y1 = (0, 0, self.w, self.h) if box is None else (max(0, int(box[0])), max(0, int(box[1])),
                                                                    min(self.w, int(box[2]) + 1), min(self.h, int(box[3]) + 1))
        for j in range(y0, y1):
            y = j + 0.5
            row = j * self.w
            for i in range(x0, x1):
                d = sdf(i + 0.5, y) - grow
                cover = 0.5 - d
                if cover <= 0:
                    continue
                alpha = a * min(cover, 1.0)
                p = self.px[row + i]
                # "over" compositing in straight alpha
                out_a = alpha + p[3] * (1 - alpha)
                if out_a > 0:
                    for k, c in enumerate((r, g, b)):
                        p[k] = (c * alpha + p[k] * p[3] * (1 - alpha)) / out_a
                p[3] = out_a

    def save(self, name):
        raw = bytearray()
        for j in range(self.h):
            raw.append(0)
            for i in range(self.w):
                p = self.px[j * self.w + i]
                raw.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)
        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        path = os.path.join(OUT, name)
        with open(path, "wb") as f:
            f.write(png)
        print("wrote", os.path.relpath(path))


# ---- the sprites --------------------------------------------------------------------------------
def coin(size=128):
    c = Canvas(size, size)
    m, r = size / 2, size / 2 - 3
    c.fill(circle(m, m + 3, r), rgba(COIN_RIM))           # rim and its darker lower edge
    c.fill(circle(m, m, r), rgba(COIN_RIM))
    c.fill(circle(m, m, r * 0.80), rgba(COIN))
    c.fill(ring(m, m, r * 0.62, r * 0.07), rgba(COIN_RIM, 0.8))
    # an anchor-free plain star of the harbour: four rays
    star = polygon([(m, m - r * 0.42), (m + r * 0.12, m - r * 0.12), (m + r * 0.42, m), (m + r * 0.12, m + r * 0.12),
                    (m, m + r * 0.42), (m - r * 0.12, m + r * 0.12), (m - r * 0.42, m), (m - r * 0.12, m - r * 0.12)])
    c.fill(star, rgba(COIN_RIM))
    c.fill(segment(m - r * 0.45, m - r * 0.2, m - r * 0.2, m - r * 0.48, r * 0.12), rgba(COIN_LIGHT, 0.9))
    return c


def fuel(size=128):
    c = Canvas(size, size)
    m = size / 2
    body = rbox(m + 2, m + 8, size * 0.32, size * 0.38, size * 0.09)
    c.fill(body, rgba(RED_DARK), grow=3)
    c.fill(rbox(m + 2, m + 6, size * 0.32, size * 0.38, size * 0.09), rgba(RED))
    c.fill(rbox(m - 4, size * 0.12, size * 0.12, size * 0.07, size * 0.03), rgba(RED_DARK))      # spout
    handle = cut(rbox(m + 16, size * 0.30, size * 0.14, size * 0.08, size * 0.05),
                 rbox(m + 16, size * 0.30, size * 0.08, size * 0.03, size * 0.02))
    c.fill(handle, rgba(WHITE, 0.9))
    # A fuel drop on the can's face: a cross there read as "forbidden".
    drop = union(circle(m + 2, m + 28, size * 0.13), polygon([(m + 2 - size * 0.12, m + 22), (m + 2, m - 4), (m + 2 + size * 0.12, m + 22)]))
    c.fill(drop, rgba(WHITE, 0.92))
    return c


def hold(size=128):
    c = Canvas(size, size)
    m = size / 2
    c.fill(rbox(m, m + 4, size * 0.40, size * 0.38, 10), rgba(WOOD_DARK), grow=2)
    c.fill(rbox(m, m, size * 0.40, size * 0.38, 10), rgba(WOOD))
    c.fill(rbox(m, m, size * 0.30, size * 0.28, 4), rgba(WOOD_DARK, 0.35))
    c.fill(segment(m - size * 0.28, m - size * 0.26, m + size * 0.28, m + size * 0.26, 9), rgba(WOOD_DARK))
    c.fill(segment(m - size * 0.28, m + size * 0.26, m + size * 0.28, m - size * 0.26, 9), rgba(WOOD_DARK))
    return c


def ship(size=128):
    c = Canvas(size, size)
    m = size / 2
    hull = polygon([(size * 0.06, size * 0.56), (size * 0.94, size * 0.56), (size * 0.80, size * 0.82), (size * 0.20, size * 0.82)])
    c.fill(hull, rgba(NAVY), grow=2)
    c.fill(clip_below(hull, size * 0.70), rgba(RED))
    c.fill(rbox(m - 10, size * 0.45, size * 0.20, size * 0.11, 6), rgba(WHITE))                # cabin
    c.fill(rbox(m + 22, size * 0.36, size * 0.07, size * 0.14, 4), rgba(ACCENT))               # funnel
    for k in range(3):
        c.fill(circle(m - 30 + k * 16, size * 0.45, 4.5), rgba(SEA))
    c.fill(segment(size * 0.10, size * 0.90, size * 0.90, size * 0.90, 5), rgba(SEA, 0.8))
    return c


def lock(size=128):
    c = Canvas(size, size)
    m = size / 2
    c.fill(clip_below(ring(m, size * 0.42, size * 0.20, size * 0.09), -1e9), rgba(GREY_DARK))
    c.fill(rbox(m, size * 0.66, size * 0.32, size * 0.24, 12), rgba(GREY_DARK), grow=2)
    c.fill(rbox(m, size * 0.64, size * 0.32, size * 0.24, 12), rgba(GREY))
    c.fill(union(circle(m, size * 0.60, 8), segment(m, size * 0.60, m, size * 0.74, 7)), rgba(INK, 0.8))
    return c


def bell(size=128):
    c = Canvas(size, size)
    m = size / 2
    body = union(polygon([(m - 34, size * 0.74), (m - 24, size * 0.34), (m + 24, size * 0.34), (m + 34, size * 0.74)]),
                 circle(m, size * 0.36, 24), rbox(m, size * 0.74, 42, 7, 6))
    c.fill(body, rgba(WOOD_DARK), grow=3)
    c.fill(body, rgba(COIN_RIM))
    c.fill(polygon([(m - 26, size * 0.70), (m - 18, size * 0.38), (m - 8, size * 0.36), (m - 14, size * 0.70)]), rgba(COIN_LIGHT, 0.9))
    c.fill(ring(m, size * 0.14, 8, 6), rgba(WOOD_DARK))                                       # the hanging loop
    c.fill(circle(m, size * 0.86, 9), rgba(WOOD_DARK))                                        # the clapper
    return c


def flag(size=128):
    c = Canvas(size, size)
    m = size / 2
    c.fill(segment(size * 0.22, size * 0.10, size * 0.22, size * 0.92, 8), rgba(WOOD_DARK))  # the staff
    cloth = polygon([(size * 0.26, size * 0.14), (size * 0.88, size * 0.22), (size * 0.80, size * 0.38), (size * 0.88, size * 0.54),
                     (size * 0.26, size * 0.58)])
    c.fill(cloth, rgba(RED_DARK), grow=2)
    c.fill(cloth, rgba(RED))
    c.fill(circle(size * 0.48, size * 0.36, 11), rgba(WHITE))                                 # the captain's star
    c.fill(circle(size * 0.22, size * 0.09, 7), rgba(COIN))
    return c


def star(size=128):
    c = Canvas(size, size)
    m = size / 2
    pts = []
    for k in range(10):
        r = size * (0.46 if k % 2 == 0 else 0.20)
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((m + r * math.cos(a), m + 4 + r * math.sin(a)))
    shape = polygon(pts)
    c.fill(shape, rgba(COIN_RIM), grow=4)
    c.fill(shape, rgba(COIN))
    c.fill(circle(m - 10, m - 6, 7), rgba(COIN_LIGHT, 0.9))
    return c


def segments(name, color, alpha, w=496, h=24, count=10, gap=8):
    """Ten cells in a row, the gap after each one: a fill cut at k/10 of the width shows k whole cells."""
    c = Canvas(w, h)
    cell = w / count
    for k in range(count):
        x0 = k * cell
        c.fill(rbox(x0 + (cell - gap) / 2, h / 2, (cell - gap) / 2, h / 2 - 1, h / 2 - 2), rgba(color, alpha),
               box=(x0 - 1, 0, x0 + cell, h))
    c.save(name)


# ---- the logo: rounded block letters, strokes of signed distance ---------------------------------
def stroke_letter(ch, x, y, s, w):
    """The shape of one capital at (x, y) (top left), `s` high and `w` wide, as a list of SDFs."""
    def seg(ax, ay, bx, by):
        return segment(x + ax * w, y + ay * s, x + bx * w, y + by * s, s * 0.22)

    def half_ring(cx, cy, r, right=True, lower=False):
        base = ring(x + cx * w, y + cy * s, r * s, s * 0.22)
        if lower:
            return lambda px, py: max(base(px, py), (y + cy * s) - py)
        return lambda px, py: max(base(px, py), ((x + cx * w) - px) if right else (px - (x + cx * w)))
    bowl = 0.25 - 0.11 / 2 + 0.055
    if ch == "H":
        return [seg(0, 0, 0, 1), seg(1, 0, 1, 1), seg(0, 0.5, 1, 0.5)]
    if ch == "A":
        return [seg(0, 1, 0.5, 0), seg(0.5, 0, 1, 1), seg(0.22, 0.62, 0.78, 0.62)]
    if ch == "R":
        return [seg(0, 0, 0, 1), seg(0, 0, 0.55, 0), seg(0, 0.5, 0.55, 0.5), half_ring(0.55, 0.25, 0.25), seg(0.45, 0.5, 1, 1)]
    if ch == "B":
        return [seg(0, 0, 0, 1), seg(0, 0, 0.58, 0), seg(0, 0.5, 0.58, 0.5), seg(0, 1, 0.58, 1),
                half_ring(0.58, 0.25, 0.25), half_ring(0.58, 0.75, 0.25)]
    if ch == "O":
        ox, oy, hw, hh = x + 0.5 * w, y + 0.5 * s, 0.5 * w, 0.5 * s
        box = rbox(ox, oy, hw, hh, min(hw, hh))
        return [lambda px, py: abs(box(px, py)) - s * 0.11]
    if ch == "U":
        return [seg(0, 0, 0, 0.55), seg(1, 0, 1, 0.55), half_ring(0.5, 0.55, 0.5 * w / s, lower=True)]
    if ch == "N":
        return [seg(0, 1, 0, 0), seg(0, 0, 1, 1), seg(1, 1, 1, 0)]
    raise ValueError(ch)


def word(c, text, x, y, s, w, step, fill, edge, shadow):
    shapes = []
    for k, ch in enumerate(text):
        shapes.extend(stroke_letter(ch, x + k * step, y, s, w))
    whole = union(*shapes)
    box = (x - s * 0.4, y - s * 0.4, x + (len(text) - 1) * step + w + s * 0.4, y + s * 1.5)
    c.fill(lambda px, py: whole(px - s * 0.05, py - s * 0.10), rgba(shadow, 0.55), grow=s * 0.14, box=box)  # drop shadow
    c.fill(whole, rgba(edge), grow=s * 0.13, box=box)                                                  # outline
    c.fill(whole, rgba(fill), box=box)


def logo(w=720, h=450):
    """The title: HARBOR in white over RUN in coin yellow, both outlined in the HUD's deep blue, on a
    wave with the little ship riding it."""
    c = Canvas(w, h)
    m = w / 2
    # the wave under the words: a swell of sea with a foam crest
    sea = lambda x, y: (h * 0.72 + 14 * math.sin(x / w * math.pi * 3)) - y  # below the swell's line
    swell = lambda x, y: max(sea(x, y), rbox(m, h * 0.80, w * 0.46, h * 0.17, 28)(x, y))
    c.fill(swell, rgba(DEEP), grow=6, box=(0, h * 0.5, w, h))
    c.fill(swell, rgba(SEA), box=(0, h * 0.5, w, h))
    c.fill(lambda x, y: max(abs(sea(x, y)) - 5, abs(x - m) - w * 0.44), rgba(WHITE, 0.9), box=(0, h * 0.5, w, h))
    s1, w1 = 108, 70
    step1 = 104
    word(c, "HARBOR", m - (5 * step1 + w1) / 2, 34, s1, w1, step1, WHITE, DEEP, INK)
    s2, w2 = 150, 104
    step2 = 146
    word(c, "RUN", m - (2 * step2 + w2) / 2, 190, s2, w2, step2, COIN, ACCENT_DARK, INK)
    return c


def button(name, face, edge, size=96, radius=30):
    c = Canvas(size, size)
    m = size / 2
    c.fill(rbox(m, m + 3, m - 2, m - 5, radius), rgba(edge))        # darker bottom edge
    c.fill(rbox(m, m - 1, m - 2, m - 5, radius), rgba(face))
    c.fill(rbox(m, m * 0.55, m - 14, m * 0.28, radius * 0.6), rgba(WHITE, 0.16))  # soft top light
    c.save(name)


def panel(name, color, alpha, size=96, radius=32):
    c = Canvas(size, size)
    m = size / 2
    c.fill(rbox(m, m + 2, m - 2, m - 3, radius), rgba(INK, 0.18))
    c.fill(rbox(m, m, m - 2, m - 3, radius), rgba(color, alpha))
    c.save(name)


def bar(name, color, w=64, h=32):
    c = Canvas(w, h)
    c.fill(rbox(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), rgba(color))
    c.save(name)


def dot(name, face, edge, size=64):
    c = Canvas(size, size)
    m = size / 2
    c.fill(circle(m, m + 2, m - 3), rgba(edge))
    c.fill(circle(m, m, m - 3), rgba(face))
    c.save(name)


def now_dot(size=76):
    """The level to play: a white circle in a thick orange ring, larger than the others."""
    c = Canvas(size, size)
    m = size / 2
    c.fill(circle(m, m + 2, m - 3), rgba(ACCENT_DARK))
    c.fill(circle(m, m, m - 3), rgba(ACCENT))
    c.fill(circle(m, m, m - 11), rgba(WHITE))
    c.save("DotNow.png")


def arrow(size=96):
    c = Canvas(size, size)
    m = size / 2
    tri = polygon([(size * 0.18, size * 0.16), (size * 0.88, m), (size * 0.18, size * 0.84), (size * 0.34, m)])
    c.fill(tri, rgba(WHITE), grow=5)
    c.fill(tri, rgba(ACCENT))
    c.save("Arrow.png")


def emoji(name, happy, variant):
    size = 128
    c = Canvas(size, size)
    m = size / 2
    c.fill(circle(m, m + 2, m - 4), rgba(COIN_RIM))
    c.fill(circle(m, m, m - 4), rgba(COIN))
    eye_y = size * 0.40
    if happy and variant == 1:   # closed, smiling eyes
        for ex in (m - 20, m + 20):
            c.fill(cut(ring(ex, eye_y + 4, 9, 5), rbox(ex, eye_y + 12, 14, 8, 0)), rgba(INK))
    else:
        for ex in (m - 20, m + 20):
            c.fill(circle(ex, eye_y, 7), rgba(INK))
    mouth_y = size * 0.62
    if happy:
        smile = cut(ring(m, mouth_y - 14, 26, 7), rbox(m, mouth_y - 30, 40, 24, 0))
        c.fill(smile, rgba(INK))
    elif variant == 0:           # frown
        frown = cut(ring(m, mouth_y + 20, 22, 7), rbox(m, mouth_y + 36, 40, 24, 0))
        c.fill(frown, rgba(INK))
    else:                        # flat mouth and a tear
        c.fill(segment(m - 18, mouth_y + 6, m + 18, mouth_y + 6, 7), rgba(INK))
        c.fill(union(circle(m + 22, size * 0.56, 7), polygon([(m + 15, size * 0.55), (m + 22, size * 0.44), (m + 29, size * 0.55)])),
               rgba(SEA))
    c.save(name)


def speaker(name, on, size=96):
    c = Canvas(size, size)
    m = size / 2
    c.fill(circle(m, m + 2, m - 3), rgba(DEEP, 0.85))
    body = union(rbox(m - 18, m, 8, 10, 2), polygon([(m - 14, m - 10), (m + 2, m - 24), (m + 2, m + 24), (m - 14, m + 10)]))
    c.fill(body, rgba(WHITE))
    if on:
        for r in (12, 22):
            c.fill(cut(ring(m + 2, m, r, 5), rbox(m - 20, m, 22, 40, 0)), rgba(WHITE))
    else:
        c.fill(segment(m + 10, m - 10, m + 28, m + 10, 6), rgba(WHITE))
        c.fill(segment(m + 28, m - 10, m + 10, m + 10, 6), rgba(WHITE))
    c.save(name)


def flare(w=64, h=128):
    c = Canvas(w, h)
    c.fill(polygon([(w * 0.35, 0), (w, 0), (w * 0.65, h), (0, h)]), rgba(WHITE, 0.45))
    c.save("Flare.png")


def hit_edge(size=64):
    """The red glow round the screen's edges when the ship is hit: opaque at the border, fading to
    nothing half way in; drawn sliced with a border of half its size, so the middle stays clear."""
    c = Canvas(size, size)
    r, g, b, _ = rgba(RED)
    half = size / 2
    for j in range(size):
        for i in range(size):
            d = min(i + 0.5, j + 0.5, size - i - 0.5, size - j - 0.5) / half
            c.px[j * size + i] = [r, g, b, max(0.0, 1.0 - d) ** 2]
    c.save("HitEdge.png")


def main():
    os.makedirs(OUT, exist_ok=True)
    coin().save("Coin.png")
    fuel().save("Fuel.png")
    hold().save("Hold.png")
    ship().save("Ship.png")
    lock().save("Lock.png")
    button("ButtonOrange.png", ACCENT, ACCENT_DARK)
    button("ButtonGreen.png", GREEN, GREEN_DARK)
    button("ButtonGrey.png", GREY, GREY_DARK)
    panel("PanelLight.png", WHITE, 0.92)
    panel("PanelSolid.png", WHITE, 1.0)  # the shipyard's sheet: nothing of the world shows through it
    panel("PanelDeep.png", DEEP, 0.92)
    bar("BarBack.png", INK)
    bar("BarFill.png", COIN)
    dot("DotOn.png", COIN, COIN_RIM)
    dot("DotOff.png", WHITE, GREY)
    now_dot()
    bell().save("Bell.png")
    flag().save("Flag.png")
    star().save("Star.png")
    segments("SegmentsBack.png", INK, 0.22)
    segments("SegmentsFill.png", GREEN, 1.0)
    logo().save("Logo.png")
    arrow()
    emoji("EmojiHappy0.png", True, 0)
    emoji("EmojiHappy1.png", True, 1)
    emoji("EmojiSad0.png", False, 0)
    emoji("EmojiSad1.png", False, 1)
    flare()
    speaker("SoundOn.png", True)
    speaker("SoundOff.png", False)
    hit_edge()


if __name__ == "__main__":
    sys.exit(main())
