#!/usr/bin/python3
# Writes "bank0.tmp" into the folder given: little-endian int32 and float32, no
# header. "keys": a square of 4 vertices and 2 faces with 2 keys and the key
# names "open" and "close"; "plain": the same square without keys or script.
import struct
import sys

folder, kind = sys.argv[1], sys.argv[2]
positions = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 0.0, 1.0), (0.0, 0.0, 1.0)]
mapping = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
# v0, v1, v2, texture, second texture, reflection, tag, light map
faces = [(0, 1, 2, 3, 451, 1, 7, 12), (0, 2, 3, 5, 1023, 0, 0, 65535)]
keys = [[(x, y + 1.0, z) for x, y, z in positions], [(x * 2.0, y, z) for x, y, z in positions]]
script = b"open\0close" if kind == "keys" else b""
if kind == "plain":
    keys = []

data = struct.pack("<3i", len(positions), len(faces), len(keys))
data += struct.pack("<2i", 4, 8)   # attribute kind, shadow and tag bits
data += struct.pack("<i", 1 if kind == "keys" else 0)   # environment mapping
data += struct.pack("<i", 1 if kind == "keys" else 0)   # reflection word
data += struct.pack("<i", len(script)) + script
for (x, y, z), (u, v) in zip(positions, mapping):
    data += struct.pack("<5f", x, y, z, u, v)
for key in keys:
    for p in key:
        data += struct.pack("<3f", *p)
for f in faces:
    data += struct.pack("<8i", *f)
with open(folder + "/bank0.tmp", "wb") as out:
    out.write(data)
