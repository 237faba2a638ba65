#!/usr/bin/python3
# Decodes an object clipboard text by its published layout alone (zlib, struct)
# and prints its fields, one "name value" line each, for the tests to compare.
import struct
import sys
import zlib

MARKER = b"VELMORACOPY"
DIGITS = b"0123456789ABCDEF"


def main(path):
    text = open(path, "rb").read()
    out = []
    say = lambda k, v: out.append("%s %s" % (k, v))
    assert text.startswith(MARKER), "marker"
    assert text.endswith(b"END"), "end"
    digits = text[len(MARKER):-3]
    assert all(c in DIGITS for c in digits), "digits outside 0-9A-F"
    raw = bytes.fromhex(digits.decode("ascii"))
    packed, unpacked = struct.unpack_from("<ii", raw, 0)
    assert len(text) == len(MARKER) + 2 * (8 + packed) + 3, "text length"
    assert raw[8:10] in (b"\x78\x9c",), "default zlib header"
    rec = zlib.decompress(raw[8:8 + packed])
    assert len(rec) == unpacked, "unpacked length"
    say("packed", packed)
    at = 0

    def take(fmt):
        nonlocal at
        v = struct.unpack_from("<" + fmt, rec, at)
        at += struct.calcsize("<" + fmt)
        return v

    kind, count = take("ii")
    say("kind", kind)
    say("count", count)
    for o in range(count):
        tree = take("i")[0] if kind == 0 else 0
        start = at
        name = rec[at:at + 64]
        at += 64
        say("o%d.name" % o, name.split(b"\0")[0].decode("latin-1"))
        v, f = take("ii")
        say("o%d.vertices" % o, v)
        say("o%d.faces" % o, f)
        assert at - start == 72
        say("o%d.coo" % o, "%g %g %g" % take("3f"))
        say("o%d.rot" % o, "%g %g %g" % take("3f"))
        assert at - start == 96
        refl, attr, tags, okind, nurbs = take("5i")
        say("o%d.reflection" % o, refl)
        say("o%d.attribute" % o, attr)
        say("o%d.tags" % o, tags)
        say("o%d.kind" % o, okind)
        say("o%d.nurbs" % o, nurbs)
        assert at - start == 116
        planes = take("24f")
        say("o%d.plane0" % o, "%g %g %g %g" % planes[:4])
        assert at - start == 212
        nplanes, facetag, keys = take("3i")
        say("o%d.planes" % o, nplanes)
        say("o%d.facetag" % o, facetag)
        say("o%d.keys" % o, keys)
        env = rec[at]
        at += 1
        say("o%d.env" % o, env)
        assert at - start == 225
        end = rec.index(b"\0", at)
        say("o%d.script" % o, rec[at:end].decode("latin-1") or "-")
        at = end + 1
        for i in range(v):
            rec_v = rec[at:at + 40]
            assert len(rec_v) == 40
            x, y, z, mu, mv, w0, w1, w2, w3, b0, b1, b2, b3 = struct.unpack("<9f4B", rec_v)
            at += 40
            if i == 0:
                say("o%d.v0" % o, "%g %g %g %g %g" % (x, y, z, mu, mv))
                say("o%d.v0.bones" % o, "%g %g %g %g %d %d %d %d" % (w0, w1, w2, w3, b0, b1, b2, b3))
        tex = set()
        for i in range(f):
            rec_f = rec[at:at + 26]
            assert len(rec_f) == 26
            a, b, c, t, t2, ref, flags, tag = struct.unpack("<5i2Bi", rec_f)
            at += 26
            assert 0 <= a < v and 0 <= b < v and 0 <= c < v
            tex.add((t, t2))
            if i == 0:
                say("o%d.f0" % o, "%d %d %d %d %d %d %d %d" % (a, b, c, t, t2, ref, flags, tag))
        say("o%d.facetextures" % o, " ".join("%d/%d" % p for p in sorted(tex)))
        for k in range(keys):
            pos = take("%df" % (3 * v))
            say("o%d.key%d.v0" % (o, k), "%g %g %g" % pos[:3])
        if tree == 1:
            n = take("i")[0]
            at += n
            say("o%d.tree" % o, n)
    count_t = take("i")[0]
    say("textures", count_t)
    for j in range(count_t):
        present, w, h = take("iii")
        alpha, opacity = rec[at], rec[at + 1]
        at += 2
        pixels = rec[at:at + w * h * 4]
        at += w * h * 4
        say("t%d" % j, "%d %d %d %d %d %08x" % (present, w, h, alpha, opacity, zlib.crc32(pixels)))
        bump = take("i")[0]
        if bump == 1:
            bw, bh = take("ii")
            say("t%d.bump" % j, "%d %d %08x" % (bw, bh, zlib.crc32(rec[at:at + bw * bh])))
            at += bw * bh
    assert at == len(rec), "bytes after the record"
    say("ok", 1)
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
