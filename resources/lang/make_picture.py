#!/usr/bin/env python3
"""Draws the picture of the information window, "Torvale.dib": a Windows bitmap file (24 bits a
pixel, bottom-up rows) of 496 x 312 pixels with the product name and a visual-field chart.

    make_picture.py OUTPUT

The drawing is plain arithmetic and a small built-in letter set, so the file comes out the same
on every machine. The about box writes its version line in black with its left end at
(220, 115), and the information window its texts at the lower right, so the picture is light
and quiet right of x = 216 below the name.
"""
import math
import struct
import sys

WIDTH, HEIGHT = 496, 312
PANEL = 216  # width of the chart panel

# 5 x 7 capitals, one string a row, '#' set.
LETTERS = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
}


def blend(under, over, alpha):
    return tuple(round(u + (o - u) * alpha) for u, o in zip(under, over))


def draw():
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    # A light background, and a dark blue panel on the left for the chart.
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        light = blend((246, 248, 252), (214, 224, 240), t)
        dark = blend((18, 36, 84), (40, 78, 136), t)
        pixels[y] = [dark] * PANEL + [light] * (WIDTH - PANEL)

    # The chart: a round field with rings every 30 degrees, axes, and test points whose
    # brightness falls off towards the edge, with the blind spot to the right of fixation.
    cx, cy, radius = 108, 156, 96
    for y in range(cy - radius - 2, cy + radius + 3):
        for x in range(cx - radius - 2, cx + radius + 3):
            d = math.hypot(x - cx, y - cy)
            if d <= radius:
                pixels[y][x] = blend(pixels[y][x], (8, 16, 40), 0.55)
            for ring in (32, 64, 96):
                if abs(d - ring) < 1.0:
                    pixels[y][x] = blend(pixels[y][x], (150, 180, 220), 1.0 - abs(d - ring))
            if d <= radius and (abs(x - cx) < 0.6 or abs(y - cy) < 0.6):
                pixels[y][x] = blend(pixels[y][x], (150, 180, 220), 0.8)
    step = 12
    for gy in range(-8, 8):
        for gx in range(-8, 8):
            px, py = cx + gx * step + step // 2, cy + gy * step + step // 2
            d = math.hypot(px - cx, py - cy)
            if d > radius - 5:
                continue
            level = 1.0 - 0.6 * d / radius
            if math.hypot(px - (cx + 36), py - (cy + 6)) < 8:
                level = 0.12  # blind spot
            colour = tuple(round(c * level) for c in (255, 250, 225))
            for y in range(py - 3, py + 4):
                for x in range(px - 3, px + 4):
                    r = math.hypot(x - px, y - py)
                    if r < 3.0:
                        pixels[y][x] = blend(pixels[y][x], colour, min(1.0, 3.0 - r))

    def text(word, left, top, scale, colour):
        for i, letter in enumerate(word):
            for row, bits in enumerate(LETTERS[letter]):
                for column, bit in enumerate(bits):
                    if bit != "#":
                        continue
                    x0 = left + i * 6 * scale + column * scale
                    y0 = top + row * scale
                    for y in range(y0, y0 + scale):
                        for x in range(x0, x0 + scale):
                            pixels[y][x] = colour

    text("TORVALE", 240, 28, 5, (24, 48, 104))
    for x in range(240, 446):
        pixels[70][x] = (120, 150, 200)
    text("VELMORIN", 242, 78, 2, (70, 100, 160))
    return pixels


def write_bmp(path, pixels):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    image = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        image += row
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + image)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    write_bmp(sys.argv[1], draw())
