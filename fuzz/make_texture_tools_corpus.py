#!/usr/bin/python3
# Makes the seed corpus of the texture_tools harness: every tool and form on
# primitives and on object blocks (tests/fixtures/make_object_block.py), with
# raw and PNG pictures (half transparent, dark with a few painted texels,
# noise), mixed texture numbers, spoilt mappings, a full slot table, and the
# packer on lists of piece sizes with odd ones among them. The found_* files
# beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import io
import os
import struct
import sys

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

from mesh_ops_corpus import CUBE, SPHERE, GRID, PLANE, TORUS, args, pick  # noqa: E402

BLOCK, LEAN, SELECT, SPOIL_MAP, SPOIL, MIXED, PNG, FULL = 1, 2, 4, 8, 16, 32, 64, 128
TOOLS = 26  # tools 0 .. 25 of the harness
folder = os.path.join(here, "corpus", "texture_tools")
os.makedirs(folder, exist_ok=True)
files = {}


def raw(w, h, texels):
    return bytes([w - 1, h - 1]) + texels


def half_clear(w, h):
    """Left half transparent, right half opaque, colours varying."""
    out = bytearray()
    for y in range(h):
        for x in range(w):
            out += bytes([x * 7 & 255, y * 5 & 255, (x ^ y) & 255, 0 if x < w // 2 else 255])
    return bytes(out)


def dark(w, h):
    """Black but for a painted texel every 37."""
    out = bytearray()
    for i in range(w * h):
        out += bytes([200, 100, 0, 255]) if i % 37 == 0 else bytes([1, 2, 3, 255])
    return bytes(out)


def png(w, h, texels):
    im = Image.frombytes("RGBA", (w, h), texels)
    buf = io.BytesIO()
    im.save(buf, "PNG")
    data = buf.getvalue()
    return struct.pack("<H", len(data)) + data


def entry(op, a, source, obj, rest):
    if source & BLOCK:
        obj = struct.pack("<H", len(obj)) + obj
    return bytes([op]) + a + bytes([source]) + obj + rest


PICTURES = {
    "half": raw(16, 8, half_clear(16, 8)),
    "dark": raw(16, 12, dark(16, 12)),
    "tiny": raw(1, 1, b"\x10\x20\x30\x40"),
    "wide": raw(48, 2, bytes(range(256)) + bytes(range(128))),
    "png": png(24, 12, half_clear(24, 12)),
}
SHAPES = {"cube": pick(CUBE), "sphere": pick(SPHERE, 4), "grid": pick(GRID, 3), "plane": pick(PLANE),
          "torus": pick(TORUS, 5)}

# Every tool and form on a cube and a sphere with each picture.
for tool in range(1, TOOLS):
    for form in range(4):
        op = tool | form << 5
        for k, (pic, rest) in enumerate(PICTURES.items()):
            shape = ("cube", "sphere")[(k + form) % 2]
            source = PNG if pic == "png" else 0
            a = args(3, 130, 140, 120, 100, 7, 9, 0, 0, 0, 0, 0)
            files["t%02d_f%d_%s_%s" % (tool, form, shape, pic)] = entry(op, a, source, bytes([SHAPES[shape]]), rest)
        # Selected faces, mixed texture numbers, a second slot and a bump map.
        a = args(3, 200, 136, 152, 60, 3, 20, 8 | 2, 0, 0, 5, 3 * 35 + 2)
        files["t%02d_f%d_grid_mixed" % (tool, form)] = entry(op, a, SELECT | MIXED, bytes([SHAPES["grid"]]),
                                                           PICTURES["half"])
        # Spoilt mappings: not a number, huge, all equal, corner pairs.
        for how in range(4):
            a = args(3, 130, 140, 120, 100, 3, 0, 0, how, how * 4, 0, 0)
            files["t%02d_f%d_spoilt_map%d" % (tool, form, how)] = entry(op, a, SPOIL_MAP, bytes([SHAPES["torus"]]),
                                                                      PICTURES["dark"])
        # A corner outside the vertex array, and a full slot table.
        a = args(3, 130, 140, 120, 100, 1, 4, 3, 0, 0, 0, 0)
        files["t%02d_f%d_spoilt" % (tool, form)] = entry(op, a, SPOIL, bytes([SHAPES["cube"]]), PICTURES["half"])
        files["t%02d_f%d_full" % (tool, form)] = entry(op, a, FULL, bytes([SHAPES["plane"]]), PICTURES["wide"])
        files["t%02d_f%d_full_empty" % (tool, form)] = entry(op, args(3, 130, 140, 120, 100, 8), FULL,
                                                           bytes([SHAPES["plane"]]), PICTURES["tiny"])

# Object blocks: a mapped grid, the one triangle, a block with a bad corner.
grid = mob.block(mob.grid(5, 0), True)
tri = mob.block(mob.TRIANGLE, True)
bad = mob.put(tri, 436 + 4 + 3 * 64 + 4, 3)
for tool in range(1, TOOLS):
    for name, blk in (("grid", grid), ("tri", tri), ("bad", bad)):
        files["t%02d_block_%s" % (tool, name)] = entry(tool, args(3, 130, 140, 120, 100, 7), BLOCK, blk,
                                                       PICTURES["half"])
    files["t%02d_block_lean" % tool] = entry(tool, args(3, 130), BLOCK | LEAN, mob.block(mob.grid(4, 0), False),
                                             PICTURES["dark"])
# Two tools in a row: the second from the last argument.
for first, second in ((3, 1), (9, 10), (11, 12), (14, 13), (4, 5)):
    files["twice_%d_%d" % (first, second)] = entry(128 | first, args(3, 130, 140, 120, 100, 7, 9, 2, 0, 0, 0, second),
                                                   0, bytes([SHAPES["sphere"]]), PICTURES["half"])


def sizes(pairs):
    return b"".join(struct.pack("<HH", w & 0xFFFF, h & 0xFFFF) for w, h in pairs)


# The packer: announced as many as given, fewer, odd counts; rounded, bordered, each mode.
lists = {
    "one": [(100, 40)],
    "two": [(64, 64), (64, 32)],
    "equal": [(32, 16), (16, 32), (32, 32), (32, 8)],
    "many": [((i * 37) % 200 + 1, (i * 53) % 150 + 1) for i in range(120)],
    "zero": [(0, 0), (0, 5), (7, 0)],
    "odd": [(0xFFF8, 3), (5, 0xFFFB), (0xFFFE, 0xFFFE), (10, 10)],
}
for name, pairs in lists.items():
    rest = b"\x00\x00" + sizes(pairs)  # a raw picture header, then the sizes
    for mode in range(4):
        for flags in range(4):
            a = args(0, 0, 10, 10, 0, 0, 0, 0, flags, mode)
            files["pack_%s_m%d_b%d" % (name, mode, flags)] = entry(0, a, 0, bytes([0]), rest)
    files["pack_%s_fewer" % name] = entry(0, args(130 + len(pairs) // 2, 1, 10, 10), 0, bytes([0]), rest)
    for k in range(248, 256):
        files["pack_%s_count%d" % (name, k)] = entry(0, args(k, 0, 3, 4), 0, bytes([0]), rest)
    files["pack_%s_free_merge" % name] = entry(0 | 3 << 5, args(0, 1, 10, 10, 2, 3, 40, 50, 3, 2), 0, bytes([0]),
                                              rest)

for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
print("%d files in %s" % (len(files), folder))
