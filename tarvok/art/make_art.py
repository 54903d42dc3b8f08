#!/usr/bin/env python3
"""Draws Tarvok's About picture (about.bmp) and its icon's drawing
(tarvok-drawing.ico).

Both files are committed beside this script, so the build never runs it.
Run it again after changing a drawing:  python3 make_art.py
It uses only the standard library and always writes the same bytes.

about.bmp: 304 x 206 pixels, 24 bits per pixel, uncompressed. A dark blue
panel with the program's name, a small register display showing
FFFFFFFF + 1 = 0, its flags row, and the first operand's 32 bits as a strip.
tarvok-drawing.ico: one 32 x 32 image in the 16 standard colours: a pocket
calculator with a green display and a red key. It is the drawing only:
../../dist/icons/make_icons.py makes the program's icon (tarvok.ico, at
every size a task bar asks for) and the desktop icons from it.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PICTURE_WIDTH = 304
PICTURE_HEIGHT = 206
ICON_SIZE = 32

# A 5 x 7 pixel font for the characters the picture uses; '#' is ink.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
GLYPH_WIDTH = 5
GLYPH_HEIGHT = 7
GLYPH_ADVANCE = 6  # one blank column between characters

# Colours of the picture, as (red, green, blue).
SKY_TOP = (18, 30, 62)
SKY_BOTTOM = (30, 64, 104)
GRID_LINE = (40, 74, 116)
TITLE_INK = (240, 244, 250)
SUBTITLE_INK = (150, 186, 224)
PANEL_FACE = (8, 20, 16)
PANEL_EDGE = (96, 132, 170)
DIGIT_INK = (92, 232, 128)
LABEL_INK = (180, 210, 190)
FLAG_ON = (92, 232, 128)
FLAG_OFF = (34, 60, 48)
BIT_ONE = (250, 196, 72)
BIT_ZERO = (44, 80, 122)

GRID_STEP = 16
TITLE_SCALE = 3
TEXT_SCALE = 2

PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM = 12, 62, 292, 156
STRIP_TOP = 170
STRIP_CELL = 8
STRIP_GAP = 1


class Canvas:
    """A block of RGB pixels, row 0 at the top."""

    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        self.fill(left, top, right, top + 1, colour)
        self.fill(left, bottom - 1, right, bottom, colour)
        self.fill(left, top, left + 1, bottom, colour)
        self.fill(right - 1, top, right, bottom, colour)

    def text(self, x, y, string, colour, scale):
        for index, character in enumerate(string):
            rows = GLYPHS[character]
            left = x + index * GLYPH_ADVANCE * scale
            for row, line in enumerate(rows):
                for column, mark in enumerate(line):
                    if mark == "#":
                        self.fill(left + column * scale, y + row * scale,
                                  left + (column + 1) * scale, y + (row + 1) * scale, colour)


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw_background(canvas):
    for y in range(canvas.height):
        colour = blend(SKY_TOP, SKY_BOTTOM, y / (canvas.height - 1))
        for x in range(canvas.width):
            on_grid = x % GRID_STEP == 0 or y % GRID_STEP == 0
            canvas.pixels[y][x] = GRID_LINE if on_grid else colour


def draw_register_panel(canvas):
    canvas.fill(PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM, PANEL_FACE)
    canvas.frame(PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM, PANEL_EDGE)
    rows = [("EAX", "FFFFFFFF"), ("EBX", "1"), ("ADD", "0")]
    row_height = (GLYPH_HEIGHT + 3) * TEXT_SCALE
    for index, (label, digits) in enumerate(rows):
        y = PANEL_TOP + 8 + index * row_height
        canvas.text(PANEL_LEFT + 10, y, label, LABEL_INK, TEXT_SCALE)
        # Digits stand right-aligned, as in a display.
        width = len(digits) * GLYPH_ADVANCE * TEXT_SCALE
        canvas.text(PANEL_RIGHT - 12 - width, y, digits, DIGIT_INK, TEXT_SCALE)
    draw_flags_row(canvas, PANEL_TOP + 8 + 3 * row_height + 2)


def draw_flags_row(canvas, y):
    # FFFFFFFF + 1 leaves carry, parity, zero and auxiliary carry set.
    flags = [("C", True), ("P", True), ("Z", True), ("S", False), ("O", False), ("A", True)]
    for index, (name, is_set) in enumerate(flags):
        x = PANEL_LEFT + 10 + index * 44
        canvas.text(x, y, name, LABEL_INK, TEXT_SCALE)
        lamp = x + GLYPH_ADVANCE * TEXT_SCALE + 2
        canvas.fill(lamp, y + 2, lamp + 10, y + 12, FLAG_ON if is_set else FLAG_OFF)


def draw_bit_strip(canvas, value):
    width = 32 * (STRIP_CELL + STRIP_GAP) - STRIP_GAP
    left = (canvas.width - width) // 2
    for position in range(32):
        bit = 31 - position  # the most significant bit on the left
        x = left + position * (STRIP_CELL + STRIP_GAP)
        colour = BIT_ONE if (value >> bit) & 1 else BIT_ZERO
        canvas.fill(x, STRIP_TOP, x + STRIP_CELL, STRIP_TOP + STRIP_CELL * 2, colour)
        # A wider gap after every four bits marks the hexadecimal digits.
        if bit % 4 == 0 and bit != 0:
            canvas.fill(x + STRIP_CELL, STRIP_TOP + STRIP_CELL * 2 + 2, x + STRIP_CELL + STRIP_GAP,
                        STRIP_TOP + STRIP_CELL * 2 + 5, SUBTITLE_INK)


def draw_about_picture():
    canvas = Canvas(PICTURE_WIDTH, PICTURE_HEIGHT, SKY_TOP)
    draw_background(canvas)
    canvas.text(12, 12, "TARVOK 2.1", TITLE_INK, TITLE_SCALE)
    canvas.text(12, 42, "REGISTER CALCULATOR", SUBTITLE_INK, TEXT_SCALE)
    draw_register_panel(canvas)
    draw_bit_strip(canvas, 0xFFFFFFFF)
    return canvas


def bmp_bytes(canvas):
    row_size = (canvas.width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(canvas.height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for red, green, blue in canvas.pixels[y]:
            row += bytes((blue, green, red))
        row += bytes(row_size - len(row))
        rows += row
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return header + info + rows


# The 16 standard colours, in their usual palette order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, LIGHT_GREY, DARK_GREY, RED, GREEN, WHITE = 0, 2, 7, 8, 9, 10, 15
TRANSPARENT = None

# The display's digits "FF" in a 3 x 5 font.
MINI_F = ["###", "#..", "##.", "#..", "#.."]


def draw_icon():
    pixels = [[TRANSPARENT] * ICON_SIZE for _ in range(ICON_SIZE)]

    def fill(left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                pixels[y][x] = colour

    # The body, with a dark outline and a light upper-left edge.
    fill(5, 1, 27, 31, BLACK)
    fill(6, 2, 26, 30, LIGHT_GREY)
    fill(6, 2, 26, 3, WHITE)
    fill(6, 2, 7, 30, WHITE)
    fill(25, 3, 26, 30, DARK_GREY)
    fill(7, 29, 26, 30, DARK_GREY)
    # The display.
    fill(8, 4, 24, 12, BLACK)
    fill(9, 5, 23, 11, DARK_GREEN)
    for index in range(2):
        left = 15 + index * 4
        for row, line in enumerate(MINI_F):
            for column, mark in enumerate(line):
                if mark == "#":
                    pixels[6 + row][left + column] = GREEN
    # Four rows of three keys; the last key is red.
    for row in range(4):
        for column in range(3):
            left, top = 8 + column * 6, 14 + row * 4
            colour = RED if (row, column) == (3, 2) else WHITE
            fill(left, top, left + 4, top + 3, DARK_GREY)
            fill(left, top, left + 3, top + 2, colour)
    return pixels


def ico_bytes(pixels):
    xor_rows = bytearray()
    and_rows = bytearray()
    for y in range(ICON_SIZE - 1, -1, -1):  # bottom-up
        row = pixels[y]
        for x in range(0, ICON_SIZE, 2):
            high = row[x] if row[x] is not TRANSPARENT else BLACK
            low = row[x + 1] if row[x + 1] is not TRANSPARENT else BLACK
            xor_rows.append((high << 4) | low)
        mask = 0
        for x in range(ICON_SIZE):
            mask = (mask << 1) | (1 if row[x] is TRANSPARENT else 0)
        and_rows += struct.pack(">I", mask)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    image_size = len(xor_rows) + len(and_rows)
    # The image's height counts both the colour bits and the mask.
    info = struct.pack("<IiiHHIIiiII", 40, ICON_SIZE, ICON_SIZE * 2, 1, 4, 0, image_size, 0, 0, 16, 0)
    image = info + palette + xor_rows + and_rows
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", ICON_SIZE, ICON_SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    with open(os.path.join(HERE, "about.bmp"), "wb") as out:
        out.write(bmp_bytes(draw_about_picture()))
    with open(os.path.join(HERE, "tarvok-drawing.ico"), "wb") as out:
        out.write(ico_bytes(draw_icon()))


if __name__ == "__main__":
    main()
