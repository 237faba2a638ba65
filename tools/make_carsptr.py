#!/usr/bin/python3
# Writes modelling/texture/carsptr.inc: the 25 signed 9 x 9 offset patterns of the
# pattern upscaler. Pattern 1 is the hand-made diagonal band and pattern 22 its rows
# reversed; pattern 0 is flat; the others are soft edges, bands and corners drawn
# with a fixed seed. Run with /usr/bin/python3 (python3-numpy); the output is committed.
import os

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "modelling", "texture", "carsptr.inc")

BAND = [
    [1, 41, 0, 0, 0, 0, 0, 0, 0],
    [43, -4, 100, 0, 0, 0, 0, 0, 0],
    [0, 108, -4, 100, 0, 0, 0, 0, 0],
    [0, 0, 108, -4, 100, 0, 0, 0, 0],
    [0, 0, 0, 108, -4, 100, 0, 0, 0],
    [0, 0, 0, 0, 108, -4, 100, 0, 0],
    [0, 0, 0, 0, 0, 108, -4, 100, 0],
    [0, 0, 0, 0, 0, 0, 108, -4, 36],
    [0, 0, 0, 0, 0, 0, 0, 42, 0],
]


def drawn(rng, kind):
    y, x = np.mgrid[0:9, 0:9].astype(np.float64) - 4.0
    theta = rng.uniform(0.0, np.pi)
    offset = rng.uniform(-2.0, 2.0)
    amp = rng.uniform(40.0, 110.0) * (1 if rng.random() < 0.5 else -1)
    d = x * np.cos(theta) + y * np.sin(theta) - offset
    if kind == 0:  # soft step edge
        p = amp * np.tanh(d / rng.uniform(0.6, 1.6))
    elif kind == 1:  # thin band
        p = amp * np.exp(-(d * d) / rng.uniform(0.5, 2.0))
        p -= p.mean()
    else:  # corner of two edges
        phi = theta + rng.uniform(0.6, 1.6)
        e = x * np.cos(phi) + y * np.sin(phi) - rng.uniform(-2.0, 2.0)
        p = amp * (np.tanh(d) * 0.5 + 0.5) * (np.tanh(e) * 0.5 + 0.5)
        p -= p.mean()
    return np.clip(np.rint(p), -128, 127).astype(np.int64)


def patterns():
    rng = np.random.default_rng(7301)
    out = []
    for k in range(25):
        if k == 0:
            out.append(np.zeros((9, 9), dtype=np.int64))
        elif k == 1:
            out.append(np.array(BAND, dtype=np.int64))
        elif k == 22:
            out.append(np.array(BAND[::-1], dtype=np.int64))
        else:
            out.append(drawn(rng, k % 3))
    return out


def main():
    lines = ["// The 25 signed 9 x 9 offset patterns of the pattern upscaler, row-major.",
             "// Written by tools/make_carsptr.py; do not edit."]
    for k, p in enumerate(patterns()):
        lines.append("// pattern %d" % k)
        for r in range(9):
            lines.append("  " + ", ".join("%4d" % v for v in p[r]) + ",")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
