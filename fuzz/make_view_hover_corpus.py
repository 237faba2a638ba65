#!/usr/bin/python3
# Seeds of the view-marker harness (fuzz/view_markers.cpp) for the search of
# the object under the mouse: scene files (full form, as the scene file
# fixtures write them) of big quads across the view, world objects of each
# volume kind facing either way, multi-textured added objects, and added
# objects whose texts name a good, a far and an empty impostor slot; each
# behind a few mode bytes (world or added objects current, play).
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import make_scene_files as f  # noqa: E402

OUT = os.path.join(HERE, "corpus", "view_markers")


def quad(h, z, away):
    # Corners of a square of half-side h in the plane z, wound to face -z
    # (toward an eye in front) unless away.
    v = [(-h, -h, z), (h, -h, z), (h, h, z), (-h, h, z)]
    faces = [(0, 2, 1), (0, 3, 2)] if away else [(0, 1, 2), (0, 2, 3)]
    return v, faces


def world(name, pos, rot, status, sheets):
    verts, faces = [], []
    for k, (h, z, away, nT) in enumerate(sheets):
        v, fs = quad(h, z, away)
        base = len(verts)
        verts += v
        faces += [(a + base, b + base, c + base, nT) for a, b, c in fs]
    out = name.ljust(128, b"\0")
    out += struct.pack("<ii", len(verts), len(faces))
    out += struct.pack("<ii", 1027, 2)  # scene word, NURBS level
    out += struct.pack("<6f", *pos, *rot)
    out += struct.pack("<i", 0)  # reflect-build flag
    out += struct.pack("<24f", *([0.0] * 24))
    for p in range(6):
        out += struct.pack("<if", 0, 0.0)
    out += struct.pack("<3i", 0, status, 0)  # plane count, status, exclusion
    for p in verts:
        out += struct.pack("<3f2f", *p, 0.0, 0.0)
    for a, b, c, nT in faces:
        out += struct.pack("<3iiBBHi", a, b, c, nT, 0, 0, 0, 0)
    return out


def added(name, pos, rot, text, h, env, nT, nT2, away=False):
    verts, faces = quad(h, 0.0, away)
    out = name.ljust(128, b"\0")
    out += struct.pack("<i", 2)  # flag word
    out += struct.pack("<ii", len(verts), len(faces))
    out += struct.pack("<i", 0)  # scene number
    out += struct.pack("<6f", *pos, *rot)
    out += struct.pack("<2i", 0, 0)  # status, keys
    out += struct.pack("<B", env)
    out += text + b"\0"
    out += struct.pack("<i", -1)  # no placement
    for p in verts:
        out += struct.pack("<5f", *p, 0.0, 0.0)
    for a, b, c in faces:
        out += struct.pack("<3ii", a, b, c, nT) + (struct.pack("<i", nT2) if env else b"")
        out += struct.pack("<B", 2 if env else 0)
    return out


def scene(worlds, addeds):
    h = f.header({260: ("i", 3), 264: ("i", 2), 292: ("h", 3), 294: ("h", 1), 314: ("B", 1), 315: ("B", 1),
                  320: ("i", 2), 327: ("B", 1), 328: ("B", 1), 332: ("B", 0), 341: ("B", 2), 349: ("B", 1),
                  350: ("B", 0)})
    out = bytearray(h) + f.settings_3()
    out += struct.pack("<i", len(worlds)) + b"".join(f.obj_chunk(w, 0) for w in worlds)
    out += struct.pack("<i", len(addeds)) + b"".join(f.obj_chunk(a, 0) for a in addeds)
    out += f.props(1024)
    out += struct.pack("<i", -1)  # no low-detail mesh
    out += f.trailer()
    return bytes(out)


SCENES = {
    # An empty-kind wall in front of a plain and an exterior one seen from inside,
    # a nearer multi-textured added wall, and impostor texts.
    "hover_walls": scene(
        [world(b"Wall", (0, 0, 0), (0, 0, 0), 0, [(4, 0, False, 3), (4, -1, False, 4)]),
         world(b"Plain", (0, 0, 2), (0, 0, 0), 1, [(4, 0, True, 5)]),
         world(b"Outside", (1, 1, 3), (0, 30, 0), 2, [(5, 0, True, 6)])],
        [added(b"Glass", (0, 0, -1), (0, 0, 0), b"", 3, 1, 7, 8),
         added(b"Shown", (1, 0, -2), (0, 180, 0), b"IMPOSTOR 0", 0.1, 0, 9, 0),
         added(b"Far", (-1, 0, -2), (0, 0, 0), b"IMPOSTOR 99", 2, 0, 10, 0),
         added(b"Negative", (0, 1, -2), (0, 0, 0), b"IMPOSTOR -7", 2, 0, 11, 0),
         added(b"Self", (0, -1, -2), (0, 0, 0), b"IMPOSTOR 4", 2, 1, -3, 32767)]),
    # Added objects only: the view faces the first of them.
    "hover_added": scene(
        [],
        [added(b"Base", (0, 0, 0), (0, 0, 0), b"", 3, 1, 1, 2),
         added(b"Copy", (0.5, 0.5, -1), (0, 90, 0), b"IMPOSTORNAME Base", 0.1, 0, 3, 0),
         added(b"Turned", (0, 0, -2), (0, 180, 0), b"IMPOSTOR 0\nLOD 2", 1, 0, 4, 0, True),
         added(b"Wide", (0, 0, 1), (45, 0, 0), b"IMPOSTOR 3", 2, 1, 5, 6)]),
}

MODES = {"world": 0x00, "added": 0x01, "play": 0x04}

os.makedirs(OUT, exist_ok=True)
for name, data in SCENES.items():
    for label, mode in MODES.items():
        with open(os.path.join(OUT, "%s_%s.bin" % (name, label)), "wb") as out:
            out.write(bytes([mode]) + data)
