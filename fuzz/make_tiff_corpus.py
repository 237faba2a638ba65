#!/usr/bin/python3
# Makes the seed corpus of the TIFF reader harness (fuzz/corpus/tiff_reader/):
# small pictures written by PIL (python3-pil, through libtiff for the compressed
# ones) in every mode and compression it writes, files laid out with python's
# struct module (big-endian, tiles, separate planes, several directories), and
# damaged variants of both. libFuzzer runs may add minimised finds beside them.
import io
import os
import struct
import zlib

import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "tiff_reader")
rng = np.random.default_rng(2026)

W, H = 9, 6


def pil(image, **options):
    b = io.BytesIO()
    image.save(b, "TIFF", **options)
    return b.getvalue()


SHORT, LONG = 3, 4


def tiff(entries, tail, big_endian=False):
    # One directory at offset 8; values wider than four bytes in an area after
    # it, then `tail`. A value may be a callable of the tail's offset.
    e = ">" if big_endian else "<"
    ifd_size = 2 + 12 * len(entries) + 4
    area_at = 8 + ifd_size
    wide = sum((2 if k == SHORT else 4) * len(v) for _, k, v in entries if (2 if k == SHORT else 4) * len(v) > 4)
    tail_at = area_at + wide
    ifd, area = struct.pack(e + "H", len(entries)), b""
    for tag, kind, values in sorted(entries):
        values = [v(tail_at) if callable(v) else v for v in values]
        packed = b"".join(struct.pack(e + ("H" if kind == SHORT else "I"), v) for v in values)
        if len(packed) <= 4:
            ifd += struct.pack(e + "HHI", tag, kind, len(values)) + packed + bytes(4 - len(packed))
        else:
            ifd += struct.pack(e + "HHII", tag, kind, len(values), area_at + len(area))
            area += packed
    ifd += struct.pack(e + "I", 0)
    head = (b"MM\0*" if big_endian else b"II*\0") + struct.pack(e + "I", 8)
    return head + ifd + area + tail


def patch(data, tag, value):
    # Sets a tag of a little-endian file's first directory to one LONG value.
    ifd = struct.unpack("<I", data[4:8])[0]
    for i in range(struct.unpack("<H", data[ifd:ifd + 2])[0]):
        at = ifd + 2 + 12 * i
        if struct.unpack("<H", data[at:at + 2])[0] == tag:
            return data[:at] + struct.pack("<HHII", tag, LONG, 1, value) + data[at + 12:]
    raise KeyError(tag)


def main():
    os.makedirs(out, exist_ok=True)
    rgb = rng.integers(0, 256, (H, W, 3), dtype=np.uint8)
    rgb[:, :4] = (200, 10, 60)  # runs for the compressors
    alpha = rng.integers(0, 256, (H, W, 1), dtype=np.uint8)
    seeds = {}
    images = {
        "rgb": Image.fromarray(rgb, "RGB"),
        "rgba": Image.fromarray(np.concatenate([rgb, alpha], -1), "RGBA"),
        "grey": Image.fromarray(rgb[:, :, 0], "L"),
        "bilevel": Image.fromarray(rgb[:, :, 1] > 128),
        "palette": Image.fromarray(rgb[:, :, 2] % 16, "P"),
        "cmyk": Image.fromarray(np.concatenate([rgb, alpha], -1), "RGBA").convert("CMYK"),
        "grey16": Image.fromarray(rgb[:, :, 0].astype(np.uint16) * 257, "I;16"),
        "ycbcr": Image.fromarray(rgb, "RGB").convert("YCbCr"),
    }
    for name, image in images.items():
        seeds[name + ".tif"] = pil(image)
    for compression in ("packbits", "tiff_lzw", "tiff_adobe_deflate", "jpeg"):
        seeds["rgb_" + compression + ".tif"] = pil(images["rgb"], compression=compression)
    seeds["grey_lzw.tif"] = pil(images["grey"], compression="tiff_lzw")
    seeds["rgba_deflate.tif"] = pil(images["rgba"], compression="tiff_adobe_deflate")
    for compression in ("group3", "group4", "tiff_ccitt"):
        seeds["bilevel_" + compression + ".tif"] = pil(images["bilevel"], compression=compression)

    grey = rgb[:, :, 0].tobytes()
    base = [(256, LONG, [W]), (257, LONG, [H]), (258, SHORT, [8]), (259, SHORT, [1]), (262, SHORT, [1]),
            (277, SHORT, [1])]
    seeds["struct_big_endian.tif"] = tiff(base + [(273, LONG, [lambda t: t]), (278, LONG, [H]),
                                                  (279, LONG, [len(grey)])], grey, big_endian=True)
    # 16 x 16 tiles of a 20 x 16 grey picture: the second tile is cut to the width.
    tile = bytes(range(256))
    seeds["struct_tiles.tif"] = tiff([(256, LONG, [20]), (257, LONG, [16])] + base[2:] + [
        (322, LONG, [16]), (323, LONG, [16]), (324, LONG, [lambda t: t, lambda t: t + 256]),
        (325, LONG, [256, 256])], tile + tile[::-1])
    # Separate planes: red, green and blue one after the other.
    planes = [rgb[:, :, i].tobytes() for i in range(3)]
    n = len(planes[0])
    seeds["struct_planes.tif"] = tiff([(256, LONG, [W]), (257, LONG, [H]), (258, SHORT, [8, 8, 8]),
                                       (259, SHORT, [1]), (262, SHORT, [2]), (277, SHORT, [3]), (284, SHORT, [2]),
                                       (273, LONG, [lambda t: t, lambda t: t + n, lambda t: t + 2 * n]),
                                       (278, LONG, [H]), (279, LONG, [n, n, n])], b"".join(planes))
    stream = zlib.compress(grey)
    seeds["struct_deflate.tif"] = tiff(base[:3] + [(259, SHORT, [8])] + base[4:] + [
        (273, LONG, [lambda t: t]), (278, LONG, [H]), (279, LONG, [len(stream)])], stream)

    # Damaged variants.
    good = seeds["rgb_tiff_lzw.tif"]
    seeds["cut_lzw.tif"] = good[:len(good) // 2]
    seeds["cut_header.tif"] = good[:12]
    lzw_strip = good.find(b"\x80")
    seeds["lzw_flipped.tif"] = good[:lzw_strip + 3] + bytes(b ^ 0x5A for b in good[lzw_strip + 3:lzw_strip + 20]) + \
        good[lzw_strip + 20:]
    raw = seeds["rgb.tif"]
    seeds["huge_width.tif"] = patch(raw, 256, 1 << 20)
    seeds["strip_past_end.tif"] = patch(raw, 273, 1 << 30)
    ifd = struct.unpack("<I", raw[4:8])[0]
    end = ifd + 2 + 12 * struct.unpack("<H", raw[ifd:ifd + 2])[0]
    seeds["loop_directory.tif"] = raw[:end] + struct.pack("<I", ifd) + raw[end + 4:]
    for name in sorted(os.listdir(os.path.join(here, "..", "tests", "fixtures", "image", "hostile"))):
        if name.startswith("tiff_"):
            with open(os.path.join(here, "..", "tests", "fixtures", "image", "hostile", name), "rb") as f:
                seeds["hostile_" + name] = f.read()

    for name, data in seeds.items():
        assert len(data) <= 4096, name
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


main()
