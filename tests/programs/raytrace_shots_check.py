#!/usr/bin/env python3
"""Probes the ray tracer's pictures of raytrace_scene_writer's scene (PIL reads them).

The mapping picture gives each pixel's texture slot (blue byte, 255 for a miss)
and its texture coordinates (red and green bytes, 256 a unit, wrapped), so the
probes find the scene's parts in it and then read the lit picture there:
  - the cube's top and right faces (slot 1) take the sun: texture (200, 60, 40)
    times ambient 0.25 plus 0.8 times the sun's cosine 0.79, about (176, 53, 35);
    its front face (slot 4), turned from the sun, the ambient alone, about (57, 50, 10);
  - the floor (slot 0, 170 grey) is lit at about 150 but for the shadow the
    cube and the sphere cast towards the camera, at about 42 (the ambient);
  - leaves (slot 5) show only the opaque left half of their texture (u below
    0.5): the clear half is cut out, and their lit pixels are green;
  - the cube's front face is mapped (0, 0) to (1, 1): about 128 at its middle,
    u running across it from left to right.
The editor's own view must not be one colour.

Usage: raytrace_shots_check.py LIT.png MAPPING.png UNLIT.png VIEW.png
"""
import sys

from PIL import Image

FLOOR, CUBE, SPHERE, WOOD, FRONT, LEAF, MISS = 0, 1, 2, 3, 4, 5, 255
LEAF_RGB = (40, 190, 60)

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def main():
    lit = Image.open(sys.argv[1]).convert("RGB")
    mapping = Image.open(sys.argv[2]).convert("RGB")
    unlit = Image.open(sys.argv[3]).convert("RGB")
    view = Image.open(sys.argv[4]).convert("RGB")
    w, h = lit.size
    check(mapping.size == (w, h) and unlit.size == (w, h) and (w, h) == (240, 150), "pictures of 240 x 150: %s, %s" % (lit.size, mapping.size))
    if failures:
        return
    L, M, U = lit.load(), mapping.load(), unlit.load()
    where = {}
    for y in range(h):
        for x in range(w):
            where.setdefault(M[x, y][2], []).append((x, y))
    counts = {k: len(v) for k, v in where.items()}
    print("raytrace shots: pixels by slot", dict(sorted(counts.items())))
    for slot, name in ((FLOOR, "floor and trees"), (CUBE, "cube"), (SPHERE, "sphere"), (FRONT, "front face")):
        check(counts.get(slot, 0) >= 20, "fewer than 20 pixels of the %s (slot %d)" % (name, slot))
    if failures:
        return

    # Pixels of one slot whose 3 x 3 block is all of that slot (no edge, no supersampled mix).
    def inner(slot):
        out = []
        for (x, y) in where[slot]:
            if 0 < x < w - 1 and 0 < y < h - 1 and all(M[x + dx, y + dy][2] == slot for dx in (-1, 0, 1)
                                                        for dy in (-1, 0, 1)):
                out.append((x, y))
        return out

    def green(p):
        return L[p][1] > L[p][0] + 30 and L[p][1] > L[p][2] + 30

    def mean(points):
        n = max(1, len(points))
        return tuple(sum(L[p][k] for p in points) / n for k in range(3))

    top, front = inner(CUBE), inner(FRONT)
    # Slot 1 is the top (expected red 176) and the face towards +x (113): split at their middle.
    sunlit = [p for p in top if L[p][0] >= 145]
    lit_top, lit_front = mean(sunlit), mean(front)
    print("raytrace shots: cube top", ["%.0f" % c for c in lit_top], "(%d of %d)" % (len(sunlit), len(top)), "front",
          ["%.0f" % c for c in lit_front])
    check(len(sunlit) >= 10 and 160 <= lit_top[0] <= 200 and 40 <= lit_top[1] <= 70 and lit_top[2] <= 55,
          "the cube's top is not about (176, 53, 35): %s" % (lit_top,))
    check(len(front) >= 10 and 130 <= lit_front[0] <= 165 and 110 <= lit_front[1] <= 145 and lit_front[2] <= 45,
          "the cube's front face is not about (145, 126, 25): %s" % (lit_front,))
    floor = inner(FLOOR)
    grey = [L[p][0] for p in floor]
    bright = [p for p in floor if 130 <= L[p][0] <= 175]
    dark = [p for p in floor if 30 <= L[p][0] <= 60]
    print("raytrace shots: floor %d pixels, %d lit, %d in shadow" % (len(floor), len(bright), len(dark)))
    check(len(bright) >= len(floor) // 2, "less than half the floor is sunlit (about 150)")
    # The cube's shadow falls towards the camera and to its left: below the cube in the picture.
    cx = [x for (x, y) in where[CUBE] + where[FRONT]]
    cy = [y for (x, y) in where[CUBE] + where[FRONT]]
    near = [p for p in dark if min(cx) - 20 <= p[0] <= max(cx) and p[1] >= min(cy)]
    check(len(near) >= 10, "no shadow on the floor beside the cube (%d dark pixels there)" % len(near))
    check(min(grey) < 0.5 * max(grey), "the floor is one shade")

    # Leaves: the unlit picture, one ray a pixel as the mapping's, shows the
    # leaves' texture colour where a leaf is hit (the mapping gives their
    # meshes' own slot 0). There u lies in the opaque half, below 0.5, but for
    # a band of 0.02 either side of the texture's clear border.
    leaves = [p for p in where[FLOOR] if all(abs(U[p][k] - LEAF_RGB[k]) <= 2 for k in range(3))]
    clear = [p for p in leaves if 133 <= M[p][0] <= 250]
    print("raytrace shots: %d leaf pixels, %d from the clear half" % (len(leaves), len(clear)))
    check(len(leaves) >= 100, "fewer than 100 pixels of leaves")
    check(not clear, "%d leaf pixels show the clear half of the texture, e.g. at %s" % (len(clear), clear[:3]))
    check(sum(1 for p in leaves if green(p)) * 4 >= len(leaves) * 3, "the leaves are not green in the lit picture")

    # The front face's mapping: the middle of its box near (128, 128), u across it.
    fx = [x for (x, y) in where[FRONT]]
    fy = [y for (x, y) in where[FRONT]]
    mx, my = (min(fx) + max(fx)) // 2, (min(fy) + max(fy)) // 2
    row = sorted(p for p in where[FRONT] if p[1] == my)
    middle = M[mx, my]
    print("raytrace shots: front face x %d..%d y %d..%d, middle bytes %s" % (min(fx), max(fx), min(fy), max(fy),
                                                                           middle))
    check(middle[2] == FRONT and abs(middle[0] - 128) <= 24 and abs(middle[1] - 128) <= 24,
          "the front face's middle is not mapped about (128, 128): %s" % (middle,))
    # The camera looks down -z with the world's up -y: +x is on the picture's left, so u falls to the right.
    check(len(row) >= 4 and M[row[0]][0] > 190 and M[row[-1]][0] < 60,
          "u does not run from 1 at the left to 0 at the right of the front face: %s to %s" %
          (M[row[0]] if row else None, M[row[-1]] if row else None))

    colours = view.getcolors(maxcolors=1 << 20)
    check(colours is None or len(colours) > 16, "the editor's view is flat")


if __name__ == "__main__":
    main()
    if failures:
        for f in failures:
            print("raytrace shots:", f)
        sys.exit(1)
    print("raytrace shots: lit faces, the floor's shadow, cut-out leaves and the front face's mapping as expected")
