#!/usr/bin/env python3
"""Writes the UI test scene's pictures into content/ui/ (plain zlib PNGs, no libraries)."""
import struct, zlib, os, math, sys

def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) \
        + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../content/ui")
os.makedirs(out, exist_ok=True)

# A rounded white panel for nine-slicing (border 12 px).
def panel(x, y, n=48, r=12):
    cx = min(max(x + 0.5, r), n - r); cy = min(max(y + 0.5, r), n - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    a = max(0.0, min(1.0, r - d + 0.5))
    return (255, 255, 255, int(a * 255))
png(os.path.join(out, "panel.png"), 48, 48, panel)

# Icons: a gold coin (entry 0) and a blue gem (entry 1), 32 px each, side by side.
def icons(x, y):
    lx, cx = x % 32, 16
    d = math.hypot(lx + 0.5 - cx, y + 0.5 - 16)
    if x < 32:
        if d < 14: return (250, 200, 40, 255) if d < 11 else (200, 140, 20, 255)
        return (0, 0, 0, 0)
    if abs(lx + 0.5 - 16) + abs(y + 0.5 - 16) < 14: return (60, 140, 255, 255)
    return (0, 0, 0, 0)
png(os.path.join(out, "icons.png"), 64, 32, icons)
