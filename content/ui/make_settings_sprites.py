#!/usr/bin/env python3
"""Draws the settings panel's pictures into settings.png beside this file (plain zlib PNG,
no libraries): a white disc (tinted green or grey by the toggles), a gear for the settings
button and a slash (tinted red over a toggle that is off), 128 px each, side by side.
Run it again after changing a shape; the sprites' rectangles are in settings_*.json."""
import math, os, struct, sys, zlib

N = 128

def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)

def coverage(inside, x, y, samples=4):
    """Fraction of the pixel's sub-samples inside the shape (smooth edges)."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)

def disc(px, py):
    return math.hypot(px - N / 2, py - N / 2) <= N / 2 - 3

def gear(px, py):
    dx, dy = px - N / 2, py - N / 2
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    teeth = 8
    # Each tooth covers a little under half of its eighth of the turn.
    tooth = (math.cos(a * teeth) > 0.15)
    outer = 58 if tooth else 46
    return 20 <= r <= outer

def slash(px, py):
    # A bar from the top-right to the bottom-left corner, rounded ends, 14 px thick.
    ax, ay, bx, by = N - 18, 18, 18, N - 18
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy)) <= 7

shapes = [disc, gear, slash]

def pixel(x, y):
    shape = shapes[x // N]
    a = coverage(shape, x % N, y)
    return (255, 255, 255, int(round(a * 255)))

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
png(os.path.join(out, "settings.png"), N * len(shapes), N, pixel)
