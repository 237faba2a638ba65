#!/usr/bin/python3
# Makes the seed corpus of the object_block harness: object blocks laid out by
# tests/fixtures/make_object_block.py (python's struct), whole, damaged, and
# inside chunks packed with python's zlib. Each file is one mode byte (bit 0 the
# object's Full, bit 1 pack instead of sleep, bit 2 raw chunks, bit 3 the name
# spoilt to fill its field, bit 4 the object spoilt so that it cannot wake),
# then the bytes.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "tests", "fixtures"))
import make_object_block as mob  # noqa: E402

FULL, PACK, RAW, LONG_NAME, UNWAKEABLE = 1, 2, 4, 8, 16


def chunk(data, packed=True):
    payload = zlib.compress(data, 1)[2:] if packed else data
    return struct.pack("<II", len(payload), len(data)) + payload


folder = os.path.join(here, "corpus", "object_block")
os.makedirs(folder, exist_ok=True)
files = {}

tri_full, tri_lean = mob.block(mob.TRIANGLE, True), mob.block(mob.TRIANGLE, False)
keys = mob.block(mob.TWO_KEYS, True)
empty = mob.block(mob.plain(b"empty"), True)
text = mob.block(mob.plain(b"props", b"INIT\nLOD\nDRAWLAST"), False)
grid_full, grid_lean = mob.block(mob.grid(4, 0), True), mob.block(mob.grid(4, 0), False)
grid_keys = mob.block(mob.grid(3, 2), True)

files["tri_full_sleep"] = bytes([FULL]) + tri_full
files["tri_full_pack"] = bytes([FULL | PACK]) + tri_full
files["tri_lean_sleep"] = bytes([0]) + tri_lean
files["tri_lean_pack"] = bytes([PACK]) + tri_lean
files["keys_full"] = bytes([FULL]) + keys
files["keys_lean"] = bytes([PACK]) + keys
files["empty_full"] = bytes([FULL]) + empty
files["empty_lean"] = bytes([0]) + empty
files["text_lean"] = bytes([PACK]) + text
files["grid_full"] = bytes([FULL]) + grid_full
files["grid_lean"] = bytes([PACK]) + grid_lean
files["grid_keys"] = bytes([FULL | PACK]) + grid_keys
files["sequence"] = bytes([FULL]) + tri_full + keys + empty + grid_keys
files["chunk_tri"] = bytes([FULL]) + chunk(tri_full)
files["chunk_keys"] = bytes([FULL | PACK]) + chunk(keys + tri_full)
files["chunk_grid"] = bytes([FULL]) + chunk(grid_full)
files["raw_chunk_tri"] = bytes([RAW]) + chunk(tri_lean, packed=False)
files["raw_chunk_grid"] = bytes([FULL | RAW]) + chunk(grid_keys, packed=False)
files["sleep_long_name"] = bytes([FULL | LONG_NAME]) + tri_full
files["sleep_unwakeable"] = bytes([FULL | PACK | UNWAKEABLE]) + grid_keys

# Damaged blocks (offsets of the layout: counts at 4, 8, 12, planes at 180, text length at 432).
files["cut_header"] = bytes([FULL]) + tri_full[:200]
files["cut_faces"] = bytes([FULL]) + tri_full[:700]
files["cut_keys"] = bytes([FULL]) + grid_keys[:-5]
files["huge_vertices"] = bytes([FULL]) + mob.put(tri_full, 4, 0x7FFFFFFF)
files["huge_faces"] = bytes([FULL]) + mob.put(tri_full, 8, 0x10000000)
files["huge_keys"] = bytes([FULL]) + mob.put(keys, 12, 1025)
files["short_key_names"] = bytes([FULL]) + mob.put(keys, 12, 5)
files["huge_text"] = bytes([FULL]) + mob.put(tri_full, 432, 0x7FFFFFF0)
files["planes"] = bytes([FULL]) + mob.put(tri_full, 180, 9)
files["bad_corner"] = bytes([FULL]) + mob.put(tri_full, 436 + 4 + 3 * 64 + 4, 3)
files["wrong_tag"] = bytes([FULL]) + mob.put(tri_full, 0, 1000)
files["name_unended"] = bytes([0]) + tri_lean[:52] + b"N" * 128 + tri_lean[180:]
files["chunk_damaged"] = bytes([FULL]) + chunk(tri_full)[:-10]

for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
