#!/usr/bin/python3
# Makes the seed corpus of the mesh_ops_one harness: for every operation a few
# inputs on primitives, and some on object blocks laid out by
# tests/fixtures/make_object_block.py (a grid with key frames, a triangle, a
# block with a corner outside its vertices). Each file is the operation byte,
# twelve argument bytes, the source byte, then two primitive picks or a 16-bit
# length and the blocks.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import (BLOCKS, BOX, CONE, CUBE, CYLINDER, GRID, KEYS, LEAN, ONE, PLANE, SELECT, SPHERE,  # noqa: E402
                              SPOIL, TORUS, args, blocks, op, pick, prim)

folder = os.path.join(here, "corpus", "mesh_ops_one")
os.makedirs(folder, exist_ok=True)
files = {}

grid_keys = mob.block(mob.grid(4, 2), True)
grid_lean = mob.block(mob.grid(5, 0), False)
tri = mob.block(mob.TRIANGLE, True)
bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
sel_some = SELECT  # with the pattern byte 3 * 35 + 2: every third face

# The weld family (group 0; group 15 swaps the objects).
for sub, name in enumerate(["convertlinear", "convertlinear_forms", "convertlinearsel", "optimize", "cleannan",
                            "remakevertices", "objscale", "optimizecp", "postboolcp", "convertlineartag",
                            "compare"]):
    files["weld_%s" % name] = prim(op(0, sub), args(0, 5, 1, 1, 0, 0, 0, 0, 0, 0, 70, 107), pick(CUBE),
                                   select=sel_some)
files["weld_grid_keys"] = blocks(op(0, 0), args(1, 5), grid_keys)
files["weld_remake_keys"] = blocks(op(0, 5), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35), grid_keys, select=SELECT)
files["weld_bad_corner"] = blocks(op(0, 3), args(), bad)
files["weld_swapped"] = prim(op(15, 2), args(3, 11), pick(TORUS), pick(GRID, 3), select=SELECT)

# The splits (group 1).
files["split_cuttingplane"] = prim(op(1, 0), args(ONE, 120, 120, 120), pick(CUBE))
files["split_cuttingplane_nan"] = prim(op(1, 0), args(253, 120, 120, 120), pick(SPHERE, 3))
files["split_object"] = prim(op(1, 1), args(9, 130, 120, 140, 0, 0, 0, 1), pick(SPHERE, 2))
files["split_object_face"] = prim(op(1, 1), args(8, 120, 120, 120, 0, 0, 2), pick(CUBE))
files["split_pn"] = prim(op(1, 2), args(120, 124, 120, 120, ONE, 120), pick(TORUS, 2))
files["split_pn_test"] = prim(op(1, 3), args(120, 120, 120, ONE, 120, 120), pick(CYLINDER, 3))
files["split_addobjs"] = prim(op(1, 4), args(1), pick(CUBE), pick(CONE))
files["split_largerface"] = prim(op(1, 5), args(120, 130, 140), pick(SPHERE, 1))
files["split_postboolcps"] = prim(op(1, 6), args(), pick(BOX))

# The fracture (group 2) and the cut of an added object (group 3).
files["fracture_two_levels"] = prim(op(2), args(3, 0, 0, 0, 0, 0, 8), pick(CUBE))
files["fracture_four"] = prim(op(2), args(6, 1, 1, 0, 0, 0, 8, 1), pick(SPHERE, 1))
files["fracture_patch"] = prim(op(2), args(3, 1, 6, 3, 0, 0, 8), pick(BOX), pick(GRID, 2))
files["fracture_none"] = prim(op(2), args(1, 0, 0, 0, 0, 0, 8), pick(TORUS))
files["fracture_block"] = blocks(op(2), args(2, 0, 0, 0, 0, 0, 8), grid_keys)
files["added_cut"] = prim(op(3), args(8, 0, 120, 124, 120, ONE, 120, 120, ONE), pick(CUBE))

# Subdivision and the mapping tessellations (group 4).
for sub, name in enumerate(["nurbs", "nurbslow", "levelnurbs", "levelnurbslow", "mappingtess", "mptouv"]):
    files["refine_%s" % name] = prim(op(4, sub), args(), pick(CUBE) if sub % 2 else pick(TORUS, 0),
                                     select=sel_some if sub < 2 else 0)
files["refine_keys"] = blocks(op(4, 0), args(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 107), grid_keys, select=SELECT)

# Border flattening (group 5) and the selections (group 6).
for sub in range(9):
    files["borders_%d" % sub] = prim(op(5, sub), args(ONE, sub & 1, 128, 120, 120, 120, 136, 120, 120, 120, 120,
                                                      136), pick(GRID, 4 + sub % 3))
files["borders_lean"] = blocks(op(5, 0), args(ONE, 1), grid_lean, lean=True)
for sub in range(7):
    files["select_%d" % sub] = prim(op(6, sub), args(9, 1, 9, 10, 3, 2, 9, 120, 120, 120, 120, 107),
                                    pick(GRID, 2), select=SELECT)

# Group fits (group 7) and edits (group 8), and the scene's forms (group 9).
for sub in range(5):
    files["groupfit_%d" % sub] = prim(op(7, sub), args(9, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35), pick(BOX),
                                      select=SELECT)
for sub in range(6):
    files["groupedit_%d" % sub] = prim(op(8, sub), args(144, 8 + sub % 4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 107),
                                       pick(CYLINDER, 2), select=SELECT)
for sub in range(8):
    files["scenegroup_%d" % sub] = prim(op(9), args(144, 8 + sub % 4, 130, 0, 0, sub, 8, sub & 7), pick(BOX),
                                        select=SELECT)

# The relief (group 10): the dialog's settings, grid 0, and a remapped base.
files["relief_dialog"] = prim(op(10), args(0, 137, 50, 0, 0), pick(GRID, 2), pick(SPHERE, 1))
files["relief_grid_zero"] = prim(op(10), args(2, 137, 8), pick(GRID, 2), pick(SPHERE, 1))
files["relief_keep"] = prim(op(10), args(0, 137, 100, 10, 1), pick(PLANE, 1), pick(CUBE))

# The plane cuts (group 11), exterior faces and grounding (group 12).
files["planecut"] = prim(op(11, 0), args(ONE, 120, 120, 120), pick(GRID, 3))
files["planecut_split"] = prim(op(11, 1), args(120, 120, 120, ONE, 120, 120, ONE), pick(CUBE))
files["planecut_ground"] = prim(op(11, 2), args(1), pick(SPHERE, 1))
files["planecut_3x3"] = prim(op(11, 3), args(0, 0, 152, 152, 136), pick(GRID, 6))
for sub in range(7):
    files["exterior_%d" % sub] = prim(op(12, sub), args(9, 9, 8, 120, 160, 120, sub * 9, 8), pick(CUBE),
                                      pick(GRID, 3), select=SELECT)

# Alpha tessellation (group 13) with a small texture, and the replicas (group 14).
for sub in range(3):
    files["alpha_%d" % sub] = prim(op(13, sub), args(0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0x5A, 107), pick(GRID, 3), select=SELECT)
files["alpha_block"] = blocks(op(13, 0), args(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x0F, 35),
                              grid_keys, select=SELECT)
for sub in range(5):
    files["replica_%d" % sub] = prim(op(14, sub), args(sub, 8 + sub % 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 107),
                                     pick(GRID, 2), pick(CONE), select=SELECT)
files["replica_bend"] = prim(op(14, 4), args(0, 239, 7), pick(BOX))
files["replica_bend_back"] = prim(op(14, 4), args(0, 150, 3), pick(CYLINDER, 4))

# Key frames on the first object (argument 9: their count less one) and
# spoilt objects (argument 8 picks the face or vertex, 7 how: 0 a corner past
# the vertices, 1 a position not a number, 3 the placement infinite).
for name, group, sub, spoil in [("weld_cleannan", 0, 4, 1), ("weld_remake", 0, 5, None), ("refine_nurbs", 4, 0, None),
                                ("replica_inside", 14, 0, None), ("split_object", 1, 1, 0), ("cleannancoo", 0, 4, 3),
                                ("flatten", 5, 0, 0), ("relief", 10, 0, 0), ("fracture", 2, 0, 0),
                                ("alpha", 13, 0, 1), ("planecut", 11, 0, 1), ("groupedit", 8, 2, 0)]:
    a = args(ONE, 1, 130, 0, 0, 0, 8, 44 if spoil is None else spoil, 5, 1, 0, 107)
    source = SELECT | (KEYS if spoil is None else SPOIL)
    files["%s_%s" % (name, "keys" if spoil is None else "spoilt")] = prim(op(group, sub), a, pick(CUBE, 1),
                                                                          pick(GRID, 2), select=source)

for name, data in files.items():
    assert len(data) < 4096, name
    assert len(data) >= 14 and (data[13] & BLOCKS or len(data) == 16), name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
