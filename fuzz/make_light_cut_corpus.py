#!/usr/bin/python3
# Makes the seed corpus of the light_cut harness: a 36-byte head (flags, the tag
# value byte, three statuses, the day-light mode, the tag seed, the light
# position, the day-light direction, the reach factor) packed with python's
# struct, then a receiver and up to two occluders as object blocks laid out by
# tests/fixtures/make_object_block.py. Full blocks carry seeded face tags; the
# seeds keep within the fuzz runs' 4,096 bytes.
import math
import os
import random
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

FULL, NORMALS, SEEDED, OCCLUDERS_FULL = 1, 2, 4, 8


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    n = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / n for x in v)


def mesh(name, patches, rng, coo=(0.0, 0.0, 0.0)):
    """Patches (corner, u, v, nu, nv, out) of squares, each face wound so that the
    engine's normal (P2 - P0) x (P1 - P0) points along out."""
    obj = mob.plain(name)
    obj["coo"] = coo
    verts, faces = obj["vertices"], obj["faces"]
    for corner, u, v, nu, nv, out in patches:
        base = len(verts)
        for j in range(nv + 1):
            for i in range(nu + 1):
                p = tuple(corner[k] + u[k] * i / nu + v[k] * j / nv for k in range(3))
                verts.append((p, (i / nu, j / nv), unit(out), 0.0, bytes(8), (1.0, 1.0, 1.0, 1.0), 0, 0))
        for j in range(nv):
            for i in range(nu):
                a = base + j * (nu + 1) + i
                for tri in ((a, a + 1, a + nu + 2), (a, a + nu + 2, a + nu + 1)):
                    A, B, C = (verts[t][0] for t in tri)
                    n = cross(sub(C, A), sub(B, A))
                    if sum(x * y for x, y in zip(n, out)) < 0:
                        tri = (tri[0], tri[2], tri[1])
                    centre = tuple(sum(verts[t][0][k] for t in tri) / 3 for k in range(3))
                    faces.append((tri, unit(out), centre, 1.0, (0.0, 0.0), (1.0, 0.0), (0.0, 1.0),
                                  rng.choice([0, 1, 2, 3, 6, 255, 4097]), 0, 0, 0, 0, 0, 0, 0))
    return obj


def floor(rng, half, n, y=0.0):
    return mesh(b"floor", [((-half, y, -half), (2 * half, 0, 0), (0, 0, 2 * half), n, n, (0, 1, 0))], rng)


def box(name, rng, lo, hi, k=1, inward=False):
    s = -1 if inward else 1
    X, Y, Z = (hi[0] - lo[0], 0, 0), (0, hi[1] - lo[1], 0), (0, 0, hi[2] - lo[2])
    top = (lo[0], hi[1], lo[2])
    right = (hi[0], lo[1], lo[2])
    front = (lo[0], lo[1], hi[2])
    return mesh(name, [(lo, X, Z, k, k, (0, -s, 0)), (top, X, Z, k, k, (0, s, 0)),
                       (lo, Y, Z, k, k, (-s, 0, 0)), (right, Y, Z, k, k, (s, 0, 0)),
                       (lo, X, Y, k, k, (0, 0, -s)), (front, X, Y, k, k, (0, 0, s))], rng)


def head(flags, c, statuses, mode, light, direction, reach=1.0, seed=0):
    return struct.pack("<BB3BBH3f3ff", flags, c, *statuses, mode, seed, *light, *unit(direction), reach)


rng = random.Random(5)
folder = os.path.join(here, "corpus", "light_cut")
os.makedirs(folder, exist_ok=True)
files = {}

small_floor = floor(rng, 5, 2)
lean_floor = floor(rng, 5, 4)
cube = box(b"cube", rng, (-1, 0.5, -1), (1, 2, 1))
plate = mesh(b"plate", [((-2, 3, 0.5), (1.5, 0, 0), (0, 0, 1.5), 1, 1, (0, -1, 0))], rng)
room = box(b"room", rng, (-5, 0, -5), (5, 6, 5), inward=True)
tall = box(b"tall", rng, (2, 0, -3), (3, 5, -2))
down = (0.3, -1, 0.2)
light = (0.4, 5, 0.3)
B = mob.block
occluders = B(cube, False) + B(plate, False)

files["full_floor"] = head(FULL | NORMALS, 0, (0, 1, 1), 0, light, down) + B(small_floor, True) + occluders
files["full_floor_c2"] = head(FULL | NORMALS, 1, (0, 1, 1), 1, light, down) + B(small_floor, True) + occluders
files["exterior_floor"] = head(FULL | NORMALS, 0, (2, 1, 1), 0, light, down) + B(small_floor, True) + occluders
files["full_floor_as_stored"] = head(FULL, 2, (0, 1, 1), 2, light, down) + B(small_floor, True) + \
    B(plate, True)
files["lean_seeded_tags"] = head(NORMALS | SEEDED, 0, (0, 1, 1), 0, light, down, seed=40503) + \
    B(lean_floor, False) + occluders
files["lean_small_tags"] = head(NORMALS | SEEDED, 3, (0, 1, 1), 0, light, down, seed=3) + B(lean_floor, False) + \
    occluders
files["no_tag_value"] = head(NORMALS | SEEDED, 255, (0, 1, 1), 0, light, down, seed=7) + B(lean_floor, False) + \
    occluders
files["statuses_from_blocks"] = head(NORMALS, 4, (9, 9, 9), 1, light, down) + B(lean_floor, False) + occluders
files["room_inside"] = head(NORMALS | SEEDED, 0, (0, 1, 1), 0, (0.3, 4, 0.2), down, seed=5) + B(room, False) + \
    B(cube, False) + B(tall, False)
files["solid_receiver"] = head(NORMALS | SEEDED, 0, (1, 2, 1), 0, (3, 3, 3), down, seed=9) + B(cube, False) + \
    B(lean_floor, False) + B(plate, False)
files["receiver_alone"] = head(NORMALS, 0, (0, 1, 1), 0, light, down) + B(lean_floor, False)
files["full_occluders"] = head(NORMALS | OCCLUDERS_FULL, 0, (0, 1, 1), 0, light, down) + B(lean_floor, False) + \
    B(plate, True)
files["light_in_cube"] = head(NORMALS, 0, (0, 1, 1), 0, (0, 1, 0), down) + B(lean_floor, False) + occluders
files["light_on_floor"] = head(NORMALS, 0, (0, 1, 1), 0, (0.5, 0, 0.5), (0, -1, 0)) + B(lean_floor, False) + \
    occluders
files["grazing_day_light"] = head(NORMALS, 0, (0, 1, 1), 1, light, (1, -1e-4, 0)) + B(lean_floor, False) + \
    occluders
files["reach_small"] = head(NORMALS, 0, (0, 1, 1), 0, light, down, 0.05) + B(lean_floor, False) + occluders
nan = float("nan")
files["light_not_finite"] = struct.pack("<BB3BBH3f3ff", NORMALS, 0, 2, 1, 1, 0, 0, nan, 5, 0, 0, -1, 0, 1) + \
    B(lean_floor, False) + occluders
files["cut_block"] = head(NORMALS, 0, (0, 1, 1), 0, light, down) + B(lean_floor, False) + B(cube, False)[:300]

for name, data in files.items():
    assert len(data) <= 4096, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
