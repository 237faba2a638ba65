#!/usr/bin/python3
# Makes the seed corpus of the PNG memory reader's fuzz harness: small valid
# pictures of every colour type (PIL), pictures the reader refuses (interlaced,
# 16-bit, grey with alpha) and broken blocks (cut short, bad chunk lengths,
# damaged or unended streams, a long palette, no image data).
import io
import os
import struct
import zlib

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "png_memory")
os.makedirs(out, exist_ok=True)
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def write(name, data):
    assert len(data) <= 4096, name
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def block(width, height, colour_type, raw, depth=8, interlace=0, extra=(), idat=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    stream = zlib.compress(raw, 6) if idat is None else idat
    return SIGNATURE + chunk(b"IHDR", ihdr) + b"".join(chunk(k, d) for k, d in extra) + \
        chunk(b"IDAT", stream) + chunk(b"IEND", b"")


def picture(mode, width, height):
    im = Image.new("RGBA", (width, height))
    im.putdata([((x * 40) & 255, (y * 50) & 255, (x * y * 9) & 255, (200 - x * 20) & 255)
                for y in range(height) for x in range(width)])
    if mode == "P":
        return im.convert("RGB").quantize(colors=6)
    return im.convert(mode)


def pil(mode, width, height, **params):
    f = io.BytesIO()
    picture(mode, width, height).save(f, "PNG", **params)
    return f.getvalue()


# Valid pictures, one per colour type and a few shapes.
for mode in ("L", "RGB", "P", "RGBA"):
    for w, h in ((1, 1), (5, 3), (9, 9)):
        write("valid_%s_%dx%d.png" % (mode.lower(), w, h), pil(mode, w, h))
write("valid_p_trns.png", pil("P", 6, 4, transparency=0))

# Every filter type, by hand.
rows = b"".join(bytes([f]) + bytes((x * 7 + f * 30) & 255 for x in range(12)) for f in (0, 1, 2, 3, 4, 9))
write("filters_rgba.png", block(3, 6, 6, rows))
write("filters_rgb.png", block(4, 6, 2, rows))
write("filters_grey.png", block(12, 6, 0, rows))

# Refused pictures.
f = io.BytesIO()
Image.new("I;16", (3, 3), 700).save(f, "PNG")
write("refused_depth16.png", f.getvalue())
write("refused_grey_alpha.png", pil("LA", 3, 3))
write("refused_interlaced.png", block(2, 2, 0, b"\x00\x01\x00\x02\x00\x03\x00\x04", interlace=1))
write("refused_depth4.png", block(4, 2, 0, b"\x00\x12\x34\x00\x56\x78", depth=4))

# Broken blocks.
good = pil("RGB", 5, 3)
write("broken_cut_idat.png", good[:len(good) - 20])
write("broken_cut_header.png", good[:30])
write("broken_huge_chunk.png", good[:33] + struct.pack(">I", 0x7FFFFFFF) + good[37:])
write("broken_no_idat.png", good[:37] + b"IDAx" + good[41:])
write("broken_stream.png", good[:45] + bytes([good[45] ^ 0xFF]) + good[46:])
c = zlib.compressobj(6)
write("broken_unended.png", block(2, 2, 0, b"", idat=c.compress(b"\x00\x01\x02\x00\x03\x04") + c.flush(zlib.Z_SYNC_FLUSH)))
write("broken_long_palette.png", block(2, 1, 3, b"\x00\x00\x01", extra=[(b"PLTE", bytes(771))]))
write("broken_no_palette.png", block(2, 1, 3, b"\x00\x00\x05"))
write("valid_one_byte_idats.png", SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 0, 0, 0, 0)) +
      b"".join(chunk(b"IDAT", bytes([b])) for b in zlib.compress(bytes(20), 9)) + chunk(b"IEND", b""))
write("broken_wide.png", block(1048577, 1, 0, b"\x00" + bytes(8)))
