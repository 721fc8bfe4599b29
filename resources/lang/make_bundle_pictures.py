#!/usr/bin/env python3
"""Draws the pictures both language bundles carry:

- "icons/294.png": the image of the report button of the message dialogs, 16 x 16 pixels
  (RGBA): a sheet of paper with a folded corner, lines of text and a red seal;
- "bitmaps/234.bmp": the grey pattern that greyed pictures are ANDed with, 8 x 8 pixels
  (24 bits a pixel, bottom-up rows), a checker of white and middle grey.

    make_bundle_pictures.py OUTPUT_FOLDER

The drawing is plain arithmetic, so the files come out the same on every machine.
"""
import os
import struct
import sys
import zlib

CLEAR = (0, 0, 0, 0)
EDGE = (64, 64, 64, 255)
PAPER = (255, 255, 255, 255)
FOLD = (200, 200, 200, 255)
LINE = (110, 130, 170, 255)
SEAL = (200, 40, 40, 255)


def report_icon():
    """16 rows of 16 RGBA pixels, top row first."""
    size = 16
    rows = [[CLEAR] * size for _ in range(size)]
    left, right, top, bottom, corner = 2, 13, 0, 15, 4
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            # The folded corner cuts the top right of the sheet.
            if x > right - corner + (y - top):
                continue
            edge = x in (left, right) or y in (top, bottom) or x == right - corner + (y - top)
            rows[y][x] = EDGE if edge else PAPER
    # The fold itself.
    for y in range(top + 1, top + corner + 1):
        for x in range(right - corner + 1, right - corner + (y - top) + 1):
            rows[y][x] = FOLD
        rows[y][right - corner + (y - top)] = EDGE
    for x in range(right - corner, right + 1):
        rows[top + corner][x] = EDGE
    # Lines of text.
    for y, (a, b) in zip((4, 6, 8, 10), ((4, 8), (4, 11), (4, 11), (4, 9))):
        for x in range(a, b + 1):
            rows[y][x] = LINE
    # The seal at the lower right.
    for y in range(11, 15):
        for x in range(9, 13):
            if (x - 10.5) ** 2 + (y - 12.5) ** 2 <= 2.6:
                rows[y][x] = SEAL
    return rows


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def grey_pattern():
    """8 rows of 8 RGB pixels, top row first: white where x + y is even, else middle grey."""
    return [[(255, 255, 255) if (x + y) % 2 == 0 else (128, 128, 128) for x in range(8)] for y in range(8)]


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    write(os.path.join(folder, "icons", "294.png"), png(report_icon()))
    write(os.path.join(folder, "bitmaps", "234.bmp"), bmp(grey_pattern()))


if __name__ == "__main__":
    main()
