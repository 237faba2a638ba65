#!/usr/bin/python3
# Seeds of the brush image harness (fuzz/brush_images.cpp). Each input is a flag
# byte (bit 0: the first file is also written under 300 more names) and files: a
# name length byte, the name, a two-byte little-endian length and the bytes.
# The PNG files are written here with zlib, one of each colour type the reader
# takes, beside damaged ones.
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "brush_images")
os.makedirs(OUT, exist_ok=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour, rows, palette=None):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    raw = b"".join(b"\x00" + r for r in rows)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def file(name, data):
    return bytes([len(name)]) + name + struct.pack("<H", len(data)) + data


grey = png(2, 1, 0, [b"\x00\xff"])
rgb = png(2, 2, 2, [b"\x10\x20\x30\xff\x00\x80", b"\x01\x01\x01\xfe\xfe\xfe"])
rgba = png(1, 2, 6, [b"\xc8\x64\x32\x00", b"\x00\x00\x00\xff"])
palette = png(2, 1, 3, [b"\x00\x01"], b"\x0c\x22\x38\xfa\x00\x64")
grey8 = png(8, 8, 0, [bytes(range(i * 8, i * 8 + 8)) for i in range(8)])

seeds = {
    "names": b"\x00" + file(b"b.png", grey) + file(b"A.PNG", grey) + file(b"a.png", grey) +
             file(b"brush.png.bak", grey) + file(b"png", grey) + file(b"notes.txt", grey),
    "colour_types": b"\x00" + file(b"1.png", rgb) + file(b"2.png", rgba) + file(b"3.png", palette) +
                    file(b"4.png", grey8),
    "damaged": b"\x00" + file(b"a.png", grey[:30]) + file(b"b.png", rgb[:-12]) + file(b"c.png", b"") +
               file(b"d.png", b"not a picture") + file(b"e.png", grey),
    "wrong_crc": b"\x00" + file(b"a.png", grey[:29] + b"\x00\x00\x00\x00" + grey[33:]) + file(b"b.png", rgba),
    "huge_header": b"\x00" + file(b"a.png", png(1, 1, 0, [b"\x00"])[:16] + struct.pack(">II", 400, 400) +
                                 png(1, 1, 0, [b"\x00"])[24:]) + file(b"b.png", grey),
    "many": b"\x01" + file(b"zz.png", grey) + file(b"a.png", b"junk"),
    "empty": b"",
}

for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
