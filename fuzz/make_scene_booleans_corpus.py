#!/usr/bin/python3
# Makes the seed corpus of the scene_booleans harness: the add, sub, split and
# fusion merge (and two in a row) on overlapping primitives, exterior and
# interior, with the refusals' switches and odd slots, and on object blocks
# laid out by tests/fixtures/make_object_block.py. The found_* files beside them are
# minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import CUBE, SPHERE, TORUS, CYLINDER, GRID, SELECT, args, blocks, pick, prim  # noqa: E402

folder = os.path.join(here, "corpus", "scene_booleans")
os.makedirs(folder, exist_ok=True)
files = {}

NAMES = ("add", "sub", "split", "fusion")
OFFSET = 128 + 32  # half a unit along x
pairs = {
    "spheres": (pick(SPHERE, 4), pick(SPHERE, 4)),
    "cubes": (pick(CUBE), pick(CUBE)),
    "torus_sphere": (pick(TORUS, 4), pick(SPHERE, 3)),
    "cylinder_cube": (pick(CYLINDER, 5), pick(CUBE)),
    "grid_sphere": (pick(GRID, 3), pick(SPHERE, 2)),
}
for which, name in enumerate(NAMES):
    for pair, (first, second) in pairs.items():
        for status, kind in ((3, "exterior"), (0, "interior"), (1, "mixed")):
            a = args(0, OFFSET, 128, 128, status, 0, 0, 0, 0, 0, 0, 0)
            files["%s_%s_%s" % (name, pair, kind)] = prim(which, a, first, second)
        # Twice in a row (the second add meets the first one's ghosts), trimmed, two workers.
        a = args(0, OFFSET, 136, 120, 3, 1, 0, 0, 1, 0, 0, 0)
        files["%s_%s_twice" % (name, pair)] = prim(which | 64, a, first, second)
    # Far apart, the refusals' switches, odd and equal slots.
    files["%s_far" % name] = prim(which, args(0, 255, 255, 255, 3), pick(SPHERE, 4), pick(SPHERE, 4))
    files["%s_added" % name] = prim(which, args(0, OFFSET, 128, 128, 3, 0, 0, 2), pick(CUBE), pick(CUBE))
    files["%s_multiple" % name] = prim(which, args(0, OFFSET, 128, 128, 3, 0, 0, 4), pick(CUBE), pick(CUBE))
    files["%s_odd_slot" % name] = prim(which, args(0, OFFSET, 128, 128, 3, 0, 250, 0, 0, 0, 200), pick(CUBE),
                                       pick(CUBE))
    files["%s_same_slot" % name] = prim(which, args(0, OFFSET, 128, 128, 3, 0, 0, 0, 0, 0, 255), pick(CUBE),
                                        pick(CUBE))
    files["%s_selected" % name] = prim(which, args(0, OFFSET, 128, 128, 3, 0, 0, 0, 0, 0, 0, 3 * 35 + 2),
                                       pick(SPHERE, 4), pick(CUBE), select=SELECT)

grid = mob.block(mob.grid(4, 2), True)
tri = mob.block(mob.TRIANGLE, True)
bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
for which, name in enumerate(NAMES):
    files["%s_block_grid" % name] = blocks(which, args(0, 130, 128, 128, 3), grid, grid)
    files["%s_block_bad" % name] = blocks(which, args(0, 130, 128, 128, 3), bad, tri)

for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
print("%d files in %s" % (len(files), folder))
