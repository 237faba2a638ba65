#!/usr/bin/python3
# Seeds of the scene thumbnail fuzz harness (fuzz/scene_thumbnail.cpp): the
# 360-byte header with byte 336 announcing the 4,096-byte text and byte 339 the
# PNG stream (a 32-bit little-endian length, then the bytes): a good picture
# after the text and without it, a length past the end, a zero and a negative
# length, a stream that is no PNG, a cut header and the sample scene.
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import io
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "scene_thumbnail")
os.makedirs(OUT, exist_ok=True)


def png(w, h):
    out = io.BytesIO()
    Image.new("RGBA", (w, h), (200, 40, 40, 255)).save(out, "PNG")
    return out.getvalue()


def scene(text, stream, length=None):
    header = bytearray(360)
    header[0:4] = b"QEL\0"
    header[336] = 1 if text else 0
    header[339] = 1 if stream is not None else 0
    body = bytes(header) + (b"A scene." + bytes(4088) if text else b"")
    if stream is not None:
        body += struct.pack("<i", len(stream) if length is None else length) + stream
    return body


seeds = {
    "with_text": scene(True, png(8, 6)),
    "without_text": scene(False, png(3, 3)),
    "too_long": scene(False, png(4, 4), length=100000),
    "zero_length": scene(False, b"", length=0),
    "negative_length": scene(False, png(2, 2), length=-5),
    "not_png": scene(False, b"not a picture at all"),
    "no_stream": scene(True, None),
    "cut_header": scene(False, png(2, 2))[:200],
    "welcome": open(os.path.join(HERE, "..", "samples", "welcome.qel"), "rb").read(),
    "empty": b"",
}
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
