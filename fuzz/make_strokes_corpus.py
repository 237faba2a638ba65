#!/usr/bin/python3
"""Seeds of the strokes harness: strokes of a few letters drawn as polylines
with pen lifts (some with NaN, infinite or huge coordinates, some of 257 to
300 segments), each followed by the registration and fixed-seed random calls
of the recognition built-ins.

Run: /usr/bin/python3 fuzz/make_strokes_corpus.py (writes fuzz/corpus/strokes/)."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def coordinate(v):
    """Two bytes: v x 64 as a signed 16-bit value."""
    w = int(round(v * 64)) & 0xFFFF
    return [w >> 8, w & 0xFF]


def special(k):
    """NaN, +inf, -inf, 1e30, -1e30, 0."""
    return [250 + k, 0]


def stroke(rng, n, letters):
    """n segments: polylines of letters side by side, pen lifts between them."""
    starts, ends = [], []
    x, y = rng.uniform(0, 40), rng.uniform(0, 40)
    per = max(1, n // max(1, letters))
    for i in range(n):
        if i and i % per == 0:
            x += rng.uniform(60, 120)
            y = rng.uniform(0, 40)
        nx, ny = x + rng.uniform(-30, 30), y + rng.uniform(-30, 30)
        starts.append((x, y))
        ends.append((nx, ny))
        x, y = nx, ny
    return starts, ends


def main():
    rng = random.Random(160)
    folder = os.path.join(HERE, "corpus", "strokes")
    os.makedirs(folder, exist_ok=True)
    for i in range(36):
        n = [0, 1, 2, 3, 5, 8, 12, 20, 40, 256, 257, 300][i % 12]
        starts, ends = stroke(rng, n, 1 + i % 4)
        data = [rng.randrange(12), n >> 8, n & 0xFF, rng.randrange(16)]
        for pts in (starts, ends):
            for x, y in pts:
                for v in (x, y):
                    if i % 5 == 4 and rng.random() < 0.1:
                        data += special(rng.randrange(6))
                    else:
                        data += coordinate(v)
        data += [0, 0, 0, 0, 1, 1]  # register "st" and "en"
        for _ in range(rng.randint(4, 16)):
            op = rng.randrange(18)
            data += [op, rng.randrange(40), rng.randrange(40), rng.randrange(40), rng.randrange(256),
                     rng.randrange(256)]
        with open(os.path.join(folder, "stroke_%02d" % i), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
