#!/usr/bin/env python3
"""Writes the program's bitmaps and icon from the pixel art below.

Run it after changing a picture; the BMP and ICO files it writes are committed
and embedded by the build (nothing reads this script at build time).

Pictures are drawn with one character per pixel, using the 16-colour palette:
  k black   m maroon  g green   o olive   n navy    p purple  t teal    s silver
  d gray    r red     l lime    y yellow  b blue    f fuchsia c cyan    w white
  . the background of the picture (silver for toolbar images, transparent in
    the icon, white in the one-bit index icons; '#' is black there)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
CODE = {c: i for i, c in enumerate("kmgonptsdrlybfcw")}

# The seven toolbar images, 16 x 16 each, in button order.
TOOLBAR = [
    # 0: an arrow pointing left (previous day)
    """
................
................
.......k........
......kk........
.....klk........
....kllkkkkkkk..
...kllllllllllk.
..klllllllllllk.
..kgllllllllllk.
...kgllggggggggk
....kglkkkkkkkk.
.....kgk........
......kk........
.......k........
................
................
""",
    # 1: a house (today)
    """
................
.......kk..kk...
......krrk.kk...
.....krrrrkkk...
....krrrrrrkk...
...krrrrrrrrk...
..krrrrrrrrrrk..
.kkkkkkkkkkkkkk.
..kwwwwwwwwwwk..
..kwkkkwwkkkwk..
..kwkokwwkbkwk..
..kwkokwwkkkwk..
..kwkokwwwwwwk..
..kwkykwwwwwwk..
..kwkokwwwwwwk..
..kkkkkkkkkkkk..
""",
    # 2: an arrow pointing right (next day)
    """
................
................
........k.......
........kk......
........klk.....
..kkkkkkkllk....
.kllllllllllk...
.klllllllllllk..
.kllllllllllgk..
kggggggggllgk...
.kkkkkkkklgk....
........kgk.....
........kk......
........k.......
................
................
""",
    # 3: a blue letter (choose font)
    """
................
.......bb.......
......bbbb......
......bbbb......
.....bb..bb.....
.....bb..bb.....
....bb....bb....
....bb....bb....
...bbbbbbbbbb...
...bbbbbbbbbb...
..bb........bb..
..bb........bb..
.bbb........bbb.
bbbbb......bbbbb
................
................
""",
    # 4: binoculars (search)
    """
................
..kkk......kkk..
..kdk......kdk..
.kkdkk....kkdkk.
.kdddk....kdddk.
.kdddkkkkkkdddk.
kkdddkkddkkdddkk
kddddkkddkkddddk
kddddkkkkkkddddk
kkkkkk....kkkkkk
kccwkk....kccwkk
kcccck....kcccck
kcccck....kcccck
kkccck....kkccck
.kkkk......kkkk.
................
""",
    # 5: binoculars with a circling arrow (search again)
    """
..........gggg..
.........g....g.
kkk.....kkk...g.
kdk.....kdk..ggg
kdkk....kdk...g.
kddk....kddk....
kddkkkkkkddk....
kddkkddkkddk....
kddkkkkkkddk....
kkkk....kkkk....
kcwk....kcwk....
kcck....kcck....
kkkk....kkkk....
................
................
................
""",
    # 6: a list mark in red and green (choose article)
    """
................
................
.rr.............
.rr..kkkkkkkkkk.
................
................
.ll.............
.ll..kkkkkkkkkk.
................
................
.rr.............
.rr..kkkkkkkkkk.
................
................
.ll.............
.ll..kkkkkkkkkk.
""",
]

# The program's icon: an open book with a blue cover and Hebrew-like lines.
ICON32 = """
................................
................................
................................
................................
....nnnnnnnnnnnn..nnnnnnnnnnnn..
...nbbbbbbbbbbbbnnbbbbbbbbbbbbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwkkkkkkwwwnnwwkkkkkkwwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwkkkkkkkkwwnnwkkkkkkkkwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwkkkkkkkwwnnwwkkkkkkkwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwkkkkkkkkwwnnwkkkkkkkkwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwkkkkkkwwwnnwwkkkkkkwwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwkkkkkkkkwwnnwkkkkkkkkwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwkkkkkkkwwnnwwkkkkkkkwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbwwwwwwwwwwwnnwwwwwwwwwwwbn.
...nbbbbbbbbbbbbnnbbbbbbbbbbbbn.
....nnnnnnnnnnnnnnnnnnnnnnnnnn..
...............rr...............
...............rr...............
...............rr...............
................................
................................
................................
................................
"""

ICON16 = """
................
................
..nnnnnn.nnnnnn.
.nbbbbbbnbbbbbbn
.nbwwwwwnwwwwwbn
.nbwkkkwnwkkkwbn
.nbwwwwwnwwwwwbn
.nbwkkkwnwkkkwbn
.nbwwwwwnwwwwwbn
.nbwkkwwnwkkwwbn
.nbwwwwwnwwwwwbn
.nbbbbbbnbbbbbbn
..nnnnnnnnnnnnn.
........r.......
........r.......
................
"""

# The index list's icons, 9 x 9, one bit per pixel ('#' black, '.' white).
PLUS_BOX = """
#########
#.......#
#...#...#
#...#...#
#.#####.#
#...#...#
#...#...#
#.......#
#########
"""
MINUS_BOX = """
#########
#.......#
#.......#
#.......#
#.#####.#
#.......#
#.......#
#.......#
#########
"""
PAGE = """
######...
#....##..
#....#.#.
#....####
#.......#
#.......#
#.......#
#.......#
#########
"""

# The search keyboard's letters, 9 x 15 each ('#' black): rows 2 to 11 are the
# letters' body, rows 0 and 1 the lamed's ascender, rows 12 to 14 the descent
# of qof and the final forms. By their BookCode letters (a alef .. { tav).
KEY_GLYPHS = {
    "a": """
.........
.........
##.....#.
.##....#.
..##..#..
...####..
...#.##..
..#...##.
.#.....##
.#......#
##.......
##.......
.........
.........
.........
""",
    "b": """
.........
.........
#######..
......##.
.......#.
.......#.
.......#.
.......#.
.......#.
.......#.
#########
#########
.........
.........
.........
""",
    "c": """
.........
.........
..####...
.....##..
......#..
......#..
......#..
.....###.
....##.#.
...##..#.
..##...##
.##....##
.........
.........
.........
""",
    "d": """
.........
.........
#########
#########
......##.
......##.
......##.
......##.
......##.
......##.
......##.
......##.
.........
.........
.........
""",
    "e": """
.........
.........
########.
.......#.
.......#.
##.....#.
##.....#.
##.....#.
##.....#.
##.....#.
##.....#.
##.....#.
.........
.........
.........
""",
    "f": """
.........
.........
...####..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.........
.........
.........
""",
    "g": """
.........
.........
.#######.
....##...
....##...
....##...
....##...
....##...
....##...
....##...
....##...
....##...
.........
.........
.........
""",
    "h": """
.........
.........
#########
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
.........
.........
.........
""",
    "i": """
.........
.........
##...###.
##..#..##
##..#..##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
.#######.
.........
.........
.........
""",
    "j": """
.........
.........
...####..
.....##..
.....##..
....##...
.........
.........
.........
.........
.........
.........
.........
.........
.........
""",
    "l": """
.........
.........
#######..
......##.
.......#.
.......#.
.......#.
.......#.
.......#.
......##.
#######..
#######..
.........
.........
.........
""",
    "k": """
.........
.........
########.
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
""",
    "m": """
#........
#........
#........
#######..
......##.
.......#.
......##.
.....##..
....##...
...##....
.........
.........
.........
.........
.........
""",
    "o": """
.........
.........
#..####..
##.#..##.
.##....#.
.#.....#.
.#.....#.
.#.....#.
.#.....#.
.#.....#.
.#..#####
##..#####
.........
.........
.........
""",
    "n": """
.........
.........
#########
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
##.....##
#########
.........
.........
.........
""",
    "q": """
.........
.........
..###....
....##...
.....#...
.....#...
.....#...
.....#...
.....#...
.....#...
..####...
..####...
.........
.........
.........
""",
    "p": """
.........
.........
...####..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
.....##..
""",
    "r": """
.........
.........
########.
##.....##
#.......#
#.......#
#.......#
#.......#
#.......#
#.......#
.#.....#.
..#####..
.........
.........
.........
""",
    "s": """
.........
.........
##.....##
.#.....#.
.##....#.
..#...##.
..##..#..
...####..
....##...
...##....
#####....
####.....
.........
.........
.........
""",
    "u": """
.........
.........
########.
.......##
.###....#
.#.#....#
.###....#
........#
........#
........#
#########
#########
.........
.........
.........
""",
    "t": """
.........
.........
########.
.......##
.###....#
.#.#....#
.###....#
........#
........#
........#
........#
........#
........#
........#
........#
""",
    "w": """
.........
.........
##....##.
.##....#.
..##...#.
...##.##.
....###..
.....##..
......#..
.......#.
#########
#########
.........
.........
.........
""",
    "v": """
.........
.........
##.....##
.##....#.
..##..##.
...####..
....##...
....##...
....##...
....##...
....##...
....##...
....##...
....##...
....##...
""",
    "x": """
.........
.........
#########
.......##
.......##
##.....##
##.....#.
##....##.
##.......
##.......
##.......
##.......
##.......
##.......
##.......
""",
    "y": """
.........
.........
#######..
......##.
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.......##
.........
.........
.........
""",
    "z": """
.........
.........
#...#...#
#...#...#
#...#...#
#..##...#
#.##....#
##.....##
#.....##.
#....##..
########.
#######..
.........
.........
.........
""",
    "{": """
.........
.........
#########
#########
.##....##
.##....##
.##....##
.##....##
.##....##
.##....##
.##....##
##.....##
.........
.........
.........
""",
}

# The space bar below the keys: a rounded bar with the mark of a space.
SPACE_BAR = """
.##################################################################################.
#..................................................................................#
#..................................................................................#
#..................................................................................#
#..................................................................................#
#..................................................................................#
#....................................##.........##.................................#
#....................................##.........##.................................#
#....................................#############.................................#
#....................................#############.................................#
#..................................................................................#
#..................................................................................#
#..................................................................................#
.##################################################################################.
"""

# The letters in the order of the keys: alphabetical, each final form after
# its ordinary form; key p (1 to 27) shows letter p - 1 of this table.
KEY_LETTERS = "abcdefghijlkmonqprsutwvxyz{"


def keyboard():
    """The search keyboard, 154 x 95: three rows of nine keys of 17 x 25, read
    from right to left, and the space bar in the band below them."""
    width, height = 154, 95
    art = [["."] * width for _ in range(height)]
    for row in range(4):
        for x in range(width):
            art[25 * row][x] = "#"
    for column in range(10):
        for y in range(75):
            art[y][17 * column] = "#"
    for p in range(1, 28):
        row = (p - 1) // 9
        column = 9 * (row + 1) - p
        glyph = rows(KEY_GLYPHS[KEY_LETTERS[p - 1]], 9, 15)
        x0, y0 = 17 * column + 4, 25 * row + 5
        for y, line in enumerate(glyph):
            for x, c in enumerate(line):
                if c == "#":
                    art[y0 + y][x0 + x] = "#"
    bar = rows(SPACE_BAR, 84, 14)
    for y, line in enumerate(bar):
        for x, c in enumerate(line):
            if c == "#":
                art[78 + y][34 + x] = "#"
    return "\n".join("".join(line) for line in art)


def about_picture():
    """The about box's picture, 65 x 72, one bit: the morning sun rising over an
    open book whose pages carry right-aligned lines of text. Drawn from shapes;
    the two rightmost columns stay white (the dialog's edge may cut them)."""
    width, height = 65, 72
    grid = [["."] * width for _ in range(height)]

    def put(x, y):
        if 0 <= x < width - 2 and 0 <= y < height:
            grid[y][x] = "#"

    # The sun: a half disc on the horizon line y = 30, with eight rays.
    cx, horizon = 31, 24
    for y in range(horizon - 9, horizon + 1):
        for x in range(cx - 9, cx + 10):
            d = (x - cx) ** 2 + (y - horizon) ** 2
            if 49 <= d <= 81 or (d < 49 and (x + y) % 2 == 0):
                put(x, y)
    for dx, dy in ((-1, 0), (1, 0), (0, -1), (-1, -1), (1, -1), (-2, -1), (2, -1), (-1, -2), (1, -2)):
        for step in range(12, 18):
            length = (dx * dx + dy * dy) ** 0.5
            put(cx + round(dx * step / length), horizon + round(dy * step / length))
    for x in range(3, width - 4):
        put(x, horizon + 1)

    # The book: two pages from the spine at x = 31, their top edges curving
    # down to the spine, their bottom edges straight, a cover below.
    top, bottom = 31, 64
    for x in range(4, 59):
        sag = round(((x - 31) / 27.0) ** 2 * 4)
        edge = top + 4 - sag if x != 31 else top + 5
        put(x, edge)
        put(x, bottom)
        put(x, bottom + 2)
    for y in range(top, bottom + 1):
        put(4, y)
        put(58, y)
        if y > top + 5:
            put(31, y)
    for y in range(bottom, bottom + 3):
        put(3, y)
        put(59, y)
    # Lines of text, right-aligned on each page, the last line of a
    # paragraph shorter.
    lengths = [20, 20, 14, 20, 20, 20, 9, 20, 20, 17, 20]
    for i, n in enumerate(lengths):
        y = top + 9 + 2 * i + (1 if i > 2 else 0) + (1 if i > 6 else 0)
        if y >= bottom - 1:
            break
        for x in range(29 - n, 29):
            if (x * 7 + i * 3) % 11 != 0:
                put(x, y)
        m = lengths[(i + 3) % len(lengths)]
        for x in range(56 - m, 56):
            if (x * 5 + i) % 13 != 0:
                put(x, y)
    return "\n".join("".join(row) for row in grid)


def rows(art, width, height):
    lines = [line for line in art.strip("\n").split("\n")]
    assert len(lines) == height, (len(lines), height)
    for line in lines:
        assert len(line) == width, (line, width)
    return lines


def bmp_4bit(pixels, width, height):
    """A 16-colour BMP file; `pixels` are rows of palette indices, top first."""
    stride = ((width * 4 + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            row[x // 2] |= pixels[y][x] << (4 if x % 2 == 0 else 0)
        data += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    return header + info + palette + bytes(data)


def bmp_1bit(art, width, height):
    lines = rows(art, width, height)
    stride = ((width + 31) // 32) * 4
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            if lines[y][x] == ".":  # white is palette entry 1
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    return header + info + palette + bytes(data)


def indices(art, width, height, background):
    return [[background if c == "." else CODE[c] for c in line] for line in rows(art, width, height)]


def icon_image(art, size):
    """The BMP part of one icon image: 4-bit colours and the transparency mask."""
    lines = rows(art, size, size)
    colour_stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colours = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(colour_stride)
        mrow = bytearray(mask_stride)
        for x, c in enumerate(lines[y]):
            if c == ".":
                mrow[x // 8] |= 0x80 >> (x % 8)
            else:
                row[x // 2] |= CODE[c] << (4 if x % 2 == 0 else 0)
        colours += row
        mask += mrow
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colours) + len(mask), 0, 0, 16, 0)
    return info + palette + bytes(colours) + bytes(mask)


def icon_file(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset + len(body))
        body += data
    return out + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    strip = [[0] * 112 for _ in range(16)]
    for i, art in enumerate(TOOLBAR):
        image = indices(art, 16, 16, CODE["s"])
        for y in range(16):
            strip[y][16 * i:16 * i + 16] = image[y]
    write("toolbar.bmp", bmp_4bit(strip, 112, 16))
    write("corvella.ico", icon_file([(32, icon_image(ICON32, 32)), (16, icon_image(ICON16, 16))]))
    write("plus_box.bmp", bmp_1bit(PLUS_BOX, 9, 9))
    write("minus_box.bmp", bmp_1bit(MINUS_BOX, 9, 9))
    write("page.bmp", bmp_1bit(PAGE, 9, 9))
    write("search_keyboard.bmp", bmp_1bit(keyboard(), 154, 95))
    write("about.bmp", bmp_1bit(about_picture(), 65, 72))


if __name__ == "__main__":
    main()
