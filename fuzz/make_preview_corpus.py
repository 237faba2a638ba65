#!/usr/bin/python3
# Seeds of the scene preview harness: scene file heads (360-byte header with its
# text, description and thumbnail flags), a 4096-byte description and a small
# PNG thumbnail written with zlib, and damaged variants.
# Run: /usr/bin/python3 make_preview_corpus.py
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "scene_preview")


def header(text, description, thumbnail):
    h = bytearray(360)
    h[0:4] = b"QEL\0"
    h[4 : 4 + len(text)] = text
    h[336] = 1 if description else 0
    h[339] = 1 if thumbnail else 0
    return bytes(h)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(w, h):
    rows = b"".join(b"\0" + b"".join(bytes((x * 40, y * 60, 90)) for x in range(w)) for y in range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def thumb(data):
    return struct.pack("<i", len(data)) + data


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    text = b"Scene of the fuzz corpus\r\n"
    comment = b"a described scene".ljust(4096, b"\0")
    picture = png(3, 2)
    write("plain.qel", header(text, False, False))
    write("described.qel", header(text, True, False) + comment)
    write("thumbnail.qel", header(text, False, True) + thumb(picture))
    write("both.qel", header(text, True, True) + comment + thumb(picture))
    write("short.qel", header(text, False, False)[:200])
    write("thumb_cut.qel", header(text, False, True) + thumb(picture)[:30])
    write("thumb_huge_size.qel", header(text, False, True) + struct.pack("<i", 0x7FFFFFF0) + picture)
    write("thumb_negative.qel", header(text, False, True) + struct.pack("<i", -5) + picture)
    write("text_unended.qel", header(b"h" * 332, True, False) + b"c" * 4096)
    bad = bytearray(picture)
    struct.pack_into(">II", bad, 16, 60000, 60000)
    write("thumb_wide.qel", header(text, False, True) + thumb(bytes(bad)))


if __name__ == "__main__":
    main()
