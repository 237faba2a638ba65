#!/usr/bin/python3
# Seeds of the volumes harness: one ball, two merging, a carving ball, a chain of
# tubes, a ball on a grid point, a zero and a negative level or cell size, and a
# set with raw floats (NaN, infinities, huge values); voxel volumes: a sphere, a
# box at cell size 2 with 32 steps, grid points on the level, no cells, a cell
# size too small for the grid, a level not a number, a probe outside.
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


def voxels(n, cell, level, steps, probe, vox):
    return bytes([128, n]) + cell + level + struct.pack("<b", steps) + b"".join(probe) + vox


def sphere(n, r):
    c = (n - 1) / 2
    return bytes(255 if (x - c) ** 2 + (y - c) ** 2 + (z - c) ** 2 <= r * r else 0
                 for z in range(n) for y in range(n) for x in range(n))


def box(n, lo, hi):
    return bytes(255 if lo <= x <= hi and lo <= y <= hi and lo <= z <= hi else 0
                 for z in range(n) for y in range(n) for x in range(n))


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
    mid = [small(5), small(5), small(5)]
    cases.update({
        "voxel_sphere": voxels(14, small(1), raw(15.1), 3, mid, sphere(14, 4)),
        "voxel_box_cell2": voxels(12, small(2), raw(15.1), 32, mid, box(12, 3, 8)),
        "voxel_on_level": voxels(8, small(1), raw(128), 3, mid, bytes([128, 0, 255, 128, 7, 200])),
        "voxel_no_cells": voxels(2, small(1), raw(15.1), 3, mid, bytes([255] * 8)),
        "voxel_tiny_cell": voxels(10, raw(1e-6), raw(15.1), 3, mid, box(10, 2, 6)),
        "voxel_nan_level": voxels(6, small(0.5), raw(float("nan")), -5, mid, bytes([0, 255, 30])),
        "voxel_probe_outside": voxels(6, small(1), raw(15.1), 0, [raw(5.0), raw(-0.5), raw(float("inf"))],
                                      box(6, 1, 3)),
    })
    for name, data in cases.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
    print(len(cases), "seeds in", OUT)


if __name__ == "__main__":
    main()
