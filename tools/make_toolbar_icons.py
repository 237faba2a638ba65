#!/usr/bin/python3
"""Draws the toolbar's 135 pictures (24 x 24 PNG) into the editor bundle:
icons_base/toolbaricon<i>.png (enabled), icons_select/itoolbaricon<i>.png
(pressed) and icons_gray/gtoolbaricon<i>.png (disabled), for the 45 rows.

Each kind has its own fill colour, so that a probe of the window tells which
picture a button shows; the glyph on it names the button.

Usage: make_toolbar_icons.py [BUNDLE]   (default: editor/bundle beside tools/)
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SIZE = 24
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Fill colours by kind; the tests probe them at pixel (3, 3).
KINDS = [
    ("icons_base", "toolbaricon", (60, 120, 200), (255, 255, 255)),
    ("icons_select", "itoolbaricon", (235, 140, 30), (40, 20, 0)),
    ("icons_gray", "gtoolbaricon", (150, 150, 150), (215, 215, 215)),
]
# What each row's picture says, in toolbar order.
GLYPHS = (["T" + a + s for a in "XYZ" for s in "+-"] + ["R" + a + s for a in "XYZ" for s in "+-"] +
          ["S" + a + s for a in "XYZ" for s in "+-"] + ["B" + a for a in "XYZ"] + ["St" + a for a in "XYZ"] +
          ["Em", "Pl", "Cu", "Fa", "Ve", "Cr", "Sh", "Pa", "Li", "An", "Re", "Ad", "Gr", "PG", "PA", "Mu",
           "Sp", "Ma", "Br", "Sc", "Bk"])
assert len(GLYPHS) == 45


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def picture(glyph, fill, ink):
    im = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, SIZE - 1, SIZE - 1], fill=fill + (255,), outline=(30, 30, 30, 255))
    d.text((SIZE / 2, SIZE / 2 + 1), glyph, font=font(9 if len(glyph) > 2 else 10), fill=ink + (255,), anchor="mm")
    return im


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bundle = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "editor", "bundle")
    for folder, prefix, fill, ink in KINDS:
        os.makedirs(os.path.join(bundle, folder), exist_ok=True)
        for i, glyph in enumerate(GLYPHS):
            picture(glyph, fill, ink).save(os.path.join(bundle, folder, "%s%d.png" % (prefix, i)), optimize=True)


if __name__ == "__main__":
    main()
