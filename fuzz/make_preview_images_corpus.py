#!/usr/bin/python3
# Seeds of the previews' fuzz harness (fuzz/preview_images.cpp). Each input is
# a kind byte (low two bits mod 3: plain, alpha, grey; bit 2 dark mode), four
# little-endian 16-bit sides minus one (source width and height, target width
# and height), three bytes of background colour, then pixel bytes that the
# harness repeats over the source.
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "preview_images")
os.makedirs(OUT, exist_ok=True)

PLAIN, ALPHA, GREY, DARK = 0, 1, 2, 4


def seed(kind, sw, sh, w, h, pixels, background=(200, 200, 200)):
    return bytes([kind]) + struct.pack("<4H", sw - 1, sh - 1, w - 1, h - 1) + bytes(background) + pixels


def gradient(n, step=37):
    return bytes((i * step) & 255 for i in range(n))


seeds = {
    "one_pixel": seed(PLAIN, 1, 1, 512, 512, b"\xc8\x28\x28\xff"),
    "two_pixels_wide": seed(ALPHA, 2, 1, 64, 64, b"\xff\x00\x00\x00\x00\xff\x00\x80"),
    "two_pixels_tall": seed(GREY, 1, 2, 33, 17, b"\x10\xf0"),
    "thumbnail": seed(PLAIN, 350, 196, 512, 512, gradient(4 * 41)),
    "thumbnail_square": seed(PLAIN, 256, 256, 512, 512, gradient(4 * 97, 11)),
    "wide_alpha": seed(ALPHA, 512, 256, 512, 512, gradient(4 * 13, 61)),
    "wide_dark": seed(ALPHA | DARK, 500, 250, 512, 512, b"\x00\x00\x00\x00"),
    "tall_grey": seed(GREY, 31, 700, 128, 96, gradient(29)),
    "tall_alpha": seed(ALPHA, 100, 700, 130, 97, gradient(4 * 23, 53)),
    "small_target": seed(PLAIN, 640, 480, 1, 1, gradient(64)),
    "largest_side": seed(GREY, 2048, 3, 2048, 2, gradient(7)),
    "odd_background": seed(PLAIN, 5, 3, 9, 11, gradient(12, 91), (0x11, 0x22, 0x33)),
    "sharp_top_rows": seed(PLAIN, 64, 256, 512, 512, b"\x00" * 256 + b"\xff" * 256),
    "no_pixels": seed(ALPHA, 17, 9, 40, 40, b""),
}

for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
