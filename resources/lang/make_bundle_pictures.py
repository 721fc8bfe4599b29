#!/usr/bin/env python3
"""Draws the pictures both language bundles carry:

- "icons/128.png": the program's icon, carried by every window, 32 x 32 pixels (RGBA): a
  visual field, a disc of grey shades brighter towards its centre, with the blind spot and a
  dark-cyan rim;
- "icons/294.png": the image of the report button of the message dialogs, 16 x 16 pixels
  (RGBA): a sheet of paper with a folded corner, lines of text and a red seal;
- "bitmaps/234.bmp": the grey pattern that greyed pictures are ANDed with, 8 x 8 pixels
  (24 bits a pixel, bottom-up rows), a checker of white and middle grey;
- "icons/107.png": the icon of the child windows, 32 x 32 pixels (RGBA): a sheet with a
  visual-field grey scale (a disc of four shades) and the blind spot;
- "icons/130.png": the icon of a database's test-list window, 32 x 32 pixels (RGBA): a sheet
  with the lines of a list;
- "icons/32000.png": the same sheet for a write-protected database, crossed by a red bar;
- "bitmaps/128.bmp": the tool bar, one 16 x 15 picture a button side by side (24 bits a
  pixel), in the order of TOOLBAR_BUTTONS; light grey (192, 192, 192) is the see-through
  background;
- "bitmaps/228.bmp", "bitmaps/200.bmp" and "bitmaps/227.bmp": the tool bars of the single-exam,
  the right/left and the series display, drawn the same way, in the order of SINGLE_BUTTONS,
  RIGHT_LEFT_BUTTONS and SERIES_BUTTONS; "bitmaps/205.bmp" the trend's, TREND_BUTTONS;
- "icons/247.png", "icons/248.png", "icons/250.png", "icons/252.png", "icons/253.png": the
  pictures of the buttons that tilt (up, down), turn (left, right) and reset the 3-D view,
  10 x 10 pixels (RGBA).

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


def program_icon():
    """32 rows of 32 RGBA pixels: a visual field in grey shades with its rim."""
    size = 32
    rows = [[CLEAR] * size for _ in range(size)]
    cx, cy, radius = 15.5, 15.5, 15.0
    for y in range(size):
        for x in range(size):
            dx, dy = x - cx, y - cy
            d = (dx * dx + dy * dy) ** 0.5
            if d > radius:
                continue
            if d > radius - 2:
                rows[y][x] = (0, 128, 128, 255)
                continue
            level = 235 - int(150 * d / radius)
            rows[y][x] = (level, level, level, 255)
    for y in range(15, 19):  # the blind spot of a right eye
        for x in range(22, 25):
            rows[y][x] = (20, 20, 20, 255)
    return rows


def child_icon():
    """32 rows of 32 RGBA pixels: a sheet with a grey-scale visual field."""
    size = 32
    rows = [[CLEAR] * size for _ in range(size)]
    for y in range(1, 31):
        for x in range(3, 29):
            rows[y][x] = EDGE if x in (3, 28) or y in (1, 30) else PAPER
    shades = ((40, 40, 40), (90, 90, 90), (150, 150, 150), (210, 210, 210))
    cx, cy, radius = 15.5, 15.5, 10.5
    for y in range(32):
        for x in range(32):
            dx, dy = x - cx, y - cy
            d2 = dx * dx + dy * dy
            if d2 > radius * radius:
                continue
            # Darker towards the edge and in the lower nasal quadrant.
            ring = min(3, int((d2 ** 0.5) / radius * 4))
            shade = shades[3 - ring] if not (dx < 0 and dy > 0) else shades[max(0, 2 - ring)]
            rows[y][x] = shade + (255,)
    for y in range(14, 18):  # the blind spot
        for x in range(20, 23):
            rows[y][x] = (0, 0, 0, 255)
    for i in range(32):  # the axes
        if rows[15][i] != CLEAR and 5 <= i <= 26:
            rows[15][i] = LINE
        if rows[i][15] != CLEAR and 5 <= i <= 26:
            rows[i][15] = LINE
    return rows


def list_icon(protected):
    """32 rows of 32 RGBA pixels: a sheet with list lines; crossed in red when write-protected."""
    size = 32
    rows = [[CLEAR] * size for _ in range(size)]
    for y in range(1, 31):
        for x in range(3, 29):
            rows[y][x] = EDGE if x in (3, 28) or y in (1, 30) else PAPER
    for y in range(6, 27, 4):  # the lines of the list, the first as the header
        for x in range(7, 25):
            rows[y][x] = EDGE if y == 6 else LINE
            rows[y + 1][x] = EDGE if y == 6 else LINE
    if protected:
        for i in range(4, 28):
            for w in range(-1, 2):
                if 0 <= i + w < size:
                    rows[i + w][i] = SEAL
    return rows


# The tool bar's buttons, by command id, in the order of their pictures.
TOOLBAR_BUTTONS = (57600, 57601, 57604, 57607, 57616, 57635, 57634, 57637, 32829, 40011, 40020, 40022,
                   32833, 32834, 32835, 32836, 32837, 40111, 40112, 40113, 40114, 40115, 40116, 40117,
                   40120, 40122, 40123, 4241)
BUTTON_W, BUTTON_H = 16, 15
BACK = (192, 192, 192)
INK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 160)
RED = (190, 0, 0)
GREEN = (0, 130, 0)
YELLOW = (230, 200, 0)
DARK = (96, 96, 96)
DIGITS = {  # 3 x 5
    1: ("010", "110", "010", "010", "111"), 2: ("111", "001", "111", "100", "111"),
    3: ("111", "001", "011", "001", "111"), 4: ("101", "101", "111", "001", "001"),
    5: ("111", "100", "111", "001", "111"), 6: ("111", "100", "111", "101", "111"),
}


class Button:
    def __init__(self):
        self.px = [[BACK] * BUTTON_W for _ in range(BUTTON_H)]

    def dot(self, x, y, c):
        if 0 <= x < BUTTON_W and 0 <= y < BUTTON_H:
            self.px[y][x] = c

    def box(self, x0, y0, x1, y1, edge, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, edge)
                elif fill is not None:
                    self.dot(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def disc(self, cx, cy, r, c, ring=False):
        for y in range(BUTTON_H):
            for x in range(BUTTON_W):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if d2 <= r * r and (not ring or d2 >= (r - 1.2) ** 2):
                    self.dot(x, y, c)

    def digit(self, n, x0, y0, c):
        for y, row in enumerate(DIGITS[n]):
            for x, bit in enumerate(row):
                if bit == "1":
                    self.dot(x0 + x, y0 + y, c)

    def page(self, x0=3, y0=1, x1=11, y1=13):
        self.box(x0, y0, x1, y1, INK, WHITE)


def draw_button(command):
    b = Button()
    if command == 57600:  # new: a blank sheet with a star
        b.page()
        b.line(10, 0, 14, 4, YELLOW)
        b.line(14, 0, 10, 4, YELLOW)
    elif command == 57601:  # open: a folder
        b.box(1, 4, 13, 12, INK, YELLOW)
        b.box(1, 2, 6, 4, INK, YELLOW)
    elif command == 57604:  # save as: a disk
        b.box(2, 1, 13, 13, INK, BLUE)
        b.box(4, 1, 11, 5, INK, WHITE)
        b.box(5, 9, 10, 13, INK, DARK)
    elif command == 57607:  # print: a printer
        b.box(4, 1, 11, 5, INK, WHITE)
        b.box(1, 5, 14, 10, INK, DARK)
        b.box(4, 10, 11, 13, INK, WHITE)
    elif command == 57616:  # the last file: a sheet with the digit 1
        b.page()
        b.digit(1, 6, 5, BLUE)
    elif command == 57635:  # cut: scissors
        b.line(4, 1, 10, 9, INK)
        b.line(11, 1, 5, 9, INK)
        b.disc(4, 11, 2.3, INK, ring=True)
        b.disc(11, 11, 2.3, INK, ring=True)
    elif command == 57634:  # copy: two sheets
        b.page(1, 1, 8, 10)
        b.page(6, 4, 13, 13)
    elif command == 57637:  # paste: a clipboard with a sheet
        b.box(2, 2, 11, 13, INK, (170, 120, 60))
        b.box(5, 1, 8, 3, INK, DARK)
        b.page(7, 6, 14, 14)
    elif command == 32829:  # patient: a head and shoulders
        b.disc(7.5, 4, 3, (230, 180, 140))
        b.box(2, 9, 13, 14, INK, BLUE)
    elif command == 40011:  # view: an eye
        for x in range(1, 15):
            h = 4 - abs(x - 7.5) * 4 / 7
            b.dot(x, round(7 - h), INK)
            b.dot(x, round(7 + h), INK)
        b.disc(7.5, 7, 2.2, BLUE)
    elif command == 40020:  # copy in link mode: two chain links
        b.box(1, 5, 8, 9, INK)
        b.box(6, 5, 14, 9, INK)
    elif command == 40022:  # CSV export: a table
        b.box(1, 2, 14, 12, INK, WHITE)
        for y in (5, 8):
            b.line(1, y, 14, y, INK)
        for x in (5, 10):
            b.line(x, 2, x, 12, INK)
    elif command == 32833:  # series: bars
        for i, h in enumerate((6, 9, 4, 11)):
            b.box(1 + i * 4, 13 - h, 3 + i * 4, 13, INK, BLUE)
    elif command == 32834:  # switch the display: two arrows
        b.line(1, 4, 14, 4, INK)
        b.line(11, 1, 14, 4, INK)
        b.line(1, 10, 14, 10, INK)
        b.line(1, 10, 4, 13, INK)
    elif command == 32835:  # single exam: one field
        b.disc(7.5, 7, 6, DARK)
        b.disc(7.5, 7, 3, WHITE)
    elif command == 32836:  # right and left eye: two fields
        b.disc(3.5, 7, 3.5, DARK)
        b.disc(11.5, 7, 3.5, DARK)
    elif command == 32837:  # trend: a falling line over an axis
        b.line(1, 1, 1, 13, INK)
        b.line(1, 13, 14, 13, INK)
        b.line(2, 3, 7, 6, RED)
        b.line(7, 6, 14, 11, RED)
    elif 40111 <= command <= 40116:  # a perimeter on port n
        b.disc(7.5, 9, 6, DARK, ring=True)
        b.line(1, 14, 14, 14, INK)
        b.digit(command - 40110, 6, 6, BLUE)
    elif command == 40117:  # the agent: a perimeter with a clock hand
        b.disc(7.5, 7, 6, GREEN, ring=True)
        b.line(7, 7, 7, 3, INK)
        b.line(7, 7, 10, 7, INK)
    elif command == 40120:  # the practice link: a plug
        b.box(3, 5, 10, 11, INK, DARK)
        b.line(11, 6, 14, 6, INK)
        b.line(11, 10, 14, 10, INK)
        b.line(1, 8, 3, 8, INK)
    elif command == 40122:  # start the perimeter: a triangle
        for y in range(2, 13):
            w = 6 - abs(y - 7.5)
            b.line(4, y, round(4 + w * 1.6), y, GREEN)
    elif command == 40123:  # the import: an arrow into a tray
        b.line(7, 1, 7, 9, BLUE)
        b.line(4, 6, 7, 9, BLUE)
        b.line(10, 6, 7, 9, BLUE)
        b.box(1, 10, 14, 13, INK, WHITE)
    elif command == 4241:  # viewing mode: a padlock
        b.box(3, 7, 12, 13, INK, YELLOW)
        b.box(5, 2, 10, 7, INK)
    return b.px


# The display tool bars' buttons, by command id, in the order of their pictures (the
# separators take no picture).
SINGLE_BUTTONS = (50000, 50001, 50005, 50020, 50007, 50028, 50031, 50183, 50188, 50189, 50181, 50186, 50187,
                  50180, 4410, 32836, 32837, 57670, 40001)
RIGHT_LEFT_BUTTONS = (50000, 50001, 50005, 50020, 50007, 50006, 50018, 50024, 50025, 50026, 50183, 50188, 50189,
                      50181, 50186, 50187, 50180, 4410, 57670, 40001)
SERIES_BUTTONS = (50008, 50001, 50000, 50006, 50005, 50020, 50018, 50011, 50010, 50183, 50188, 50189, 50181,
                  50186, 50187, 50180, 4410, 32835, 32836, 32837, 57670, 40001)
TREND_BUTTONS = (50014, 50013, 50029, 50021, 50009, 50002, 50015, 50016, 50017, 50023, 50027, 50183, 50189,
                 50181, 50186, 50187, 50180, 50184, 50185, 4410, 57670, 40001)
LIGHT_GREEN = (120, 210, 120)
DEEP_GREEN = (0, 110, 40)
QUESTION = ("111", "001", "011", "000", "010")


def field(b, shades):
    """A visual field of rings in the given shades (outermost first) with its blind spot."""
    for ring, shade in enumerate(shades):
        b.disc(7.5, 7, 6.5 - ring * 6.5 / len(shades), shade)
    b.dot(11, 7, INK)


def magnifier(b, sign):
    b.disc(6, 6, 4.6, INK, ring=True)
    b.disc(6, 6, 3.4, WHITE)
    for i in range(4):
        b.dot(9 + i, 9 + i, INK)
        b.dot(10 + i, 9 + i, INK)
    if sign:
        b.line(4, 6, 8, 6, INK)
    if sign == "+":
        b.line(6, 4, 6, 8, INK)


def draw_display_button(command):
    b = Button()
    if command == 50000:  # absolute values over the grey scale: digits on a light field
        field(b, ((150, 150, 150), (210, 210, 210)))
        b.digit(2, 3, 2, INK)
        b.digit(6, 9, 2, INK)
        b.digit(3, 6, 8, INK)
    elif command == 50001:  # deviations over the grey scale: minus signs and digits
        field(b, ((150, 150, 150), (210, 210, 210)))
        b.line(2, 4, 4, 4, INK)
        b.digit(4, 5, 2, INK)
        b.line(6, 10, 8, 10, INK)
        b.digit(1, 9, 8, INK)
    elif command == 50005:  # the grey scale with the cumulative curve
        field(b, ((40, 40, 40), (90, 90, 90), (150, 150, 150), (210, 210, 210)))
        b.line(0, 14, 15, 14, INK)
    elif command == 50006:  # absolute values alone
        b.box(1, 1, 14, 13, INK, WHITE)
        for n, (x, y) in zip((1, 2, 3, 4), ((3, 2), (9, 2), (3, 8), (9, 8))):
            b.digit(n, x, y, INK)
    elif command == 50018:  # probability maps: four symbols of rising probability
        for i, (x, y) in enumerate(((1, 1), (8, 1), (1, 8), (8, 8))):
            b.box(x, y, x + 5, y + 5, INK, (WHITE, (150, 150, 150), DARK, INK)[i])
    elif command == 50008:  # the exam's common data: a card with lines of text under a title
        b.box(1, 1, 14, 13, INK, WHITE)
        b.box(2, 2, 13, 3, BLUE, BLUE)
        for y in (6, 8, 10):
            b.line(3, y, 12 if y != 8 else 9, y, DARK)
    elif command == 50010:  # the indices: bars of three values over an axis
        b.line(1, 13, 14, 13, INK)
        for i, h in enumerate((8, 5, 10)):
            b.box(2 + i * 4, 12 - h, 4 + i * 4, 12, INK, (GREEN, YELLOW, RED)[i])
    elif command == 50011:  # the cumulative curve: a falling curve inside its band
        b.line(1, 1, 1, 13, INK)
        b.line(1, 13, 14, 13, INK)
        for x in range(2, 15):
            y = 2 + (x - 2) * (x - 2) * 9 // 144
            b.dot(x, y - 2, (150, 150, 150))
            b.dot(x, y + 2, (150, 150, 150))
            b.dot(x, y, BLUE)
    elif command == 50020:  # the grey scale with the deviation classes
        field(b, (RED, YELLOW, (120, 200, 120)))
    elif command == 50024:  # congruence: two fields over each other
        b.disc(5.5, 7, 4.8, (150, 150, 150))
        b.disc(9.5, 7, 4.8, DARK, ring=True)
        b.disc(5.5, 7, 4.8, INK, ring=True)
    elif command == 50025:  # mirrored congruence: two fields on either side of the mirror line
        b.disc(3.5, 7, 3.3, DARK)
        b.disc(11.5, 7, 3.3, DARK)
        b.line(7, 0, 7, 14, BLUE)
        b.line(8, 0, 8, 14, BLUE)
    elif command == 50026:  # binocular field: one wide field
        for y in range(BUTTON_H):
            for x in range(BUTTON_W):
                if ((x - 7.5) / 7.3) ** 2 + ((y - 7) / 5.2) ** 2 <= 1:
                    b.dot(x, y, DARK)
        b.disc(4.5, 7, 1.5, WHITE)
        b.disc(10.5, 7, 1.5, WHITE)
    elif command == 50007:  # the grey relief seen from the side: a grid rhombus with a hill
        for i in range(0, 8, 2):
            b.line(1 + i, 10 - i // 2, 8 + i, 13 - i // 2, DARK)
            b.line(1 + i, 10 + i // 2, 8 + i, 7 + i // 2, DARK)
        b.line(4, 9, 7, 3, BLUE)
        b.line(7, 3, 11, 9, BLUE)
    elif command in (50028, 50031):  # six pictures: three columns of two
        for col in range(3):
            for row in range(2):
                x, y = 1 + col * 5, 2 + row * 6
                b.box(x, y, x + 3, y + 4, INK, (150, 150, 150) if command == 50028 else WHITE)
                if command == 50031:
                    b.dot(x + 1, y + 2, INK)
                    b.dot(x + 2, y + 2, INK)
    elif command in (50014, 50013, 50029):  # curves over time: boxes, a falling line, a fan
        b.line(1, 1, 1, 13, INK)
        b.line(1, 13, 14, 13, INK)
        if command == 50014:
            for i, (top, bottom) in enumerate(((3, 8), (4, 9), (6, 11))):
                b.box(3 + i * 4, top, 5 + i * 4, bottom, INK, (150, 150, 150))
        elif command == 50013:
            b.line(2, 3, 14, 10, BLUE)
        else:
            for k, c in enumerate((GREEN, YELLOW, RED)):
                b.line(2, 3 + 3 * k, 14, 4 + 4 * k, c)
    elif command == 50021:  # the index trend: a falling line of points
        b.line(1, 13, 14, 13, INK)
        for i in range(5):
            b.box(2 + i * 3, 2 + i * 2, 3 + i * 3, 3 + i * 2, RED, RED)
    elif command == 50009:  # the commentary: a page of lines
        b.box(2, 1, 13, 13, INK, WHITE)
        for y in (3, 5, 7, 9, 11):
            b.line(4, y, 11 if y != 11 else 8, y, DARK)
    elif command in (50002, 50023):  # point-wise values or changes: signs on a field
        field(b, ((150, 150, 150), (210, 210, 210)))
        b.line(2, 4, 5, 4, INK if command == 50002 else RED)
        b.line(9, 10, 12, 10, INK if command == 50002 else RED)
        if command == 50023:
            b.line(10, 8, 10, 12, RED)
    elif command in (50015, 50016, 50017, 50027):  # trend maps: a field with falling regions
        field(b, ((40, 40, 40), (150, 150, 150), (210, 210, 210)) if command != 50017 else (RED, YELLOW, GREEN))
        if command == 50016:
            b.line(2, 12, 5, 12, INK)
            b.line(3, 11, 3, 13, INK)
        if command == 50027:
            b.line(1, 1, 14, 1, BLUE)
    elif command in (50184, 50185):  # exclude the questionable exams, or take all in again
        for i in range(3):
            b.box(1 + i * 5, 4, 4 + i * 5, 9, INK, WHITE)
        if command == 50184:
            b.line(6, 4, 9, 9, RED)
            b.line(9, 4, 6, 9, RED)
        else:
            b.line(1, 12, 14, 12, GREEN)
    elif command == 50183:  # quality index: a bar with a tick
        b.box(1, 9, 14, 13, INK, WHITE)
        b.box(2, 10, 9, 12, GREEN, GREEN)
        b.line(3, 4, 5, 6, GREEN)
        b.line(5, 6, 10, 1, GREEN)
    elif command == 50188:  # small deviations as signs: a plus and a minus
        b.line(1, 5, 7, 5, INK)
        b.line(4, 2, 4, 8, INK)
        b.line(8, 10, 14, 10, INK)
    elif command == 50189:  # two shades of green
        b.box(1, 2, 7, 12, INK, LIGHT_GREEN)
        b.box(8, 2, 14, 12, INK, DEEP_GREEN)
    elif command in (50181, 50186, 50187):  # the scale: a magnifier, with plus or minus
        magnifier(b, {50181: "", 50186: "+", 50187: "-"}[command])
    elif command == 50180:  # print
        return draw_button(57607)
    elif command == 4410:  # the start choice: a flag on a pole
        b.line(3, 1, 3, 14, INK)
        b.box(4, 1, 12, 7, INK, RED)
        b.line(1, 14, 6, 14, INK)
    elif command in (32835, 32836, 32837):  # show in the single, right/left or trend display
        return draw_button(command)
    elif command == 57670:  # help: a question mark in a blue disc
        b.disc(7.5, 7, 6.5, BLUE)
        for y, row in enumerate(QUESTION):
            for x, bit in enumerate(row):
                if bit == "1":
                    for dy in (0, 1):
                        for dx in (0, 1):
                            b.dot(5 + 2 * x + dx, 2 + 2 * y + dy, WHITE)
    elif command == 40001:  # context help: an arrow with a question mark
        for y in range(9):
            b.line(1, y + 1, 1 + y // 2 + y // 4, y + 1, INK)
        b.line(3, 8, 5, 12, INK)
        for y, row in enumerate(QUESTION):
            for x, bit in enumerate(row):
                if bit == "1":
                    b.dot(9 + x, 3 + y, BLUE)
                    b.dot(9 + x, 3 + y, BLUE)
        b.box(8, 2, 12, 8, BLUE)
    return b.px


def toolbar(buttons=TOOLBAR_BUTTONS, draw=draw_button):
    """15 rows, every button's 16 columns side by side."""
    pictures = [draw(command) for command in buttons]
    return [sum((picture[y] for picture in pictures), []) for y in range(BUTTON_H)]


def view_button_icon(kind):
    """10 rows of 10 RGBA pixels: an arrow up, down, left or right, or a ring for the reset."""
    size = 10
    rows = [[CLEAR] * size for _ in range(size)]
    ink = (0, 0, 0, 255)
    if kind == "reset":
        for y in range(size):
            for x in range(size):
                d2 = (x - 4.5) ** 2 + (y - 4.5) ** 2
                if 2.2 ** 2 <= d2 <= 4.0 ** 2:
                    rows[y][x] = ink
                elif d2 < 1.1 ** 2:
                    rows[y][x] = ink
        return rows
    # A filled triangle pointing up, then turned to the wanted side.
    for y in range(1, 9):
        half = (y - 1) * 4 // 7
        for x in range(5 - 1 - half, 5 + half + 1):
            rows[y][x] = ink
    if kind == "down":
        rows = rows[::-1]
    elif kind in ("left", "right"):
        turned = [[rows[x][y] for x in range(size)] for y in range(size)]  # up becomes left
        rows = turned if kind == "left" else [row[::-1] for row in turned]
    return rows


# The 3-D view buttons' icons: 247 tilt down (button 231, above), 248 tilt up (button 230),
# 250 turn left (232), 252 turn right (233), 253 reset (234).
VIEW_ICONS = {247: "up", 248: "down", 250: "left", 252: "right", 253: "reset"}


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
    write(os.path.join(folder, "icons", "128.png"), png(program_icon()))
    write(os.path.join(folder, "icons", "294.png"), png(report_icon()))
    write(os.path.join(folder, "bitmaps", "234.bmp"), bmp(grey_pattern()))
    write(os.path.join(folder, "icons", "107.png"), png(child_icon()))
    write(os.path.join(folder, "bitmaps", "128.bmp"), bmp(toolbar()))
    write(os.path.join(folder, "icons", "130.png"), png(list_icon(False)))
    write(os.path.join(folder, "icons", "32000.png"), png(list_icon(True)))
    write(os.path.join(folder, "bitmaps", "228.bmp"), bmp(toolbar(SINGLE_BUTTONS, draw_display_button)))
    write(os.path.join(folder, "bitmaps", "200.bmp"), bmp(toolbar(RIGHT_LEFT_BUTTONS, draw_display_button)))
    write(os.path.join(folder, "bitmaps", "227.bmp"), bmp(toolbar(SERIES_BUTTONS, draw_display_button)))
    write(os.path.join(folder, "bitmaps", "205.bmp"), bmp(toolbar(TREND_BUTTONS, draw_display_button)))
    for icon, kind in VIEW_ICONS.items():
        write(os.path.join(folder, "icons", "%d.png" % icon), png(view_button_icon(kind)))


if __name__ == "__main__":
    main()
