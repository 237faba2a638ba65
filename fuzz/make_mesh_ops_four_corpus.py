#!/usr/bin/python3
# Makes the seed corpus of the mesh_ops_four harness: for every operation group
# a few inputs on primitives (cubes, grids, strips of the grid, spheres), some
# on object blocks laid out by tests/fixtures/make_object_block.py, property
# texts with and without DRAWFLAT and with key strings, ALTER lines, path
# points, and marching and clustering images from the trailing bytes.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import (CUBE, CYLINDER, GRID, KEYS, ONE, PLANE, SELECT, SPHERE, SPOIL, TORUS, args,  # noqa: E402
                             blocks, op, pick, prim)

folder = os.path.join(here, "corpus", "mesh_ops_four")
os.makedirs(folder, exist_ok=True)
files = {}

grid_keys = mob.block(mob.grid(4, 2), True)
strip = mob.grid(2, 0)
for j in range(2, 6):
    # A strip of quads along z: two more vertices and two faces a row.
    n = len(strip["vertices"])
    for i in range(2):
        strip["vertices"].append(((float(i), 0.0, float(j - 1)), (i / 2, j / 6), (0.0, 1.0, 0.0), 0.0, bytes(8),
                                  (1.0, 1.0, 1.0, 1.0), 0, 0))
    a, b, c, d = n - 2, n - 1, n, n + 1
    for corners in ((a, c, b), (b, c, d)):
        strip["faces"].append((corners, (0.0, 1.0, 0.0), (0.0, 0.0, 0.0), 1.0, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0),
                               0, 1, 3, 0, 0, 0, 0, 0))
strip_block = mob.block(strip, True)
SOME = 3 * 35 + 2  # the pattern byte of every third face
ALL = 35  # every face and vertex selected
# Trailing bytes: a grey ramp of 4-byte texels.
ramp = bytes(v for k in range(64) for v in (k * 4, k * 4, k * 4, 255))

# Welds (group 0): fitting, grid merge, artefacts, unused vertices.
for sub in range(9):
    files["weld_%d" % sub] = prim(op(0, sub), args(2, 0, 3, 4, 1, 0, 2, 0, 3, 1, SOME, SOME), pick(GRID, 4),
                                  select=SELECT)
    files["weld_%d_cube" % sub] = prim(op(0, sub), args(5, 0, 1, 2, 200, 0, 3, 0, 1, 2), pick(CUBE))
files["weld_block"] = blocks(op(0, 3), args(0), grid_keys)

# Levels (1) and doubles, contours, doublons (2).
for sub in range(8):
    files["levels_%d" % sub] = prim(op(1, sub), args(ONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, SOME, SOME), pick(GRID, 3),
                                    select=SELECT)
for sub in range(9):
    files["doubles_%d" % sub] = prim(op(2, sub), args(12, 0, 3, 2, 0, 0, 0, 0, 0, 0, SOME, SOME), pick(CUBE),
                                     select=SELECT)
files["doubles_torus"] = prim(op(2, 6), args(8), pick(TORUS, 1), select=SELECT)

# Face tags, mapping clamp and precalc, flooding (3).
for sub in range(8):
    files["facetags_%d" % sub] = prim(op(3, sub), args(0, 3, 2, 0, 9, 0, 0, 0, 0, 0, SOME, SOME), pick(SPHERE, 2),
                                      pick(CUBE), select=SELECT)

# Ribbons and path shapes (4) on strips; raw path points after the picks.
path = struct.pack("<12f", 0, 0, 0, 0, 1, 0, 1, 2, 0, 1, 3, 1)
for sub in range(5):
    files["ribbon_%d" % sub] = blocks(op(4, sub), args(ONE, 0, 0, 1, 120, 120, 0, 0, 4, 0, 0, 0), strip_block,
                                      path)
    files["ribbon_%d_grid" % sub] = prim(op(4, sub), args(ONE, 0, 1, 0, 130, 120, 1, 9, 3, 0), pick(GRID, 2),
                                         pick(CUBE)) + path
files["ribbon_nan_path"] = prim(op(4, 3), args(0, 6, ONE, 0, 0, 0, 0, 0, 5), pick(CUBE)) + struct.pack(
    "<15f", float("nan"), 0, 0, float("inf"), 1, 0, 0, 0, 0, 0, 0, 0, 1e30, 0, 0)

# Quad replacement (5): a grid of quads dressed with cubes.
for sub in range(4):
    files["quads_%d" % sub] = prim(op(5, sub), args(1, 9, 0, 2, 1, 3, 0, 0, 0, 0, ALL, 0), pick(GRID, 2),
                                   pick(CUBE), select=SELECT)
files["quads_shift"] = prim(op(5, 0), args(0, 8, 1), pick(GRID, 3), pick(SPHERE, 1), select=SELECT)

# Marching post-processing (6): relief, turns and numbering over a 16 x 8 image.
for sub in range(4):
    for kind in (9, 10, 11, 8):
        files["marching_%d_%d" % (sub, kind)] = prim(op(6, sub), args(kind, 1, 0, 0, 15, 7, 0, 0, 0), pick(GRID, 4),
                                                     pick(CUBE)) + ramp
files["marching_big"] = prim(op(6, 1), args(0, 0, 0, 0, 255, 255), pick(CUBE)) + ramp
files["marching_odd"] = prim(op(6, 0), args(9, 0, 0, 0, 3, 3, 3, 255, 254), pick(GRID, 2)) + ramp

# Group placement, orientation, alteration and the ALTER words (7).
for sub in range(7):
    files["groups_%d" % sub] = prim(op(7, sub), args(130, 136, 120, 120, 0, 0, 0, 0, 0, 0, SOME, SOME),
                                    pick(CUBE, 3), select=SELECT)
for words in (b"X 0.5", b"SCALEY OBJECT", b"SCALE DIV", b"Z MUL", b"SCALEX -2", b"UP nan", b"Y 1e39",
              b"\xff\xfe 7", b"", b"SCALEZ", b"X inf"):
    name = words.decode("latin-1").replace(" ", "_").encode("ascii", "replace").decode() or "empty"
    name = "".join(c if c.isalnum() or c == "_" else "x" for c in name)
    files["alter_%s" % name] = prim(op(7, 7), args(0), pick(SPHERE, 2), pick(CUBE)) + words
for k in range(3):
    files["alter_table_%d" % k] = prim(op(7, 7), args(1, 3 + k, 7 + k, 0), pick(GRID, 3))
files["alter_null"] = prim(op(7, 7), args(0, 0, 0, 3), pick(CUBE))

# Clustering (8) over images from the bytes, the scene form with slots taken.
for sub in range(3):
    for side in (0, 15, 255):
        files["cluster_%d_%d" % (sub, side)] = prim(op(8, sub), args(0, 5, 3, 0, side, side, 130, 140, 2, 0),
                                                    pick(SPHERE, 3), pick(CUBE)) + ramp
files["cluster_full"] = prim(op(8, 2), args(0, 1, 0, 0, 7, 7, 0, 0, 0, 0, 1), pick(CUBE)) + ramp

# Plane fits, twist and box re-orientation (9).
for sub in range(7):
    files["planefit_%d" % sub] = prim(op(9, sub), args(150, 90, 120, 136, 120, 0, 0, 0, 0, 0, SOME, SOME),
                                      pick(GRID, 3), select=SELECT)
files["planefit_cube"] = prim(op(9, 4), args(0), pick(CUBE))

# Relief and vertical probes (10): a grid over a plane.
for sub in range(6):
    files["probes_%d" % sub] = prim(op(10, sub), args(120, 130, 120, 120, 100, 120, 136, 150, 1, 1, 0, 0),
                                    pick(GRID, 1), pick(PLANE), select=SELECT)
files["probes_relief_cube"] = prim(op(10, 2), args(0, 1, 7, 255), pick(CUBE), pick(PLANE))

# The scene fronts (11): paths, ribbons, group origins, plane grid, twist,
# re-orientation, relief, flat drawing and vertical settling.
for sub in range(14):
    for stage in (1 | 8 | 16, 1 | 2 | 4 | 8 | 16 | 128):
        files["scene_%d_%d" % (sub, stage)] = prim(op(11, sub), args(ONE, 3, 136, 0, 0, 0, 0, stage, 3, 0, 0, 0),
                                                   pick(GRID, 1), pick(PLANE), select=SELECT) + path
files["scene_ribbon_strip"] = blocks(op(11, 2), args(ONE, 0, 0, 0, 0, 0, 0, 1), strip_block)
files["scene_text"] = prim(op(11, 12), args(0, 0, 0, 0, 0, 0, 0, 1 | 4 | 8, 0, 0, 40, 0), pick(CUBE)) + b"GLOW\n"

# Property texts (12): with and without DRAWFLAT, keyed, long.
texts = [b"DRAWFLAT\n", b"SHADOW\nDRAWFLAT\nGLOW\n", b"GLOW", b"DRAWFLAT", b"walk\x00run\x00jump",
         b"DRAWFLAT\x00DRAWFLAT\n\x00x", b"", b"ALPHA\nDRAWFLA"]
for k, text in enumerate(texts):
    for keys in (0, KEYS):
        n = len(text)
        files["text_%d_%d" % (k, keys)] = prim(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, k, n % 256, n // 256 * 2),
                                               pick(CUBE), select=keys) + text
files["text_long"] = prim(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 64), pick(CUBE)) + b"LINE\nDRAWFLAT\n"
files["text_long_lines"] = prim(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255, 63), pick(CUBE),
                                select=KEYS) + b"A\x00B\x00"
files["text_none"] = prim(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), pick(CUBE))
# A keyed object without a text: the new text holds a string for every key.
files["found_drawflat_keys_no_text"] = prim(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1), pick(CUBE),
                                            select=KEYS)
files["text_block_keys"] = blocks(op(12), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0), grid_keys)

# Spoilt and keyed first objects on some operations.
for name, group, sub in [("merge", 0, 3), ("artefacts", 0, 6), ("levels", 1, 1), ("contours", 2, 5),
                         ("ribbon", 4, 0), ("quads", 5, 0), ("marching", 6, 0), ("alter", 7, 5), ("cluster", 8, 1),
                         ("planefit", 9, 4), ("vertical", 10, 3), ("doublevert", 10, 5)]:
    for spoil in (0, 1, 3):
        a = args(9, 1, 1, 136, 4, 4, 130, spoil, 11, 1, SOME, SOME)
        files["%s_spoilt_%d" % (name, spoil)] = prim(op(group, sub), a, pick(CUBE, 1), pick(GRID, 2),
                                                     select=SELECT | SPOIL) + ramp
    files["%s_keys" % name] = prim(op(group, sub), args(9, 1, 1, 136, 4, 4, 130, 0, 11, 1, SOME, SOME),
                                   pick(SPHERE, 1), pick(GRID, 2), select=SELECT | KEYS) + ramp

for name, data in files.items():
    assert len(data) < 4096, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
