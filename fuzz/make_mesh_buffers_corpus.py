#!/usr/bin/python3
# Makes the seed corpus of the mesh_buffers harness: small meshes as object
# blocks laid out by tests/fixtures/make_object_block.py (python's struct).
# Each file is one mode byte (bit 0 the object's Full, bits 0-1 the whole
# build's format, 2-4 the by-tag build's tag, 5-6 its format, 6-7 the edge
# builders' format), then the block.
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402


def mesh(name, points, faces, tags=None, nkeys=0, skin=False):
    """An object of the given points and faces (face tags from tags), with nkeys
    key frames moving every point up by the key's number."""
    vertices = []
    for k, p in enumerate(points):
        map2 = struct.pack("<4H", k % 5, 1, 2, 300) if skin else struct.pack("<2f", 0.5, 0.25)
        vertices.append((p, (p[0] * 0.5, p[2] * 0.5), (0.0, 1.0, 0.0), 0.0, map2,
                         (0.5, 0.25, 0.25, 0.5) if skin else (1.0, 1.0, 1.0, 1.0), k % 3, 0))
    out_faces = []
    for f, corners in enumerate(faces):
        tag = tags[f] if tags else 0
        out_faces.append((corners, (0.0, 1.0, 0.0), (0.0, 0.0, 0.0), 1.0, (0.0, 0.0), (1.0, 0.0),
                          (0.0, 1.0), tag, 0, f % 2, 0, f - 1, -f, f % 2, 0))
    text = b"\x00".join(b"k%d" % k for k in range(nkeys)) if nkeys else None
    keys = [[((p[0], p[1] + k, p[2]), (0.0, 1.0, 0.0)) for p in points] for k in range(nkeys)]
    return {
        "name": name, "coo": (0.0, 0.0, 0.0), "rot": (0.0, 0.0, 0.0), "env": 0, "nplanes": 0,
        "params": [0.0] * 24, "properties": [-1] * 32, "radius": -1.0, "status": (0, 2, 0, 0, 0),
        "cloth": (0, 0), "text": text, "vertices": vertices, "faces": out_faces, "keys": keys,
    }


def cube(seams=False):
    pts = [(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)) for i in range(8)]
    sides = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    faces = []
    for q in sides:
        if seams:  # each side with corners of its own, welded by position
            base = len(pts)
            pts += [pts[c] for c in q]
            q = (base, base + 1, base + 2, base + 3)
        faces += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
    return pts, faces


def grid(n, height=lambda i, j: 0.0):
    pts = [(float(i), height(i, j), float(j)) for j in range(n) for i in range(n)]
    faces = []
    for j in range(n - 1):
        for i in range(n - 1):
            a, b, c, d = j * n + i, j * n + i + 1, (j + 1) * n + i, (j + 1) * n + i + 1
            faces += [(a, c, b), (b, c, d)]
    return pts, faces


TRI = ([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)], [(0, 1, 2)])
shapes = {
    "tri": TRI,
    "cube": cube(),
    "cube_seams": cube(True),
    "grid4": grid(4),
    "hills5": grid(5, lambda i, j: float((i * 7 + j * 3) % 4)),
    "fan": ([(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, -1.0, 0.0), (0.0, 0.0, 1.0)],
            [(0, 1, 2), (1, 0, 3), (0, 1, 4)]),  # one edge held by three faces
    "same_way": (TRI[0] + [(1.0, 1.0, 1.0)], [(0, 1, 2), (0, 1, 3)]),  # an edge twice one way
    "degenerate": (TRI[0], [(0, 0, 1), (1, 2, 2), (0, 1, 2), (2, 2, 2)]),
    "twice": (TRI[0], [(0, 1, 2), (0, 1, 2), (2, 1, 0)]),
    "coincident": ([(0.0, 0.0, 0.0)] * 3 + [(1.0, 0.0, 0.0)], [(0, 1, 3), (1, 2, 3), (3, 2, 0)]),
    "unused_vertices": (TRI[0] + [(5.0, 5.0, 5.0)] * 4, [(0, 1, 2)]),
    "no_faces": (TRI[0], []),
}

folder = os.path.join(here, "corpus", "mesh_buffers")
os.makedirs(folder, exist_ok=True)
files = {}
modes = [0x01, 0x46, 0x8b, 0xcf, 0x25, 0x71, 0xb0, 0xea]
for k, (name, (pts, faces)) in enumerate(sorted(shapes.items())):
    tags = [f % 3 for f in range(len(faces))]
    full = mob.block(mesh(name.encode(), pts, faces, tags), True)
    lean = mob.block(mesh(name.encode(), pts, faces, tags), False)
    files[name + "_full"] = bytes([modes[k % len(modes)] | 1]) + full
    files[name + "_lean"] = bytes([modes[(k + 3) % len(modes)] & 0xFE]) + lean
for name in ("cube", "hills5", "tri"):
    pts, faces = shapes[name]
    keyed = mob.block(mesh(name.encode(), pts, faces, nkeys=2, skin=True), True)
    files[name + "_keys_skin"] = bytes([0x83]) + keyed
    files[name + "_keys_merged"] = bytes([0xcb]) + keyed
# Tags above 7 and negative ones; corners outside the mesh.
pts, faces = shapes["cube"]
files["cube_wide_tags"] = bytes([0x2d]) + mob.block(mesh(b"t", pts, faces, [f * 37 - 100 for f in range(12)]), True)
files["outside_corner"] = bytes([0x41]) + mob.block(mesh(b"o", TRI[0], [(0, 1, 2), (0, 1, 9), (-1, 0, 1)]), True)
files["all_modes_cube"] = bytes([0xff]) + mob.block(mesh(b"c", pts, faces, nkeys=1, skin=True), True)
files["cut_cube"] = bytes([0x01]) + mob.block(mesh(b"c", pts, faces), True)[:-20]

for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
