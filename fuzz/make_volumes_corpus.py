#!/usr/bin/python3
# Seeds of the volumes harness: one ball, two merging, a carving ball, a chain of
# tubes, a ball on a grid point, a zero and a negative level or cell size, and a
# set with raw floats (NaN, infinities, huge values).
# Run: /usr/bin/python3 make_volumes_corpus.py
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "volumes")


def small(v):
    """A small value: -8 to 7.875 in steps of 1/8."""
    return bytes([max(0, min(127, int(round(v * 8)) + 64))])


def raw(f):
    return bytes([128]) + struct.pack("<f", f)


def seed(flags, balls, tubes, level, scale, cell):
    out = bytes([flags, len(balls), len(tubes)]) + level + scale + cell
    for b in balls:
        out += b"".join(b)
    for t in tubes:
        out += b"".join(t)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    one = [small(0), small(0), small(0), small(1)]
    cases = {
        "one_ball": seed(1, [one], [], small(1), small(0.125), small(0.25)),
        "two_merging": seed(6, [one, [small(0.75), small(0), small(0), small(1)]], [], small(1), small(0.125), small(0.25)),
        "carved": seed(9, [one, one, [small(0.5), small(0), small(0), small(0.5)]], [], small(1), small(0.125), small(0.25)),
        "tubes": seed(16, [], [[small(i), small(0), small(0), small(i + 1), small(0.5), small(0), small(0.5), small(0.5)]
                              for i in range(-4, 4)], small(1), small(0.125), small(0.25)),
        "grid_point": seed(0, [[small(1), small(1), small(1), small(1)]], [], small(1), small(0.125), small(0.5)),
        "zero_level": seed(1, [one], [], small(0), small(0.125), small(0.25)),
        "negative_cell": seed(1, [one], [], small(1), small(0.125), small(-0.25)),
        "raw_floats": seed(31, [[raw(float("nan")), small(0), small(0), small(1)],
                                [raw(float("inf")), raw(1e30), small(0), raw(-1e-30)],
                                [small(0), small(0), small(0), raw(3.4e38)]],
                           [[raw(float("-inf")), small(0), small(0), small(1), small(1), small(0), raw(float("nan")), small(1)]],
                           small(1), raw(1e-38), small(0.25)),
    }
    for name, data in cases.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
    print(len(cases), "seeds in", OUT)


if __name__ == "__main__":
    main()
