#!/usr/bin/python3
# Writes the seeds of the paste_action harness: a mode byte, then a copy record
# (kind, count, objects, textures) or a text as it is.
import os
import struct
import sys

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "paste_action")
os.makedirs(out, exist_ok=True)


def obj(name, v, f, tex=0, script=b"", keys=0):
    r = name.ljust(64, b"\0")[:64] + struct.pack("<ii", v, f)
    r += struct.pack("<6f", 1, 2, 3, 0, 90, 0) + struct.pack("<5i", 0, 0, 0, 0, 0)
    r += struct.pack("<24f", *([0.0] * 24)) + struct.pack("<3iB", 0, 0, keys, 0) + script + b"\0"
    for i in range(v):
        r += struct.pack("<9f4B", i, i * 0.5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
    for i in range(f):
        r += struct.pack("<5i2Bi", 0, 1 % max(v, 1), 2 % max(v, 1), tex, 0, 0, 0, 0)
    for k in range(keys):
        r += struct.pack("<%df" % (3 * v), *([float(k)] * (3 * v)))
    return r


def texture(w, h, bump=False):
    r = struct.pack("<iiiBB", 1, w, h, 0, 100) + bytes([200]) * (w * h * 4)
    if bump:
        return r + struct.pack("<iii", 1, 8, 8) + bytes(range(64))
    return r + struct.pack("<i", 0)


seeds = {
    "added_one": b"\x01" + struct.pack("<ii", 1, 1) + obj(b"ROCK", 3, 1) + struct.pack("<i", 1) + texture(8, 8, True),
    "world_two": b"\x01" + struct.pack("<ii", 0, 2) + struct.pack("<i", 0) + obj(b"A", 3, 1, keys=1)
    + struct.pack("<i", 0) + obj(b"B", 4, 2, 1, b"x = 1;") + struct.pack("<i", 2) + texture(8, 8) + texture(16, 8),
    "count_zero": b"\x01" + struct.pack("<iii", 1, 0, 0),
    "bad_size": b"\x01" + struct.pack("<ii", 1, 1) + obj(b"S", 3, 1) + struct.pack("<iiii", 2, 1, 4, 4),
    "cut_half": b"\x82" + struct.pack("<ii", 1, 1) + obj(b"C", 3, 1) + struct.pack("<i", 0),
    "odd_digits": b"\x03" + struct.pack("<iii", 1, 0, 0),
    "full_tables": b"\x05" + struct.pack("<ii", 1, 2) + obj(b"A", 3, 1) + obj(b"B", 3, 1) + struct.pack("<i", 0),
    "last_slot": b"\x09" + struct.pack("<ii", 1, 1) + obj(b"T", 3, 1) + struct.pack("<i", 2) + texture(8, 8) + texture(8, 8),
    "plain_text": b"\x00VELMORACOPY0011zzEND",
    "no_marker": b"\x00hello world",
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
