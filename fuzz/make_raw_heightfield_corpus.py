#!/usr/bin/python3
# Seeds of the raw height-field harness: small fields, the widest and tallest,
# an empty one, bytes past the pixels, sides past 1,024 or negative, a field
# one pixel short and a cut header.
# Run: /usr/bin/python3 make_raw_heightfield_corpus.py
import hashlib
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "raw_heightfield")


def field(width, height, pixels=None):
    n = max(width, 0) * max(height, 0) if pixels is None else pixels
    return struct.pack("<ii", width, height) + bytes((i * 7 + 3) & 255 for i in range(n))


SEEDS = [
    field(2, 3),
    field(16, 16),
    field(1024, 1),
    field(1, 1024),
    field(0, 5),
    field(2, 2, 9),
    field(1025, 1, 1025),
    field(-1, 4, 4),
    field(3, 3, 8),
    struct.pack("<ii", 1, 1)[:7],
]

os.makedirs(OUT, exist_ok=True)
for seed in SEEDS:
    with open(os.path.join(OUT, hashlib.sha1(seed).hexdigest()), "wb") as f:
        f.write(seed)
