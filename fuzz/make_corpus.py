#!/usr/bin/python3
# Makes the seed corpora of the fuzz harnesses with python's zlib module.
# libFuzzer runs (tools/dev.sh fuzz) may add a few minimised finds beside them.
import os
import random
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(2026)


def folder(name):
    path = os.path.join(here, "corpus", name)
    os.makedirs(path, exist_ok=True)
    return path


def write(path, name, data):
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


samples = {
    "text": b"the scene holds objects, lights and textures; " * 6,
    "runs": bytes([0]) * 90 + bytes([7]) * 40 + bytes(range(40)),
    "noise": bytes(rng.randrange(256) for _ in range(150)),
    "tiny": b"ab",
}


def raw(data, level, strategy=None):
    if strategy is None:
        c = zlib.compressobj(level, zlib.DEFLATED, -15)
    else:
        c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
    return c.compress(data) + c.flush()


def raw_open(data, level):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush(zlib.Z_SYNC_FLUSH)


# deflate_decoder: 2 bytes of output limit / 4, then a raw stream.
d = folder("deflate_decoder")
for name, data in samples.items():
    limit = struct.pack("<H", (len(data) + 3) // 4)
    for label, level, strategy in [("l0", 0, None), ("l1", 1, None), ("l9", 9, None),
                                   ("fixed", 6, zlib.Z_FIXED), ("huff", 6, zlib.Z_HUFFMAN_ONLY)]:
        write(d, "%s_%s" % (name, label), limit + raw(data, level, strategy))
write(d, "truncated", b"\x40\x00" + raw(samples["text"], 9)[:20])

# compressed_records: type, unpacked size (3 bytes), flags, payload.
r = folder("compressed_records")
for name, data in samples.items():
    header = lambda t: bytes([t]) + struct.pack("<I", len(data))[:3] + b"\x00"
    write(r, "zlib_" + name, header(0) + zlib.compress(data)[2:])
    write(r, "zlib_fast_" + name, header(0) + zlib.compress(data, 1)[2:])
    for t in (1, 2, 3, 4, 6):
        write(r, "type%d_%s" % (t, name), header(t) + raw(data, 6))
        # Without a final block, as the own coder ends its streams.
        write(r, "type%d_open_%s" % (t, name), header(t) + raw_open(data, 6))
    whole = zlib.compress(data)
    write(r, "zlib_bad_adler_" + name, header(0) + whole[2:-1] + bytes([whole[-1] ^ 1]))
    short = bytes([0]) + struct.pack("<I", len(data) - 1)[:3] + b"\x00"
    write(r, "zlib_labelled_short_" + name, short + whole[2:])

# datareader_chunk: mode byte, then chunks {n, m, payload}.
c = folder("datareader_chunk")


def chunk(data, packed=True):
    payload = zlib.compress(data)[2:] if packed else data
    return struct.pack("<II", len(payload), len(data)) + payload


values = struct.pack("<ifff", 7, 1.0, 2.0, 3.0) + b"name\x00line\nrest"
for mode in range(6):
    packed = mode % 2 == 0
    body = chunk(values, packed) + b"\x00" * 8 + chunk(samples["text"], packed)
    write(c, "chunks_mode%d" % mode, bytes([mode]) + body)
write(c, "damaged", b"\x00" + chunk(samples["text"])[:-9])
write(c, "huge_size", b"\x02" + struct.pack("<II", 4, 0x7FFFFFFF) + b"abcd")
