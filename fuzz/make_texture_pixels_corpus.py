#!/usr/bin/python3
# Seeds of the texture_pixels harness: an operation byte, the width and the
# height (two bytes each, capped at 256 by the harness), twelve argument bytes
# and the pixels, repeated by the harness to fill the image. Each operation gets
# the 1 x 1 image, empty sides, a full 256 x 256 one and odd bounds.
# Files named by a hash are libFuzzer finds merged by edge coverage, found_* the
# inputs of faults it found; the script leaves both in place.
# Run: /usr/bin/python3 make_texture_pixels_corpus.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "texture_pixels")
SMOOTH, HEIGHTS, BOARD, LINES, GLOW, CLOUDS, SHRINKS, RESAMPLE, FSR = range(9)


def seed(op, w, h, args=(), pixels=b""):
    a = bytes((list(args) + [0] * 12)[:12])
    return bytes([op]) + struct.pack("<HH", w, h) + a + pixels


def ramp(n):
    return bytes((i * 29 + (i >> 4) * 7) % 256 for i in range(n))


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "smooth_1x1": seed(SMOOTH, 1, 1, (0,), b"\x80"),
        "smooth_big_1x1": seed(SMOOTH, 1, 1, (1,), b"\xff"),
        "smooth_0x5": seed(SMOOTH, 0, 5),
        "smooth_big_strip": seed(SMOOTH, 256, 3, (1,), ramp(97)),
        "smooth_tall": seed(SMOOTH, 2, 256, (0,), ramp(31)),
        "smooth_big_full": seed(SMOOTH, 256, 256, (1,), ramp(256)),
        "heights_spread": seed(HEIGHTS, 16, 9, (0, 60, 200), ramp(144)),
        "heights_odd": seed(HEIGHTS, 12, 1, (0, 251, 249), bytes(range(244, 256))),
        "heights_reversed": seed(HEIGHTS, 5, 5, (0, 200, 60), ramp(25)),
        "heights_half_1x1": seed(HEIGHTS, 1, 1, (2, 0, 255), b"\x10"),
        "heights_half_odd": seed(HEIGHTS, 3, 7, (2, 100, 250), bytes(range(240, 256))),
        "heights_half_full": seed(HEIGHTS, 256, 255, (2, 0, 200), ramp(200)),
        "board_16": seed(BOARD, 16, 16, (0, 200, 100, 50)),
        "board_1x1": seed(BOARD, 1, 1, (0, 255, 255, 255)),
        "board_odd_colours": seed(BOARD, 9, 30, (0, 252, 253, 250)),
        "board_odd_sides": seed(BOARD, 8, 8, (3, 1, 2, 3, 249, 232)),
        "board_full": seed(BOARD, 256, 256, (0, 10, 20, 30)),
        "line_diagonal": seed(LINES, 64, 64, (0, 0, 0, 231, 231), b"\x7f"),
        "line_surf_steep": seed(LINES, 40, 80, (1, 10, 231, 20, 0), ramp(40)),
        "line_far_out": seed(LINES, 32, 32, (0, 248, 252, 251, 253), b"\xff"),
        "line_surf_far": seed(LINES, 32, 32, (1, 253, 251, 252, 248), b"\xff"),
        "line_surf_1x1": seed(LINES, 1, 1, (1, 254, 254, 255, 255), b"\x01\x02\x03\x04"),
        "line_edges": seed(LINES, 17, 5, (0, 239, 240, 232, 247), ramp(20)),
        "glow_modes": seed(GLOW, 8, 8, (0, 3, 0x21, 0x0F), ramp(256)),
        "glow_p8": seed(GLOW, 4, 4, (0, 2, 0, 0), b"\xff\x80\x01\x40"),
        "glow_none": seed(GLOW, 4, 4, (1, 3, 0xff, 0xff)),
        "glow_empty": seed(GLOW, 0, 4, (0, 1)),
        "clouds_3x9": seed(CLOUDS, 3, 9, (0, 6, 6, 231, 231)),
        "clouds_2x2": seed(CLOUDS, 2, 2, (0, 0, 0, 231, 231)),
        "clouds_full": seed(CLOUDS, 256, 256, (0, 0, 0, 231, 231)),
        "clouds_filled": seed(CLOUDS, 64, 64, (2, 10, 10, 200, 150), b"\x00\x00\x09"),
        "clouds_stride": seed(CLOUDS, 30, 30, (1, 3, 4, 240, 231, 235)),
        "clouds_odd": seed(CLOUDS, 30, 30, (0, 248, 250, 252, 251)),
        "shrink_box": seed(SHRINKS, 37, 23, (0, 3, 100, 50), ramp(300)),
        "shrink_box_grey": seed(SHRINKS, 256, 256, (0, 0, 8, 8), ramp(256)),
        "shrink_box_null": seed(SHRINKS, 8, 8, (0, 3, 50, 50, 1)),
        "shrink_box_up": seed(SHRINKS, 4, 4, (0, 3, 235, 238), ramp(64)),
        "repeat_mirrored": seed(SHRINKS, 5, 3, (1, 3, 1), ramp(60)),
        "repeat_1x1": seed(SHRINKS, 1, 1, (1, 0, 0), b"\x42"),
        "rescale_rgba": seed(SHRINKS, 200, 100, (2, 3, 60, 30), ramp(800)),
        "rescale_odd": seed(SHRINKS, 3, 3, (2, 1, 248, 249), ramp(9)),
        "rescale_grey": seed(SHRINKS, 255, 17, (3, 0, 9, 9), ramp(255)),
        "rescale_grey_1x1": seed(SHRINKS, 1, 1, (3, 0, 255, 255), b"\x05"),
        "down_grey": seed(RESAMPLE, 33, 20, (0, 0), ramp(100)),
        "down_colour": seed(RESAMPLE, 2, 2, (0, 1), b"\xff\x00\x00\x00"),
        "down_1x1": seed(RESAMPLE, 1, 1, (0, 1), b"\x10\x20\x30\x40"),
        "up_grey_wrap": seed(RESAMPLE, 7, 3, (1, 0), ramp(21)),
        "up_colour_full": seed(RESAMPLE, 256, 256, (1, 1), ramp(256)),
        "compare_patterns": seed(RESAMPLE, 9, 9, (2, 0, 0, 0, 24, 0, 128), ramp(81)),
        "compare_outside": seed(RESAMPLE, 9, 9, (2, 0, 0, 0, 248, 250, 255), ramp(81)),
        "smooth_double_1x1": seed(RESAMPLE, 1, 1, (3, 0), b"\x01\x02\x03\x00"),
        "smooth_double": seed(RESAMPLE, 100, 37, (4, 0), ramp(400)),
        "pattern_4x": seed(RESAMPLE, 8, 8, (5, 0, 7, 9), ramp(64)),
        "pattern_4x_rand": seed(RESAMPLE, 3, 1, (5, 0, 0, 0, 1), ramp(3)),
        "pattern_texture_x2": seed(RESAMPLE, 6, 5, (6, 1, 1, 2), ramp(120)),
        "pattern_texture_1x1": seed(RESAMPLE, 1, 1, (6, 1, 3, 4), b"\xff\xff\xff\x80"),
        "pattern_bump_x2": seed(RESAMPLE, 16, 16, (7, 0, 5, 5), ramp(256)),
        "fsr_rgba": seed(FSR, 32, 24, (0,), ramp(512)),
        "fsr_rgba_two": seed(FSR, 17, 64, (2,), ramp(300)),
        "fsr_grey": seed(FSR, 40, 3, (1,), ramp(120)),
        "fsr_1x1": seed(FSR, 1, 1, (0,), b"\x80\x40\x20\xff"),
        "fsr_uniform": seed(FSR, 16, 16, (3,), b"\x77"),
        "fsr_full": seed(FSR, 256, 256, (4,), ramp(256)),
        "fsr_stages": seed(FSR, 12, 10, (8, 0, 0, 231, 231, 248, 249, 10, 200, 1, 2), ramp(480)),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
