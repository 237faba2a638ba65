#!/usr/bin/python3
"""Seeds of the sprite_outline harness: fixed-seed images of 1 x 1 to 64 x 64
with opaque squares, discs and noise, whole and partial regions, defs from -2
to 40 and a few scales.

Run: /usr/bin/python3 fuzz/make_sprite_outline_corpus.py (writes fuzz/corpus/)."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    rng = random.Random(59)
    path = os.path.join(HERE, "corpus", "sprite_outline")
    os.makedirs(path, exist_ok=True)
    for i in range(24):
        w, h = rng.randint(1, 64), rng.randint(1, 64)
        kind = i % 3
        px = bytearray()
        cx, cy, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(1, 20)
        for y in range(h):
            for x in range(w):
                if kind == 0:
                    a = 255 if w // 4 <= x < 3 * w // 4 and h // 4 <= y < 3 * h // 4 else 0
                elif kind == 1:
                    a = 255 if (x - cx) ** 2 + (y - cy) ** 2 < r * r else 0
                else:
                    a = rng.choice([0, 16, 17, 255])
                px += bytes([200, 100, 50, a])
        region = [0.0, 0.0, 1.0, 1.0] if i % 2 == 0 else sorted(rng.uniform(-0.2, 1.2) for _ in range(2)) * 2
        if i % 2:
            region = [region[0], region[2], region[1], region[3]]
        head = struct.pack("<BBbB5f", w - 1, h - 1, rng.randint(-2, 40), rng.randrange(4), *region,
                           rng.choice([1.0, 0.5, 3.0, -2.0]))
        with open(os.path.join(path, "image_%02d" % i), "wb") as f:
            f.write(head + bytes(px))


if __name__ == "__main__":
    main()
