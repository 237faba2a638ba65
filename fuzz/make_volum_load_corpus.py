#!/usr/bin/python3
"""Seeds of the volum_load and forms_restore harnesses: small ERL files of each
layout (two lead bytes, the keep flag and the slot, before the file), with a
short header, a rez past the cap and a corner not finite among them; and form
backups of a few lists, a damaged count and a cut file.

Run: /usr/bin/python3 fuzz/make_volum_load_corpus.py (writes fuzz/corpus/)."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURES = [b"ERLv1.2(c)RQT", b"ERLv1.0(c)RQT", b"ERLv1.1(c)RQT", b"ERLv0.9(c)RQT"]


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(bytes(data))


def erl(rng, sig, n, corners=(-1.0, -1.0, -1.0, 1.0, 1.0, 1.0), records=None):
    out = sig + struct.pack("<i", n) + struct.pack("<6f", *corners)
    for _ in range(n * n if records is None else records):
        count = rng.choice([0, 0, 2, 2, 4, 1, 3])
        levels = sorted(rng.randrange(n + 2) for _ in range(count))
        out += struct.pack("<H", count)
        for k, level in enumerate(levels):
            if sig.startswith(b"ERLv1.2"):
                out += struct.pack("<HH", level, rng.randrange(0x1000))
            elif sig.startswith(b"ERLv1.0"):
                out += struct.pack("<H", level)
            else:
                out += struct.pack("<H", level) + (b"\0\0\0" if k == 0 else b"\0\0")
    return out


def form(tag, points, pos=(0.0, 0.0)):
    out = struct.pack("<iiiffi", tag, len(points), 0, pos[0], pos[1], 0)
    for x, y in points:
        out += struct.pack("<ff", x, y)
    return out + struct.pack("<%df" % len(points), *([1.0] * len(points)))


def main():
    rng = random.Random(81)
    for i, sig in enumerate(SIGNATURES):
        for n in (3, 5, 8):
            write("volum_load", "layout%d_rez%d" % (i, n), bytes([i & 1, 1 + i]) + erl(rng, sig, n))
    write("volum_load", "short_header", bytes([0, 2]) + erl(rng, SIGNATURES[0], 4)[:30])
    write("volum_load", "rez_past_cap", bytes([0, 3]) + erl(rng, SIGNATURES[1], 300, records=6))
    write("volum_load", "rez_too_large", bytes([0, 3]) + erl(rng, SIGNATURES[1], 513, records=2))
    write("volum_load", "rez_two", bytes([1, 4]) + erl(rng, SIGNATURES[0], 2))
    write("volum_load", "corner_nan", bytes([0, 5]) + erl(rng, SIGNATURES[2], 4, (0, 0, 0, float("nan"), 1, 1)))
    write("volum_load", "ended_early", bytes([0, 6]) + erl(rng, SIGNATURES[0], 6, records=9))
    write("volum_load", "slot_outside", bytes([0, 0]) + erl(rng, SIGNATURES[0], 4))

    name = b"pic.png".ljust(1024, b"\0")
    quad = [(-4.0, -4.0), (4.0, -4.0), (4.0, 4.0), (-4.0, 4.0)]
    tri = [(0.0, -2.0), (2.0, 1.5), (-2.0, 1.5)]
    two = name + struct.pack("<i", 2) + struct.pack("<i", 1) + form(0, quad)
    two += struct.pack("<i", 2) + form(0, tri, (1.0, 2.0)) + form(1, [(1.0, 2.0), (3.0, 4.0)])
    write("forms_restore", "two_lists", two)
    write("forms_restore", "empty_lists", name + struct.pack("<iii", 3, 0, 0) + struct.pack("<i", 1) + form(0, []))
    wild = [(float("nan"), 1.0), (float("inf"), 0.0), (1e30, -1e30), (0.0, 0.0), (0.0, 0.0)]
    write("forms_restore", "wild_points", name + struct.pack("<ii", 1, 2) + form(0, wild) + form(1, wild[:3]))
    write("forms_restore", "cut", two[:-7])
    write("forms_restore", "count_past", name + struct.pack("<i", 4097))
    write("forms_restore", "points_past", name + struct.pack("<ii", 1, 1) + struct.pack("<iiiffi", 0, 300, 0, 0, 0, 0))
    write("forms_restore", "header_only", name[:600])


if __name__ == "__main__":
    main()
