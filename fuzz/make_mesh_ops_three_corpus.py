#!/usr/bin/python3
# Makes the seed corpus of the mesh_ops_three harness: for every operation a
# few inputs on primitives, and some on object blocks laid out by
# tests/fixtures/make_object_block.py; the raster inputs carry raw corner
# floats (NaN, infinities, huge) and the colour inputs a small texture.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import (BOX, CONE, CUBE, CYLINDER, GRID, KEYS, ONE, PLANE, SELECT, SPHERE,  # noqa: E402
                             SPOIL, TORUS, args, blocks, op, pick, prim)

folder = os.path.join(here, "corpus", "mesh_ops_three")
os.makedirs(folder, exist_ok=True)
files = {}

grid_keys = mob.block(mob.grid(4, 2), True)
tri = mob.block(mob.TRIANGLE, True)
bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
SOME = 3 * 35 + 2  # the pattern byte of every third face
ALL = 35  # every face and vertex selected

# Decimation (group 0) at 50%, 10%, 0% and past 100%.
for sub in range(9):
    for pct, name in ((58, "half"), (18, "tenth"), (8, "zero"), (158, "over")):
        files["decimate_%d_%s" % (sub, name)] = prim(op(0, sub), args(pct, sub & 3, *[0] * 8, SOME, SOME),
                                                     pick(SPHERE, 4), select=SELECT)
files["decimate_block"] = blocks(op(0, 2), args(58), grid_keys)
files["decimate_bad"] = blocks(op(0, 0), args(58), bad)

# Junctions (1): tubes end to end, the three-object form, the scene forms.
for sub in range(5):
    for stage in (1 | 8 | 16, 1 | 4 | 8 | 16 | 128, 1 | 2):
        files["junction_%d_%d" % (sub, stage)] = prim(op(1, sub), args(0, 0, 1, 0, 1, 120, 0, stage, 0, 0, ALL, ALL),
                                                      pick(CYLINDER, 5), pick(CYLINDER, 5), select=SELECT)

# Thickness (2): grids and boxes on each axis.
for sub in range(8):
    for axis in range(3):
        files["thick_%d_%d" % (sub, axis)] = prim(op(2, sub), args(124, axis & 1, axis, 1, 0, 0, 0, 1, 0, 0, SOME,
                                                                   SOME), pick(GRID, 3), pick(PLANE), select=SELECT)
files["thick_block"] = blocks(op(2, 0), args(124), grid_keys)

# Hole closing and the loop bridge (3) on open cylinders and grids.
for sub in range(2):
    for shape in (CYLINDER, GRID, CONE):
        files["holes_%d_%d" % (sub, shape)] = prim(op(3, sub), args(136, 1, 120, 136, 0, 0, 0, 0, 0, 0, ALL, ALL),
                                                   pick(shape, 4), pick(CYLINDER, 4), select=SELECT)

# The raster (4): raw corners of odd floats, each mode.
odd = [0.0, 1.0, 5.5, 63.9, 64.0, -1.0, 1e30, -1e30, float("inf"), float("-inf"), float("nan"), 3e9, 1e-30]
for mode in range(12):
    steps = b""
    for k in range(6):
        f = [odd[(mode + k * 3 + i) % len(odd)] if (k + i) % 4 == 0 else (i * 7 + k * 5) % 40 for i in range(9)]
        steps += struct.pack("<9f", *f) + bytes([mode + 2 * k])
    files["raster_%d" % mode] = prim(op(4), args(120, 120, 120, 150, 120, 130, 130, 120, 160, 16, 128, mode),
                                     pick(CUBE), pick(CUBE)) + steps
files["raster_nobuffer"] = prim(op(4), args(120, 120, 120, 150, 120, 130, 130, 120, 160, 128 | 7, 0, 3), pick(CUBE))

# Hidden faces (5): the single views on closed and open objects.
for sub in range(2):
    for shape in (CUBE, TORUS):
        files["hidden_%d_%d" % (sub, shape)] = prim(op(5, sub), args(ONE, 130, 140, 100, 120, 136, 120), pick(shape, 2))

# Selections (6): radius, sorting, volume and frustum.
for sub in range(8):
    files["select_%d" % sub] = prim(op(6, sub), args(124, 0, 0, 0, 0, 0, 0, 0, 0, 0, SOME, SOME), pick(SPHERE, 3),
                                    pick(CUBE), select=SELECT)
files["select_radius_box"] = prim(op(6, 0), args(122), pick(BOX), select=SELECT)

# Population on vertices (7) and overlap cutting (8).
for sub in range(2):
    for stage in (0, 2, 1 | 64):
        files["populate_%d_%d" % (sub, stage)] = prim(op(7, sub), args(88, 8, sub, 0, 0, 0, 8, stage, 0, 0, ALL, ALL),
                                                      pick(GRID, 3), pick(CONE, 1), select=SELECT)
for sub in range(2):
    for twice in (0, 1):
        files["overlap_%d_%d" % (sub, twice)] = prim(op(8, sub), args(1, 0, twice, 0, 0, 0, 0, 1, 0, 0, SOME, SOME),
                                                     pick(CUBE), pick(SPHERE, 3), select=SELECT)

# Colours and small operations (9) over a 4 x 2 texture after the picks.
texture = bytes([100, 100, 100, 255, 101, 101, 101, 249, 102, 101, 101, 255, 0, 0, 0, 255] * 2)
for sub in range(8):
    for mode in (0, 3, 7):
        files["colour_%d_%d" % (sub, mode)] = prim(op(9, sub), args(mode, 140, 124, 0, 9, 0, 0, 0, 3 + 8, 0, SOME,
                                                                    SOME), pick(GRID, 11), pick(CUBE, 1),
                                                   select=SELECT) + texture
files["colour_block"] = blocks(op(9, 0), args(7, 0, 0, 0, 0, 0, 0, 0, 3 + 8), grid_keys) + texture

# Height smoothing (10) and the window means.
for sub in range(3):
    files["heights_%d" % sub] = prim(op(10, sub), args(ONE, 5, 3, 130, 2, 3, 1, 2, 3, 0, SOME, SOME), pick(GRID, 5),
                                     select=SELECT)
files["heights_sphere"] = prim(op(10, 0), args(ONE), pick(SPHERE, 3))

# Spoilt and keyed first objects on some operations.
for name, group, sub in [("decimate", 0, 0), ("thick", 2, 0), ("scan", 2, 2), ("holes", 3, 0), ("hidden", 5, 0),
                         ("radius", 6, 0), ("sort", 6, 3), ("volume", 6, 4), ("overlap", 8, 0), ("colour", 9, 0),
                         ("heights", 10, 0), ("junction", 1, 0)]:
    for spoil in (0, 1, 3):
        a = args(58, 1, 1, 136, 4, 120, 130, spoil, 11, 1, SOME, SOME)
        files["%s_spoilt_%d" % (name, spoil)] = prim(op(group, sub), a, pick(CUBE, 1), pick(GRID, 2),
                                                     select=SELECT | SPOIL)
    files["%s_keys" % name] = prim(op(group, sub), args(58, 1, 1, 136, 4, 120, 130, 0, 11, 1, SOME, SOME),
                                   pick(SPHERE, 1), pick(GRID, 2), select=SELECT | KEYS)

for name, data in files.items():
    assert len(data) < 4096, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
