#!/usr/bin/python3
# Seeds of the CPU rasteriser harness: a 20-byte head (surface width and height,
# texture width and height, texel seed whose low bit drops the texture, coordinate
# buffer and no-target bits, depth-test mode, near and far depths), then records of
# a kind byte and sixteen 32-bit words (floats or ints as the kind reads them).
# Run: /usr/bin/python3 make_soft_raster_corpus.py
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NAN = float("nan")
INF = float("inf")
FLAT, FLATZ, MAPPING, RGB, BLEND, SPAN, SPAN1, LINE, PRINT, PARAMS, CLEAR = range(11)


def tri(kind, a, b, c, colour=0x00FF8040):
    """a, b, c are (x, y, z, u, v)."""
    return struct.pack("<B15fI", kind, *a, *b, *c, colour & 0xFFFFFFFF)


def ints(kind, *words):
    words = list(words) + [0] * (16 - len(words))
    return struct.pack("<B16i", kind, *words)


def span(row, x0, x1, z0, z1, w0, w1, uv0, uv1, flags, colour=0x80FFFFFF):
    return struct.pack("<B4i8f3iI", SPAN, row, x0, x1, 0, z0, z1, w0, w1, *uv0, *uv1, 0, 0, flags,
                       colour)


def text(x, y, s, rgb=0x00FF00):
    raw = s.encode("latin-1")[:48].ljust(48, b"\0")
    return struct.pack("<B3i", PRINT, x, y, rgb) + raw + b"\0" * 4


def seed(name, records, w=64, h=48, tw=16, th=16, texture=2, coo=0, ztest=0, znear=0.001, zfar=10000.0):
    head = struct.pack("<HHBBBBiff", w, h, tw, th, texture, coo, ztest, znear, zfar)
    folder = os.path.join(HERE, "corpus", "soft_raster")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(head + b"".join(records))


def main():
    A, B, C = (2, 3, 1.2, 0, 0), (60, 10, 1.5, 1, 0), (20, 45, 1.8, 0.5, 1)
    seed("every_triangle", [tri(k, A, B, C) for k in (FLAT, FLATZ, MAPPING, RGB, BLEND)])
    seed("coordinates", [tri(RGB, A, B, C), tri(RGB, A, C, B)], coo=1)
    seed("no_target", [tri(FLAT, A, B, C), ints(LINE, 0, 0, 30, 30, 255, 0, 0)], coo=3)
    seed("no_texture", [tri(k, A, B, C) for k in (MAPPING, RGB, BLEND)], texture=1)
    seed("zero_texture", [tri(k, A, B, C) for k in (MAPPING, RGB, BLEND)], tw=0, th=7)
    seed("outside", [tri(FLATZ, (-50, -40, 1.1, -3, -2), (500, 20, 1.4, 4, 0), (10, 900, 1.9, 0, 5)),
                     tri(BLEND, (-1e9, -1e9, 1, 0, 0), (1e9, 0, 1, 1e9, 0), (0, 1e9, 1, 0, -1e9))])
    seed("not_numbers", [tri(FLAT, (NAN, 0, 1, 0, 0), B, C), tri(RGB, A, (INF, 5, 1, 0, 0), C),
                         tri(MAPPING, A, B, (9, 40, NAN, NAN, INF))], zfar=NAN)
    seed("depths", [ints(PARAMS, 1, 1), tri(FLATZ, A, B, C), ints(PARAMS, 1, 2), tri(FLATZ, A, C, B),
                    tri(FLATZ, (0, 0, -1, 0, 0), (40, 0, 0, 0, 0), (0, 40, 2, 0, 0))], ztest=2, znear=0.0)
    seed("spans", [span(5, -10, 80, 1, 3, 1, 2, (0, 0), (1, 1), 0x31),
                   span(6, 3, 2, 1, 1, 1, 1, (0, 0), (0, 0), 0x51),
                   span(7, 0, 64, 1, 2, 0, 0, (-1, -1), (2, 2), 0x11),
                   span(8, -2147483648, 2147483647, 1, 2, 1, 1, (0, 0), (1, 0), 0x71),
                   struct.pack("<B3if44xI", SPAN1, 9, 1, 40, 1.5, 0x12345678)], w=64, h=16)
    seed("lines_and_text", [ints(LINE, -5, -5, 70, 60, 255, 128, 0), ints(LINE, 3, 3, 3, 3, 1, 2, 3),
                            ints(LINE, 2147483647, 0, -2147483647, 10, 9, 9, 9),
                            text(2, 2, "Velmora 0123 ~`\n\x80\xff"), text(-5, 40, "clipped at the edges")])
    seed("large", [tri(k, (0, 0, 1.5, 0, 0), (511, 0, 1.5, 1, 0), (0, 511, 1.5, 0, 1)) for k in range(5)],
         w=512, h=512, tw=64, th=64, coo=1)
    seed("empty_screen", [tri(FLAT, A, B, C), ints(CLEAR), text(0, 0, "x")], w=0, h=0)


main()
