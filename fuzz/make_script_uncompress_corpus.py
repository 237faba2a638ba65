#!/usr/bin/python3
"""Seeds of the script_uncompress harness: zlib streams (python's zlib, level 1
and 9) of text and binary payloads with their true sizes, sizes one short and
one long, cut streams, and capacities each side of the sizes.

Run: /usr/bin/python3 fuzz/make_script_uncompress_corpus.py (writes fuzz/corpus/)."""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "script_uncompress")


def write(name, caps, packed, expanded, stream):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(bytes([caps]) + struct.pack("<ii", packed, expanded) + stream)


def main():
    rng = random.Random(5)
    payloads = [b"shared shared shared values values values!", bytes(range(256)) * 3, b"a",
                bytes(rng.randrange(256) for _ in range(900)), b"0123456789" * 300]
    for i, data in enumerate(payloads):
        for level in (1, 9):
            z = zlib.compress(data, level)
            n, m = len(z), len(data)
            write("whole_%d_%d" % (i, level), 5 | 5 << 3, n, m, z)
            write("short_%d_%d" % (i, level), 5 | 5 << 3, n, m - 1, z)
            write("long_%d_%d" % (i, level), 5 | 5 << 3, n, m + 1, z)
            write("cut_%d_%d" % (i, level), 5 | 5 << 3, n // 2, m, z[: n // 2])
            write("small_%d_%d" % (i, level), 3 | 2 << 3, n, m, z)
            write("over_%d_%d" % (i, level), 5 | 5 << 3, n + 100000, m, z)
    write("negative", 7 | 7 << 3, -1, -5, b"x\x01")
    write("huge", 7 | 7 << 3, 2147483647, 2147483647, zlib.compress(b"q" * 64))


if __name__ == "__main__":
    main()
