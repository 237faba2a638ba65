#!/usr/bin/python3
# Seeds of the outlines harness: width - 1, height - 1, cell size + 2, the
# height profile and the texture number, then pixel values repeated over the
# bitmap (discs, stripes, saddles, grey noise).
# Run: /usr/bin/python3 make_outlines_corpus.py
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "outlines")


def write(name, w, h, d, profile, values):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([w - 1, h - 1, d + 2, profile, 3]) + bytes(values))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(2026)
    disc = [255 if (x - 32) ** 2 + (y - 32) ** 2 < 400 else 0 for y in range(64) for x in range(64)]
    write("disc_d4.bin", 64, 64, 4, 1, disc)
    write("disc_relief.bin", 64, 64, 2, 7, disc)
    write("quarter_9.bin", 9, 9, 4, 0, [255 if x >= 2 and y >= 2 else 0 for y in range(9) for x in range(9)])
    write("saddle_9.bin", 9, 9, 4, 4,
          [255 if (x <= 1 and y <= 1) or (x >= 3 and y >= 3) else 0 for y in range(9) for x in range(9)])
    write("stripes_wide.bin", 256, 256, 3, 2, [255] * 5 + [0] * 6)
    write("checker_d1.bin", 40, 30, 1, 5, [255, 0])
    write("grey_noise.bin", 100, 80, 5, 7, [rng.randrange(256) for _ in range(997)])
    write("narrow_relief.bin", 12, 200, 2, 7, [1, 1, 0, 200, 255, 0, 0])
    write("zero_cell.bin", 20, 20, 0, 1, [255])
    write("negative_cell.bin", 20, 20, -2, 3, [255])
    write("no_cell.bin", 3, 200, 4, 6, [255])
    write("empty.bin", 64, 64, 4, 1, [])


if __name__ == "__main__":
    main()
