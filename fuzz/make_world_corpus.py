#!/usr/bin/python3
# Seeds of the world generation harnesses: fuzz/vegetal_record.cpp (a scene
# file's 28-field tree record, then an options byte: bit 0 sway mode, bits 1-7
# the seed) and fuzz/landscape.cpp (width - 1, height - 1, the colour-map bit,
# the height bytes, then 15-bit draws).
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(levels=3, extra=1.0, length=0.5, radius=0.05, branch=0.7, leaf=1.5, sides=12, angle=50, start=0.6,
           trunk=5.0, leaf_level=3, wave=0.0, tex=(1, 2, 3, 4, 5), bump=(0, 0, 0, 0, 0)):
    words = struct.pack("<i", levels)
    words += struct.pack("<9f", extra, length, radius, branch, leaf, sides, angle, start, trunk)
    words += struct.pack("<i", leaf_level) + struct.pack("<f", wave) + bytes(24)
    words += struct.pack("<5i", *tex) + struct.pack("<5i", *bump)
    return words


TREES = {
    "default": (record(), 0),
    "default_sway": (record(), 1),
    "seed_9": (record(), 6),
    "no_levels": (record(levels=0), 0),
    "no_wood": (record(leaf_level=0), 0),
    "no_leaves": (record(leaf=0), 0),
    "bent": (record(wave=0.5), 0),
    "three_sides": (record(sides=4), 0),
    "deep": (record(levels=12, leaf_level=12, branch=0.0), 0),
    "narrow_angle": (record(angle=2), 0),
    "negative": (record(levels=-3, leaf_level=-1, branch=-1.0, sides=-7, angle=-40), 0),
    "bushy": (record(levels=4, leaf_level=4, branch=1.2), 2),
    "huge": (record(trunk=1e30, radius=1e30, length=1e30), 0),
    "not_numbers": (record(trunk=math.nan, branch=math.inf, leaf=math.nan), 0),
    "slots_outside": (record(tex=(-5, 448, 99999, 3, 3)), 0),
    "zero": (bytes(112), 0),
}


def landscape(w, h, colour, heights, draws):
    return bytes([w - 1, h - 1, colour]) + bytes(heights) + b"".join(struct.pack("<H", d & 0x7FFF) for d in draws)


def cone(n):
    return [min(255, 60 + max(0, int(140 * (1 - math.hypot(x - n / 2, y - n / 2) / (n / 3)))))
            for y in range(n) for x in range(n)]


LANDS = {
    "flat": landscape(16, 16, 0, [0] * 256, [1, 2, 3]),
    "flat_colour": landscape(16, 16, 1, [0] * 256, [7, 11, 13, 17]),
    "cone": landscape(32, 32, 0, cone(32), list(range(1, 400, 7))),
    "cone_colour": landscape(32, 32, 1, cone(32), list(range(5, 900, 13))),
    "small": landscape(3, 3, 0, [0, 255, 0, 255, 0, 255, 0, 255, 0], [0]),
    "thin": landscape(1, 64, 0, [(i * 37) % 251 for i in range(64)], [3, 1]),
    "stripes": landscape(64, 8, 1, [255 if (x // 4) % 2 else 10 for y in range(8) for x in range(64)], [2, 9, 4]),
    "high": landscape(64, 64, 0, [200] * 4096, [0, 0] + [63, 63] * 149 + [5]),
    "no_draws": landscape(8, 8, 1, [(x * y) % 256 for y in range(8) for x in range(8)], []),
}

for folder, seeds in (("vegetal_record", TREES), ("landscape", LANDS)):
    out = os.path.join(HERE, "corpus", folder)
    os.makedirs(out, exist_ok=True)
    for name, seed in seeds.items():
        data = seed[0] + bytes([seed[1]]) if isinstance(seed, tuple) else seed
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
