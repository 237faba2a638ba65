#!/usr/bin/python3
# Seeds of the texture_transfer harness: the mesh operation input
# (mesh_ops_corpus.py: operation byte, twelve arguments, source byte, then two
# primitive picks or object blocks of tests/fixtures/make_object_block.py),
# and at its end the tail: eight texture side bytes, sixteen painting bytes,
# the points (three number bytes each) and their count.
# Files named by a hash are libFuzzer finds merged by edge coverage, found_* the
# inputs of faults it found; the script leaves both in place.
# Run: /usr/bin/python3 make_texture_transfer_corpus.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402
from mesh_ops_corpus import (BOX, CONE, CUBE, CYLINDER, GRID, KEYS, ONE, PLANE, SELECT, SPHERE, SPOIL,  # noqa: E402
                             TORUS, args, blocks, pick, prim)

OUT = os.path.join(HERE, "corpus", "texture_transfer")
QUERIES, SAMPLERS, FILLS, VCOLOURS, DISSOCIATE, NEGATIVE, PICTURES, KEYWORDS, PROJECT = range(9)


def tail(sides=(8, 8, 16, 4, 1, 1, 0, 5), paint=(), points=()):
    p = bytes((list(paint) + [0] * 16)[:16])
    flat = b"".join(bytes(pt) for pt in points)
    return bytes(sides) + p + flat + bytes([len(points)])


# Number bytes: 120 + 16 v for v in -7.5 .. 7.4; 240.. the odd values.
def num(v):
    return int(round(120 + 16 * v))


POINTS = [(num(0.25), num(0.0), num(0.5)), (num(-0.5), num(0.3), num(0.1)), (num(1.0), num(1.0), num(1.0)),
          (num(3.0), num(-2.0), num(0.0)), (251, 253, 240), (252, 120, 120), (num(0.0), num(7.0), num(-7.0))]
PAINT = (0, 0, 250, 0, 1, 1, 253, 0, 4, 4, 7, 1, 6, 6, 250, 2)


def coloured_grid(n):
    g = mob.grid(n, 0)
    verts = []
    for i, v in enumerate(g["vertices"]):
        colour = ((i % 3) / 2.0, (i % 5) / 4.0, 1.0 - (i % 7) / 6.0, 1.0)
        verts.append((v[0], v[1], v[2], v[3], bytes([i % 256, 0, 1, 0, 44, 1, 0, 0]), colour, v[6], v[7]))
    g["vertices"] = verts
    return g


def main():
    os.makedirs(OUT, exist_ok=True)
    grid = mob.block(coloured_grid(6), True)
    grid_lean = mob.block(coloured_grid(4), False)
    tri = mob.block(mob.TRIANGLE, True)
    bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
    empty = mob.block(mob.plain(b"empty"), True)
    t = tail(points=POINTS)
    files = {}
    for op, name in ((QUERIES, "queries"), (SAMPLERS, "samplers"), (FILLS, "fills"), (VCOLOURS, "vcolours"),
                     (DISSOCIATE, "dissociate"), (NEGATIVE, "negative"), (PICTURES, "pictures")):
        files[name + "_cube_sphere"] = prim(op, args(ONE, 130, 2, 110, 5, 7, 9, 3, 1, 2, 3, 5), pick(CUBE),
                                            pick(SPHERE, 3)) + t
        files[name + "_grid_plane"] = prim(op, args(100, 4, 7, 140, 2, 1, 1, 2, 17, 0, 1, 2), pick(GRID, 9),
                                           pick(PLANE, 2)) + tail(paint=PAINT, points=POINTS[:3])
        files[name + "_blocks"] = blocks(op, args(ONE, 3, 1, 150, 1, 2, 3, 4, 5, 6, 7, 3), grid, tri) + t
        files[name + "_bad_corner"] = blocks(op, args(ONE, 1, 2, 3), bad, grid) + t
        files[name + "_spoilt"] = prim(op, args(ONE, 5, 5, 5, 5, 5, 5, 5, 9, 17, 2, 1), pick(TORUS, 2),
                                       pick(CONE), select=SPOIL) + t
    files["queries_far_points"] = prim(QUERIES, args(250, 249, 0, 245), pick(SPHERE, 7), pick(CUBE)) + tail(
        points=[(253, 252, 251), (240, 241, 242), (0, 0, 0), (239, 239, 239)] * 3)
    files["queries_big"] = prim(QUERIES, args(ONE, 0, 0, 200), pick(CYLINDER, 13), pick(CUBE)) + t
    files["samplers_empty_textures"] = prim(SAMPLERS, args(ONE, 1, 2), pick(CUBE), pick(CUBE)) + tail(
        sides=(0,) * 8, points=POINTS)
    files["samplers_odd_mapping"] = prim(SAMPLERS, args(ONE, 1, 2, 3, 4, 5, 6, 7, 32, 9, 1), pick(BOX),
                                         pick(CUBE)) + tail(paint=(0, 0, 245, 0, 1, 1, 253, 0, 2, 7, 254, 3,
                                                                   7, 7, 243, 1), points=POINTS)
    files["samplers_lean"] = blocks(SAMPLERS, args(ONE, 1, 2), grid_lean, lean=True) + t
    files["fills_selected"] = prim(FILLS, args(1, 2, 3, 250, 1, 2, 3, 4, 1), pick(SPHERE, 5), pick(CUBE),
                                   select=SELECT) + t
    files["vcolours_packed_blocks"] = blocks(VCOLOURS, args(10, 20, 1), grid) + t
    files["vcolours_scene"] = prim(VCOLOURS, args(0, 0, 2), pick(SPHERE, 4), pick(CUBE)) + t
    files["vcolours_k_edges"] = prim(VCOLOURS, args(255, 255, 0, 250), pick(TORUS, 7), pick(CUBE)) + t
    files["dissociate_scene"] = prim(DISSOCIATE, args(ONE, 1, 7, 1), pick(CUBE), pick(GRID, 4)) + t
    files["dissociate_sphere_ref"] = prim(DISSOCIATE, args(num(2.0), 0, 3, 0, 9), pick(CYLINDER, 6),
                                          pick(SPHERE, 5)) + t
    files["dissociate_empty_ref"] = blocks(DISSOCIATE, args(ONE, 1), grid, empty) + t
    files["negative_keys"] = prim(NEGATIVE, args(), pick(SPHERE, 2), pick(CUBE), select=KEYS) + t
    files["negative_empty"] = blocks(NEGATIVE, args(), empty) + t
    files["pictures_many_slots"] = prim(PICTURES, args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5), pick(CUBE, 1),
                                        pick(CUBE)) + tail(paint=(0, 6, 130, 1, 0, 6, 125, 3, 0, 6, 9, 5,
                                                                  0, 6, 252, 7), points=POINTS[:1])
    # Keyword rows: g[6] the current object (with g[7] & 64), g[8] & 64 an odd
    # previous one from g[9], g[10] & 1 COLORMAP, g[11] the size word.
    files["mapping_approx_res"] = prim(KEYWORDS, args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4), pick(GRID, 5),
                                       pick(PLANE, 1)) + t
    files["mapping_approx_words"] = blocks(KEYWORDS, args(0, 0, 0, 0, 0, 0, 1, 64, 0, 0, 0, 7), grid, tri) + t
    files["mapping_approx_huge"] = prim(KEYWORDS, args(0, 0, 0, 0, 0, 0, 0, 0, 64, 249, 0, 5), pick(SPHERE, 4),
                                        pick(CUBE)) + t
    files["mapping_approx_bad"] = blocks(KEYWORDS, args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), bad, grid) + t
    files["colormap_words"] = prim(KEYWORDS, args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 15), pick(CUBE),
                                   pick(SPHERE, 2)) + t
    files["colormap_negative"] = prim(KEYWORDS, args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3), pick(CUBE),
                                      pick(SPHERE, 2)) + t
    # Projections: g[0] bit 0 three workers, bit 1 the nearest-vertex pass, bit 2
    # the split form, bit 3 the target onto itself; the resolution 1 + g[2] % 24,
    # or Count(g[2]) with g[1] & 128; then worker ranges and a cell diagonal.
    for bits in range(8):
        files["project_%d" % bits] = prim(PROJECT, args(bits, 0, 7, 100, 9, 12, bits & 1, 130, 131, 132, 125, 20),
                                          pick(GRID, 6), pick(GRID, 9)) + t
    files["project_blocks"] = blocks(PROJECT, args(2, 0, 3, 10, 0, 16, 1), grid, mob.block(coloured_grid(9), True)) + t
    files["project_self"] = blocks(PROJECT, args(10, 0, 3), grid) + t
    files["project_bad"] = blocks(PROJECT, args(6, 0, 3), bad, grid) + t
    files["project_empty_source"] = blocks(PROJECT, args(0, 0, 3), grid, empty) + t
    files["project_odd_res"] = prim(PROJECT, args(3, 128, 253, 255, 255, 254, 0, 240, 241, 242, 243, 253),
                                    pick(SPHERE, 3), pick(TORUS, 2)) + t
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
