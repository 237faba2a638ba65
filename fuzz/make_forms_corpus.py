#!/usr/bin/python3
# Seeds of the forms harness: a 36-byte head (two point counts, a pick byte,
# three spare bytes, a point index, a builder count and turns, two sizes and
# b's translation), then the two forms' points as float pairs.
# Run: /usr/bin/python3 make_forms_corpus.py
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NAN = float("nan")
INF = float("inf")


def seed(name, a, b, pick=0, index=0, n=8, turns=1, s1=1.0, s2=1.0, tx=0.0, ty=0.0):
    head = struct.pack("<HHB3xiiiffff", len(a), len(b), pick, index, n, turns, s1, s2, tx, ty)
    body = b"".join(struct.pack("<ff", x, y) for x, y in a + b)
    folder = os.path.join(HERE, "corpus", "forms")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(head + body)


def square(w, h):
    return [(-w, -h), (w, -h), (w, h), (-w, h)]


def circle(r, n, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(i * 2 * math.pi / n), cy + r * math.sin(i * 2 * math.pi / n)) for i in range(n)]


def main():
    sq = square(1, 1)
    seed("squares_overlap", sq, sq, tx=1.0, ty=0.5)
    seed("squares_apart", sq, sq, pick=4, n=12, s1=2.0, tx=5.0)
    seed("squares_same", sq, sq, pick=8, n=-3, turns=3, s2=4.0)
    seed("square_in_square", sq, square(3, 3), pick=12, index=2, s1=0.5)
    seed("open_flags", sq, circle(1.5, 7), pick=3, index=-1, tx=0.25)
    seed("circles", circle(10, 64), circle(10, 64), pick=4, n=5000, turns=7, s2=3.0, tx=6.0)
    seed("not_numbers", [(NAN, NAN)] + sq[1:], sq, index=9, s1=NAN, tx=0.5, ty=0.5)
    seed("infinite", [(INF, 0.0)] + sq[1:], sq, pick=12, s1=INF, s2=-INF, tx=0.5)
    seed("repeated", [(0.0, 0.0)] * 5 + [(1.0, 0.0), (1.0, 1.0)], [(0.0, 0.0), (1.0, 0.0)], index=3)
    seed("big_counts", sq, sq, n=1 << 30, pick=4, turns=-2)
    comb = [(0.0, -1.0), (19.0, -1.0)]
    for t in range(9, -1, -1):
        comb += [(2.0 * t + 1, 30.0), (2.0 * t, 30.0)]
        if t > 0:
            comb += [(2.0 * t, 0.0), (2.0 * t - 1, 0.0)]
    seed("combs", comb, [(y, -x) for x, y in comb], tx=10.5, ty=-15.25)
    seed("short", sq, [], pick=2)


if __name__ == "__main__":
    main()
