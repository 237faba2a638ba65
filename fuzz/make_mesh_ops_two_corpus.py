#!/usr/bin/python3
# Makes the seed corpus of the mesh_ops_two harness: for every operation a few
# inputs on primitives, and some on object blocks laid out by
# tests/fixtures/make_object_block.py; the probe operations carry small cube
# crosses (12 x 16 and 16 x 12) written here as PNG, TGA and BMP files.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import (BOX, CONE, CUBE, CYLINDER, GRID, KEYS, ONE, PLANE, SELECT, SPHERE,  # noqa: E402
                             SPOIL, TORUS, args, blocks, op, pick, prim)

folder = os.path.join(here, "corpus", "mesh_ops_two")
os.makedirs(folder, exist_ok=True)
files = {}


def pixels(w, h):
    return [((x * 20) & 255, (y * 15) & 255, (x ^ y) * 9 & 255, 255) for y in range(h) for x in range(w)]


def png(w, h):
    rows = b"".join(b"\0" + bytes(c for p in pixels(w, h)[y * w:(y + 1) * w] for c in p) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tga(w, h):
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 8 | 32)
    return head + bytes(c for p in pixels(w, h) for c in (p[2], p[1], p[0], p[3]))


def bmp(w, h):
    body = bytes(c for p in pixels(w, h) for c in (p[2], p[1], p[0], p[3]))
    info = struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 32, 0, len(body), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(body), 0, 0, 14 + len(info)) + info + body


grid_keys = mob.block(mob.grid(4, 2), True)
tri = mob.block(mob.TRIANGLE, True)
bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
SOME = 3 * 35 + 2  # the pattern byte of every third face

# Tile borders (group 0) on grids, rings (1) and bridges (2).
for sub in range(5):
    files["tile_%d" % sub] = prim(op(0, sub), args(sub & 3, 8, 0, 120, 2, 130, 120, 140, 120, 120, 136, 120),
                                  pick(GRID, 3 + sub))
files["tile_block"] = blocks(op(0, 0), args(0), grid_keys)
for sub in range(6):
    files["ring_%d" % sub] = prim(op(1, sub), args(3, 0, 0, 0, 9), pick(CYLINDER, 5), select=SELECT)
files["ring_torus"] = prim(op(1, 1), args(5, 0, 0, 1), pick(TORUS, 4))
files["bridge_merge"] = prim(op(2, 0), args(*[0] * 11, 1 * 35), pick(CYLINDER, 5), select=SELECT)
files["bridge_tag"] = prim(op(2, 1), args(120, 120, 120), pick(GRID, 2), select=SELECT)

# Deformations (3), the warp (4), growth and coplanar tests (5), broken faces (6).
for sub in range(5):
    files["deform_%d" % sub] = prim(op(3, sub), args(ONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, SOME, SOME),
                                    pick(SPHERE, 3), pick(SPHERE, 3), select=SELECT)
files["warp_triangle"] = prim(op(4), args(3, 128, 120, 120, 168, 120, 168, 184, 120, 120, 0, 0), pick(BOX))
files["warp_short"] = prim(op(4), args(1, 128, 120, 120), pick(CUBE))
files["warp_axis"] = prim(op(4), args(4, 100, 120, 130, 150, 120, 160, 100, 90, 120, 2, 0), pick(CYLINDER, 3))
for sub in range(5):
    files["growth_%d" % sub] = prim(op(5, sub), args(120, 136, 120, 2, 0, 0, 0, 0, 0, 0, SOME, SOME),
                                    pick(SPHERE, 4), pick(CUBE), select=SELECT)
for sub in range(5):
    files["broken_%d" % sub] = prim(op(6, sub), args(1, 0, 2, 0, 130), pick(TORUS, 2))
files["broken_block"] = blocks(op(6, 0), args(), grid_keys)
files["broken_bad"] = blocks(op(6, 3), args(), bad)

# Mapping: the relaxer (7), layouts (8), dispatch (9), wrap-around mappings and doubling (10).
files["relaxer"] = prim(op(7), args(4, 3, 1, 120, 120, 136, 136, 128, 1, 1, 122, 121), pick(GRID, 3))
files["relaxer_group0"] = prim(op(7), args(8, 5, 0, 120, 120, 136, 136), pick(SPHERE, 2))
for sub in range(5):
    files["layout_%d" % sub] = prim(op(8, sub), args(17, 5, 120, 120, 136, 136), pick(TORUS, 2))
for sub in range(5):
    files["dispatch_%d" % sub] = prim(op(9, sub), args(250, 0, 0, 120, 130, 120, 128, 0, 0, 0, SOME, SOME),
                                      pick(GRID, 3), select=SELECT)
for sub in range(8):
    files["mapping_%d" % sub] = prim(op(10, sub), args(sub & 1, 9, 124, 0, 0, 0, 0, 0, 0, 0, SOME, SOME),
                                     pick(CYLINDER, 4), select=SELECT)
files["mapping_keys"] = blocks(op(10, 5), args(*[0] * 11, SOME), grid_keys, select=SELECT)

# Fur, probe tiles and outlines (11), regrouping (12).
files["plume"] = prim(op(11, 0), args(122, 128), pick(CUBE))
files["fur"] = prim(op(11, 1), args(0, 120, 136, 120, 0, 4, 11), pick(SPHERE, 2))
files["fur_strand"] = prim(op(11, 1), args(1, 120, 136, 120, 1, 20, 8), pick(GRID, 2), pick(CONE))
files["cube2"] = prim(op(11, 2), args(136, 152, 144), pick(CUBE))
files["cut_tiles"] = prim(op(11, 3), args(11, 15, 7, 9, 9, 12, 12, 20, 24, 1, 1, 0), pick(CUBE))
files["cut_tiles_wide"] = prim(op(11, 3), args(15, 11, 7, 8, 9, 12, 12, 24, 20, 0, 3, 11), pick(CUBE))
files["highlight_day"] = prim(op(11, 4), args(1, 2, 128, 200, 120, 120, 8, 8, 8, 130, 150, 110), pick(CUBE))
files["highlight_light"] = prim(op(11, 4), args(0, 3, 128, 200, 200, 200, 8, 9, 8, 130, 150, 110), pick(CUBE))
for sub in range(5):
    files["regroup_%d" % sub] = prim(op(12, sub), args(0, 0, 1, 1, 9, 1, 2, 3, 4, 11, 1, 1), pick(BOX, 1))

# Scene edits (13) and generation (14) on one- and two-object scenes (g[7]).
for sub in range(11):
    for two in (0, 1):
        stage = two | 8 | 16 | (4 if sub in (1, 2, 4) else 0)
        files["scene_%d_%d" % (sub, two)] = prim(op(13, sub), args(3, 0, 120, 130, 150, 120, 0, stage, 0, 0, SOME,
                                                                   SOME), pick(GRID, 3), pick(CUBE), select=SELECT)
# Tables full but for argument 5 mod 4 slots.
for name, group, sub in [("elements", 13, 4), ("detachquads", 13, 6), ("detachall", 13, 7), ("cleanall", 13, 8),
                         ("fur", 14, 0), ("populate", 14, 1), ("highlight", 14, 2), ("scaling", 14, 4)]:
    for room in (0, 2):
        files["full_%s_%d" % (name, room)] = prim(op(group, sub), args(1, 0, 0, 0, 3, 128 | room, 0, 9, 2, 130, 9),
                                                  pick(GRID, 3), pick(CONE, 1), select=SELECT)
files["scene_elements_block"] = blocks(op(13, 4), args(0, 0, 0, 0, 0, 0, 0, 8), grid_keys)
for sub in range(5):
    for two in (0, 1):
        files["generate_%d_%d" % (sub, two)] = prim(op(14, sub), args(0, 0, 0, 0, 3, 6, 0, two | 8, 2, 130, 9, 0),
                                                    pick(GRID, 3), pick(CONE, 1))
files["populate_direct"] = prim(op(14, 1), args(0, 0, 0, 0, 0, 0, 1, 0), pick(GRID, 2), pick(CUBE))
files["scaling_keep"] = prim(op(14, 4), args(152, 152, 136, 144, 3, 0, 0, 1, 1), pick(TORUS), pick(CUBE))

# Probes (15): the cross image after the primitive picks; argument 0 picks
# PNG, TGA or BMP, 3 the panorama, 1 and 2 slots already in use.
for kind, (name, write) in enumerate([("png", png), ("tga", tga), ("bmp", bmp)]):
    for w, h in ((12, 16), (16, 12)):
        files["probe_%s_%dx%d" % (name, w, h)] = prim(op(15), args(kind, 0, 0, 0), pick(CUBE), pick(CUBE)) + write(w, h)
        files["probe_cyl_%s_%dx%d" % (name, w, h)] = prim(op(15), args(kind, 0, 2, 1), pick(CUBE)) + write(w, h)
files["probe_full_slots"] = prim(op(15), args(0, 1, 3, 0), pick(CUBE)) + png(12, 16)
files["probe_square"] = prim(op(15), args(1, 0, 0, 0), pick(CUBE)) + tga(10, 10)

# Spoilt and keyed first objects on some operations.
for name, group, sub in [("ring", 1, 0), ("randomize", 3, 0), ("warp", 4, 0), ("erase", 6, 0), ("degen", 6, 1),
                         ("cyl", 10, 3), ("double", 10, 5), ("regroup", 12, 1), ("detach", 13, 6),
                         ("fur", 11, 1), ("highlight", 11, 4)]:
    for spoil in (0, 1, 3):
        a = args(3, 128, 130, 120, 4, 120, 130, spoil, 5, 1, SOME, SOME)
        files["%s_spoilt_%d" % (name, spoil)] = prim(op(group, sub), a, pick(CUBE, 1), pick(GRID, 2),
                                                     select=SELECT | SPOIL)
    files["%s_keys" % name] = prim(op(group, sub), args(3, 128, 130, 120, 4, 120, 130, 0, 5, 1, SOME, SOME),
                                   pick(SPHERE, 1), pick(GRID, 2), select=SELECT | KEYS)

for name, data in files.items():
    assert len(data) < 4096, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
