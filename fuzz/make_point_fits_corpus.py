#!/usr/bin/python3
# Seeds of the point_fits harness: each fitter kind in 3 and 2 dimensions on a
# small grid and its shifted copy, with and without an inlier distance, and a few
# hostile clouds (coincident points, NaN, infinities, huge coordinates).
# Run: /usr/bin/python3 make_point_fits_corpus.py
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "point_fits")


def seed(name, kind, dims2, cap, indist, nm, nt, floats, extra=0):
    head = bytes([kind | (8 if dims2 else 0) | extra, cap]) + struct.pack("<fHH", indist, nm, nt)
    body = b"".join(struct.pack("<f", v) for v in floats)
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(head + body)


def grid(n, dims, shift=0.0):
    v = []
    for i in range(n):
        for j in range(n):
            p = [i * 0.5 + shift, j * 0.5, 0.1 * math.sin(i + j)]
            v += p[:dims]
    return v


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for kind, name in enumerate(["point", "plane", "translateplane", "translate", "colour"]):
        for dims in (3, 2):
            m, t = grid(5, dims), grid(5, dims, 0.05)
            if kind == 4:
                t = []
                for i in range(25):
                    t += grid(5, 3, 0.05)[3 * i:3 * i + 3] + [0, 1, 0] + [0.2 * (i % 5), 0.5, 0.1]
            seed("%s_%dd" % (name, dims), kind, dims == 2, 20, -1.0, 25, 25, m + t)
            seed("%s_%dd_inliers" % (name, dims), kind, dims == 2, 12, 0.3, 25, 25, m + t, 16)
    seed("coincident", 0, False, 10, -1.0, 40, 40, [1.0, 1.0, 1.0])
    seed("nan", 1, False, 10, -1.0, 30, 30, grid(4, 3) + [float("nan")] * 6)
    seed("infinite", 3, False, 10, 0.5, 30, 30, grid(4, 3) + [float("inf"), -float("inf"), 1.0])
    seed("huge", 0, False, 10, -1.0, 16, 16, [3e19 * (i % 3) for i in range(48)] + grid(4, 3))
    seed("many", 1, False, 3, -1.0, 4096, 4096, grid(9, 3) + grid(9, 3, 0.02))
    seed("four_model_points", 0, False, 5, -1.0, 4, 25, grid(5, 3))
    seed("shapes", 0, False, 0x3F, -1.0, 6, 6, [float(i % 7) - 3.0 for i in range(64)])
    seed("direction", 3, False, 20, -1.0, 25, 25, [0.0, 1.0, 0.0] + grid(5, 3) + grid(5, 3, 0.1), 16)


if __name__ == "__main__":
    main()
