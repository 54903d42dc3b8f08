#!/usr/bin/env python3
"""Draws the icons of both programs: the desktop icons in
hicolor/SIZExSIZE/apps/, and the icon each program carries in its resources
(../../tarvok/art/tarvok.ico, ../../pellix/art/pellix.ico), which holds the
sizes a window manager, a task bar and Alt+Tab pick from: 16, 32, 48 and 256,
each as a 32-bit image with alpha. The 256 image is stored PNG-compressed,
as Windows stores its large icon images: a kilobyte or two in the program
instead of a quarter of a megabyte of pixels.

The calculator's picture is the 32 x 32 drawing in
../../tarvok/art/tarvok-drawing.ico (made by make_art.py there). The
viewer's is drawn here in the same 16 colours and the same hand: a small
dialog with a row of ticked and empty bit boxes over a green display
showing their value.

Both are pixel pictures of 32 x 32. Larger sizes repeat each pixel (64, 128,
256 stay sharp); smaller and in-between sizes average the pixels each new
pixel covers. The PNG files are committed, so the build never runs this.
Run it again after changing a drawing:  python3 make_icons.py
It uses only the standard library and always writes the same bytes.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TARVOK_ICO = os.path.join(HERE, "..", "..", "tarvok", "art", "tarvok-drawing.ico")
PROGRAM_ICONS = {
    "tarvok": os.path.join(HERE, "..", "..", "tarvok", "art", "tarvok.ico"),
    "pellix": os.path.join(HERE, "..", "..", "pellix", "art", "pellix.ico"),
}
PROGRAM_ICON_SIZES = [16, 32, 48, 256]

ICON_SIZE = 32
SIZES = [16, 24, 32, 48, 64, 128, 256]
NAMES = {"tarvok": "org.dlgtools.tarvok", "pellix": "org.dlgtools.pellix"}

# Indexes into the 16 standard colours, which the viewer's icon takes from
# the calculator's icon file, so both are drawn from the same palette.
BLACK, DARK_GREEN, NAVY, LIGHT_GREY, DARK_GREY, GREEN, YELLOW, WHITE = 0, 2, 4, 7, 8, 10, 11, 15


def read_ico(path):
    """The first image of a 4-bit .ico as rows of (r, g, b, a), top row first,
    and its palette."""
    with open(path, "rb") as source:
        data = source.read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1 or count < 1:
        raise ValueError("not an icon file: " + path)
    width, height, _, _, _, bits, _, offset = struct.unpack_from("<BBBBHHII", data, 6)
    width, height = width or 256, height or 256
    header_size, _, _, _, bit_count = struct.unpack_from("<IiiHH", data, offset)
    if bit_count != 4 or bits not in (0, 4):
        raise ValueError("only 16-colour icons are read")
    palette_at = offset + header_size
    palette = [struct.unpack_from("<BBBB", data, palette_at + 4 * i)[:3][::-1] for i in range(16)]
    xor_at = palette_at + 16 * 4
    xor_stride = (width * 4 + 31) // 32 * 4
    and_at = xor_at + xor_stride * height
    and_stride = (width + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = []
        for x in range(width):
            byte = data[xor_at + y * xor_stride + x // 2]
            index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            transparent = data[and_at + y * and_stride + x // 8] >> (7 - x % 8) & 1
            row.append(palette[index] + ((0,) if transparent else (255,)))
        rows.append(row)
    return rows, palette


# Two hexadecimal digits in a 3 x 5 font, for the viewer's display.
MINI_DIGITS = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "5": ["###", "#..", "##.", "..#", "##."],
}
VIEWER_BITS = "10100101"  # 0xA5, shown as the digits "A5"


def draw_viewer_icon(palette):
    pixels = [[None] * ICON_SIZE for _ in range(ICON_SIZE)]

    def fill(left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                pixels[y][x] = colour

    # The dialog: a dark outline, a navy caption with a white system box,
    # a light upper-left edge and a dark lower-right one.
    fill(1, 3, 31, 29, BLACK)
    fill(2, 4, 30, 28, LIGHT_GREY)
    fill(2, 4, 30, 7, NAVY)
    fill(3, 5, 5, 6, WHITE)
    fill(2, 7, 30, 8, WHITE)
    fill(2, 7, 3, 28, WHITE)
    fill(29, 8, 30, 28, DARK_GREY)
    fill(3, 27, 30, 28, DARK_GREY)
    # Two rows of four bit boxes; a ticked box holds a black mark.
    for index, bit in enumerate(VIEWER_BITS):
        row, column = divmod(index, 4)
        left, top = 5 + column * 6, 8 + row * 6
        fill(left, top, left + 5, top + 5, DARK_GREY)
        fill(left + 1, top + 1, left + 5, top + 5, WHITE)
        if bit == "1":
            fill(left + 2, top + 2, left + 4, top + 4, BLACK)
    # The display with the value of the boxes, right-aligned as on a display.
    fill(5, 19, 27, 26, BLACK)
    fill(6, 20, 26, 25, DARK_GREEN)
    for index, digit in enumerate("A5"):
        left = 18 + index * 4
        for row, line in enumerate(MINI_DIGITS[digit]):
            for column, mark in enumerate(line):
                if mark == "#":
                    pixels[20 + row][left + column] = GREEN
    return [[(0, 0, 0, 0) if p is None else palette[p] + (255,) for p in row] for row in pixels]


def resample(rows, size):
    """The picture at size x size: each new pixel averages the old pixels it
    covers, weighted by how much of each it covers, with colours weighted by
    their opacity so transparent pixels lend no colour to the edge."""
    source = len(rows)
    scale = source / size
    out = []
    for y in range(size):
        top, bottom = y * scale, (y + 1) * scale
        row = []
        for x in range(size):
            left, right = x * scale, (x + 1) * scale
            totals = [0.0, 0.0, 0.0, 0.0]
            for sy in range(int(top), min(source, int(-(-bottom // 1)))):
                cover_y = min(bottom, sy + 1) - max(top, sy)
                for sx in range(int(left), min(source, int(-(-right // 1)))):
                    cover = cover_y * (min(right, sx + 1) - max(left, sx))
                    if cover <= 0:
                        continue
                    r, g, b, a = rows[sy][sx]
                    weight = cover * a
                    totals[0] += r * weight
                    totals[1] += g * weight
                    totals[2] += b * weight
                    totals[3] += weight
            area = scale * scale
            alpha = totals[3] / area
            if totals[3] > 0:
                colour = tuple(round(totals[i] / totals[3]) for i in range(3))
            else:
                colour = (0, 0, 0)
            row.append(colour + (round(alpha),))
        out.append(row)
    return out


def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
        b"IEND", b"")


def icon_image_bytes(rows):
    """One icon image as Windows stores it: a BITMAPINFOHEADER of twice the
    height, the 32-bit BGRA pixels bottom-up, then the 1-bit AND mask
    (set where the picture is transparent, for readers that ignore alpha)."""
    height, width = len(rows), len(rows[0])
    mask_stride = (width + 31) // 32 * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


PNG_ICON_SIZE = 256


def ico_bytes(images):
    """An .ico file of the given pictures; a size of 256 is written as 0,
    and that image is a PNG file (the same bytes as the desktop icon's)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for rows in images:
        body = png_bytes(rows) if len(rows) >= PNG_ICON_SIZE else icon_image_bytes(rows)
        size = len(rows) % 256
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), offset + len(bodies))
        bodies += body
    return directory + entries + bodies


def main():
    calculator, palette = read_ico(TARVOK_ICO)
    pictures = {"tarvok": calculator, "pellix": draw_viewer_icon(palette)}
    for program, picture in pictures.items():
        for size in SIZES:
            folder = os.path.join(HERE, "hicolor", "%dx%d" % (size, size), "apps")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, NAMES[program] + ".png"), "wb") as out:
                out.write(png_bytes(resample(picture, size)))
        with open(PROGRAM_ICONS[program], "wb") as out:
            out.write(ico_bytes([resample(picture, size) for size in PROGRAM_ICON_SIZES]))


if __name__ == "__main__":
    main()
