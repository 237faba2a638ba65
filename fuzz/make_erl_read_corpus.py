#!/usr/bin/python3
# Seeds of the ERL reader harness: small files of the three layouts with runs
# and colours, an empty grid, a run past the top, a record of more crossings
# than the file holds, a short header and an n out of range.
# Run: /usr/bin/python3 make_erl_read_corpus.py
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "erl_read")
SIGNATURE = {10: b"ERLv1.0(c)RQT", 11: b"ERLv1.1(c)RQT", 12: b"ERLv1.2(c)RQT"}


def header(version, n, lo=(-1, -1, -1), hi=(1, 1, 1)):
    return SIGNATURE[version] + struct.pack("<i6f", n, *lo, *hi)


def record(version, crossings):
    out = struct.pack("<H", len(crossings))
    for k, (level, colour) in enumerate(crossings):
        if version == 12:
            out += struct.pack("<HH", level, colour)
        elif version == 11:
            out += struct.pack("<H", level)
        elif k == 0:
            out += struct.pack("<HHB", level, colour, 0)
        else:
            out += struct.pack("<HH", level, colour)
    return out


def block(version, n, a, b):
    """A box of columns from level a to b over the middle of the grid."""
    out = header(version, n)
    for x in range(n):
        for y in range(n):
            inside = n // 4 <= x < n - n // 4 and n // 4 <= y < n - n // 4
            out += record(version, [(a, 0xF00 + x), (b, 0x0F0 + y)] if inside else [])
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "block_v12": block(12, 12, 2, 9),
        "block_v11": block(11, 10, 1, 8),
        "block_v10": block(10, 8, 2, 6),
        "empty_v12": header(12, 4) + b"\0\0" * 16,
        "top_v12": header(12, 6) + record(12, [(1, 0xFFFF), (900, 0x123), (3, 1)]) + b"\0\0" * 35,
        "overlong_v12": header(12, 5) + struct.pack("<H", 60000) + struct.pack("<HH", 0, 7) * 3,
        "short_header": header(12, 4)[:30],
        "big_n": header(11, 100000),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
