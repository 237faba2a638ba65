#!/usr/bin/python3
"""Seeds of the script_font_bytes harness: four parameter bytes (size, bold,
outline, force), then a font file. The fonts are small TrueType files holding
the glyphs of "Velmora 0123" copied from the DejaVu fonts (their head, hhea and
maxp tables, outlines and metrics, with a new cmap and loca), the first 3,000
bytes of each DejaVu font, and a small BDF bitmap font written here.

Run: /usr/bin/python3 fuzz/make_script_font_bytes_corpus.py (writes fuzz/corpus/)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "script_font_bytes")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
TEXT = "Velmora 0123"


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        out[tag.decode("latin-1")] = data[offset:offset + length]
    return out


def glyph_ids(cmap):
    """Code point -> glyph id from the format 4 subtable."""
    count = struct.unpack(">H", cmap[2:4])[0]
    for i in range(count):
        _, _, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        sub = cmap[offset:]
        if struct.unpack(">H", sub[:2])[0] != 4:
            continue
        segs = struct.unpack(">H", sub[6:8])[0] // 2
        ends = struct.unpack(">%dH" % segs, sub[14:14 + 2 * segs])
        base = 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, sub[base:base + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, sub[base + 2 * segs:base + 4 * segs])
        ranges_at = base + 4 * segs
        ranges = struct.unpack(">%dH" % segs, sub[ranges_at:ranges_at + 2 * segs])
        out = {}
        for ch in TEXT:
            c = ord(ch)
            for s in range(segs):
                if starts[s] <= c <= ends[s]:
                    if ranges[s] == 0:
                        out[c] = (c + deltas[s]) & 0xFFFF
                    else:
                        at = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        g = struct.unpack(">H", sub[at:at + 2])[0]
                        out[c] = (g + deltas[s]) & 0xFFFF if g else 0
                    break
        return out
    raise ValueError("no format 4 cmap")


def small_font(path):
    data = open(path, "rb").read()
    t = tables(data)
    head, hhea, maxp = bytearray(t["head"]), bytearray(t["hhea"]), bytearray(t["maxp"])
    long_loca = struct.unpack(">h", head[50:52])[0] == 1
    n_old = struct.unpack(">H", maxp[4:6])[0]
    loca = struct.unpack(">%d%s" % (n_old + 1, "I" if long_loca else "H"), t["loca"][:(n_old + 1) * (4 if long_loca else 2)])
    if not long_loca:
        loca = [2 * x for x in loca]
    metrics = struct.unpack(">H", hhea[34:36])[0]
    ids = glyph_ids(t["cmap"])
    chars = sorted(c for c in ids if ids[c])
    old = [0] + [ids[c] for c in chars]  # glyph 0 is .notdef
    glyf, offsets, hmtx = b"", [], b""
    for g in old:
        body = t["glyf"][loca[g]:loca[g + 1]]
        if body and struct.unpack(">h", body[:2])[0] < 0:
            body = b""  # a composite glyph names others: left empty
        offsets.append(len(glyf))
        glyf += body + b"\0" * (-len(body) % 4)
        m = min(g, metrics - 1)
        advance = struct.unpack(">H", t["hmtx"][4 * m:4 * m + 2])[0]
        lsb = struct.unpack(">h", t["hmtx"][4 * metrics + 2 * (g - metrics):4 * metrics + 2 * (g - metrics) + 2]
                            if g >= metrics else t["hmtx"][4 * g + 2:4 * g + 4])[0]
        hmtx += struct.pack(">Hh", advance, lsb)
    offsets.append(len(glyf))
    head[50:52] = struct.pack(">h", 1)
    hhea[34:36] = struct.pack(">H", len(old))
    maxp[4:6] = struct.pack(">H", len(old))
    # cmap: one format 4 subtable, a segment per character and the closing one.
    segs = len(chars) + 1
    ends = chars + [0xFFFF]
    deltas = [(i + 1 - c) & 0xFFFF for i, c in enumerate(chars)] + [1]
    sub = struct.pack(">HHHHHHH", 4, 0, 0, 2 * segs, 0, 0, 0)
    sub += struct.pack(">%dH" % segs, *ends) + b"\0\0" + struct.pack(">%dH" % segs, *ends)
    sub += struct.pack(">%dH" % segs, *deltas) + struct.pack(">%dH" % segs, *([0] * segs))
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    new = {"cmap": cmap, "glyf": glyf, "head": bytes(head), "hhea": bytes(hhea), "hmtx": hmtx,
           "loca": struct.pack(">%dI" % len(offsets), *offsets), "maxp": bytes(maxp)}
    out = struct.pack(">IHHHH", 0x00010000, len(new), 64, 2, len(new) * 16 - 64)
    at = 12 + 16 * len(new)
    body = b""
    for tag in sorted(new):
        table = new[tag]
        out += struct.pack(">4sIII", tag.encode(), sum(struct.unpack(">%dI" % ((len(table) + 3) // 4),
                                                                     table + b"\0" * (-len(table) % 4))) & 0xFFFFFFFF,
                           at + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    return out + body


BDF = """STARTFONT 2.1
FONT -misc-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 2
FONT_ASCENT 8
FONT_DESCENT 0
ENDPROPERTIES
CHARS 3
STARTCHAR space
ENCODING 32
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
00
00
00
00
00
00
00
00
ENDCHAR
STARTCHAR V
ENCODING 86
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
81
81
42
42
24
24
18
18
ENDCHAR
STARTCHAR o
ENCODING 111
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
00
00
3C
42
42
42
3C
00
ENDCHAR
ENDFONT
"""


def write(name, params, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(params) + data)


def main():
    os.makedirs(OUT, exist_ok=True)
    params = [(15, 0, 0, 0), (31, 1, 2, 128), (63, 3, 3, 255), (0, 2, 1, 64)]
    for k, name in enumerate(["DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSansMono"]):
        path = os.path.join(DEJAVU, name + ".ttf")
        if not os.path.exists(path):
            continue
        write(name.lower() + "_small", params[k % len(params)], small_font(path))
        write(name.lower() + "_head", params[(k + 1) % len(params)], open(path, "rb").read()[:3000])
    write("fixed.bdf", params[0], BDF.encode())
    write("fixed_big.bdf", params[2], BDF.encode())
    write("empty", params[1], b"")


if __name__ == "__main__":
    main()
