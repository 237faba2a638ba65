#!/usr/bin/python3
# Seeds of the light_bsp harness: no tree, a single shadow leaf, the shadow
# volume of a square under a point light (a chain of five planes) and under the
# day light, trees with planes not a number or infinite, a leaf type other than
# lit or shadow and an inner node missing a child, a child index naming its
# parent, a stream cut short, and an empty tree between two others.
# Run: /usr/bin/python3 make_light_bsp_corpus.py
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "light_bsp")
NONE = 0xFFFF


def head(stream, flags, light, direction, box):
    return struct.pack("<HBB3f3ff", len(stream), flags, 0, *light, *direction, box)


def node(kind, side, front, back, plane=None):
    out = struct.pack("<BBHH", kind, side, front, back)
    if front != NONE or back != NONE:
        out += struct.pack("<4f", *plane)
    return out


def chain(planes):
    """Nodes of a chain: each plane's front is the next plane, its back a lit
    leaf; the last front is a shadow leaf. Preorder: the planes, the shadow
    leaf, then the lit leaves from the deepest plane up."""
    k = len(planes)
    out = b""
    for i, (side, plane) in enumerate(planes):
        front = i + 1
        back = 2 * k - i
        out += node(255, side, front, back, plane)
    out += node(0, 0, NONE, NONE)
    for _ in range(k):
        out += node(1, 0, NONE, NONE)
    return struct.pack("<H", 2 * k + 1) + out


def unit(a, b, c, d):
    n = math.sqrt(a * a + b * b + c * c)
    return (a / n, b / n, c / n, d / n)


def points(ps):
    return b"".join(struct.pack("<3f", *p) for p in ps)


# A square of half size 1 at z = 2 under a light at (0, 0, 5): side planes
# through the light and each edge with normals inward, then the square's plane
# facing away from the light.
L = (0.0, 0.0, 5.0)
sides = []
for (nx, ny) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
    # The plane through L and the edge at nx*x + ny*y = 1, z = 2, facing the axis.
    a, b, c = -nx * 3.0, -ny * 3.0, -1.0
    d = -(a * L[0] + b * L[1] + c * L[2])
    sides.append((1, unit(a, b, c, d)))
square = chain(sides + [(0, (0.0, 0.0, -1.0, 2.0))])
day = chain([(1, (1, 0, 0, 1)), (1, (-1, 0, 0, 1)), (1, (0, 1, 0, 1)), (1, (0, -1, 0, 1)), (0, (0, 0, -1, 2))])
probe = [(0, 0, 0), (0.5, 0.5, 1), (3, 0, 0), (0, 0, 4.995), (1.5, 0, -1), (0.66667, 0, 1), (0, 0, 2),
         (2, 2, -20), (-0.5, 0.25, -1e6)]
inf, nan = float("inf"), float("nan")
odd = (struct.pack("<H", 5) + node(255, 1, 1, 2, (nan, 0, 1, 0)) + node(255, 0, 3, NONE, (inf, 1, 0, -inf))
       + node(7, 0, NONE, NONE) + node(0, 0, NONE, NONE) + node(1, 0, NONE, NONE))
# node 4 is named by no one: that tree is refused; this one is whole.
odd_whole = (struct.pack("<H", 4) + node(255, 1, 1, 3, (nan, 0, 1, 0)) + node(255, 0, 2, NONE, (inf, 1, 0, -inf))
             + node(7, 0, NONE, NONE) + node(0, 0, NONE, NONE))
parent = struct.pack("<H", 3) + node(255, 1, 1, 0, (0, 0, 1, 0)) + node(0, 0, NONE, NONE) + node(1, 0, NONE, NONE)

seeds = {
    "no_tree": (struct.pack("<H", 0), 1, L, (0, 0, -1), 10),
    "shadow_leaf": (struct.pack("<H", 1) + struct.pack("<H", 1) + node(0, 0, NONE, NONE), 1, L, (0, 0, -1), 10),
    "square_point_light": (struct.pack("<H", 1) + square, 1, L, (0, 0, -1), 10),
    "square_day_light": (struct.pack("<H", 1) + day, 2, (0, 0, 0), (0, 0, -1), 4),
    "odd_planes": (struct.pack("<H", 3) + odd + odd_whole + square, 3, L, (0.3, 0.2, -1), 8),
    "child_names_parent": (struct.pack("<H", 2) + parent + square, 1, L, (0, 0, -1), 10),
    "cut_short": ((struct.pack("<H", 2) + square + square)[:-9], 1, L, (0, 0, -1), 10),
    "empty_between": (struct.pack("<H", 3) + square + struct.pack("<H", 0) + day, 3, L, (0, 0, -1), 6),
}

os.makedirs(OUT, exist_ok=True)
for name, (stream, flags, light, direction, box) in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head(stream, flags, light, direction, box) + stream + points(probe))
