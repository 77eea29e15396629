#!/usr/bin/python3
"""Draws the desktop icon of Corvella as PNG files for the hicolor theme.

Run it (Debian's python3 with python3-pil; `./dev.sh icons` does both) after
changing a picture; the PNG files it writes are committed and installed by the
build, which never runs this script.

The icon is the program's own: an open book with a blue cover, lines of text
set from the right, and a red ribbon. The 16 and 32 pixel icons are the pixel
art of the handheld icon (resources/bitmaps/make_bitmaps.py) in the colours
below. From 48 pixels up the book is drawn as shapes at each size, finer sizes
with more lines and, from 128 up, the points over the letters.
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bitmaps"))
import make_bitmaps  # noqa: E402  (the pixel art of the small icons)

SIZES = (16, 32, 48, 64, 128, 256)
SUPERSAMPLE = 8  # shapes are drawn this much larger, then averaged down

NAVY = (22, 36, 102, 255)
BLUE = (44, 92, 196, 255)
PAGE = (253, 251, 243, 255)
PAGE_SHADE = (226, 222, 208, 255)
INK = (38, 38, 46, 255)
RIBBON = (196, 30, 44, 255)
RIBBON_DARK = (140, 18, 30, 255)

# The pixel art's palette letters in the icon's colours.
PIXEL_COLOURS = {
    "n": NAVY, "b": BLUE, "w": PAGE, "k": INK, "r": RIBBON, "d": PAGE_SHADE,
}


def pixel_icon(art, size):
    """The hand-drawn pixel icon of `size` pixels."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    for y, line in enumerate(make_bitmaps.rows(art, size, size)):
        for x, c in enumerate(line):
            if c != ".":
                image.putpixel((x, y), PIXEL_COLOURS[c])
    return image


def lines_for(size):
    """How many lines of text a page has at `size` pixels."""
    return {48: 4, 64: 5, 128: 7, 256: 9}[size]


def drawn_icon(size):
    """The book drawn as shapes for a `size` pixel icon."""
    big = size * SUPERSAMPLE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def px(u):  # icon units (0..1) to supersampled pixels
        return round(u * big)

    def box(x0, y0, x1, y1):
        return [px(x0), px(y0), px(x1), px(y1)]

    # The cover: two boards meeting at the spine, then its dark rim.
    left, right, top, bottom, spine = 0.06, 0.94, 0.12, 0.80, 0.5
    radius = px(0.05)
    draw.rounded_rectangle(box(left, top, right, bottom), radius, fill=NAVY)
    draw.rounded_rectangle(box(left + 0.025, top + 0.025, right - 0.025, bottom - 0.025),
                           radius, fill=BLUE)
    # The pages, each rising a little towards the spine's fold.
    inset, gutter, rise = 0.07, 0.018, 0.03
    for side in (-1, 1):
        outer = spine + side * (spine - left - inset)
        inner = spine + side * gutter
        x_a, x_b = min(outer, inner), max(outer, inner)
        page_top = top + inset
        page_bottom = bottom - inset
        outline = [
            (px(outer), px(page_top + rise)),
            (px(inner), px(page_top)),
            (px(inner), px(page_bottom)),
            (px(outer), px(page_bottom + rise * 0.4)),
        ]
        draw.polygon(outline, fill=PAGE)
        # A shade along the fold.
        fold = 0.035
        shade = [
            (px(inner), px(page_top)),
            (px(inner - side * fold), px(page_top + rise * fold / (x_b - x_a))),
            (px(inner - side * fold), px(page_bottom)),
            (px(inner), px(page_bottom)),
        ]
        draw.polygon(shade, fill=PAGE_SHADE)
        # Lines of text, set from the right edge of each page as Hebrew is.
        count = lines_for(size)
        margin = 0.045
        text_left = x_a + margin
        text_right = x_b - margin - (fold if side == -1 else 0)
        if side == 1:
            text_left += fold
        first = page_top + rise + 0.05
        last = page_bottom - 0.06
        step = (last - first) / (count - 1)
        thickness = max(step * 0.38, 1.4 / size)
        lengths = (1.0, 0.78, 0.92, 0.64, 0.86, 0.72, 0.96, 0.58, 0.82)
        for i in range(count):
            y = first + i * step
            length = (text_right - text_left) * lengths[(i + (side == 1) * 3) % len(lengths)]
            x1 = text_right
            x0 = x1 - length
            draw.rounded_rectangle(box(x0, y - thickness / 2, x1, y + thickness / 2),
                                   px(thickness / 2), fill=INK)
            if size >= 128:
                # The points under the letters: a row of dots below each line.
                dot = thickness * 0.42
                x = x1 - dot * 3
                k = 0
                while x - dot > x0:
                    if (k * 7 + i * 3 + (side == 1)) % 4 == 0:
                        cy = y + thickness / 2 + dot * 1.4
                        draw.ellipse(box(x - dot / 2, cy - dot / 2, x + dot / 2, cy + dot / 2), fill=INK)
                    x -= dot * 2.6
                    k += 1
    # The spine's fold.
    draw.rectangle(box(spine - gutter, top + inset - 0.01, spine + gutter, bottom - inset + 0.01), fill=NAVY)
    # The ribbon: from the fold down past the cover, forked at its end.
    r_left, r_right = spine - 0.04, spine + 0.04
    r_top, r_bottom = bottom - inset - 0.02, 0.95
    draw.polygon([
        (px(r_left), px(r_top)), (px(r_right), px(r_top)),
        (px(r_right), px(r_bottom)), (px(spine), px(r_bottom - 0.05)),
        (px(r_left), px(r_bottom)),
    ], fill=RIBBON)
    draw.rectangle(box(r_left, r_top, r_right, bottom), fill=RIBBON_DARK)
    return image.resize((size, size), Image.Resampling.BOX)


def icon(size):
    if size == 16:
        return pixel_icon(make_bitmaps.ICON16, 16)
    if size == 32:
        return pixel_icon(make_bitmaps.ICON32, 32)
    return drawn_icon(size)


def main():
    for size in SIZES:
        folder = os.path.join(HERE, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        # Fixed metadata so that the files change only with the picture.
        icon(size).save(os.path.join(folder, "corvella.png"), optimize=True)


if __name__ == "__main__":
    main()
