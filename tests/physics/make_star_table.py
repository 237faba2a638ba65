#!/usr/bin/python3
"""Prints the star proxy mesh of a bounding box (lo, hi) as the C++ rows that
navmesh_test.cpp holds: the 32 vertices (x, y, z, u, v) and the 16 faces.
Four vertical quads through the box centre (x = 0, z = 0 and the two
diagonals), each stored twice; a factor f gives 0.5 |f| lo when f < 0, else
0.5 f hi, per axis. Usage: make_star_table.py lox loy loz hix hiy hiz"""
import sys

R = 1.4142
QUADS = [
    [(0, -2, 2), (0, -2, -2), (0, 2, -2), (0, 2, 2)],
    [(-2, -2, 0), (2, -2, 0), (2, 2, 0), (-2, 2, 0)],
    [(-R, -2, R), (R, -2, -R), (R, 2, -R), (-R, 2, R)],
    [(-R, -2, -R), (R, -2, R), (R, 2, R), (-R, 2, -R)],
]
UV = [(1, 0), (0, 0), (0, 1), (1, 1)]


def coordinate(f, lo, hi):
    return 0.5 * abs(f) * lo if f < 0 else 0.5 * abs(f) * hi


def literal(x):
    s = "%.6g" % x
    return (s if "." in s or "e" in s else s + ".0") + "f"


def main(args):
    lo, hi = [float(a) for a in args[:3]], [float(a) for a in args[3:6]]
    vertices = []
    for quad in QUADS:
        for _copy in range(2):
            for corner, (u, v) in zip(quad, UV):
                vertices.append([coordinate(corner[k], lo[k], hi[k]) for k in range(3)] + [u, v])
    faces = []
    for b in (0, 8, 16, 24):
        faces += [(b + 3, b + 2, b + 1), (b + 3, b + 1, b), (b + 7, b + 5, b + 6), (b + 7, b + 4, b + 5)]
    print("const float kStarVertices[32][5] = {")
    for v in vertices:
        print("    {%s}," % ", ".join(literal(x) for x in v))
    print("};")
    print("const int kStarFaces[16][3] = {")
    for f in faces:
        print("    {%d, %d, %d}," % f)
    print("};")


if __name__ == "__main__":
    main(sys.argv[1:])
